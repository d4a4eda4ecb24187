/*
 * Checks the static audio engine from both sides: the state it reports and the calls it hands to
 * its backend. The fixture installs a recording backend before a test and ends the engine
 * afterwards, because static state would otherwise carry over from test to test. Tests call the
 * engine, then compare the recorded operations and arguments, including calls that must not be
 * passed on. The last test runs without the fixture to show that state is kept even with no
 * backend.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"

using engine::AudioCall;
using engine::AudioEngine;
using engine::RecordingAudioBackend;
using Op = AudioCall::Op;

namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingAudioBackend>();
        // Taken before the move, which empties the unique_ptr. The engine owns the backend from
        // then on, so this pointer is good until the engine is ended or given another backend.
        _rec = backend.get();
        AudioEngine::setBackend(std::move(backend));
    }
    // Ending resets the playing state, the effect ids and the volumes, so the next test starts
    // from the defaults.
    void TearDown() override { AudioEngine::end(); }

    RecordingAudioBackend* _rec = nullptr;
};

TEST_F(AudioEngineTest, MusicStateFollowsCalls) {
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::playBackgroundMusic("sounds/Music1.ogg", true);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::pauseBackgroundMusic();
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::resumeBackgroundMusic();
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::stopBackgroundMusic(true);
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::resumeBackgroundMusic();  // nothing to resume after a stop
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    // Pausing while nothing plays must not hold back the music started next.
    AudioEngine::pauseBackgroundMusic();
    AudioEngine::playBackgroundMusic("sounds/Music1.ogg", false);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());

    // Play, pause, resume, stop, resume, pause, play: the resume and pause that had no music to
    // act on are recorded too. The stop is therefore at index 3 and the second play at index 6.
    ASSERT_EQ(_rec->calls().size(), 7u);  // queries are not recorded
    const AudioCall& play = _rec->calls()[0];
    EXPECT_EQ(play.op, Op::PlayMusic);
    EXPECT_EQ(play.path, "sounds/Music1.ogg");
    EXPECT_TRUE(play.loop);
    EXPECT_EQ(_rec->calls()[3].op, Op::StopMusic);
    EXPECT_TRUE(_rec->calls()[3].releaseData);
    EXPECT_FALSE(_rec->calls()[6].loop);
}

TEST_F(AudioEngineTest, EffectsGetCountingIdsAndRecordArguments) {
    unsigned a = AudioEngine::playEffect("sounds/Flip.ogg");
    unsigned b = AudioEngine::playEffect("sounds/Button.ogg", true, 1.5f, -0.25f, 0.5f);
    // Ids start at 1, which leaves 0 free as the answer when no effect was started.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    AudioEngine::stopEffect(a);
    AudioEngine::stopEffect(0);  // no effect has id 0
    AudioEngine::stopAllEffects();
    AudioEngine::pauseAllEffects();
    AudioEngine::resumeAllEffects();
    AudioEngine::preloadEffect("sounds/Flip.ogg");
    AudioEngine::unloadEffect("sounds/Flip.ogg");

    auto plays = _rec->callsOf(Op::PlayEffect);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].path, "sounds/Flip.ogg");
    // The first call gave just a path, so these are the defaults: no loop, pitch 1, pan 0 and gain
    // 1.
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[0].pitch, 1.0f);
    EXPECT_EQ(plays[0].pan, 0.0f);
    EXPECT_EQ(plays[0].gain, 1.0f);
    EXPECT_EQ(plays[1].id, 2u);
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[1].pitch, 1.5f);
    EXPECT_EQ(plays[1].pan, -0.25f);
    EXPECT_EQ(plays[1].gain, 0.5f);
    // Two stops were asked for, but the one with id 0 ends in the engine and does not reach the
    // backend.
    ASSERT_EQ(_rec->count(Op::StopEffect), 1u);
    EXPECT_EQ(_rec->callsOf(Op::StopEffect)[0].id, 1u);
    EXPECT_EQ(_rec->count(Op::StopAllEffects), 1u);
    EXPECT_EQ(_rec->count(Op::PauseAllEffects), 1u);
    EXPECT_EQ(_rec->count(Op::ResumeAllEffects), 1u);
    EXPECT_EQ(_rec->count(Op::PreloadEffect), 1u);
    EXPECT_EQ(_rec->count(Op::UnloadEffect), 1u);
}

TEST_F(AudioEngineTest, EmptyPathsDoNothing) {
    // An empty path uses the id 0, and neither the backend nor the music state notices the call.
    EXPECT_EQ(AudioEngine::playEffect(""), 0u);
    AudioEngine::playBackgroundMusic("", true);
    AudioEngine::preloadEffect("");
    EXPECT_TRUE(_rec->calls().empty());
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, VolumesAndEffectArgumentsAreClamped) {
    struct Case {
        float in;
        float volume;
    };
    // Volumes are held between 0 and 1. NaN needs its own case because every ordered comparison
    // with it is false, so a plain range check can let it through; here it has to become 0.
    const Case cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f},  {0.0f, 0.0f},
                          {1.7f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        // Adds the input value to a failure message, since the checks are the same lines in each
        // round.
        SCOPED_TRACE(c.in);
        AudioEngine::setBackgroundMusicVolume(c.in);
        EXPECT_EQ(AudioEngine::getBackgroundMusicVolume(), c.volume);
        AudioEngine::setEffectsVolume(c.in);
        EXPECT_EQ(AudioEngine::getEffectsVolume(), c.volume);
    }
    AudioEngine::playEffect("x.ogg", false, 0.0f, -3.0f, 2.0f);
    AudioEngine::playEffect("x.ogg", false, NAN, NAN, NAN);
    auto plays = _rec->callsOf(Op::PlayEffect);
    ASSERT_EQ(plays.size(), 2u);
    // A pitch of 0 falls back to normal speed, whereas pan and gain go to the nearest limit: -3
    // becomes -1 and 2 becomes 1.
    EXPECT_EQ(plays[0].pitch, 1.0f);
    EXPECT_EQ(plays[0].pan, -1.0f);
    EXPECT_EQ(plays[0].gain, 1.0f);
    // NaN becomes a neutral pitch and a centred pan, but a silent gain.
    EXPECT_EQ(plays[1].pitch, 1.0f);
    EXPECT_EQ(plays[1].pan, 0.0f);
    EXPECT_EQ(plays[1].gain, 0.0f);
}

TEST(AudioEngineBackendTest, NullBackendMeansSilentWithFreshState) {
    AudioEngine::setBackend(nullptr);
    AudioEngine::playBackgroundMusic("m.ogg", true);
    // The engine tracks playback itself, so callers get the same answers and ids as with a real
    // backend.
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    EXPECT_EQ(AudioEngine::playEffect("e.ogg"), 1u);
    EXPECT_EQ(AudioEngine::playEffect("e.ogg"), 2u);
    AudioEngine::end();
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    // The count had reached 2; starting at 1 again shows that ending also resets the ids.
    EXPECT_EQ(AudioEngine::playEffect("e.ogg"), 1u);
    EXPECT_EQ(AudioEngine::getBackgroundMusicVolume(), 1.0f);
    // No fixture tidies up after this test, so it resets the shared state itself.
    AudioEngine::end();
}

}  // namespace
