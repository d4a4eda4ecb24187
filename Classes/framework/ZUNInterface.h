#pragma once

// The bridge to the platform side: static operations that call the one installed PlatformSide,
// and the five callback interfaces through which the platform side answers.
//
// Every string argument is a C string; a null pointer is passed on as empty text, except for
// openUrl, where it makes no call. Without an installed platform side every operation returns
// at once: void operations do nothing, isSigned gives 0, getPlayerId and getPlayerName give "",
// deleteFile gives false. Main thread only.

#include <cstdint>
#include <string>

#include "framework/ZUNDelegateRegistry.h"

// A delegate crosses to the platform side as its handle in the delegate registry (a signed
// 64-bit integer, 0 for no delegate); the callbacks look the handle up and drop answers for
// delegates that have gone.

// Registers one interface sub-object for as long as it lives.
class ZUNDelegateRegistration {
public:
    ZUNDelegateRegistration(ZUNDelegateKind kind, void* delegate)
        : _handle(ZUNDelegateRegistry::add(kind, delegate)) {}
    ~ZUNDelegateRegistration() { ZUNDelegateRegistry::remove(_handle); }
    ZUNDelegateRegistration(const ZUNDelegateRegistration&) = delete;
    ZUNDelegateRegistration& operator=(const ZUNDelegateRegistration&) = delete;

    ZUNDelegateHandle handle() const { return _handle; }

private:
    ZUNDelegateHandle _handle;
};

// Callback interfaces. Each string argument is valid only for the duration of the call (a
// delegate copies what it keeps) and is never null. The platform side never owns or deletes a
// delegate, so the destructors are protected and not virtual; each interface registers itself
// while it lives. Operations in slot order.

class ZUNNetworkDelegate {
public:
    virtual void onNetworkStateChange(int state) = 0;
    virtual void onNetworkRequestResponse(const char* tag, int code, const char* body,
                                          const char* headers, const char* hashPrefix) = 0;
    virtual void onNetworkRequestProgress(const char* tag, int a, int b) = 0;

    static constexpr ZUNDelegateKind kDelegateKind = ZUNDelegateKind::Network;

protected:
    ZUNNetworkDelegate() : _registration(kDelegateKind, this) {}
    ~ZUNNetworkDelegate() = default;

private:
    friend ZUNDelegateHandle zunHandle(ZUNNetworkDelegate* delegate);
    ZUNDelegateRegistration _registration;
};

class ZUNFileDelegate {
public:
    virtual void onUnzipFileResponse(const char* name, int code, const char* data) = 0;
    virtual void onUnzipFileProgress(const char* name, int a, int b) = 0;

    static constexpr ZUNDelegateKind kDelegateKind = ZUNDelegateKind::File;

protected:
    ZUNFileDelegate() : _registration(kDelegateKind, this) {}
    ~ZUNFileDelegate() = default;

private:
    friend ZUNDelegateHandle zunHandle(ZUNFileDelegate* delegate);
    ZUNDelegateRegistration _registration;
};

class ZUNStoreDelegate {
public:
    virtual void onStoreResponse(const char* name, int code, const char* data) = 0;

    static constexpr ZUNDelegateKind kDelegateKind = ZUNDelegateKind::Store;

protected:
    ZUNStoreDelegate() : _registration(kDelegateKind, this) {}
    ~ZUNStoreDelegate() = default;

private:
    friend ZUNDelegateHandle zunHandle(ZUNStoreDelegate* delegate);
    ZUNDelegateRegistration _registration;
};

class ZUNGameServiceDelegate {
public:
    virtual void onGameServiceResponse(const char* name, int code, const char* data) = 0;

    static constexpr ZUNDelegateKind kDelegateKind = ZUNDelegateKind::GameService;

protected:
    ZUNGameServiceDelegate() : _registration(kDelegateKind, this) {}
    ~ZUNGameServiceDelegate() = default;

private:
    friend ZUNDelegateHandle zunHandle(ZUNGameServiceDelegate* delegate);
    ZUNDelegateRegistration _registration;
};

class ZUNGuiDelegate {
public:
    virtual void onDialogButtonClick(const char* tag, int buttonIndex, const char* text) = 0;

    static constexpr ZUNDelegateKind kDelegateKind = ZUNDelegateKind::Gui;

protected:
    ZUNGuiDelegate() : _registration(kDelegateKind, this) {}
    ~ZUNGuiDelegate() = default;

private:
    friend ZUNDelegateHandle zunHandle(ZUNGuiDelegate* delegate);
    ZUNDelegateRegistration _registration;
};

