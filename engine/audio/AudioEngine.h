#pragma once

#include <memory>
#include <string>

namespace engine {

// What a sound output does for AudioEngine. Paths are the names the game passes (for example
// "sounds/Flip.ogg"); a back end that plays files resolves them with
// FileUtils::fullPathForFilename and treats a missing file as a silent no-op (effect id 0).
// Volumes arrive already clamped to [0, 1]. All calls come from the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // One background music at a time: starting another stops the current one first.
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    // releaseData: also drop the decoded music, so the next play loads it again.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    // Continues paused music; does nothing when the music is not paused.
    virtual void resumeBackgroundMusic() = 0;
    // True while music is started and neither stopped, finished nor paused.
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() = 0;

    // Returns a nonzero id naming the playing effect, or 0 when nothing plays.
    virtual unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) = 0;
    // Unknown or finished ids are ignored.
    virtual void stopEffect(unsigned int id) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
};

// Plays nothing but keeps the state a caller can observe: the music's playing and paused flags,
// the volumes and effect ids counting up from 1.
class SilentAudioBackend : public AudioBackend {
public:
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

    const std::string& currentMusic() const { return _musicPath; }

private:
    std::string _musicPath;
    bool _musicStarted = false;
    bool _musicPaused = false;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
    unsigned int _lastEffectId = 0;
};

// The engine's simple audio player: background music and sound effects, forwarded to the
// installed back end (a SilentAudioBackend until another is set). Volumes and gain are clamped
// to [0, 1], pan to [-1, 1]; a pitch that is not above 0 becomes 1. Calls with an empty path and
// effect calls with id 0 do nothing.
class AudioEngine {
public:
    // Installs a back end; null reinstalls a silent one. The previous back end is destroyed.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& getBackend();
    // Releases the back end (for example before the audio device closes) and goes silent.
    static void end();

    static void preloadBackgroundMusic(const std::string& path);
    static void playBackgroundMusic(const std::string& path, bool loop = false);
    static void stopBackgroundMusic(bool releaseData = false);
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static bool isBackgroundMusicPlaying();
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();

    static unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                                   float pan = 0.0f, float gain = 1.0f);
    static void stopEffect(unsigned int id);
    static void pauseEffect(unsigned int id);
    static void resumeEffect(unsigned int id);
    static void stopAllEffects();
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void setEffectsVolume(float volume);
    static float getEffectsVolume();
    static void preloadEffect(const std::string& path);
    static void unloadEffect(const std::string& path);
};

}  // namespace engine
