#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

// One call that reached the back end, with the arguments that call has (others keep their
// defaults).
struct AudioCall {
    enum class Op {
        PreloadMusic,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        SetMusicVolume,
        PlayEffect,
        StopEffect,
        PauseEffect,
        ResumeEffect,
        StopAllEffects,
        PauseAllEffects,
        ResumeAllEffects,
        SetEffectsVolume,
        PreloadEffect,
        UnloadEffect,
    };
    Op op = Op::PlayMusic;
    std::string path;
    bool loop = false;
    bool releaseData = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    float volume = 1.0f;
    unsigned int id = 0;  // the effect id given or returned
};

// A silent back end that also keeps the list of calls (queries are not recorded), for tests.
class RecordingAudioBackend : public SilentAudioBackend {
public:
    const std::vector<AudioCall>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }
    // How many recorded calls have the operation.
    size_t count(AudioCall::Op op) const;
    // The recorded calls with the operation, in order.
    std::vector<AudioCall> callsOf(AudioCall::Op op) const;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) override;
    void stopEffect(unsigned int id) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

private:
    AudioCall& record(AudioCall::Op op);

    std::vector<AudioCall> _calls;
};

}  // namespace engine
