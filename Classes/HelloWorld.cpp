/*
 * Runs the game's main scene and routes what the platform reports to the singletons and dialogs
 * that deal with it. createScene() builds the layer and its dialog holder; onEnter() registers
 * listeners and delegates, then shows the loading dialog and loads the tables. Backend answers are
 * checked in onNetworkRequestResponse() before their owner gets them, and many outcomes travel on
 * as notifications. Alerts opened here come back through onDialogButtonClick(), which chooses the
 * reaction by the alert's tag. A five-second timer advances the server clock and counts down to
 * the next try of a waiting daily result.
 */
#include "HelloWorld.h"

#include <rapidjson/document.h>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/FocusNavigator.h"
#include "dialogs/GameServiceSignInDialog.h"
#include "dialogs/LoadingDialog.h"
#include "dialogs/Notification.h"
#include "dialogs/ViewShape.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/base/ViewResize.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/BackendAnswers.h"
#include "framework/Pref.h"
#include "framework/ResultCodes.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNBackendRequest.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunConfig.h"
#include "framework/ZunJson.h"
#include "framework/ZunUtils.h"
#include "game/DailyTries.h"

using engine::Director;

namespace {

constexpr int kTitleMusic = kSndMusic1;
// runningTimer() adds a literal 5 on each call instead of using the elapsed time, so this interval
// and those steps have to change together.
constexpr float kClockInterval = 5.f;
constexpr const char* kClockKey = "runningTimer";
// The game's page in the desktop store stand-in: the project's home page.
constexpr const char* kStorePageUrl = "https://pawpairs.example.org/";
// The alert that tells of a newer release where there is no store page to update from.
constexpr const char* kReleaseNoticeTag = "_new_release_notice";
// While the maintenance alert is up the game starts over by itself this often, so it goes on
// once the backend answers again.
constexpr float kMaintenanceRetrySeconds = 30.f;
// Marks the delayed restart on the layer, so that onNotification() can tell whether one is already
// waiting.
constexpr int kMaintenanceRetryAction = 7301;
// The pictures of the game's own alert, which the start loads only later: an alert at 40% of
// the loading bar would otherwise be the system's box, which halts the game while it is up.
constexpr const char* kAlertSheet = "sheets/gui_sheet.plist";

engine::EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace

// Returns null when the layer cannot be set up, so callers check the result. The dialog holder is
// attached only after HelloWorld::create() has returned; init() therefore runs while _dialogHolder
// is still null and must not use it.
engine::Scene* HelloWorld::createScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->setTag(NodeTag::Scene);
    HelloWorld* layer = HelloWorld::create();
    if (!layer)
        return nullptr;
    scene->addChild(layer, 0, NodeTag::MainLayer);
    layer->_dialogHolder = engine::Layer::create();
    // The same constant serves as z order and as tag. The focus navigator gets a z order one
    // higher, which places it above the dialogs, and the scene also works without it when its
    // creation fails.
    layer->addChild(layer->_dialogHolder, NodeTag::DialogHolder, NodeTag::DialogHolder);
    if (FocusNavigator* focus = FocusNavigator::create(layer->_dialogHolder, layer))
        layer->addChild(focus, NodeTag::DialogHolder + 1, NodeTag::FocusNavigator);
    return scene;
}

