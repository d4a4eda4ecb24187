/*
 * Stands in for the platform during a test: calls from the game go into one log, and the test
 * later sends the answers back through ZUNCallbacks. Network requests and dialogs also join queues
 * of unanswered items, and answering one takes the oldest entry with the given tag. Store,
 * game-service, unzip and network-state answers have no queue and go to whichever delegate was
 * registered last, so the game must have set its delegate before the test delivers. Synchronous
 * questions are answered from fields the test can set beforehand.
 */
#include "tests/support/FakePlatformSide.h"

#include "framework/ZUNApiService.h"
#include "framework/ZUNCallbacks.h"

namespace testsupport {

// Remembers the side that was installed before, so fakes can be nested and the outer one comes
// back when the inner one ends.
FakePlatformSide::FakePlatformSide() : _previous(PlatformSide::installed()) {
    PlatformSide::install(this);
}

FakePlatformSide::~FakePlatformSide() {
    // Restores the previous side only while this one is still installed; otherwise a side
    // installed later would be thrown out.
    if (PlatformSide::installed() == this)
        PlatformSide::install(_previous);
}

// Returns copies, which stay usable after clearCalls or further recording.
std::vector<PlatformCall> FakePlatformSide::callsTo(const std::string& operation) const {
    std::vector<PlatformCall> out;
    for (const PlatformCall& c : _calls) {
        if (c.operation == operation)
            out.push_back(c);
    }
    return out;
}

// Searches from the newest call back. The pointer leads into the call log, so it holds only until
// the next recorded call or clearCalls; even isSigned and getPlayerId record.
const PlatformCall* FakePlatformSide::lastCall(const std::string& operation) const {
    for (auto it = _calls.rbegin(); it != _calls.rend(); ++it) {
        if (it->operation == operation)
            return &*it;
    }
    return nullptr;
}

// Overloads share one operation name, so all forms of logEvent are counted together.
int FakePlatformSide::countOf(const std::string& operation) const {
    return static_cast<int>(callsTo(operation).size());
}

std::vector<std::string> FakePlatformSide::pendingRequestTags() const {
    std::vector<std::string> tags;
    for (const PendingRequest& r : _pendingRequests)
        tags.push_back(r.tag);
    return tags;
}

std::string FakePlatformSide::answerPrefix(const std::string& tag) const {
    for (const PendingRequest& r : _pendingRequests) {
        if (r.tag == tag)
            return r.answerPrefix;
    }
    return {};
}

// Adds the call to the service's own list of sent requests before delivering, so the entry is
// there when the callback runs. The pending requests of this fake are neither consulted nor
// changed.
void FakePlatformSide::deliverAnswerTo(const std::string& tag, const std::string& prefix, int code,
                                       const std::string& body, const std::string& headers) {
    ZUNSentRequest call;
    call.tag = tag;
    call.answerPrefix = prefix;
    ZUNApiService::getInstance()->sentRequests().push_back(call);
    deliverResponse(tag, code, body, headers, prefix);
}

// Hashes the stored prefix followed by the body and passes the same prefix on with the answer.
// Without a pending request the prefix is empty and respond returns false, so nothing is
// delivered.
bool FakePlatformSide::respondSigned(const std::string& tag, int code, const std::string& body) {
    const std::string prefix = answerPrefix(tag);
    const std::string headers = "{\"X-Zun-Hash\":\"" +
                                ZUNApiService::getInstance()->getZunHashForData(prefix + body) +
                                "\"}";
    return respond(tag, code, body, headers, prefix);
}

std::vector<std::string> FakePlatformSide::pendingDialogTags() const {
    std::vector<std::string> tags;
    for (const OpenDialog& d : _openDialogs)
        tags.push_back(d.tag);
    return tags;
}

bool FakePlatformSide::respond(const std::string& tag, int code, const std::string& body,
                               const std::string& headers, const std::string& hashPrefix) {
    for (auto it = _pendingRequests.begin(); it != _pendingRequests.end(); ++it) {
        if (it->tag == tag) {
            // The entry goes before the answer is delivered, because the callback may make the
            // game send a new request with the same tag. That request then stays pending, and the
            // iterator is not used after the vector changes.
            _pendingRequests.erase(it);
            deliverResponse(tag, code, body, headers, hashPrefix);
            return true;
        }
    }
    return false;
}

void FakePlatformSide::deliverResponse(const std::string& tag, int code, const std::string& body,
                                       const std::string& headers, const std::string& hashPrefix) {
    ZUNCallbacks::onNetworkRequestResponse(tag.c_str(), code, body.c_str(), headers.c_str(),
                                           hashPrefix.c_str(), _network);
}

void FakePlatformSide::deliverNetworkState(int state) {
    ZUNCallbacks::onNetworkStateChange(state, _network);
}

bool FakePlatformSide::clickDialog(const std::string& tag, int buttonIndex,
                                   const std::string& text) {
    for (auto it = _openDialogs.begin(); it != _openDialogs.end(); ++it) {
        if (it->tag == tag) {
            // The delegate is copied out first, since erasing destroys the entry that holds it.
            // Erasing before the callback lets the handler open another dialog with the same tag.
            ZUNDelegateHandle delegate = it->delegate;
            _openDialogs.erase(it);
            ZUNCallbacks::onDialogButtonClick(tag.c_str(), buttonIndex, text.c_str(), delegate);
            return true;
        }
    }
    return false;
}

void FakePlatformSide::deliverStoreResponse(int code, const std::string& data,
                                            const std::string& name) {
    ZUNCallbacks::onStoreResponse(name.c_str(), code, data.c_str(), _store);
}

void FakePlatformSide::deliverSignIn(int code, const std::string& playerId,
                                     const std::string& playerName) {
    // The signed state and player are set before the response goes out, so a handler that asks for
    // them at once gets the new values. With another code, such as 0, the state stays as it was
    // and the player arguments are ignored.
    if (code == -141) {
        _signed = 1;
        setPlayer(playerId, playerName);
    }
    deliverGameServiceResponse(code);
}

void FakePlatformSide::deliverGameServiceResponse(int code, const std::string& data,
                                                  const std::string& name) {
    ZUNCallbacks::onGameServiceResponse(name.c_str(), code, data.c_str(), _gameService);
}

void FakePlatformSide::deliverUnzipResponse(const std::string& name, int code,
                                            const std::string& data) {
    ZUNCallbacks::onUnzipFileResponse(name.c_str(), code, data.c_str(), _file);
}

// The latest handle replaces the earlier one, and later answers and network-state changes go to
// it. The other three setters work the same way for their own kind of answer.
void FakePlatformSide::setNetworkDelegate(ZUNDelegateHandle delegate) {
    _network = delegate;
    record({"setNetworkDelegate", {}, {}, delegate});
}
void FakePlatformSide::setFileDelegate(ZUNDelegateHandle delegate) {
    _file = delegate;
    record({"setFileDelegate", {}, {}, delegate});
}
void FakePlatformSide::setStoreDelegate(ZUNDelegateHandle delegate) {
    _store = delegate;
    record({"setStoreDelegate", {}, {}, delegate});
}
void FakePlatformSide::setGameServiceDelegate(ZUNDelegateHandle delegate) {
    _gameService = delegate;
    record({"setGameServiceDelegate", {}, {}, delegate});
}

// Only records the wish, with 1 for interactive and 0 for silent; the signed state changes through
// deliverSignIn or setSigned.
void FakePlatformSide::signIn(bool interactive) {
    record({"signIn", {}, {interactive ? 1.0 : 0.0}, 0});
}
int FakePlatformSide::isSigned() {
    record({"isSigned", {}, {}, 0});
    return _signed;
}
std::string FakePlatformSide::getPlayerId() {
    record({"getPlayerId", {}, {}, 0});
    return _playerId;
}
std::string FakePlatformSide::getPlayerName() {
    record({"getPlayerName", {}, {}, 0});
    return _playerName;
}
void FakePlatformSide::requestIdentityToken(const std::string& nonce) {
    record({"requestIdentityToken", {nonce}, {}, 0});
}

void FakePlatformSide::openUrl(const std::string& url) {
    record({"openUrl", {url}, {}, 0});
}

void FakePlatformSide::showDialog(const std::string& tag, const std::string& title,
                                  const std::string& message, const std::string& buttons,
                                  ZUNDelegateHandle delegate) {
    record({"showDialog", {tag, title, message, buttons}, {}, delegate});
    // The delegate is kept with the dialog, so each open dialog can answer to a different one.
    _openDialogs.push_back({tag, delegate});
}

// Answered like a dialog: clickDialog(tag, count, paths one a line).
void FakePlatformSide::pickPictures(const std::string& tag, const std::string& title, int maxCount,
                                    ZUNDelegateHandle delegate) {
    record({"pickPictures", {tag, title}, {static_cast<double>(maxCount)}, delegate});
    // Shares the dialog queue, so a picture request and a dialog with the same tag are answered in
    // the order they were opened.
    _openDialogs.push_back({tag, delegate});
}

void FakePlatformSide::showEditDialog(const std::string& tag, const std::string& title,
                                      const std::string& message, const std::string& buttons,
                                      const std::string& text, int a, int b, int c,
                                      ZUNDelegateHandle delegate) {
    record({"showEditDialog",
            {tag, title, message, buttons, text},
            {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)},
            delegate});
    _openDialogs.push_back({tag, delegate});
}

