/*
 * Starts the game on the engine's drawing surface and passes the application's pauses, returns and
 * end on to the engine, the audio and the saved data. Startup goes through surface, settings,
 * scaling and scene in that order and gives up with false when a surface, the settings or the
 * scene is lacking. The background and foreground hooks mirror each other, so a change to one
 * usually needs its counterpart in the other.
 */
#include "AppDelegate.h"

#include <cstdio>
#include <cstdlib>

#include "HelloWorld.h"
#include "content/SndProcessor.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/platform/UserDefault.h"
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
    // The settings must be loaded before the steps below: scaling takes the work directory from
    // ZunConfig, and creating the scene already runs ZUNApiService::initApi() through
    // HelloWorld::init().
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