// Handles of delegates and back. Taking the interface pointer makes the caller's object convert
// to the interface sub-object first. A null delegate has handle 0.
ZUNDelegateHandle zunHandle(ZUNNetworkDelegate* delegate);
ZUNDelegateHandle zunHandle(ZUNFileDelegate* delegate);
ZUNDelegateHandle zunHandle(ZUNStoreDelegate* delegate);
ZUNDelegateHandle zunHandle(ZUNGameServiceDelegate* delegate);
ZUNDelegateHandle zunHandle(ZUNGuiDelegate* delegate);
// The live delegate of that interface behind a handle, or nullptr (0, gone, another interface).
template <class Delegate>
Delegate* zunDelegateFrom(ZUNDelegateHandle handle) {
    return static_cast<Delegate*>(ZUNDelegateRegistry::find(Delegate::kDelegateKind, handle));
}

// Request argument conventions.
namespace ZUNRequest {
// The one request header is passed as name + "@" + value.
inline constexpr const char* kHashHeaderName = "X-Zun-hash";
// The content type of JSON bodies, a bar at each end included.
inline constexpr const char* kJsonContentType = "|application/json; charset=utf-8|";
// Option of backend calls and of reachability checks.
inline constexpr int kOptionBackend = 0;
inline constexpr int kOptionReachability = 8;
// The headers argument carrying the request hash: "X-Zun-hash@" + hash.
std::string hashHeader(const std::string& hash);
// The extra argument of a player's backend call: "X-Zun-Player-Hash@" + the player's hash.
inline constexpr const char* kPlayerHashHeaderName = "X-Zun-Player-Hash";
std::string playerHashHeader(const std::string& hash);
}  // namespace ZUNRequest

// The answer to ZUNInterface::pickPictures: onDialogButtonClick with the same tag, the number of
// pictures chosen (0 when the player closed the chooser) and their full paths, one a line; or
// kUnavailable and no text when no chooser could be opened.
namespace ZUNPictures {
inline constexpr int kUnavailable = -1;
inline constexpr char kSeparator = '\n';
}  // namespace ZUNPictures

// The answer to ZUNInterface::requestIdentityToken: onGameServiceResponse with this name, the
// code kReady and the token, or kFailed (not signed in, no token) and no data.
namespace ZUNIdentityToken {
inline constexpr const char* kName = "identityToken";
inline constexpr int kReady = -144;
inline constexpr int kFailed = -147;
}  // namespace ZUNIdentityToken

class ZUNInterface {
public:
    static void setNetworkDelegate(ZUNNetworkDelegate* delegate);
    static void setFileDelegate(ZUNFileDelegate* delegate);
    static void setStoreDelegate(ZUNStoreDelegate* delegate);
    static void setGameServiceDelegate(ZUNGameServiceDelegate* delegate);

    // Starts a game-service sign-in (the program always passes true).
    static void signIn(bool interactive);
    // 0 not signed in, 1 signed in, 2 the third state; only the low 8 bits of the platform's
    // answer count.
    static int isSigned();
    static std::string getPlayerId();
    static std::string getPlayerName();
    // The signed-in player's identity token over nonce, answered through the game-service
    // delegate (ZUNIdentityToken below).
    static void requestIdentityToken(const char* nonce);

    // Opens a link outside the game; a null pointer makes no call.
    static void openUrl(const char* url);
    // Whether the platform has a store page to update the game from (false without a platform).
    static bool hasStorePage();
    // A native alert; buttons is a comma-separated list of labels. The click is reported to the
    // delegate with the same tag and the zero-based button index.
    static void showDialog(const char* tag, const char* title, const char* message,
                           const char* buttons, ZUNGuiDelegate* delegate);
    static void showEditDialog(const char* tag, const char* title, const char* message,
                               const char* buttons, const char* text, int a, int b, int c,
                               ZUNGuiDelegate* delegate);
    // Asks the player for up to maxCount pictures in the platform's chooser, titled title; the
    // answer comes to the delegate (ZUNPictures above).
    static void pickPictures(const char* tag, const char* title, int maxCount,
                             ZUNGuiDelegate* delegate);

    // Analytics; params is a JSON object text, a value is widened to double.
    static void logEvent(const char* name);
    static void logEvent(const char* name, float value);
    static void logEvent(const char* name, const char* params);
    static void logEvent(const char* name, const char* params, float value);

    // An HTTP request answered by onNetworkRequestResponse with the same tag. headers is one
    // header as name + "@" + value (or empty), contentType is the type between two bars (or
    // empty), option 0 for backend calls and 8 for reachability checks.
    static void request(const char* tag, const char* url, const char* headers, const char* extra,
                        const char* postData, const char* contentType, int option);

    static void unzipFile(const char* path);
    // True only when the platform side answers 1.
    static bool deleteFile(const char* path);

    // Answered by onStoreResponse.
    static void fetchProductInformation();
    static void buy(const char* identifier);
};
