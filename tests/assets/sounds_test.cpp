// Checks the packaged sounds: every file of the sound catalogue exists, decodes through the same
// audio library the game plays it with, lasts as long as its use allows, is neither silent nor
// clipped, starts and ends without a click, and the title music is at least 30 s long and loops
// without a jump at its seam. Runs after scripts/assets has filled Resources/.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSounds = std::string(PAWPAIRS_SOURCE_DIR) + "Resources/sounds/";

struct SoundCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
};

// Every catalogue entry with the length its use allows: clicks and flips are short, rewards
// may ring out, the title music is a long loop.
const SoundCase kCatalogue[] = {
    {"Button", 0.05, 0.3},         {"Flip", 0.1, 0.5},
    {"FlipMatch", 0.3, 1.5},       {"Double", 0.4, 1.8},
    {"Triple", 0.5, 2.0},          {"MegaPower", 0.8, 3.0},
    {"FlipMove", 0.15, 0.8},       {"BuyParticle_1", 0.3, 1.5},
    {"BuyParticle_2", 0.5, 2.0},   {"WinStar_1HVEZDA", 0.4, 2.0},
    {"WinStar_2HVEZDY", 0.4, 2.0}, {"WinStar_3HVEZDY", 0.5, 2.5},
    {"Winstar_CISLA", 0.4, 2.0},   {"Winstar_FANFARA", 1.5, 5.0},
    {"WinStar_PRIJETI", 0.3, 2.0}, {"GiftShine", 0.3, 2.0},
    {"DificultySet", 0.3, 1.5},    {"PlaceCards", 0.3, 1.5},
    {"CoinMinus", 0.2, 1.2},       {"TimeAlert", 0.2, 1.5},
    {"Music1", 30.0, 120.0},       {"Title", 0.15, 1.0},
};

// The decoded samples of one file in the mixer's output format (signed 16 bit, interleaved).
struct Decoded {
    std::vector<int16_t> samples;
    int channels = 0;
    int rate = 0;
    double seconds() const {
        return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0.0;
    }
    int16_t at(size_t frame, int channel) const { return samples[frame * channels + channel]; }
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        audioOpen =
            SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
        Uint16 format = 0;
        audioOpen =
            audioOpen && Mix_QuerySpec(&rate, &format, &channels) == 1 && format == AUDIO_S16SYS;
        Mix_Init(MIX_INIT_OGG);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    void SetUp() override { ASSERT_TRUE(audioOpen) << "audio: " << Mix_GetError(); }

    static bool decode(const std::string& name, Decoded& out) {
        Mix_Chunk* chunk = Mix_LoadWAV((kSounds + name + ".ogg").c_str());
        if (!chunk)
            return false;
        const int16_t* data = reinterpret_cast<const int16_t*>(chunk->abuf);
        out.samples.assign(data, data + chunk->alen / sizeof(int16_t));
        out.channels = channels;
        out.rate = rate;
        Mix_FreeChunk(chunk);
        return true;
    }

    static inline bool audioOpen = false;
    static inline int rate = 0;
    static inline int channels = 0;
};

double rms(const Decoded& d, size_t first, size_t last) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = first * d.channels; i < last * d.channels && i < d.samples.size(); ++i) {
        sum += static_cast<double>(d.samples[i]) * d.samples[i];
        ++count;
    }
    return count ? std::sqrt(sum / count) : 0.0;
}

TEST_F(SoundFiles, EveryCatalogueSoundDecodesWithAFittingLength) {
    for (const SoundCase& c : kCatalogue) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fs::exists(kSounds + c.name + ".ogg")) << "missing (run scripts/assets)";
        Decoded d;
        ASSERT_TRUE(decode(c.name, d)) << Mix_GetError();
        EXPECT_GE(d.seconds(), c.minSeconds);
        EXPECT_LE(d.seconds(), c.maxSeconds);

        int peak = 0;
        for (int16_t s : d.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 32768 / 5) << "too quiet to hear over the music";
        EXPECT_LT(peak, 32767) << "clipped";
    }
}

TEST_F(SoundFiles, EffectsStartAndEndInSilence) {
    for (const SoundCase& c : kCatalogue) {
        if (std::string(c.name) == "Music1")
            continue;
        SCOPED_TRACE(c.name);
        Decoded d;
        ASSERT_TRUE(decode(c.name, d)) << Mix_GetError();
        ASSERT_GT(d.frames(), 2u);
        for (int ch = 0; ch < d.channels; ++ch) {
            // 1 % of full scale: anything louder at an edge is heard as a click.
            EXPECT_LT(std::abs(d.at(0, ch)), 330);
            EXPECT_LT(std::abs(d.at(d.frames() - 1, ch)), 330);
        }
    }
}

TEST_F(SoundFiles, TitleMusicStreamsAndLoopsWithoutASeam) {
    Mix_Music* music = Mix_LoadMUS((kSounds + "Music1.ogg").c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    Mix_FreeMusic(music);

    Decoded d;
    ASSERT_TRUE(decode("Music1", d)) << Mix_GetError();
    ASSERT_GE(d.seconds(), 30.0);

    // The step from the last sample back to the first must look like any other step of the
    // music, not like a jump.
    for (int ch = 0; ch < d.channels; ++ch) {
        double meanStep = 0.0;
        for (size_t i = 1; i < d.frames(); ++i)
            meanStep += std::abs(d.at(i, ch) - d.at(i - 1, ch));
        meanStep /= static_cast<double>(d.frames() - 1);
        int seam = std::abs(d.at(0, ch) - d.at(d.frames() - 1, ch));
        EXPECT_LE(seam, 4.0 * meanStep + 16) << "channel " << ch;
    }

    // The loop point is not hidden behind a fade: both ends play at full strength.
    size_t half = static_cast<size_t>(d.rate) / 2;
    double whole = rms(d, 0, d.frames());
    EXPECT_GT(rms(d, 0, half), 0.3 * whole);
    EXPECT_GT(rms(d, d.frames() - half, d.frames()), 0.3 * whole);
}

}  // namespace
