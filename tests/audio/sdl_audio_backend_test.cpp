/*
 * Exercises SdlAudioBackend through SDL's dummy driver, so no sound device is needed, using WAV
 * files written on the spot. For each test the fixture makes a fresh temporary folder with a short
 * tone, a long tone and an undecodable file, then opens a backend on it. The effect tests follow
 * the ids from playEffect() through stopping and unloading, while the music tests follow the one
 * music track through play, pause, stop and release. The last test works without the fixture and
 * switches the driver by environment variable to see which backend createDesktopAudioBackend()
 * picks.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"

using engine::AudioBackend;
using engine::SdlAudioBackend;

namespace {

// Writes a 16-bit mono PCM WAV file holding a sine tone of the given length.
void writeTone(const std::string& path, float seconds) {
    const uint32_t rate = 22050;
    // Rounds down to whole samples: 0.05 s gives 1102 samples and 2204 data bytes, at two bytes
    // each.
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write in host byte order. WAV numbers are little-endian, so the header is right
    // only on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 2204 data bytes give 2240 here and a
    // file of 2248 bytes.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Length of the format block, which is the six fields written next, ending with the bits per
    // sample.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // 16-bit mono and must change together with the format.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        // A step of 0.05 radians per sample is about 175 Hz at this rate. The value goes through
        // int16_t first because converting a negative double straight to an unsigned type is
        // undefined.
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))));
    }
}

class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces any driver already set in the environment, and has to happen before open()
        // initialises the audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // mkdtemp() writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pawpairs-audio-XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        _dir = std::string(dir) + "/";
        writeTone(_dir + "short.wav", 0.05f);
        writeTone(_dir + "long.wav", 3.0f);
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // a test loads it.
        std::ofstream(_dir + "broken.wav") << "not a sound";
        _backend = SdlAudioBackend::open();
        ASSERT_NE(_backend, nullptr) << "the dummy audio driver should always open";
    }
    void TearDown() override {
        // The backend goes before the folder, so the files outlast whatever is still playing from
        // them.
        _backend.reset();
        std::filesystem::remove_all(_dir);
    }

    // Polls until the music stops or a generous limit passes; the dummy driver mixes in real time.
    bool musicEndsWithin(int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if (!_backend->isBackgroundMusicPlaying())
                return true;
            SDL_Delay(10);
        }
        return false;
    }

    std::string _dir;
    std::unique_ptr<SdlAudioBackend> _backend;
};

TEST_F(SdlAudioBackendTest, EffectsGetDistinctIdsAndStopOneOrAll) {
    // The 3 s tone outlasts the checks, so an effect reported as not playing was stopped and did
    // not just run out.
    const std::string tone = _dir + "long.wav";
    unsigned a = _backend->playEffect(tone, true, 1.0f, 0.0f, 1.0f);
    unsigned b = _backend->playEffect(tone, false, 1.0f, -0.5f, 0.5f);
    unsigned c = _backend->playEffect(tone, false, 1.5f, 1.0f, 0.0f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(c, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(_backend->cachedEffectCount(), 1u) << "one decoded chunk per path";
    EXPECT_TRUE(_backend->isEffectPlaying(a));
    EXPECT_TRUE(_backend->isEffectPlaying(b));

    _backend->stopEffect(a);
    EXPECT_FALSE(_backend->isEffectPlaying(a));
    EXPECT_TRUE(_backend->isEffectPlaying(b)) << "stopping one effect leaves the others";
    _backend->stopEffect(a);     // already stopped: ignored
    _backend->stopEffect(9999);  // never given out: ignored
    _backend->stopAllEffects();
    EXPECT_FALSE(_backend->isEffectPlaying(b));
    EXPECT_FALSE(_backend->isEffectPlaying(c));
}

TEST_F(SdlAudioBackendTest, MissingOrBrokenEffectPlaysNothing) {
    EXPECT_EQ(_backend->playEffect(_dir + "absent.wav", false, 1.f, 0.f, 1.f), 0u);
    EXPECT_EQ(_backend->playEffect("sounds/NoSuchSound.ogg", false, 1.f, 0.f, 1.f), 0u);
    EXPECT_EQ(_backend->playEffect(_dir + "broken.wav", false, 1.f, 0.f, 1.f), 0u);
    // A failed load must not leave an entry behind in the cache.
    EXPECT_EQ(_backend->cachedEffectCount(), 0u);
    _backend->playBackgroundMusic(_dir + "absent.ogg", true);
    EXPECT_FALSE(_backend->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioBackendTest, ManySimultaneousEffectsGrowTheChannelsAndStayDistinct) {
    const std::string tone = _dir + "long.wav";
    std::vector<unsigned> ids;
    // SDL_mixer starts with 8 channels, so 40 sounds at once work only if more are allocated on
    // demand.
    for (int i = 0; i < 40; ++i)
        ids.push_back(_backend->playEffect(tone, true, 1.f, 0.f, 1.f));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_NE(ids[i], 0u) << "effect " << i;
        EXPECT_TRUE(_backend->isEffectPlaying(ids[i])) << "effect " << i;
    }
    // Sorting puts equal ids side by side, which is all unique() can detect. It comes after the
    // loop above so that the messages there still number the effects in play order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST_F(SdlAudioBackendTest, UnloadStopsTheEffectAndDropsItsData) {
    const std::string tone = _dir + "long.wav";
    unsigned id = _backend->playEffect(tone, true, 1.f, 0.f, 1.f);
    // Without this the check after unloading would also pass for an effect that never started.
    ASSERT_TRUE(_backend->isEffectPlaying(id));
    _backend->unloadEffect(tone);
    EXPECT_FALSE(_backend->isEffectPlaying(id));
    EXPECT_EQ(_backend->cachedEffectCount(), 0u);
    // A path can be loaded again after unloading, and preloading fills the cache without playing.
    _backend->preloadEffect(tone);
    EXPECT_EQ(_backend->cachedEffectCount(), 1u);
}

TEST_F(SdlAudioBackendTest, MusicPlaysPausesResumesAndReleasesData) {
    const std::string music = _dir + "long.wav";
    _backend->playBackgroundMusic(music, true);
    EXPECT_TRUE(_backend->isBackgroundMusicPlaying());
    EXPECT_TRUE(_backend->isMusicLooping());
    EXPECT_EQ(_backend->currentMusicPath(), music);

    _backend->pauseBackgroundMusic();
    EXPECT_FALSE(_backend->isBackgroundMusicPlaying());
    _backend->resumeBackgroundMusic();
    EXPECT_TRUE(_backend->isBackgroundMusicPlaying());

    _backend->stopBackgroundMusic(false);
    EXPECT_FALSE(_backend->isBackgroundMusicPlaying());
    EXPECT_TRUE(_backend->isMusicLoaded()) << "a stop without release keeps the data";
    _backend->resumeBackgroundMusic();
    EXPECT_FALSE(_backend->isBackgroundMusicPlaying()) << "a stopped music does not resume";

    // Replays the same path while its data is still loaded. The new loop flag must replace the old
    // one.
    _backend->playBackgroundMusic(music, false);
    EXPECT_FALSE(_backend->isMusicLooping());
    EXPECT_TRUE(_backend->isBackgroundMusicPlaying());
    _backend->stopBackgroundMusic(true);
    EXPECT_FALSE(_backend->isMusicLoaded());
}

TEST_F(SdlAudioBackendTest, MusicLoopFlagDecidesWhetherItEnds) {
    const std::string music = _dir + "short.wav";  // 50 ms
    _backend->playBackgroundMusic(music, false);
    // 5000 ms is only the limit; the poll returns soon after the 50 ms tone ends.
    EXPECT_TRUE(musicEndsWithin(5000)) << "music played once ends by itself";

    _backend->playBackgroundMusic(music, true);
    SDL_Delay(400);  // several lengths of the clip
    EXPECT_TRUE(_backend->isBackgroundMusicPlaying()) << "looping music keeps playing";
}

TEST_F(SdlAudioBackendTest, VolumesAreKeptClamped) {
    _backend->setBackgroundMusicVolume(0.25f);
    // Above the range, so it must come back as 1.0, while 0.25 is inside and stays as it is.
    _backend->setEffectsVolume(2.0f);
    EXPECT_FLOAT_EQ(_backend->getBackgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(_backend->getEffectsVolume(), 1.0f);
}

TEST(DesktopAudioBackend, UsesTheMixerWhenTheDeviceOpensElseSilence) {
    // The inner blocks destroy each backend before the variable changes, so the next one opens the
    // audio afresh and sees the new driver name.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        std::unique_ptr<AudioBackend> backend = engine::createDesktopAudioBackend();
        EXPECT_NE(dynamic_cast<SdlAudioBackend*>(backend.get()), nullptr);
    }
    // SDL knows no driver of this name, so opening the device fails and the factory has to fall
    // back.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        std::unique_ptr<AudioBackend> backend = engine::createDesktopAudioBackend();
        EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(backend.get()), nullptr);
        EXPECT_NE(backend->playEffect("sounds/Button.ogg", false, 1.f, 0.f, 1.f), 0u)
            << "the silent back end still hands out ids";
    }
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
