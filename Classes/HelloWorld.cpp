#include "HelloWorld.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/LoadingDialog.h"
#include "dialogs/Notification.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"

using engine::Director;

namespace {

constexpr int kTitleMusic = 55021;
constexpr float kClockInterval = 5.f;
constexpr const char* kClockKey = "runningTimer";
// The game's page in the desktop store stand-in: the project's home page.
constexpr const char* kStorePageUrl = "https://pawpairs.example.org/";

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
}

void HelloWorld::restart() {
    engine::Scene* scene = createScene();
    if (scene)
        Director::getInstance()->replaceScene(scene);
}

void HelloWorld::openStorePage() {
    ZUNInterface::openUrl(kStorePageUrl);
}

void HelloWorld::onNotification(engine::EventCustom* event) {
    auto* n = static_cast<Notification*>(event);
    const std::string& name = n->name;
    if (name == NotificationName::ServerTime) {
        if (n->code != NotificationCode::NoServerTime) {
            GameData::runningTime = n->code;
            GameData::runningTimeSpan = 0;
        }
    } else if (name == NotificationName::AppNeedRestart) {
        restart();
    } else if (name == NotificationName::ServerMaintenance ||
               name == NotificationName::NewReleaseIsAvailable) {
        // From now on no dialog reacts to notifications, until the restart.
        dispatcher()->removeCustomEventListeners(kNotificationEvent);
        const int message = name == NotificationName::ServerMaintenance ? 50 : 51;
        ZUNInterface::showDialog(name.c_str(), Translation::text(35), Translation::text(message),
                                 Translation::text(2), this);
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
    }
}

void HelloWorld::onNetworkStateChange(int) {}

void HelloWorld::onNetworkRequestResponse(const char* tag, int code, const char*, const char*,
                                          const char*) {
    // Reachability checks are answered here; routing the records' responses comes with the
    // backend sync of the records.
    if (ZunUtils::containString(tag, NotificationName::NetCheckUrl)) {
        ZunUtils::sendNotification(
            code == 0 ? NotificationCode::NetCheckSucceeded : NotificationCode::NetCheckFailed,
            tag);
    }
}

void HelloWorld::onNetworkRequestProgress(const char*, int, int) {}
void HelloWorld::onUnzipFileResponse(const char*, int, const char*) {}
void HelloWorld::onUnzipFileProgress(const char*, int, int) {}
void HelloWorld::onStoreResponse(const char*, int, const char*) {}
void HelloWorld::onGameServiceResponse(const char*, int, const char*) {}
