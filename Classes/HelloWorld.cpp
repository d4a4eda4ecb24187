#include "HelloWorld.h"

#include <rapidjson/document.h>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/FocusNavigator.h"
#include "dialogs/GameServiceSignInDialog.h"
#include "dialogs/LoadingDialog.h"
#include "dialogs/Notification.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/Pref.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunConfig.h"
#include "framework/ZunJson.h"
#include "framework/ZunUtils.h"
#include "game/DailyTries.h"

using engine::Director;

namespace {

constexpr int kTitleMusic = 55021;
constexpr float kClockInterval = 5.f;
constexpr const char* kClockKey = "runningTimer";
// The game's page in the desktop store stand-in: the project's home page.
constexpr const char* kStorePageUrl = "https://pawpairs.example.org/";
// The alert that tells of a newer release where there is no store page to update from.
constexpr const char* kReleaseNoticeTag = "_new_release_notice";
// While the maintenance alert is up the game starts over by itself this often, so it goes on
// once the backend answers again.
constexpr float kMaintenanceRetrySeconds = 30.f;
constexpr int kMaintenanceRetryAction = 7301;
// The pictures of the game's own alert, which the start loads only later: an alert at 40% of
// the loading bar would otherwise be the system's box, which halts the game while it is up.
constexpr const char* kAlertSheet = "sheets/gui_sheet.plist";

engine::EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace

engine::Scene* HelloWorld::createScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->setTag(NodeTag::Scene);
    HelloWorld* layer = HelloWorld::create();
    if (!layer)
        return nullptr;
    scene->addChild(layer, 0, NodeTag::MainLayer);
    layer->_dialogHolder = engine::Layer::create();
    layer->addChild(layer->_dialogHolder, NodeTag::DialogHolder, NodeTag::DialogHolder);
    if (FocusNavigator* focus = FocusNavigator::create(layer->_dialogHolder, layer))
        layer->addChild(focus, NodeTag::DialogHolder + 1, NodeTag::FocusNavigator);
    return scene;
}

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
    srand48(static_cast<long>(std::time(nullptr)));
    ZUNApiService::getInstance()->initApi();
    return true;
}

void HelloWorld::onEnter() {
    engine::Layer::onEnter();
    GameData::resetData();
    dispatcher()->addCustomEventListener(kNotificationEvent,
                                         [this](engine::EventCustom* e) { onNotification(e); });
    ZUNInterface::setNetworkDelegate(this);
    ZUNInterface::setFileDelegate(this);
    ZUNInterface::setStoreDelegate(this);
    ZUNInterface::setGameServiceDelegate(this);
    SndProcessor::getInstance()->playMusic(kTitleMusic, true);
    ZunUtils::applyTextScale(Pref::getInstance()->getTextScale());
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
    GameData::loadTables();
    schedule([this](float dt) { runningTimer(dt); }, kClockInterval, kClockKey);
}

void HelloWorld::onExit() {
    engine::Layer::onExit();
    dispatcher()->removeEventListenersForTarget(this);
    dispatcher()->removeCustomEventListeners(kNotificationEvent);
}

void HelloWorld::processDialogCalls(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || node->getTag() != ButtonTag::GameServiceSignIn)
        return;
    SndProcessor::getInstance()->playClick();
    ZUNInterface::signIn(true);
}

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
    auto column = [&start](std::size_t i) { return i < start.size() ? start[i].asInt() : 0; };
    cm->addCoins(column(1));
    cm->addEnergy(column(3));
    cm->addTrophies(column(2));
    UserProgressManager::getInstance()->save();
}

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

void HelloWorld::onNotification(engine::EventCustom* event) {
    auto* n = static_cast<Notification*>(event);
    const std::string& name = n->name;
    if (name == NotificationName::ServerTime) {
        // A time of 0 or less is no time (-1 says so); the clock stays as it was.
        if (n->code > 0) {
            GameData::runningTime = n->code;
            GameData::runningTimeSpan = 0;
        }
    } else if (name == NotificationName::AppNeedRestart) {
        restart();
    } else if (name == NotificationName::NewReleaseIsAvailable && !ZUNInterface::hasStorePage()) {
        // Nowhere to update from: the player hears of the release and plays on ("Later"), and
        // the start goes on as after any record sync.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAlertSheet);
        ZUNInterface::showDialog(kReleaseNoticeTag, "", Translation::text(51),
                                 Translation::text(82), this);
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::AppDataSync);
    } else if (name == NotificationName::ServerMaintenance ||
               name == NotificationName::NewReleaseIsAvailable) {
        // From now on no dialog reacts to notifications, until the restart.
        dispatcher()->removeCustomEventListeners(kNotificationEvent);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAlertSheet);
        const int message = name == NotificationName::ServerMaintenance ? 50 : 51;
        ZUNInterface::showDialog(name.c_str(), Translation::text(35), Translation::text(message),
                                 Translation::text(2), this);
        if (name == NotificationName::ServerMaintenance &&
            !getActionByTag(kMaintenanceRetryAction)) {
            engine::Action* retry =
                engine::Sequence::create({engine::DelayTime::create(kMaintenanceRetrySeconds),
                                          engine::CallFunc::create([this] { restart(); })});
            retry->setTag(kMaintenanceRetryAction);
            runAction(retry);
        }
    } else if (name == NotificationName::RateApp) {
        const std::string buttons =
            std::string(Translation::text(82)) + "," + Translation::text(80);
        ZUNInterface::showDialog(NotificationName::RateApp, "", Translation::text(83),
                                 buttons.c_str(), this);
    }
}

