/*
 * Starts the game when the platform launches it and writes its state out before the platform may
 * end the process. The launch reads the settings file before anything else, because the device
 * scaling takes its work directory from ZunConfig, and a failing step ends the launch with false.
 * Going to the background halts animation and music, pauses an open board and then saves; coming
 * back restarts animation and music but does not itself resume the board.
 */
#include "AppDelegate.h"

#include <cstdio>
#include <cstdlib>

#include "HelloWorld.h"
#include "content/SndProcessor.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunConfig.h"
#include "framework/ZunUtils.h"

AppDelegate::AppDelegate(std::string settingsPath) : _settingsPath(std::move(settingsPath)) {}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        std::fprintf(stderr, "Paw Pairs: no drawing surface to start on\n");
        return false;
    }
    std::string error;
    if (!ZunConfig::getInstance()->loadSettingsFile(_settingsPath, error)) {
        // Without keys the records cannot be read or written: refuse to start rather than lose
        // the player's progress.
        std::fprintf(stderr, "Paw Pairs: cannot read the settings file %s: %s\n",
                     _settingsPath.c_str(), error.c_str());
        return false;
    }
    ZunUtils::setupDeviceScaling(director, view, false, ZunConfig::getInstance()->getWorkdir());
    engine::Scene* scene = HelloWorld::createScene();
    if (!scene)
        return false;
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::pauseBackgroundMusic();
    SndProcessor::getInstance()->checkMutedState(0);
    // A running board pauses, and everything is saved at once: a phone may end an app in the
    // background without another word.
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        // Each link of the chain from scene to layer to holder to board may be missing or of
        // another type, and then comes out null. Without an open board the pause is skipped and
        // the saving below still happens.
        auto* main = dynamic_cast<HelloWorld*>(scene->getChildByTag(NodeTag::MainLayer));
        engine::Node* holder = main ? main->getDialogHolder() : nullptr;
        if (auto* board =
                holder ? dynamic_cast<GameDialog*>(holder->getChildByTag(DialogTag::GameDialog))
                       : nullptr)
            board->pauseForBackground();
    }
    // Runs after the board's pause, so that whatever the pause changes in the record is written
    // with it.
    ZUNUserData::getInstance()->save();
    engine::UserDefault::getInstance()->flush();
}

void AppDelegate::applicationWillTerminate() {
    ZUNUserData::getInstance()->save();
    engine::UserDefault::getInstance()->flush();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::resumeBackgroundMusic();
    SndProcessor::getInstance()->checkMutedState(1);
}
