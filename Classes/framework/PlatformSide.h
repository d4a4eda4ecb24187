#pragma once

// The platform side that ZUNInterface calls: the phone's native component or, on the desktop,
// our own implementation. One object is installed at a time; ZUNInterface passes every
// operation to it unchanged (strings never null, delegates as handles). Answers go back through
// ZUNCallbacks on the main thread.

#include <string>

#include "framework/ZUNInterface.h"

class PlatformSide {
public:
    virtual ~PlatformSide() = default;

    // The installed platform side, or nullptr. Installing does not take ownership; the caller
    // uninstalls (install(nullptr)) before destroying it.
    static void install(PlatformSide* side);
    static PlatformSide* installed();

    virtual void setNetworkDelegate(ZUNDelegateHandle delegate) = 0;
    virtual void setFileDelegate(ZUNDelegateHandle delegate) = 0;
    virtual void setStoreDelegate(ZUNDelegateHandle delegate) = 0;
    virtual void setGameServiceDelegate(ZUNDelegateHandle delegate) = 0;

    virtual void signIn(bool interactive) = 0;
    virtual int isSigned() = 0;
    virtual std::string getPlayerId() = 0;
    virtual std::string getPlayerName() = 0;
    // Asks the game service for an identity token over the backend's nonce; answered through
    // onGameServiceResponse with the name ZUNIdentityToken::kName: code kReady and the token
    // text, or kFailed and empty data.
    virtual void requestIdentityToken(const std::string& nonce) = 0;

    virtual void openUrl(const std::string& url) = 0;
    // Whether players here update the game from a store page (a phone's app store). Where there
    // is none (the desktop, the web) a newer release is announced, never forced.
    virtual bool hasStorePage() { return false; }
    virtual void showDialog(const std::string& tag, const std::string& title,
                            const std::string& message, const std::string& buttons,
                            ZUNDelegateHandle delegate) = 0;
    virtual void showEditDialog(const std::string& tag, const std::string& title,
                                const std::string& message, const std::string& buttons,
                                const std::string& text, int a, int b, int c,
                                ZUNDelegateHandle delegate) = 0;
    // The platform's picture chooser for up to maxCount pictures; answered as ZUNPictures says.
    virtual void pickPictures(const std::string& tag, const std::string& title, int maxCount,
                              ZUNDelegateHandle delegate) = 0;

    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, double value) = 0;
    virtual void logEvent(const std::string& name, const std::string& params) = 0;
    virtual void logEvent(const std::string& name, const std::string& params, double value) = 0;

    virtual void request(const std::string& tag, const std::string& url, const std::string& headers,
                         const std::string& extra, const std::string& postData,
                         const std::string& contentType, int option) = 0;

    virtual void unzipFile(const std::string& path) = 0;
    // 1 when the file was deleted.
    virtual int deleteFile(const std::string& path) = 0;

    virtual void fetchProductInformation() = 0;
    virtual void buy(const std::string& identifier) = 0;
};
