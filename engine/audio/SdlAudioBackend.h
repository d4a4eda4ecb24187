#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Background music and effects through SDL2_mixer. Effects play on mixer channels; each start
// gets a new id, and an id stays valid until its channel finishes or is taken by a later effect.
// Decoded effects are cached per path until unloaded; the music of the current path is kept
// until it is stopped with releaseData or another music starts.
// Pitch: SDL2_mixer has no pitch control, so a pitch other than 1.0 is ignored (played at 1.0).
class SdlAudioBackend : public AudioBackend {
public:
    // Opens the audio device (SDL audio subsystem, OGG decoder, 44.1 kHz stereo). Null when no
    // device can be opened; the reason goes to the log.
    static std::unique_ptr<SdlAudioBackend> open();
    ~SdlAudioBackend() override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() override;

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) override;
    void stopEffect(unsigned int id) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

    // For diagnostics and tests: the path and loop flag of the last music started, whether the
    // music's data is loaded, and whether an effect id still plays.
    const std::string& currentMusicPath() const { return _musicPath; }
    bool isMusicLooping() const { return _musicLoop; }
    bool isMusicLoaded() const { return _music != nullptr; }
    bool isEffectPlaying(unsigned int id) const;
    std::size_t cachedEffectCount() const { return _chunks.size(); }

private:
    SdlAudioBackend() = default;

    // Per mixer channel: the id of the effect last started there and its gain.
    struct ChannelSlot {
        unsigned int id = 0;
        float gain = 1.0f;
        Mix_Chunk* chunk = nullptr;
    };

    Mix_Chunk* chunkFor(const std::string& path);
    bool loadMusic(const std::string& path);
    void freeMusic();
    int channelOf(unsigned int id) const;
    void applyChannelVolume(int channel);
    // A channel for a new effect: a free one, or a newly allocated one up to a limit.
    int freeChannel();

    std::unordered_map<std::string, Mix_Chunk*> _chunks;
    std::vector<std::string> _missingLogged;
    std::vector<ChannelSlot> _channels;
    unsigned int _nextEffectId = 0;
    float _effectsVolume = 1.0f;

    Mix_Music* _music = nullptr;
    std::string _musicPath;        // last music asked to play
    std::string _loadedMusicPath;  // the path _music was loaded from
    bool _musicLoop = false;
    bool _musicPaused = false;
    float _musicVolume = 1.0f;
};

// The desktop's audio: SDL2_mixer when the device opens, else a silent back end (logged), so the
// game runs on machines without sound.
std::unique_ptr<AudioBackend> createDesktopAudioBackend();

}  // namespace engine