// A layer whose init() fails is deleted here and never reaches the caller. A good one is handed to
// the autorelease pool, so it stays alive only if a parent takes it, as addChild() does in
// createScene().
HelloWorld* HelloWorld::create() {
    auto* layer = new HelloWorld();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool HelloWorld::init() {
    if (!engine::Layer::init())
        return false;
    // Seeds from whole seconds, so two layers made within the same second start the same random
    // sequence. A restart makes a new layer and so seeds again.
    srand48(static_cast<long>(std::time(nullptr)));
    ZUNApiService::getInstance()->initApi();
    return true;
}

void HelloWorld::onEnter() {
    engine::Layer::onEnter();
    // A restart enters here again within the same process, so the data is reset before anything
    // below loads or shows it.
    GameData::resetData();
    // This listener and the next hold a bare pointer to the layer. onExit() has to remove them, or
    // a later event would call into a layer that is gone.
    dispatcher()->addCustomEventListener(kNotificationEvent,
                                         [this](engine::EventCustom* e) { onNotification(e); });
    dispatcher()->addCustomEventListener(engine::kViewResizedEvent, [this](engine::EventCustom*) {
        followViewShape(_dialogHolder);
    });
    // The delegates are set before the loading dialog is created, so that answers to calls made
    // during loading arrive at this layer. After a restart the new layer takes the old one's place
    // here.
    ZUNInterface::setNetworkDelegate(this);
    ZUNInterface::setFileDelegate(this);
    ZUNInterface::setStoreDelegate(this);
    ZUNInterface::setGameServiceDelegate(this);
    SndProcessor::getInstance()->playMusic(kTitleMusic, true);
    ZunUtils::applyTextScale(Pref::getInstance()->getTextScale());
    // Language and theme are chosen before the loading dialog is built, so its first texts can
    // already follow the player's language. Theme 1 holds until the application data is answered.
    Translation::setLanguage(ZUNUserData::getInstance()->getIntForKey("_user_data_language", 0));
    ThemeConfig* theme = ThemeConfig::getInstance();
    theme->init();
    theme->switchToTheme(1);

    auto* loading = LoadingDialog::create(this, dialogCallback(&HelloWorld::processDialogCalls),
                                          DialogTag::LoadingDialog);
    if (loading) {
        loading->setStates(DialogState::Show, DialogState::Show);
        loading->setPositions(DialogPosition::Origin, DialogPosition::Origin);
        loading->run();
    }
    // setDefaultUserData() relies on these tables and hands out no starting values while
    // tablesLoaded() is false.
    GameData::loadTables();
    schedule([this](float dt) { runningTimer(dt); }, kClockInterval, kClockKey);
}

// Removal by event name drops all listeners of these two events, not just this layer's. On a
// restart the old layer must therefore leave before the new one enters, or the new one would lose
// its own listeners.
void HelloWorld::onExit() {
    engine::Layer::onExit();
    dispatcher()->removeEventListenersForTarget(this);
    dispatcher()->removeCustomEventListeners(kNotificationEvent);
    dispatcher()->removeCustomEventListeners(engine::kViewResizedEvent);
}

// Reacts to the sign-in button alone. A null sender, or one that is not a node, fails the cast and
// is ignored like any other button.
void HelloWorld::processDialogCalls(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || node->getTag() != ButtonTag::GameServiceSignIn)
        return;
    SndProcessor::getInstance()->playClick();
    ZUNInterface::signIn(true);
}

// An empty progress list marks a player without starting values. Writing the zeros ends that
// state, so later calls return at once and the coins, energy and trophies are granted a single
// time. It runs after each record answer that gets past the maintenance test, failed ones
// included, so a player without a connection gets the values too.
void HelloWorld::setDefaultUserData() {
    ZUNUserData* record = ZUNUserData::getInstance();
    if (!record->getIntVectorForKey("_user_progress_values").empty())
        return;
    // Without the tables there are no starting values: a record of zeros written now would keep
    // the player from ever getting them (the loading screen says the content is missing).
    if (!GameData::tablesLoaded())
        return;
    record->setIntVectorForKey("_user_progress_values",
                               std::vector<int>(UserProgressManager::kCount, 0), false);
    engine::ValueVector start = ZunUtils::getValueVectorByValueColumn(GameData::kqSettings, 0, 2);
    CoinsManager* cm = CoinsManager::getInstance();
    // Reads a missing entry as 0. With only two entries in the list, coins come from entry 1,
    // while trophies (entry 2) and energy (entry 3) stay at 0.
    auto column = [&start](std::size_t i) { return i < start.size() ? start[i].asInt() : 0; };
    cm->addCoins(column(1));
    cm->addEnergy(column(3));
    cm->addTrophies(column(2));
    UserProgressManager::getInstance()->save();
}

// The clock advances only once it is positive, while the span counts on every call. A retry wait
// is used up in steps of 5: 12 goes to 7, 2 and -3, so the retry starts on the third tick. A value
// of 0 or less means that nothing is being counted down.
void HelloWorld::runningTimer(float) {
    if (GameData::runningTime > 0)
        GameData::runningTime += 5;
    GameData::runningTimeSpan += 5;
    if (_dailyRetryIn > 0) {
        _dailyRetryIn -= 5;
        if (_dailyRetryIn <= 0)
            retryDailySubmission();
    }
}

// If the new scene cannot be built, the present one simply keeps running.
void HelloWorld::restart() {
    engine::Scene* scene = createScene();
    if (scene)
        Director::getInstance()->replaceScene(scene);
}