// The four forms differ in the log only by their arguments: a value appears in numbers, and params
// as the second text.
void FakePlatformSide::logEvent(const std::string& name) {
    record({"logEvent", {name}, {}, 0});
}
void FakePlatformSide::logEvent(const std::string& name, double value) {
    record({"logEvent", {name}, {value}, 0});
}
void FakePlatformSide::logEvent(const std::string& name, const std::string& params) {
    record({"logEvent", {name, params}, {}, 0});
}
void FakePlatformSide::logEvent(const std::string& name, const std::string& params, double value) {
    record({"logEvent", {name, params}, {value}, 0});
}

void FakePlatformSide::request(const std::string& tag, const std::string& url,
                               const std::string& headers, const std::string& extra,
                               const std::string& postData, const std::string& contentType,
                               int option) {
    record({"request",
            {tag, url, headers, extra, postData, contentType},
            {static_cast<double>(option)},
            0});
    // "X-Zun-hash@<hash>", and "X-Zun-Player-Hash@<time>:<hash>" for a timed player call.
    std::string prefix = headers.substr(headers.find('@') + 1);
    // The colon is looked for only after the at sign, so an earlier one cannot be taken for the
    // end of the time. With headers "X-Zun-hash@ab12" and extra "X-Zun-Player-Hash@170:cd", the at
    // sign is at 17 and the colon at 21, which gives "170" and the prefix "ab12:170". If either
    // sign is missing, the prefix stays "ab12".
    const size_t at = extra.find('@');
    const size_t colon = extra.find(':', at == std::string::npos ? 0 : at);
    if (at != std::string::npos && colon != std::string::npos)
        prefix += ":" + extra.substr(at + 1, colon - at - 1);
    _pendingRequests.push_back({tag, prefix});
}

// Nothing is unpacked; the test reports the outcome with deliverUnzipResponse.
void FakePlatformSide::unzipFile(const std::string& path) {
    record({"unzipFile", {path}, {}, 0});
}

// Leaves the disk alone and returns the preset result, which is 1 until setDeleteResult changes
// it.
int FakePlatformSide::deleteFile(const std::string& path) {
    record({"deleteFile", {path}, {}, 0});
    return _deleteResult;
}

// Like buy, this gets no answer until the test calls deliverStoreResponse.
void FakePlatformSide::fetchProductInformation() {
    record({"fetchProductInformation", {}, {}, 0});
}

void FakePlatformSide::buy(const std::string& identifier) {
    record({"buy", {identifier}, {}, 0});
}

}  // namespace testsupport
