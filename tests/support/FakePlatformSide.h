#pragma once

// A platform side for tests: records every outgoing call with its arguments and lets the test
// answer it when it chooses. Answers are delivered at once through ZUNCallbacks (as the platform
// does on the main thread), to the delegate registered at that moment or, for dialogs, to the
// one given with the dialog. Installs itself while it lives.

#include <string>
#include <vector>

#include "framework/PlatformSide.h"

namespace testsupport {

struct PlatformCall {
    std::string operation;           // the PlatformSide operation's name, e.g. "request"
    std::vector<std::string> texts;  // string arguments in order
    std::vector<double> numbers;     // int, float and bool arguments in order
    ZUNDelegateHandle delegate = 0;  // the delegate argument, if any
};

class FakePlatformSide : public PlatformSide {
public:
    FakePlatformSide();
    ~FakePlatformSide() override;

    // Recorded calls.
    const std::vector<PlatformCall>& calls() const { return _calls; }
    std::vector<PlatformCall> callsTo(const std::string& operation) const;
    // The last call of that operation, or nullptr.
    const PlatformCall* lastCall(const std::string& operation) const;
    int countOf(const std::string& operation) const;
    void clearCalls() { _calls.clear(); }

    ZUNDelegateHandle networkDelegate() const { return _network; }
    ZUNDelegateHandle fileDelegate() const { return _file; }
    ZUNDelegateHandle storeDelegate() const { return _store; }
    ZUNDelegateHandle gameServiceDelegate() const { return _gameService; }

    // Requests and dialogs not answered yet, oldest first.
    std::vector<std::string> pendingRequestTags() const;
    std::vector<std::string> pendingDialogTags() const;

    // Answers the oldest unanswered request with this tag; false when there is none.
    bool respond(const std::string& tag, int code, const std::string& body = "",
                 const std::string& headers = "{}", const std::string& hashPrefix = "");
    // The hash prefix the backend signs its answer to the oldest unanswered request of the tag
    // with: the request hash, then ":" and the time of a timed player call. Empty without one.
    std::string answerPrefix(const std::string& tag) const;
    // Answers that request the way the backend signs answers (status code 0 for success,
    // -115 for an HTTP error status); false when there is none.
    bool respondSigned(const std::string& tag, int code, const std::string& body);
    // Delivers an answer signed over prefix + body to a call of that tag which the game is
    // made to have in flight with that answer prefix (for answers the test did not make the
    // game ask for).
    void deliverAnswerTo(const std::string& tag, const std::string& prefix, int code,
                         const std::string& body, const std::string& headers);
    // Delivers a network answer whether or not such a request was made.
    void deliverResponse(const std::string& tag, int code, const std::string& body = "",
                         const std::string& headers = "{}", const std::string& hashPrefix = "");
    void deliverNetworkState(int state);
    // Clicks a button of the oldest open dialog with this tag; false when there is none.
    bool clickDialog(const std::string& tag, int buttonIndex, const std::string& text = "");
    void deliverStoreResponse(int code, const std::string& data = "", const std::string& name = "");
    // The game-service outcome; -141 also makes isSigned 1 with the given player.
    void deliverSignIn(int code, const std::string& playerId = "",
                       const std::string& playerName = "");
    void deliverGameServiceResponse(int code, const std::string& data = "",
                                    const std::string& name = "");
    void deliverUnzipResponse(const std::string& name, int code, const std::string& data = "");

    // What the synchronous operations return.
    void setSigned(int state) { _signed = state; }
    void setPlayer(const std::string& id, const std::string& name) {
        _playerId = id;
        _playerName = name;
    }
    void setDeleteResult(int result) { _deleteResult = result; }
    void setStorePage(bool present) { _storePage = present; }

    // PlatformSide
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
    bool hasStorePage() override { return _storePage; }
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

private:
    struct OpenDialog {
        std::string tag;
        ZUNDelegateHandle delegate = 0;
    };

    void record(PlatformCall call) { _calls.push_back(std::move(call)); }

    std::vector<PlatformCall> _calls;
    struct PendingRequest {
        std::string tag;
        std::string answerPrefix;
    };
    std::vector<PendingRequest> _pendingRequests;
    std::vector<OpenDialog> _openDialogs;
    ZUNDelegateHandle _network = 0;
    ZUNDelegateHandle _file = 0;
    ZUNDelegateHandle _store = 0;
    ZUNDelegateHandle _gameService = 0;
    int _signed = 0;
    std::string _playerId;
    std::string _playerName;
    int _deleteResult = 1;
    bool _storePage = true;
    PlatformSide* _previous = nullptr;
};

}  // namespace testsupport