void HelloWorld::quitGame() {
    ZUNUserData::getInstance()->save();
    engine::UserDefault::getInstance()->flush();
    Director::getInstance()->requestQuit();
}

void HelloWorld::openStorePage() {
    ZUNInterface::openUrl(kStorePageUrl);
}

// The cast is unchecked, so whatever is dispatched as kNotificationEvent must be a Notification.
// The order of the branches matters: the new-release case without a store page has to come before
// the shared alert branch, which accepts the same name.
void HelloWorld::onNotification(engine::EventCustom* event) {
    auto* n = static_cast<Notification*>(event);
    const std::string& name = n->name;
    if (name == NotificationName::ServerTime) {
        // A time of 0 or less is no time (-1 says so); the clock stays as it was.
        if (n->code > 0) {
            // Setting both together makes the span the seconds since the last server time. After a
            // time of 1000 and two ticks, runningTime is 1010 and runningTimeSpan is 10.
            GameData::runningTime = n->code;
            GameData::runningTimeSpan = 0;
        }
    } else if (name == NotificationName::AppNeedRestart) {
        restart();
    } else if (name == NotificationName::NewReleaseIsAvailable && !ZUNInterface::hasStorePage()) {
        // Nowhere to update from: the player hears of the release and plays on ("Later"), and
        // the start goes on as after any record sync.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAlertSheet);
        ZUNInterface::showDialog(kReleaseNoticeTag, "", Translation::text(TextId::NewRelease),
                                 Translation::text(TextId::Later), this);
        // Sent right away, without waiting for the alert to be closed. The alert's tag has no
        // branch in onDialogButtonClick(), so its button has no further effect there.
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::AppDataSync);
    } else if (name == NotificationName::ServerMaintenance ||
               name == NotificationName::NewReleaseIsAvailable) {
        // From now on no dialog reacts to notifications, until the restart.
        dispatcher()->removeCustomEventListeners(kNotificationEvent);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAlertSheet);
        const int message =
            name == NotificationName::ServerMaintenance ? TextId::Maintenance : TextId::NewRelease;
        // The notification's name doubles as the alert's tag. That is how onDialogButtonClick()
        // later tells maintenance, which only restarts, from a new release, which opens the store
        // page first.
        ZUNInterface::showDialog(name.c_str(), Translation::text(TextId::MaintenanceTitle),
                                 Translation::text(message), Translation::text(TextId::Ok), this);
        // Maintenance alone starts over by itself; a new release waits for the player's press. The
        // tag test keeps a second restart from being queued on the same layer.
        if (name == NotificationName::ServerMaintenance &&
            !getActionByTag(kMaintenanceRetryAction)) {
            engine::Action* retry =
                engine::Sequence::create({engine::DelayTime::create(kMaintenanceRetrySeconds),
                                          engine::CallFunc::create([this] { restart(); })});
            retry->setTag(kMaintenanceRetryAction);
            runAction(retry);
        }
    } else if (name == NotificationName::RateApp) {
        // The position in this list is the index onDialogButtonClick() receives: 0 for later, 1
        // for rating now.
        const std::string buttons = std::string(Translation::text(TextId::Later)) + "," +
                                    Translation::text(TextId::RateNow);
        ZUNInterface::showDialog(NotificationName::RateApp, "",
                                 Translation::text(TextId::RateQuestion), buttons.c_str(), this);
    }
}

// The tag must not be null, since a string is built from it. Closing an error alert sends code 0
// under the alert's own tag and closing a warning sends 1, which lets listeners tell the two
// apart. Tags without a branch do nothing.
void HelloWorld::onDialogButtonClick(const char* tag, int buttonIndex, const char*) {
    const std::string t = tag;
    if (t == NotificationName::NetError || t == NotificationName::FileError) {
        ZunUtils::sendNotification(0, t);
    } else if (t == NotificationName::NetWarning || t == NotificationName::FileWarning) {
        ZunUtils::sendNotification(1, t);
    } else if (t == NotificationName::ServerMaintenance) {
        restart();
    } else if (t == NotificationName::NewReleaseIsAvailable) {
        // The restart is needed as well: the listeners for notifications were removed when this
        // alert opened, and only a newly entered scene registers them again.
        openStorePage();
        restart();
    } else if (t == NotificationName::RateApp) {
        if (buttonIndex == 1)
            openStorePage();
    } else if (t == FocusNavigator::kQuitQuestionTag) {
        if (buttonIndex == 1)
            quitGame();
    } else if (t == NotificationName::AccountInUseElsewhere) {
        // Cleared for either button, so that a later refusal can show the alert again.
        _accountAlertOpen = false;
        if (buttonIndex == 1)
            ZUNInterface::signIn(true);
    }
}

