#pragma once

// The phone's platform side: every operation is a static method of the Java class
// "com/company/zuninterface/ZUNInterface", looked up by name and JNI signature at each call.
// When a method cannot be found the call returns at once: void operations do nothing,
// isSigned gives 0, getPlayerId and getPlayerName give "", deleteFile gives 0. An exception a
// Java method leaves pending is printed and cleared. Main thread only.

#include "framework/PlatformSide.h"

inline constexpr const char* kZunInterfaceClassPath = "com/company/zuninterface/ZUNInterface";

class JniPlatformSide : public PlatformSide {
public:
    void setNetworkDelegate(ZUNDelegateHandle delegate) override;
    void setFileDelegate(ZUNDelegateHandle delegate) override;
    void setStoreDelegate(ZUNDelegateHandle delegate) override;
    void setGameServiceDelegate(ZUNDelegateHandle delegate) override;

    void signIn(bool interactive) override;
    int isSigned() override;
    std::string getPlayerId() override;
    std::string getPlayerName() override;
    void requestIdentityToken(const std::string& nonce) override;

    void openUrl(const std::string& url) override;
    // A phone's game is updated from its app store.
    bool hasStorePage() override { return true; }
    void showDialog(const std::string& tag, const std::string& title, const std::string& message,
                    const std::string& buttons, ZUNDelegateHandle delegate) override;
    void showEditDialog(const std::string& tag, const std::string& title,
                        const std::string& message, const std::string& buttons,
                        const std::string& text, int a, int b, int c,
                        ZUNDelegateHandle delegate) override;
    void pickPictures(const std::string& tag, const std::string& title, int maxCount,
                      ZUNDelegateHandle delegate) override;

    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, double value) override;
    void logEvent(const std::string& name, const std::string& params) override;
    void logEvent(const std::string& name, const std::string& params, double value) override;

    void request(const std::string& tag, const std::string& url, const std::string& headers,
                 const std::string& extra, const std::string& postData,
                 const std::string& contentType, int option) override;

    void unzipFile(const std::string& path) override;
    int deleteFile(const std::string& path) override;

    void fetchProductInformation() override;
    void buy(const std::string& identifier) override;
};

// Installs the one JNI platform side for ZUNInterface's calls (again is harmless).
void installJniPlatformSide();
