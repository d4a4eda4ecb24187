/*
 * Carries out the game's platform calls and hands the results back through ZUNCallbacks. Sign-in,
 * store and dialogs are put off with Impl::later() to a function posted to the main thread; in the
 * native build, HTTP transfers, unzipping and the picture chooser run on worker pools and post
 * their results. Shared outlives the object through shared_ptr copies: posted functions test its
 * alive flag before touching Impl and read the registered delegates from it at delivery. The
 * destructor clears alive, raises stopping and stops the pools, in that order. deleteFile(),
 * logEvent() and the player getters finish before they return.
 */
#include "platform/desktop/DesktopPlatformSide.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "framework/ConfigFolder.h"
#include "framework/ZUNCallbacks.h"
#include "platform/desktop/AnalyticsLog.h"
#include "platform/desktop/HttpCodes.h"
#include "platform/desktop/InGameAlert.h"
#include "platform/desktop/LinkOpener.h"
#include "platform/desktop/NativeDialogs.h"
#include "platform/desktop/SandboxFiles.h"
#include "platform/desktop/SandboxGameService.h"
#include "platform/desktop/SandboxStore.h"
#include "platform/desktop/WorkerPool.h"
#ifndef __EMSCRIPTEN__
#include "platform/desktop/PictureChooser.h"
#endif