void HelloWorld::showAccountInUseElsewhere() {
    constexpr int kAccountInUseText = 137;
    constexpr const char* kBindFlagKey = "_gs_id_was_changed";
    // The next sign-in binds again, even with the same game-service id: the bind proves the
    // id and hands this device the player's new secret.
    Pref::getInstance()->setIntegerForKey(kBindFlagKey, 1);
    // Several calls may be refused while the player is still reading. Each one sets the bind flag
    // above, but only the first opens an alert.
    if (_accountAlertOpen)
        return;
    _accountAlertOpen = true;
    const std::string buttons = std::string(Translation::text(2)) + "," + Translation::text(26);
    ZUNInterface::showDialog(NotificationName::AccountInUseElsewhere, Translation::text(34),
                             Translation::text(kAccountInUseText), buttons.c_str(), this);
}

void HelloWorld::onNetworkStateChange(int) {}

namespace {

// The code given to a rejected answer, so that its owner handles it like a request that failed.
constexpr int kFailedRequest = -1;
constexpr int kMaintenance = ResultCode::Maintenance;
constexpr int kPurchasesTask = 58;
constexpr int kPurchasesCounter = 56;

// The "X-Zun-Hash" member of the headers object; empty when there is none.
std::string expectedHash(const char* headers) {
    // Headers that do not parse or are not an object, and a member that is not a string, count as
    // no hash.
    rapidjson::Document doc;
    if (!parseJson(headers, doc) || !doc.IsObject())
        return {};
    auto it = doc.FindMember("X-Zun-Hash");
    return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

// Keeps the store document an object even without products, so its readers can look up members
// without first testing its type.
void emptyStoreDoc() {
    GameData::storeDoc.SetObject();
}

}  // namespace

// Code 0 needs no second hash test, because checkBackendAnswer() has already run and a rejected
// answer arrives here with kFailedRequest instead. The pending result is settled first; only then
// is the next try planned or the count of failures cleared.
void HelloWorld::onDailySubmitAnswered(int code, const char* body, const char* headers,
                                       const char* hashPrefix) {
    // A failure's body is the backend's word only when it carries the backend's hash.
    const bool verified = code == 0 || ZUNApiService::getInstance()->getZunHashForData(
                                           std::string(hashPrefix) + body) == expectedHash(headers);
    const DailySubmitOutcome outcome = dailySubmitOutcome(code, body, verified);
    settlePendingDailySubmission(outcome);
    if (outcome == DailySubmitOutcome::Retry) {
        // Counted before the wait is computed, so the first failure asks for dailyRetryWait(1) and
        // the second for dailyRetryWait(2).
        ++_dailySubmitFailures;
        _dailyRetryIn = dailyRetryWait(_dailySubmitFailures);
    } else {
        _dailySubmitFailures = 0;
        _dailyRetryIn = -1;
    }
}

void HelloWorld::retryDailySubmission() {
    // Stops the countdown first, so a return without sending leaves no further try planned unless
    // the branch for a missing player id sets one.
    _dailyRetryIn = -1;
    DailySubmission pending;
    if (!loadPendingDailySubmission(pending))
        return;
    // The server's clock decides whether the day is still open; the device's clock stands in only
    // while runningTime is negative.
    const int64_t now = GameData::runningTime >= 0 ? GameData::runningTime
                                                   : static_cast<int64_t>(std::time(nullptr));
    if (!dailySubmissionOpen(pending.day, now)) {
        clearPendingDailySubmission();  // too late to be ranked
        return;
    }
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    // Without a player id there is nobody to send the result for. The failure count stays as it
    // is, so the same wait is used again until an id exists.
    if (uid == 0) {
        _dailyRetryIn = dailyRetryWait(_dailySubmitFailures);
        return;
    }
    // The very same result again: the backend takes an identical one as already ranked.
    sendDailySubmission(uid, pending);
}

// Works in a fixed order: reachability checks, the check of backend answers, maintenance, then the
// owner of the call. An answer without an owner falls through to the file messages at the end.
void HelloWorld::onNetworkRequestResponse(const char* tag, int code, const char* body,
                                          const char* headers, const char* hashPrefix) {
    const std::string t = tag;
    // Only whether the code is 0 counts here and the body is not read, so these answers leave
    // before the backend check.
    if (ZunUtils::containString(t, NotificationName::NetCheckUrl)) {
        ZunUtils::sendNotification(
            code == 0 ? NotificationCode::NetCheckSucceeded : NotificationCode::NetCheckFailed, t);
        return;
    }
    // Every backend answer is signed, the fetched record included, so nobody on the path can
    // replace the player's record; it must also answer a call this game made.
    const AnswerOwner owner = answerOwnerOf(t);
    if (owner != AnswerOwner::None) {
        // A resent call ends here without telling its owner, who gets the answer to the repeat
        // instead. The other results go on to the owner below, so that the request is still
        // brought to an end.
        switch (checkBackendAnswer(t, code, body, headers, hashPrefix)) {
            case ZUNAnswer::Resent:
                return;
            case ZUNAnswer::Rejected:
                std::fprintf(stderr, "response hash mismatch for %s: answer ignored\n", tag);
                // Replacing the code instead of returning lets the owner see a failure; otherwise
                // it would go on waiting for this request.
                code = kFailedRequest;
                break;
            case ZUNAnswer::PlayerRefused:
                showAccountInUseElsewhere();
                break;
            // Only an answer about the record itself makes the player start over. The same result
            // for another owner is passed on with its code unchanged.
            case ZUNAnswer::UnknownPlayer:
                if (owner == AnswerOwner::UserData)
                    ZUNUserData::getInstance()->startOverAsNewPlayer();
                break;
            case ZUNAnswer::Accepted:
                break;
        }
    }
    // Tested after the check, when a rejected answer already carries kFailedRequest, so such an
    // answer cannot raise the maintenance alert.
    if (code == kMaintenance) {
        // The record's own handling is replaced, but its request has been answered.
        if (owner == AnswerOwner::UserData)
            ZUNUserData::getInstance()->endRequest(t, hashPrefix);
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ServerMaintenance);
        return;
    }
    if (owner == AnswerOwner::UserData) {
        // The order matters: the record takes in the answer first, the starting values fill it
        // only if it still has no progress, and the bit set is read from the result. With the
        // defaults first, zeros could be written before the player's real progress arrives.
        ZUNUserData::getInstance()->onNetworkRequestResponse(t, code, body, hashPrefix);
        setDefaultUserData();
        UserProgressManager::getInstance()->readBitSet();
        return;
    }
    if (owner == AnswerOwner::ApplicationData) {
        ZUNApplicationData::getInstance()->onNetworkRequestResponse(t, code, body);
        // An option that is not set reads as -1 and falls back to theme 1, the one onEnter()
        // chose.
        const int themeId = ZUNApplicationData::getInstance()->getOption("themeId");
        ThemeConfig::getInstance()->switchToTheme(themeId == -1 ? 1 : themeId);
        return;
    }
    if (owner == AnswerOwner::Leaderboard) {
        ZUNUserData::getInstance()->onNetworkRequestResponse(t, code, body);
        return;
    }
    // The daily board's answers go to the screen that asked, with the answer's text.
    if (owner == AnswerOwner::Daily) {
        // The pending result is settled before the screen is notified, so a listener that looks it
        // up finds its new state.
        if (t == NotificationName::DailySubmit)
            onDailySubmitAnswered(code, body, headers, hashPrefix);
        ZunUtils::sendNotification(code, t, body);
        return;
    }
    // So do a friend challenge's.
    if (owner == AnswerOwner::Challenge) {
        ZunUtils::sendNotification(code, t, body);
        return;
    }
    // Stays -1 for codes that have no message, and those answers end silently. The alert's tag
    // makes onDialogButtonClick() send FileError with code 0 once the player closes it.
    int message = -1;
    if (code == 0)
        message = TextId::FileNotSaved;
    else if (code == ResultCode::FileUnreadable)
        message = TextId::FileUnreadable;
    else if (code == ResultCode::FileNotFound)
        message = TextId::FileNotFound;
    if (message == -1)
        return;
    ZUNInterface::showDialog(NotificationName::FileError, Translation::text(TextId::ErrorTitle),
                             Translation::text(message), Translation::text(TextId::Ok), this);
}

