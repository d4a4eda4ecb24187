// The sound catalogue and the player's switch rules, read from what reached the audio back end.

#include <gtest/gtest.h>

#include <memory>

#include "content/SndProcessor.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "framework/Pref.h"
#include "tests/support/Harness.h"

namespace {

using engine::AudioCall;
using Op = engine::AudioCall::Op;

// Puts a recording back end under the real AudioEngine, so each test checks the calls that
// SndProcessor causes and no sound device is needed.
class SndProcessorTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        _audio = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));
    }
    void TearDown() override {
        engine::AudioEngine::setBackend(nullptr);
        EngineFixture::TearDown();
    }
    // A player built with the switches as given, and a clean call list.
    std::unique_ptr<SndProcessor> player(bool sound = true, bool music = true) {
        // Both switches are set before the player is built, since the constructor already takes
        // its muted state from them.
        Pref::getInstance()->setSoundState(sound);
        Pref::getInstance()->setMusicState(music);
        auto p = std::make_unique<SndProcessor>();
        // Building the player sets both volumes, and those calls would otherwise spoil the counts
        // and the empty-list checks.
        _audio->clearCalls();
        return p;
    }
    // Reduces each music start to its path, with " loop" added when looped, so one comparison
    // checks the number, order, file and loop flag of the starts.
    std::vector<std::string> musicStarted() const {
        std::vector<std::string> out;
        for (const auto& call : _audio->callsOf(Op::PlayMusic))
            out.push_back(call.path + (call.loop ? " loop" : ""));
        return out;
    }

    // Not owned: the back end was handed to AudioEngine, so this pointer is good only until
    // TearDown replaces it.
    engine::RecordingAudioBackend* _audio = nullptr;
};

TEST(SndCatalogueTest, EveryIdHasItsName) {
    // The position in the list is the id minus 55001, so "Button" is 55001, "Music1" at index 20
    // is 55021 and "Title" is 55022. The player builds the file path from these names, so their
    // spelling has to stay as it is.
    const char* names[] = {"Button",          "Flip",
                           "FlipMatch",       "Double",
                           "Triple",          "MegaPower",
                           "FlipMove",        "BuyParticle_1",
                           "BuyParticle_2",   "WinStar_1HVEZDA",
                           "WinStar_2HVEZDY", "WinStar_3HVEZDY",
                           "Winstar_CISLA",   "Winstar_FANFARA",
                           "WinStar_PRIJETI", "GiftShine",
                           "DificultySet",    "PlaceCards",
                           "CoinMinus",       "TimeAlert",
                           "Music1",          "Title"};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(getSndName(55001 + i), names[i]);
    // 55000 and 55023 are the direct neighbours of the valid range and catch an off-by-one at
    // either end.
    for (int id : {0, -1, 55000, 55023, 12345})
        EXPECT_EQ(getSndName(id), "") << id;
}

