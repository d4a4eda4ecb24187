#pragma once

// The desktop's platform side: HTTP with libcurl on a small pool of worker threads, native
// alerts with SDL message boxes, links through xdg-open, analytics as JSON lines, a sandbox
// store, a sandbox game service and file operations inside the writable directory. Every answer
// reaches its delegate on the main thread in the frame loop, through the delegate registered at
// the time of delivery: answers for a delegate that was unregistered (set to null) are dropped,
// and none is delivered after this object is gone. Construct, use and destroy on the main
// thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/PlatformSide.h"
#include "framework/ResultCodes.h"
#include "platform/desktop/HttpTransfer.h"

struct DesktopPlatformOptions {
    int httpWorkers = 3;
    HttpTimeouts timeouts;
    // Empty: the engine's writable directory.
    std::string writablePath;
    // Empty: "store-sandbox.json" of the build's configuration folder.
    std::string storePricesFile;
    std::string linkOpener = "xdg-open";
    // Texts that must never reach the analytics file (the build's keys).
    std::vector<std::string> secretTexts;
    // -141 normally; -142 or -143 to force a failed or cancelled sign-in.
    int gameServiceOutcome = ResultCode::SignedIn;
    // The name the player chose for the sandbox game service (--gs-name); empty keeps the one
    // chosen before, else "Player xxxx".
    std::string gameServicePlayerName;
    // Empty: "gameservice-sandbox.json" of the build's configuration folder.
    std::string gameServiceSettingsFile;
    // Where log lines go; standard error when empty.
    std::function<void(const std::string&)> log;
    // Runs a function on the main thread in the next frame; the engine's scheduler when empty.
    std::function<void(std::function<void()>)> postToMainThread;
};

// Reads the desktop switches from the command line: --gs-fail, --gs-cancel and --gs-name NAME.
void applyDesktopPlatformArguments(int argc, const char* const* argv,
                                   DesktopPlatformOptions& options);

class NativeDialogs;

class DesktopPlatformSide : public PlatformSide {
public:
    explicit DesktopPlatformSide(DesktopPlatformOptions options = {});
    // Stops the workers (a transfer under way ends early) and joins them.
    ~DesktopPlatformSide() override;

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

    // Answers for dialogs shown without a display (tests, headless runs).
    void queueDialogAnswer(int buttonIndex);
    NativeDialogs& dialogs();
    // Waits for the link openers started so far.
    void waitForLinkOpeners();
    // The name of the HTTP worker threads.
    static constexpr const char* kHttpThreadName = "pawpairs-http";
    std::size_t httpThreadCount() const;
    std::string analyticsPath() const;
    std::string analyticsRotatedPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