void HelloWorld::onNetworkRequestProgress(const char*, int, int) {}
void HelloWorld::onUnzipFileResponse(const char*, int, const char*) {}
void HelloWorld::onUnzipFileProgress(const char*, int, int) {}

// Results of a purchase go out as StoreTransaction, those about opening the store as StoreOpen. An
// unavailable or failed store also empties the store document, so products from an earlier answer
// are not offered any longer.
void HelloWorld::onStoreResponse(const char*, int code, const char* data) {
    switch (code) {
        case ResultCode::OtherTransactionToo:
        case ResultCode::OtherTransaction:
        case ResultCode::PurchaseFailed:
            ZunUtils::sendNotification(code, NotificationName::StoreTransaction);
            break;
        case ResultCode::StoreFailed:
            emptyStoreDoc();
            ZunUtils::sendNotification(code, NotificationName::StoreOpen);
            break;
        case ResultCode::Purchased:
            creditPurchase(data);
            break;
        // Only reports the state; the store document keeps what it held.
        case ResultCode::PurchasesDisabled:
            ZunUtils::sendNotification(code, NotificationName::StoreOpen);
            break;
        case ResultCode::StoreProducts: {
            rapidjson::Document products;
            // Only an object can be the product information the store reads.
            if (parseJson(data, products) && products.IsObject()) {
                // Exchanges the parsed tree with the old one instead of copying it. The old
                // content is released with the local document at the end of this block.
                GameData::storeDoc.Swap(products);
                ZunUtils::sendNotification(ResultCode::StoreProducts, NotificationName::StoreOpen);
            } else {
                emptyStoreDoc();
                ZunUtils::sendNotification(ResultCode::StoreUnavailable,
                                           NotificationName::StoreOpen);
            }
            break;
        }
        case ResultCode::StoreUnavailable:
            emptyStoreDoc();
            ZunUtils::sendNotification(code, NotificationName::StoreOpen);
            break;
        default:
            break;
    }
}