void HelloWorld::onDialogButtonClick(const char* tag, int buttonIndex, const char*) {
    const std::string t = tag;
    if (t == NotificationName::NetError || t == NotificationName::FileError) {
        ZunUtils::sendNotification(0, t);
    } else if (t == NotificationName::NetWarning || t == NotificationName::FileWarning) {
        ZunUtils::sendNotification(1, t);
    } else if (t == NotificationName::ServerMaintenance) {
        restart();
    } else if (t == NotificationName::NewReleaseIsAvailable) {
        openStorePage();
        restart();
    } else if (t == NotificationName::RateApp) {
        if (buttonIndex == 1)
            openStorePage();
    } else if (t == FocusNavigator::kQuitQuestionTag) {
        if (buttonIndex == 1)
            quitGame();
    }
}

void HelloWorld::onNetworkStateChange(int) {}

namespace {

const std::vector<std::string> kUserTags = {
    "_user_data_get", "_user_data_get_silent", "_user_bind",      "_user_bind_silent",
    "_user_create",   "_user_create_silent",   "_user_data_sync", "_user_data_sync_silent"};
const std::vector<std::string> kApplicationTags = {"_server_time", "_app_data_sync"};
const std::vector<std::string> kLeaderboardTags = {"_leaderboard", "_leaderboard_silent"};
// The daily board's answers (signed, like every backend answer).
const std::vector<std::string> kDailyTags = {
    NotificationName::DailyGet, NotificationName::DailySubmit, NotificationName::DailyLeaderboard};
// Responses whose hash is verified: every backend answer (the backend signs them all), the
// fetched record included, so nobody on the path can replace the player's record.
const std::vector<std::string> kSignedTags = {
    "_server_time",        "_user_data_get",         "_user_data_get_silent",
    "_user_data_sync",     "_user_data_sync_silent", "_app_data_sync",
    "_user_bind",          "_user_bind_silent",      "_user_create",
    "_user_create_silent", "_leaderboard",           "_leaderboard_silent"};

constexpr int kFailedRequest = -1;
constexpr int kMaintenance = -503;
constexpr int kPurchasesTask = 58;
constexpr int kPurchasesCounter = 56;

bool isOneOf(const std::string& tag, const std::vector<std::string>& tags) {
    return ZunUtils::isValueInVector(tag, tags);
}

// The "X-Zun-Hash" member of the headers object; empty when there is none.
std::string expectedHash(const char* headers) {
    rapidjson::Document doc;
    if (!parseJson(headers, doc) || !doc.IsObject())
        return {};
    auto it = doc.FindMember("X-Zun-Hash");
    return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

void emptyStoreDoc() {
    GameData::storeDoc.SetObject();
}

}  // namespace

void HelloWorld::onDailySubmitAnswered(int code, const char* body, const char* headers,
                                       const char* hashPrefix) {
    // A failure's body is the backend's word only when it carries the backend's hash.
    const bool verified = code == 0 || ZUNApiService::getInstance()->getZunHashForData(
                                           std::string(hashPrefix) + body) == expectedHash(headers);
    const DailySubmitOutcome outcome = dailySubmitOutcome(code, body, verified);
    settlePendingDailySubmission(outcome);
    if (outcome == DailySubmitOutcome::Retry) {
        ++_dailySubmitFailures;
        _dailyRetryIn = dailyRetryWait(_dailySubmitFailures);
    } else {
        _dailySubmitFailures = 0;
        _dailyRetryIn = -1;
    }
}

void HelloWorld::retryDailySubmission() {
    _dailyRetryIn = -1;
    DailySubmission pending;
    if (!loadPendingDailySubmission(pending))
        return;
    const int64_t now = GameData::runningTime >= 0 ? GameData::runningTime
                                                   : static_cast<int64_t>(std::time(nullptr));
    if (!dailySubmissionOpen(pending.day, now)) {
        clearPendingDailySubmission();  // too late to be ranked
        return;
    }
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    if (uid == 0) {
        _dailyRetryIn = dailyRetryWait(_dailySubmitFailures);
        return;
    }
    // The very same result again: the backend takes an identical one as already ranked.
    sendDailySubmission(uid, pending);
}

void HelloWorld::onNetworkRequestResponse(const char* tag, int code, const char* body,
                                          const char* headers, const char* hashPrefix) {
    const std::string t = tag;
    if (ZunUtils::containString(t, NotificationName::NetCheckUrl)) {
        ZunUtils::sendNotification(
            code == 0 ? NotificationCode::NetCheckSucceeded : NotificationCode::NetCheckFailed, t);
        return;
    }
    if (code == 0 && (isOneOf(t, kSignedTags) || isOneOf(t, kDailyTags))) {
        const std::string computed =
            ZUNApiService::getInstance()->getZunHashForData(std::string(hashPrefix) + body);
        if (computed != expectedHash(headers)) {
            std::fprintf(stderr, "response hash mismatch for %s: answer ignored\n", tag);
            code = kFailedRequest;
        }
    }
    if (code == kMaintenance) {
        // The record's own handling is replaced, but its request has been answered.
        if (isOneOf(t, kUserTags))
            ZUNUserData::getInstance()->endRequest(t, hashPrefix);
        ZunUtils::sendNotification(NotificationCode::Finished, NotificationName::ServerMaintenance);
        return;
    }
    if (isOneOf(t, kUserTags)) {
        ZUNUserData::getInstance()->onNetworkRequestResponse(t, code, body, hashPrefix);
        setDefaultUserData();
        UserProgressManager::getInstance()->readBitSet();
        return;
    }
    if (isOneOf(t, kApplicationTags)) {
        ZUNApplicationData::getInstance()->onNetworkRequestResponse(t, code, body);
        const int themeId = ZUNApplicationData::getInstance()->getOption("themeId");
        ThemeConfig::getInstance()->switchToTheme(themeId == -1 ? 1 : themeId);
        return;
    }
    if (isOneOf(t, kLeaderboardTags)) {
        ZUNUserData::getInstance()->onNetworkRequestResponse(t, code, body);
        return;
    }
    // The daily board's answers go to the screen that asked, with the answer's text.
    if (isOneOf(t, kDailyTags)) {
        if (t == NotificationName::DailySubmit)
            onDailySubmitAnswered(code, body, headers, hashPrefix);
        ZunUtils::sendNotification(code, t, body);
        return;
    }
    int message = -1;
    if (code == 0)
        message = 42;
    else if (code == -112)
        message = 41;
    else if (code == -110)
        message = 40;
    if (message == -1)
        return;
    ZUNInterface::showDialog(NotificationName::FileError, Translation::text(34),
                             Translation::text(message), Translation::text(2), this);
}

void HelloWorld::onNetworkRequestProgress(const char*, int, int) {}
void HelloWorld::onUnzipFileResponse(const char*, int, const char*) {}
void HelloWorld::onUnzipFileProgress(const char*, int, int) {}

void HelloWorld::onStoreResponse(const char*, int code, const char* data) {
    switch (code) {
        case -140:
        case -138:
        case -137:
            ZunUtils::sendNotification(code, NotificationName::StoreTransaction);
            break;
        case -139:
            emptyStoreDoc();
            ZunUtils::sendNotification(code, NotificationName::StoreOpen);
            break;
        case -136:
            creditPurchase(data);
            break;
        case -135:
            ZunUtils::sendNotification(code, NotificationName::StoreOpen);
            break;
        case -131: {
            rapidjson::Document products;
            // Only an object can be the product information the store reads.
            if (parseJson(data, products) && products.IsObject()) {
                GameData::storeDoc.Swap(products);
                ZunUtils::sendNotification(-131, NotificationName::StoreOpen);
            } else {
                emptyStoreDoc();
                ZunUtils::sendNotification(-130, NotificationName::StoreOpen);
            }
            break;
        }
        case -130:
            emptyStoreDoc();
            ZunUtils::sendNotification(code, NotificationName::StoreOpen);
            break;
        default:
            break;
    }
}

void HelloWorld::creditPurchase(const char* data) {
    rapidjson::Document result;
    if (!parseJson(data, result) || !result.IsObject()) {
        ZUNInterface::showDialog(NotificationName::StoreOpen, Translation::text(34),
                                 "Unable to parse transaction result.", Translation::text(2), this);
        ZunUtils::sendNotification(-137, NotificationName::StoreTransaction);
        return;
    }
    auto it = result.FindMember("identifier");
    const std::string identifier =
        it != result.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
    const ZunIapProduct product = ZunConfig::getInstance()->getIapIdentifierInfo(identifier);
    CoinsManager* cm = CoinsManager::getInstance();
    cm->addCoins(product.coins);
    cm->addEnergy(product.energy);
    cm->save();
    UserProgressManager* progress = UserProgressManager::getInstance();
    if (!progress->isTaskCompleted(kPurchasesTask)) {
        progress->addToProgressValue(kPurchasesCounter, 1);
        progress->save();
    }
    ZunUtils::sendNotification(-136, NotificationName::StoreTransaction, identifier.c_str());
}

void HelloWorld::onGameServiceResponse(const char*, int code, const char*) {
    if (code == -143 || code == -142) {
        ZunUtils::sendNotification(code, NotificationName::GameService);
    } else if (code == -141) {
        GameServiceSignInDialog::checkGameServiceId();
        ZUNUserData* record = ZUNUserData::getInstance();
        const std::string id = record->getStringForKey("_gs_id", false);
        // The id is the game service's text: it travels as data under the fixed name, never as
        // a name that other listeners would act on.
        ZunUtils::sendNotification(-141, NotificationName::GameService, id.c_str());
        record->bindUser("gs", id, false);
    }
}
