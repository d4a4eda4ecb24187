/*
 * Appends an entry for each state-changing call and leaves the silent parent to keep the
 * observable state. Queries fall through to the parent unrecorded. Entries hold the arguments as
 * they reach the back end, so a call made through AudioEngine shows values already clamped, and
 * one it filtered out leaves no entry.
 */
#include "engine/audio/RecordingAudioBackend.h"

namespace engine {

using Op = AudioCall::Op;

size_t RecordingAudioBackend::count(Op op) const {
    size_t n = 0;
    for (const AudioCall& call : _calls) {
        n += call.op == op ? 1 : 0;
    }
    return n;
}

// Returns copies, so the result stays valid after clearCalls or further recording.
std::vector<AudioCall> RecordingAudioBackend::callsOf(Op op) const {
    std::vector<AudioCall> found;
    for (const AudioCall& call : _calls) {
        if (call.op == op) {
            found.push_back(call);
        }
    }
    return found;
}

// The reference points into the vector and the next record may move its storage, so callers fill
// the entry at once. Fields they leave alone keep the AudioCall defaults.
AudioCall& RecordingAudioBackend::record(Op op) {
    _calls.emplace_back();
    _calls.back().op = op;
    return _calls.back();
}

void RecordingAudioBackend::preloadBackgroundMusic(const std::string& path) {
    record(Op::PreloadMusic).path = path;
    SilentAudioBackend::preloadBackgroundMusic(path);
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    AudioCall& call = record(Op::PlayMusic);
    call.path = path;
    call.loop = loop;
    SilentAudioBackend::playBackgroundMusic(path, loop);
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    record(Op::StopMusic).releaseData = releaseData;
    SilentAudioBackend::stopBackgroundMusic(releaseData);
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    record(Op::PauseMusic);
    SilentAudioBackend::pauseBackgroundMusic();
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    record(Op::ResumeMusic);
    SilentAudioBackend::resumeBackgroundMusic();
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    record(Op::SetMusicVolume).volume = volume;
    // Forwarded so that the volume getter, which is not overridden, reports the new value.
    SilentAudioBackend::setBackgroundMusicVolume(volume);
}

unsigned int RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch,
                                               float pan, float gain) {
    // The parent hands out the id first because the entry stores it; tests can then match later
    // stop or pause entries to this play.
    unsigned int id = SilentAudioBackend::playEffect(path, loop, pitch, pan, gain);
    AudioCall& call = record(Op::PlayEffect);
    call.path = path;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.id = id;
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned int id) {
    // No parent call here: the silent version does nothing for single effects.
    record(Op::StopEffect).id = id;
}

void RecordingAudioBackend::pauseEffect(unsigned int id) {
    record(Op::PauseEffect).id = id;
}

void RecordingAudioBackend::resumeEffect(unsigned int id) {
    record(Op::ResumeEffect).id = id;
}

void RecordingAudioBackend::stopAllEffects() {
    record(Op::StopAllEffects);
}

void RecordingAudioBackend::pauseAllEffects() {
    record(Op::PauseAllEffects);
}

void RecordingAudioBackend::resumeAllEffects() {
    record(Op::ResumeAllEffects);
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    record(Op::SetEffectsVolume).volume = volume;
    SilentAudioBackend::setEffectsVolume(volume);
}

void RecordingAudioBackend::preloadEffect(const std::string& path) {
    record(Op::PreloadEffect).path = path;
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
    record(Op::UnloadEffect).path = path;
}

}  // namespace engine