void HelloWorld::creditPurchase(const char* data) {
    rapidjson::Document result;
    // An unreadable result credits nothing. The player gets an alert, and the failure notice lets
    // whoever waits for the transaction finish.
    if (!parseJson(data, result) || !result.IsObject()) {
        ZUNInterface::showDialog(NotificationName::StoreOpen, Translation::text(TextId::ErrorTitle),
                                 "Unable to parse transaction result.",
                                 Translation::text(TextId::Ok), this);
        ZunUtils::sendNotification(ResultCode::PurchaseFailed, NotificationName::StoreTransaction);
        return;
    }
    auto it = result.FindMember("identifier");
    const std::string identifier =
        it != result.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
    const ZunIapProduct product = ZunConfig::getInstance()->getIapIdentifierInfo(identifier);
    CoinsManager* cm = CoinsManager::getInstance();
    // Coins and energy are added and saved before the purchase is announced below, so they are
    // stored by the time a listener reacts.
    cm->addCoins(product.coins);
    cm->addEnergy(product.energy);
    cm->save();
    UserProgressManager* progress = UserProgressManager::getInstance();
    // The counter grows by one per purchase and stops once its task is completed.
    if (!progress->isTaskCompleted(kPurchasesTask)) {
        progress->addToProgressValue(kPurchasesCounter, 1);
        progress->save();
    }
    ZunUtils::sendNotification(ResultCode::Purchased, NotificationName::StoreTransaction,
                               identifier.c_str());
}

void HelloWorld::onGameServiceResponse(const char* name, int code, const char* data) {
    // Identity tokens share this callback but are handled by the record alone, so they leave
    // before their code could be taken for a sign-in result.
    if (std::string(name) == ZUNIdentityToken::kName) {
        ZUNUserData::getInstance()->onIdentityToken(code, data);
        return;
    }
    if (code == ResultCode::SignInCancelled || code == ResultCode::SignInFailed) {
        ZunUtils::sendNotification(code, NotificationName::GameService);
    } else if (code == ResultCode::SignedIn) {
        // Has to run before the id is read from the record two lines below.
        GameServiceSignInDialog::checkGameServiceId();
        ZUNUserData* record = ZUNUserData::getInstance();
        const std::string id = record->getStringForKey("_gs_id", false);
        // The id is the game service's text: it travels as data under the fixed name, never as
        // a name that other listeners would act on.
        ZunUtils::sendNotification(ResultCode::SignedIn, NotificationName::GameService, id.c_str());
        record->bindUser("gs", id, false);
    }
}