TEST_F(SndProcessorTest, ConstructionSetsFullVolumes) {
    Pref::getInstance()->setSoundState(true);
    Pref::getInstance()->setMusicState(true);
    // Built directly and not through player(), which would clear the volume calls checked here.
    SndProcessor p;
    auto music = _audio->callsOf(Op::SetMusicVolume);
    auto effects = _audio->callsOf(Op::SetEffectsVolume);
    ASSERT_EQ(music.size(), 1u);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FLOAT_EQ(music[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(effects[0].volume, 1.0f);
    EXPECT_FALSE(p.isMusicMuted());
    EXPECT_FALSE(p.isSoundMuted());
    // 0 means that no effect has been played yet.
    EXPECT_EQ(p.getLastEffectId(), 0u);
    EXPECT_EQ(SndProcessor::getInstance(), SndProcessor::getInstance());
}

TEST_F(SndProcessorTest, EffectsPlayOnceWithPlainArguments) {
    auto p = player();
    p->playSound(55002);
    p->playClick();
    auto effects = _audio->callsOf(Op::PlayEffect);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].path, "sounds/Flip.ogg");
    // playClick is the effect "Button", the same sound as id 55001.
    EXPECT_EQ(effects[1].path, "sounds/Button.ogg");
    EXPECT_FALSE(effects[0].loop);
    EXPECT_FLOAT_EQ(effects[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(effects[0].pan, 0.0f);
    EXPECT_FLOAT_EQ(effects[0].gain, 1.0f);
    EXPECT_EQ(p->getLastEffectId(), effects[1].id);

    // An id outside the catalogue plays nothing and keeps the last id.
    unsigned int last = p->getLastEffectId();
    p->playSound(12345);
    EXPECT_EQ(_audio->count(Op::PlayEffect), 2u);
    EXPECT_EQ(p->getLastEffectId(), last);

    // Argument 5 sends no stop to the back end, while 0 stops the effect played last, whose id is
    // still the one kept in last.
    p->stopSound(5);
    EXPECT_EQ(_audio->count(Op::StopEffect), 0u);
    p->stopSound(0);
    auto stops = _audio->callsOf(Op::StopEffect);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, last);
}

TEST_F(SndProcessorTest, SoundSwitchOffDropsEffects) {
    auto p = player();
    Pref::getInstance()->setSoundState(false);
    // Besides setting the muted state, switching off silences effects that are already sounding,
    // with a single StopAllEffects call.
    p->checkMutedState(0);
    EXPECT_TRUE(p->isSoundMuted());
    EXPECT_EQ(_audio->count(Op::StopAllEffects), 1u);
    p->playSound(55003);
    p->playClick();
    EXPECT_EQ(_audio->count(Op::PlayEffect), 0u);
    Pref::getInstance()->setSoundState(true);
    p->checkMutedState(0);
    p->playSound(55003);
    // The list was not cleared in between, so a count of 1 also shows that the effects dropped
    // while muted are not played later.
    EXPECT_EQ(_audio->count(Op::PlayEffect), 1u);
}

TEST_F(SndProcessorTest, SameMusicTwiceStartsOnce) {
    auto p = player();
    p->playMusic(55021, true);
    // Skipped because the name matches and the music is still playing. Restarting it would make
    // the tune jump back to its beginning.
    p->playMusic(55021, true);
    EXPECT_EQ(musicStarted(), (std::vector<std::string>{"sounds/Music1.ogg loop"}));
    EXPECT_EQ(_audio->count(Op::StopMusic), 0u);
    EXPECT_EQ(p->getMusicName(), "Music1");

    // The same music after it stopped starts again (stop keeping data, then play).
    engine::AudioEngine::stopBackgroundMusic(false);
    // Stopped behind the player's back, so the player still holds the name "Music1" and has to
    // notice that nothing is playing.
    _audio->clearCalls();
    p->playMusic("Music1", false);
    // Counts calls of every kind, so the restart may consist of nothing but the stop and the play.
    ASSERT_EQ(_audio->calls().size(), 2u);
    EXPECT_EQ(_audio->calls()[0].op, Op::StopMusic);
    EXPECT_FALSE(_audio->calls()[0].releaseData);
    EXPECT_EQ(musicStarted(), (std::vector<std::string>{"sounds/Music1.ogg"}));
}

TEST_F(SndProcessorTest, AnotherMusicReplacesThePlayingOne) {
    auto p = player();
    p->playMusic(55021, true);
    _audio->clearCalls();
    p->playMusic("Title", false);
    ASSERT_EQ(_audio->calls().size(), 2u);
    EXPECT_EQ(_audio->calls()[0].op, Op::StopMusic);
    // A change of music keeps the loaded data, unlike switching the music off, which releases it.
    EXPECT_FALSE(_audio->calls()[0].releaseData);
    EXPECT_EQ(musicStarted(), (std::vector<std::string>{"sounds/Title.ogg"}));

    // resetMusic forgets the name, so the same music counts as new and starts again.
    p->resetMusic();
    EXPECT_EQ(p->getMusicName(), "");
    _audio->clearCalls();
    p->playMusic("Title", false);
    EXPECT_EQ(musicStarted(), (std::vector<std::string>{"sounds/Title.ogg"}));

    // An id outside the catalogue stops the music and starts nothing.
    _audio->clearCalls();
    // The id has no name in the catalogue. The empty name still counts as a change of music, so
    // "Title" is stopped and there is no file to start.
    p->playMusic(99, true);
    EXPECT_EQ(_audio->count(Op::StopMusic), 1u);
    EXPECT_TRUE(musicStarted().empty());
}

TEST_F(SndProcessorTest, MusicSwitchOffRemembersTheName) {
    auto p = player(true, false);
    EXPECT_TRUE(p->isMusicMuted());
    // No start reaches the back end, but the name is stored all the same. The resume below depends
    // on it, because checkMutedState is given no name.
    p->playMusic(55021, true);
    EXPECT_TRUE(musicStarted().empty());
    EXPECT_EQ(p->getMusicName(), "Music1");

    // Music on, back from the background: the remembered music starts, looped.
    Pref::getInstance()->setMusicState(true);
    p->checkMutedState(1);
    EXPECT_EQ(musicStarted(), (std::vector<std::string>{"sounds/Music1.ogg loop"}));

    // Switching off while it plays stops it and releases its data.
    _audio->clearCalls();
    Pref::getInstance()->setMusicState(false);
    p->checkMutedState(0);
    auto stops = _audio->callsOf(Op::StopMusic);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_TRUE(stops[0].releaseData);
    EXPECT_FALSE(engine::AudioEngine::isBackgroundMusicPlaying());

    // On again with resume 0 (the settings dialog) starts nothing by itself.
    _audio->clearCalls();
    Pref::getInstance()->setMusicState(true);
    p->checkMutedState(0);
    EXPECT_TRUE(musicStarted().empty());
    // The remembered name is the same, but the music is not playing, so the request is not dropped
    // as a repeat.
    p->playMusic(55021, true);
    EXPECT_EQ(musicStarted(), (std::vector<std::string>{"sounds/Music1.ogg loop"}));
}

TEST_F(SndProcessorTest, ResumeWithoutMusicPlaysNothing) {
    auto p = player();
    p->checkMutedState(1);
    // The whole list is checked, so a resume without a remembered name may not send a stop or a
    // volume call either.
    EXPECT_TRUE(_audio->calls().empty());

    // Resuming while the music still plays leaves it undisturbed.
    p->playMusic(55021, true);
    _audio->clearCalls();
    p->checkMutedState(1);
    EXPECT_TRUE(_audio->calls().empty());
}

}  // namespace
