/*
 * Routes static audio calls to one process-wide back end and supplies the silent back end used
 * when no other is installed. Arguments are cleaned on the way: volumes, gain, pan and pitch are
 * brought into range, and empty paths and effect id 0 stop here. Queries go straight to the back
 * end, so a volume read back is whatever the back end stored. Replacing the back end discards that
 * state, so volumes have to be set again afterwards.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

namespace engine {

namespace {

// The one installed back end of the process (part of the audio player singleton).
std::unique_ptr<AudioBackend>& installedBackend() {
    // Built on first use, so a call made during another file's static initialisation still finds a
    // back end.
    static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    return backend;
}

// The test is written so that NaN fails it: 1.7 gives 1, -0.2 gives 0.
float clampUnit(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}  // NaN gives 0

}  // namespace

void SilentAudioBackend::preloadBackgroundMusic(const std::string&) {}

// Nothing is ever heard or finishes, so the music counts as started until it is stopped, whatever
// the loop argument says.
void SilentAudioBackend::playBackgroundMusic(const std::string& path, bool) {
    _musicPath = path;
    _musicStarted = true;
    _musicPaused = false;
}

void SilentAudioBackend::stopBackgroundMusic(bool) {
    _musicStarted = false;
    _musicPaused = false;
}

void SilentAudioBackend::pauseBackgroundMusic() {
    if (_musicStarted) {
        _musicPaused = true;
    }
}

void SilentAudioBackend::resumeBackgroundMusic() {
    _musicPaused = false;
}

bool SilentAudioBackend::isBackgroundMusicPlaying() {
    return _musicStarted && !_musicPaused;
}

void SilentAudioBackend::setBackgroundMusicVolume(float volume) {
    _musicVolume = volume;
}

float SilentAudioBackend::getBackgroundMusicVolume() {
    return _musicVolume;
}

unsigned int SilentAudioBackend::playEffect(const std::string&, bool, float, float, float) {
    // Incremented before returning, so the first id is 1 and 0 keeps its meaning of no effect.
    return ++_lastEffectId;
}

void SilentAudioBackend::stopEffect(unsigned int) {}
void SilentAudioBackend::pauseEffect(unsigned int) {}
void SilentAudioBackend::resumeEffect(unsigned int) {}
void SilentAudioBackend::stopAllEffects() {}
void SilentAudioBackend::pauseAllEffects() {}
void SilentAudioBackend::resumeAllEffects() {}
void SilentAudioBackend::setEffectsVolume(float volume) {
    _effectsVolume = volume;
}
float SilentAudioBackend::getEffectsVolume() {
    return _effectsVolume;
}
void SilentAudioBackend::preloadEffect(const std::string&) {}
void SilentAudioBackend::unloadEffect(const std::string&) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The slot is empty while the old back end's destructor runs, so that destructor must not call
    // AudioEngine.
    std::unique_ptr<AudioBackend>& slot = installedBackend();
    slot.reset();  // the old back end lets go of its device before the new one opens it
    slot = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

// The reference dies with the next setBackend or end, so it should not be stored.
AudioBackend& AudioEngine::getBackend() {
    return *installedBackend();
}

void AudioEngine::end() {
    setBackend(nullptr);
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    if (!path.empty()) {
        getBackend().preloadBackgroundMusic(path);
    }
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // An empty path leaves the current music playing; it does not act as a stop.
    if (!path.empty()) {
        getBackend().playBackgroundMusic(path, loop);
    }
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    getBackend().stopBackgroundMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic() {
    getBackend().pauseBackgroundMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    getBackend().resumeBackgroundMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() {
    return getBackend().isBackgroundMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    getBackend().setBackgroundMusicVolume(clampUnit(volume));
}

float AudioEngine::getBackgroundMusicVolume() {
    return getBackend().getBackgroundMusicVolume();
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                     float gain) {
    // Callers may pass this 0 on to the stop, pause and resume calls, which ignore it.
    if (path.empty()) {
        return 0;
    }
    // Negated so that NaN is caught too; pitch <= 0 would let it through.
    if (!(pitch > 0.0f)) {
        pitch = 1.0f;
    }
    // -3 becomes -1 and 2 becomes 1; NaN fails both comparisons and lands on 0, the centre.
    pan = pan >= -1.0f ? std::min(pan, 1.0f) : (pan < -1.0f ? -1.0f : 0.0f);
    return getBackend().playEffect(path, loop, pitch, pan, clampUnit(gain));
}

void AudioEngine::stopEffect(unsigned int id) {
    if (id != 0) {
        getBackend().stopEffect(id);
    }
}

void AudioEngine::pauseEffect(unsigned int id) {
    if (id != 0) {
        getBackend().pauseEffect(id);
    }
}

void AudioEngine::resumeEffect(unsigned int id) {
    if (id != 0) {
        getBackend().resumeEffect(id);
    }
}

void AudioEngine::stopAllEffects() {
    getBackend().stopAllEffects();
}

void AudioEngine::pauseAllEffects() {
    getBackend().pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    getBackend().resumeAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    getBackend().setEffectsVolume(clampUnit(volume));
}

float AudioEngine::getEffectsVolume() {
    return getBackend().getEffectsVolume();
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (!path.empty()) {
        getBackend().preloadEffect(path);
    }
}

void AudioEngine::unloadEffect(const std::string& path) {
    if (!path.empty()) {
        getBackend().unloadEffect(path);
    }
}

}  // namespace engine