namespace {

using Log = std::function<void(const std::string&)>;
using Post = std::function<void(std::function<void()>)>;

// Network states reported through onNetworkStateChange.
constexpr int kNetworkUnknown = -1;
constexpr int kNetworkOffline = 0;
constexpr int kNetworkOnline = 1;

// What posted functions may still look at after the platform side is gone. Main thread only.
struct Shared {
    bool alive = true;
    ZUNDelegateHandle network = 0;
    ZUNDelegateHandle file = 0;
    ZUNDelegateHandle store = 0;
    ZUNDelegateHandle gameService = 0;
    int networkState = kNetworkUnknown;
};

std::string withSlash(std::string path) {
    // An empty path stays empty; with a slash it would become the root of the file system.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string playerJson(const std::string& id, const std::string& name) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("playerId");
    writer.String(id.c_str());
    writer.Key("playerName");
    writer.String(name.c_str());
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace

void applyDesktopPlatformArguments(int argc, const char* const* argv,
                                   DesktopPlatformOptions& options) {
    for (int i = 1; i < argc; ++i) {
        // The last outcome switch wins. --gs-name swallows the argument after it, whatever that
        // is, so "--gs-name --gs-fail" sets a name and leaves the outcome alone; as the last
        // argument it is ignored.
        if (std::strcmp(argv[i], "--gs-fail") == 0)
            options.gameServiceOutcome = GameServiceCodes::kFailed;
        else if (std::strcmp(argv[i], "--gs-cancel") == 0)
            options.gameServiceOutcome = GameServiceCodes::kCancelled;
        else if (std::strcmp(argv[i], "--gs-name") == 0 && i + 1 < argc)
            options.gameServicePlayerName = argv[++i];
    }
}

// State and helpers behind the public methods. Posted functions and pool tasks capture a raw Impl
// pointer: the former may use it only after seeing Shared::alive set, the latter because the
// destructor stops the pools before Impl is destroyed.
struct DesktopPlatformSide::Impl {
    explicit Impl(DesktopPlatformOptions o)
        : options(std::move(o)),
          log(options.log ? options.log : Log([](const std::string& line) {
              std::fprintf(stderr, "platform: %s\n", line.c_str());
          })),
          post(options.postToMainThread ? options.postToMainThread : defaultPost()),
          shared(std::make_shared<Shared>()),
          writable(withSlash(options.writablePath.empty()
                                 ? engine::FileUtils::getInstance()->getWritablePath()
                                 : options.writablePath)),
          dialogs(log),
          links(options.linkOpener, log),
          analytics(writable, options.secretTexts, log),
          store(options.storePricesFile.empty() ? buildConfigDirectory() + "store-sandbox.json"
                                                : options.storePricesFile,
                dialogs, log),
          gameService(writable, options.gameServiceOutcome, log,
                      options.gameServiceSettingsFile.empty()
                          ? buildConfigDirectory() + "gameservice-sandbox.json"
                          : options.gameServiceSettingsFile,
                      options.gameServicePlayerName),
          files(writable),
          httpPool(options.httpWorkers, DesktopPlatformSide::kHttpThreadName),
          filePool(1, "pawpairs-files"),
          picturePool(1, "pawpairs-photos") {}

    static Post defaultPost() {
        // Looked up once, during construction, so that worker threads calling the returned
        // function do not go through Director.
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        return [scheduler](std::function<void()> f) {
            scheduler->performFunctionInMainThread(std::move(f));
        };
    }

    // Runs f on the main thread in the next frame unless the platform side is gone by then.
    void later(std::function<void()> f) {
        std::shared_ptr<Shared> s = shared;
        post([s, f = std::move(f)] {
            if (s->alive)
                f();
        });
    }

    void deliverAnswer(const std::string& tag, const HttpAnswer& answer) {
        if (answer.code != HttpCodes::kOk)
            log("request \"" + tag + "\" failed with " + std::to_string(answer.code) + ": " +
                answer.error);
        // A status means that some server replied, even with 404 or 503, so the network is up.
        // Only a failed host lookup or connection counts as offline; a timeout without a status
        // proves neither and keeps the state. From unknown (-1), a 200 reports 1, a following 404
        // reports nothing, and a failed lookup then reports 0.
        int state = shared->networkState;
        if (answer.status > 0)
            state = kNetworkOnline;
        else if (answer.code == HttpCodes::kHostNotFound ||
                 answer.code == HttpCodes::kConnectFailed)
            state = kNetworkOffline;
        if (state != shared->networkState) {
            shared->networkState = state;
            ZUNCallbacks::onNetworkStateChange(state, shared->network);
            if (!shared->alive)
                return;
        }
        ZUNCallbacks::onNetworkRequestResponse(tag.c_str(), answer.code, answer.body.c_str(),
                                               answer.headers.c_str(), answer.hashPrefix.c_str(),
                                               shared->network);
    }

    // Shows an alert and reports its button to the delegate: drawn by the game over the
    // running scene when there is one and its pictures are loaded, otherwise the system's box
    // (or, without a display, the queue of answers).
    void alert(const std::string& tag, const std::string& title, const std::string& message,
               const std::string& buttons, const std::string& text, ZUNDelegateHandle delegate) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        std::shared_ptr<Shared> s = shared;
        // Captures copies and Shared instead of this, because a button drawn in the scene is
        // clicked after alert() has returned, perhaps when the platform side is gone.
        auto report = [s, tag, text, delegate](int clicked) {
            if (s->alive)
                ZUNCallbacks::onDialogButtonClick(tag.c_str(), clicked, text.c_str(), delegate);
        };
        // On true the alert is up and its button calls report later; on false ask() returns the
        // button itself, which goes through the same report.
        if (scene && InGameAlert::show(scene, title, message, splitButtonLabels(buttons), report))
            return;
        report(dialogs.ask(title, message, buttons));
    }

    // Fields are initialised in the order declared here. options has to be first, since log, post,
    // writable and the services are built from it; log and writable have to precede the services
    // that receive them.
    DesktopPlatformOptions options;
    Log log;
    Post post;
    std::shared_ptr<Shared> shared;
    std::string writable;
    NativeDialogs dialogs;
    LinkOpener links;
    AnalyticsLog analytics;
    SandboxStore store;
    SandboxGameService gameService;
    SandboxFiles files;
    // Read by workers, hence atomic: it is their counterpart to Shared::alive. Passed into
    // transfers, unzipping and the chooser so that they can end early.
    std::atomic<bool> stopping{false};
    // Last, so that the workers stop before anything they use goes away.
    WorkerPool httpPool;
    WorkerPool filePool;
    // The picture chooser waits for the player, so it has its own thread: one at a time.
    WorkerPool picturePool;
};

DesktopPlatformSide::DesktopPlatformSide(DesktopPlatformOptions options)
    : _impl(std::make_unique<Impl>(std::move(options))) {}

DesktopPlatformSide::~DesktopPlatformSide() {
    // The order matters. With alive cleared, functions already posted do nothing when they run;
    // with stopping raised, blocking work can give up, so the stop() calls need not sit out a long
    // transfer or an open chooser.
    _impl->shared->alive = false;
    _impl->stopping.store(true);
    _impl->httpPool.stop();
    _impl->filePool.stop();
    _impl->picturePool.stop();
    if (PlatformSide::installed() == this)
        PlatformSide::install(nullptr);
}

// The setters only store a handle. Functions posted earlier read it when they deliver, so a change
// also applies to answers under way; dialogs and pictures carry their own delegate instead.
void DesktopPlatformSide::setNetworkDelegate(ZUNDelegateHandle delegate) {
    _impl->shared->network = delegate;
}
void DesktopPlatformSide::setFileDelegate(ZUNDelegateHandle delegate) {
    _impl->shared->file = delegate;
}
void DesktopPlatformSide::setStoreDelegate(ZUNDelegateHandle delegate) {
    _impl->shared->store = delegate;
}
void DesktopPlatformSide::setGameServiceDelegate(ZUNDelegateHandle delegate) {
    _impl->shared->gameService = delegate;
}

void DesktopPlatformSide::signIn(bool) {
    Impl* impl = _impl.get();
    // The interactive flag has no effect here. data is a JSON object in either case, with playerId
    // and playerName only for kSignedIn, so the receiver can parse it without looking at the code.
    impl->later([impl] {
        int code = impl->gameService.signIn();
        std::string data =
            code == GameServiceCodes::kSignedIn
                ? playerJson(impl->gameService.getPlayerId(), impl->gameService.getPlayerName())
                : std::string("{}");
        ZUNCallbacks::onGameServiceResponse("signIn", code, data.c_str(),
                                            impl->shared->gameService);
    });
}

int DesktopPlatformSide::isSigned() {
    return _impl->gameService.isSigned();
}
std::string DesktopPlatformSide::getPlayerId() {
    return _impl->gameService.getPlayerId();
}
std::string DesktopPlatformSide::getPlayerName() {
    return _impl->gameService.getPlayerName();
}

void DesktopPlatformSide::requestIdentityToken(const std::string& nonce) {
    Impl* impl = _impl.get();
    impl->later([impl, nonce] {
        // The time is taken when the posted function runs, not when the token is asked for. An
        // empty token is the sign of failure and turns into kFailed.
        const std::string token =
            impl->gameService.identityToken(nonce, static_cast<int64_t>(std::time(nullptr)));
        ZUNCallbacks::onGameServiceResponse(
            ZUNIdentityToken::kName,
            token.empty() ? ZUNIdentityToken::kFailed : ZUNIdentityToken::kReady, token.c_str(),
            impl->shared->gameService);
    });
}

void DesktopPlatformSide::openUrl(const std::string& url) {
    _impl->links.open(url);
}

void DesktopPlatformSide::showDialog(const std::string& tag, const std::string& title,
                                     const std::string& message, const std::string& buttons,
                                     ZUNDelegateHandle delegate) {
    Impl* impl = _impl.get();
    // Put off even though this is already the main thread: the caller gets control back before a
    // dialog opens or the delegate hears of a button.
    impl->later([impl, tag, title, message, buttons, delegate] {
        impl->alert(tag, title, message, buttons, "", delegate);
    });
}

void DesktopPlatformSide::pickPictures(const std::string& tag, const std::string& title,
                                       int maxCount, ZUNDelegateHandle delegate) {
    // The result travels through onDialogButtonClick: the button number is the count of pictures,
    // or kUnavailable, and the text holds their paths. answer() may run on the picture thread, so
    // it posts the callback rather than making it.
    Impl* impl = _impl.get();
    std::shared_ptr<Shared> shared = impl->shared;
    Post post = impl->post;
    auto answer = [shared, post, tag, delegate](int code, std::string paths) {
        post([shared, tag, delegate, code, paths = std::move(paths)] {
            if (shared->alive)
                ZUNCallbacks::onDialogButtonClick(tag.c_str(), code, paths.c_str(), delegate);
        });
    };
#ifdef __EMSCRIPTEN__
    // The browser build has no chooser yet: photos are dropped on the page.
    (void)title;
    (void)maxCount;
    answer(ZUNPictures::kUnavailable, "");
#else
    impl->picturePool.submit([impl, title, maxCount, answer] {
        const PictureChoice choice = choosePictures(title, maxCount, impl->stopping);
        if (impl->stopping.load())
            return;
        if (choice.outcome == PictureChoice::Outcome::Unavailable) {
            impl->log("no picture chooser: neither the desktop portal nor zenity or kdialog");
            answer(ZUNPictures::kUnavailable, "");
            return;
        }
        // The separator also follows the last path, so two pictures give code 2 and "a",
        // separator, "b", separator. No picture chosen gives code 0 and an empty text.
        std::string paths;
        for (const std::string& path : choice.paths)
            paths += path + ZUNPictures::kSeparator;
        answer(static_cast<int>(choice.paths.size()), paths);
    });
#endif
}

void DesktopPlatformSide::showEditDialog(const std::string& tag, const std::string& title,
                                         const std::string& message, const std::string& buttons,
                                         const std::string& text, int, int, int,
                                         ZUNDelegateHandle delegate) {
    // A message box has no text field: the dialog shows the text and hands it back unchanged.
    Impl* impl = _impl.get();
    impl->later([impl, tag, title, message, buttons, text, delegate] {
        // With message "Name?" and text "Tom" the alert shows both with a blank line between. text
        // is also passed on by itself, because that is what goes back to the delegate, not the
        // shown string.
        std::string shown = text.empty() ? message : message + "\n\n" + text;
        impl->alert(tag, title, shown, buttons, text, delegate);
    });
}

// Events are written before the call returns, with no posting. std::nullopt ends up as null, which
// keeps an event without a value apart from one whose value is 0.
void DesktopPlatformSide::logEvent(const std::string& name) {
    _impl->analytics.record(name, "", std::nullopt);
}
void DesktopPlatformSide::logEvent(const std::string& name, double value) {
    _impl->analytics.record(name, "", value);
}
void DesktopPlatformSide::logEvent(const std::string& name, const std::string& params) {
    _impl->analytics.record(name, params, std::nullopt);
}
void DesktopPlatformSide::logEvent(const std::string& name, const std::string& params,
                                   double value) {
    _impl->analytics.record(name, params, value);
}

void DesktopPlatformSide::request(const std::string& tag, const std::string& url,
                                  const std::string& headers, const std::string& extra,
                                  const std::string& postData, const std::string& contentType,
                                  int option) {
    Impl* impl = _impl.get();
    HttpRequestPlan plan;
    std::string reason;
    // The plan is checked before any thread is involved. A refusal still yields an answer, with
    // "{}" so that the headers stay parseable, and goes through later() so that request() has
    // returned by the time it arrives.
    if (!buildHttpRequest(url, headers, extra, postData, contentType, option, plan, reason)) {
        impl->log("request \"" + tag + "\" refused (" + reason + "): " + originForLog(url));
        HttpAnswer refused;
        refused.code = HttpCodes::kBadRequest;
        refused.headers = "{}";
        refused.error = reason;
        impl->later([impl, tag, refused] { impl->deliverAnswer(tag, refused); });
        return;
    }
    std::shared_ptr<Shared> shared = impl->shared;
    Post post = impl->post;
    HttpTimeouts timeouts = impl->options.timeouts;
#ifdef __EMSCRIPTEN__
    // The browser carries the request itself and answers on the page's thread.
    startBrowserHttpTransfer(plan, timeouts, [impl, shared, post, tag](HttpAnswer answer) {
        post([impl, shared, tag, answer = std::move(answer)] {
            if (shared->alive)
                impl->deliverAnswer(tag, answer);
        });
    });
    return;
#endif
    impl->httpPool.submit([impl, shared, post, timeouts, tag, plan = std::move(plan)] {
        // Blocks this worker only. Several requests can run side by side, so answers may arrive in
        // another order than the requests, and the tag tells them apart.
        HttpAnswer answer = performHttpTransfer(plan, timeouts, impl->stopping);
        if (impl->stopping.load())
            return;
        post([impl, shared, tag, answer = std::move(answer)] {
            if (shared->alive)
                impl->deliverAnswer(tag, answer);
        });
    });
}

void DesktopPlatformSide::unzipFile(const std::string& path) {
    Impl* impl = _impl.get();
    std::shared_ptr<Shared> shared = impl->shared;
    Post post = impl->post;
    impl->filePool.submit([impl, shared, post, path] {
        // Called on the file thread during unzip(). Its reference captures hold only that long, so
        // the posted function takes copies of path and both numbers.
        auto progress = [&](int done, int total) {
            post([shared, path, done, total] {
                if (shared->alive)
                    ZUNCallbacks::onUnzipFileProgress(path.c_str(), done, total, shared->file);
            });
        };
        UnzipResult result = impl->files.unzip(path, progress, impl->stopping);
        if (impl->stopping.load())
            return;
        post([impl, shared, path, result] {
            if (!shared->alive)
                return;
            if (result.code != FileCodes::kOk)
                impl->log("unzip failed with " + std::to_string(result.code) + ": " + result.data);
            ZUNCallbacks::onUnzipFileResponse(path.c_str(), result.code, result.data.c_str(),
                                              shared->file);
        });
    });
}

int DesktopPlatformSide::deleteFile(const std::string& path) {
    // resolveInside() gives an empty string for a path outside the writable directory. The caller
    // sees 0 for this refusal and for a failed deletion alike; only the refusal is logged here.
    if (_impl->files.resolveInside(path).empty()) {
        _impl->log("delete refused: the path leaves the writable directory");
        return 0;
    }
    return _impl->files.deleteFile(path) ? 1 : 0;
}

void DesktopPlatformSide::fetchProductInformation() {
    Impl* impl = _impl.get();
    impl->later([impl] {
        StoreAnswer answer = impl->store.fetchProductInformation();
        ZUNCallbacks::onStoreResponse("fetchProductInformation", answer.code, answer.data.c_str(),
                                      impl->shared->store);
    });
}

void DesktopPlatformSide::buy(const std::string& identifier) {
    Impl* impl = _impl.get();
    // identifier is captured by value, as the caller's string may be gone in the next frame. The
    // store delegate is read after buy() returns, so it is the one registered at that moment.
    impl->later([impl, identifier] {
        StoreAnswer answer = impl->store.buy(identifier);
        ZUNCallbacks::onStoreResponse("buy", answer.code, answer.data.c_str(), impl->shared->store);
    });
}

// Queue the answer before the frame that shows the dialog: alert() asks only when its posted
// function runs.
void DesktopPlatformSide::queueDialogAnswer(int buttonIndex) {
    _impl->dialogs.queueAnswer(buttonIndex);
}
NativeDialogs& DesktopPlatformSide::dialogs() {
    return _impl->dialogs;
}
void DesktopPlatformSide::waitForLinkOpeners() {
    _impl->links.waitForAll();
}
std::size_t DesktopPlatformSide::httpThreadCount() const {
    return _impl->httpPool.threadCount();
}
std::string DesktopPlatformSide::analyticsPath() const {
    return _impl->analytics.path();
}
std::string DesktopPlatformSide::analyticsRotatedPath() const {
    return _impl->analytics.rotatedPath();
}
