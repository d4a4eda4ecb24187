#include "tests/support/GameApp.h"

#include "AppDelegate.h"
#include "HelloWorld.h"
#include "content/GameData.h"
#include "dialogs/DialogTags.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNUserData.h"

namespace testsupport {

void GameFixture::SetUp() {
    EngineFixture::SetUp();
    engine::FileUtils::getInstance()->setResourceRoot(PAWPAIRS_SOURCE_DIR "Resources/");
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist("docs/kqsets.enc"))
        << "the packaged resources are missing: run scripts/assets first";
    _platform = std::make_unique<FakePlatformSide>();
    auto audio = std::make_unique<engine::RecordingAudioBackend>();
    // The raw pointer is taken before the move, which leaves audio empty.
    _audio = audio.get();
    engine::AudioEngine::setBackend(std::move(audio));
    // These are static, so values from an earlier test in the same process would carry over.
    GameData::runningTime = -1;
    GameData::runningTimeSpan = 0;
    _delegate = std::make_unique<AppDelegate>(PAWPAIRS_SOURCE_DIR "config/dev.json");
}

void GameFixture::TearDown() {
    // Resets the director while the platform side and the audio back end are still installed.
    engine::Director::getInstance()->reset();
    _platform.reset();
    engine::AudioEngine::setBackend(nullptr);
    _audio = nullptr;
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::FileUtils::getInstance()->setSearchPaths({});
    engine::FileUtils::getInstance()->setResourceRoot("");
    EngineFixture::TearDown();
}

void GameFixture::boot() {
    // A fatal assertion returns from boot only; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_TRUE(_delegate->applicationDidFinishLaunching());
    // The settings are known now: read the records of this test's writable directory.
    ZUNUserData::getInstance()->reload();
    ZUNApplicationData::getInstance()->reload();
    advanceFrames(1);
    ASSERT_NE(mainLayer(), nullptr);
}

engine::Scene* GameFixture::scene() const {
    return engine::Director::getInstance()->getRunningScene();
}

HelloWorld* GameFixture::mainLayer() const {
    // Null before a scene runs, and also when the tagged child is not a HelloWorld.
    engine::Scene* s = scene();
    return s ? dynamic_cast<HelloWorld*>(s->getChildByTag(NodeTag::MainLayer)) : nullptr;
}

engine::Layer* GameFixture::holder() const {
    HelloWorld* layer = mainLayer();
    return layer ? layer->getDialogHolder() : nullptr;
}

}  // namespace testsupport
