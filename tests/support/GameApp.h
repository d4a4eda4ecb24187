#pragma once

#include <memory>

#include "AppDelegate.h"
#include "tests/support/FakePlatformSide.h"
#include "tests/support/Harness.h"

class HelloWorld;

namespace engine {
class Layer;
class RecordingAudioBackend;
class Scene;
}  // namespace engine

namespace testsupport {

// Boots the real game headless: the packaged resources, the development settings, a fake
// platform side that records every call, a recording audio back end, and a fresh player record
// in the fixture's temporary writable directory.
class GameFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches the application and steps one frame so the main scene has entered.
    void boot();

    engine::Scene* scene() const;
    HelloWorld* mainLayer() const;
    engine::Layer* holder() const;

    FakePlatformSide& platform() { return *_platform; }
    AppDelegate& delegate() { return *_delegate; }
    engine::RecordingAudioBackend& audio() { return *_audio; }

private:
    std::unique_ptr<FakePlatformSide> _platform;
    std::unique_ptr<AppDelegate> _delegate;
    engine::RecordingAudioBackend* _audio = nullptr;  // owned by the audio engine
};

}  // namespace testsupport
