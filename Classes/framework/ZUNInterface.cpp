/*
 * Forwards the program's static calls to a single PlatformSide object held in a file-level
 * pointer, turning C strings into std::string and delegate pointers into registry handles on the
 * way. PlatformSide::install has to run first, because nothing is queued here: a call or a
 * delegate setting made earlier is dropped, not replayed later. Answers do not pass through this
 * code; the platform side gets only a handle, which zunDelegateFrom turns back into a live
 * delegate.
 */
#include "framework/ZUNInterface.h"

#include "framework/PlatformSide.h"

namespace {

// Null until install is called, so each operation tests it before use. The pointer is not owned
// and is not deleted here.
PlatformSide* g_platformSide = nullptr;

// Building a std::string from a null pointer is undefined behaviour, so optional arguments go
// through this first.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

}  // namespace

// Replaces the earlier side without deleting it. The object must outlive its use here; installing
// nullptr puts every operation back to its no-platform result.
void PlatformSide::install(PlatformSide* side) {
    g_platformSide = side;
}
PlatformSide* PlatformSide::installed() {
    return g_platformSide;
}

// The null test comes first because the handle is read from inside the object. The pointer must
// therefore be null or point to a delegate that is still alive.
ZUNDelegateHandle zunHandle(ZUNNetworkDelegate* delegate) {
    return delegate ? delegate->_registration.handle() : 0;
}
ZUNDelegateHandle zunHandle(ZUNFileDelegate* delegate) {
    return delegate ? delegate->_registration.handle() : 0;
}
ZUNDelegateHandle zunHandle(ZUNStoreDelegate* delegate) {
    return delegate ? delegate->_registration.handle() : 0;
}
ZUNDelegateHandle zunHandle(ZUNGameServiceDelegate* delegate) {
    return delegate ? delegate->_registration.handle() : 0;
}
ZUNDelegateHandle zunHandle(ZUNGuiDelegate* delegate) {
    return delegate ? delegate->_registration.handle() : 0;
}

// For example, the hash "abc" gives "X-Zun-hash@abc".
std::string ZUNRequest::hashHeader(const std::string& hash) {
    return std::string(kHashHeaderName) + "@" + hash;
}

std::string ZUNRequest::playerHashHeader(const std::string& hash) {
    return std::string(kPlayerHashHeaderName) + "@" + hash;
}

// A null delegate sends handle 0, so the platform side is told that there is no delegate instead
// of being left with the previous one.
void ZUNInterface::setNetworkDelegate(ZUNNetworkDelegate* delegate) {
    if (g_platformSide)
        g_platformSide->setNetworkDelegate(zunHandle(delegate));
}

void ZUNInterface::setFileDelegate(ZUNFileDelegate* delegate) {
    if (g_platformSide)
        g_platformSide->setFileDelegate(zunHandle(delegate));
}

void ZUNInterface::setStoreDelegate(ZUNStoreDelegate* delegate) {
    if (g_platformSide)
        g_platformSide->setStoreDelegate(zunHandle(delegate));
}

void ZUNInterface::setGameServiceDelegate(ZUNGameServiceDelegate* delegate) {
    if (g_platformSide)
        g_platformSide->setGameServiceDelegate(zunHandle(delegate));
}

void ZUNInterface::signIn(bool interactive) {
    if (g_platformSide)
        g_platformSide->signIn(interactive);
}

// The mask keeps the low byte: an answer of 257 (0x101) gives 1, and -1 gives 255.
int ZUNInterface::isSigned() {
    if (!g_platformSide)
        return 0;
    return g_platformSide->isSigned() & 0xff;
}

std::string ZUNInterface::getPlayerId() {
    return g_platformSide ? g_platformSide->getPlayerId() : std::string();
}

std::string ZUNInterface::getPlayerName() {
    return g_platformSide ? g_platformSide->getPlayerName() : std::string();
}

// A null nonce makes no call; it is not turned into empty text.
void ZUNInterface::requestIdentityToken(const char* nonce) {
    if (g_platformSide && nonce)
        g_platformSide->requestIdentityToken(nonce);
}

void ZUNInterface::openUrl(const char* url) {
    if (g_platformSide && url)
        g_platformSide->openUrl(url);
}

bool ZUNInterface::hasStorePage() {
    return g_platformSide && g_platformSide->hasStorePage();
}

// A null delegate is allowed: the call is still made, with handle 0.
void ZUNInterface::showDialog(const char* tag, const char* title, const char* message,
                              const char* buttons, ZUNGuiDelegate* delegate) {
    if (g_platformSide)
        g_platformSide->showDialog(text(tag), text(title), text(message), text(buttons),
                                   zunHandle(delegate));
}

void ZUNInterface::showEditDialog(const char* tag, const char* title, const char* message,
                                  const char* buttons, const char* textValue, int a, int b, int c,
                                  ZUNGuiDelegate* delegate) {
    if (g_platformSide)
        g_platformSide->showEditDialog(text(tag), text(title), text(message), text(buttons),
                                       text(textValue), a, b, c, zunHandle(delegate));
}

void ZUNInterface::pickPictures(const char* tag, const char* title, int maxCount,
                                ZUNGuiDelegate* delegate) {
    if (g_platformSide)
        g_platformSide->pickPictures(text(tag), text(title), maxCount, zunHandle(delegate));
}

void ZUNInterface::logEvent(const char* name) {
    if (g_platformSide)
        g_platformSide->logEvent(text(name));
}

void ZUNInterface::logEvent(const char* name, float value) {
    if (g_platformSide)
        g_platformSide->logEvent(text(name), static_cast<double>(value));
}

void ZUNInterface::logEvent(const char* name, const char* params) {
    if (g_platformSide)
        g_platformSide->logEvent(text(name), text(params));
}

void ZUNInterface::logEvent(const char* name, const char* params, float value) {
    if (g_platformSide)
        g_platformSide->logEvent(text(name), text(params), static_cast<double>(value));
}

void ZUNInterface::request(const char* tag, const char* url, const char* headers, const char* extra,
                           const char* postData, const char* contentType, int option) {
    if (g_platformSide)
        g_platformSide->request(text(tag), text(url), text(headers), text(extra), text(postData),
                                text(contentType), option);
}

void ZUNInterface::unzipFile(const char* path) {
    if (g_platformSide)
        g_platformSide->unzipFile(text(path));
}

// Compares with 1 exactly, so any other nonzero answer counts as failure.
bool ZUNInterface::deleteFile(const char* path) {
    return g_platformSide && g_platformSide->deleteFile(text(path)) == 1;
}

void ZUNInterface::fetchProductInformation() {
    if (g_platformSide)
        g_platformSide->fetchProductInformation();
}

void ZUNInterface::buy(const char* identifier) {
    if (g_platformSide)
        g_platformSide->buy(text(identifier));
}
