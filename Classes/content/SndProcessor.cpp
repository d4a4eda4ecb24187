/*
 * Turns sound ids into files under "sounds/" and plays them through AudioEngine, holding back what
 * the player has switched off. Play requests go by cached copies of the two Pref switches, so
 * checkMutedState has to run after a switch changes. The remembered music name tells a repeated
 * request from a change of track and lets the music start again later.
 */
#include "content/SndProcessor.h"

#include "engine/audio/AudioEngine.h"
#include "framework/Pref.h"

using engine::AudioEngine;

namespace {

constexpr int kFirstSound = kSndButton;
// The order has to follow SoundId, because an entry is found by its distance from kFirstSound:
// 55010 gives index 9, "WinStar_1HVEZDA".
constexpr const char* kSoundNames[] = {
    "Button",          "Flip",
    "FlipMatch",       "Double",
    "Triple",          "MegaPower",
    "FlipMove",        "BuyParticle_1",
    "BuyParticle_2",   "WinStar_1HVEZDA",
    "WinStar_2HVEZDY", "WinStar_3HVEZDY",
    "Winstar_CISLA",   "Winstar_FANFARA",
    "WinStar_PRIJETI", "GiftShine",
    "DificultySet",    "PlaceCards",
    "CoinMinus",       "TimeAlert",
    "Music1",          "Title",
};
constexpr int kSoundCount = sizeof(kSoundNames) / sizeof(kSoundNames[0]);

std::string soundPath(const std::string& name) {
    return "sounds/" + name + ".ogg";
}

}  // namespace

std::string getSndName(int id) {
    if (id < kFirstSound || id >= kFirstSound + kSoundCount)
        return {};
    return kSoundNames[id - kFirstSound];
}

SndProcessor* SndProcessor::getInstance() {
    static SndProcessor instance;
    return &instance;
}

SndProcessor::SndProcessor() {
    AudioEngine::setBackgroundMusicVolume(1.0f);
    AudioEngine::setEffectsVolume(1.0f);
    checkMutedState(0);
}

void SndProcessor::playSound(int id) {
    if (_soundMuted)
        return;
    std::string name = getSndName(id);
    if (name.empty())
        return;
    _lastEffectId = AudioEngine::playEffect(soundPath(name), false, 1.0f, 0.0f, 1.0f);
}

void SndProcessor::playClick() {
    playSound(kSndButton);
}

void SndProcessor::playMusic(int id, bool loop) {
    playMusic(getSndName(id), loop);
}

void SndProcessor::playMusic(const std::string& name, bool loop) {
    const std::string path = soundPath(name);
    // The name is stored before the mute check, so a track requested while music is off can still
    // start when checkMutedState(1) finds it on.
    if (name != _musicName) {
        _musicName = name;
        if (AudioEngine::isBackgroundMusicPlaying())
            AudioEngine::stopBackgroundMusic(false);
        // An unknown id gives an empty name: the music stops and nothing else starts.
        if (!_musicMuted && !name.empty())
            AudioEngine::playBackgroundMusic(path, loop);
        return;
    }
    // The same music: start it only when nothing plays, never disturb it while it plays.
    if (!AudioEngine::isBackgroundMusicPlaying() && !_musicMuted && !name.empty()) {
        AudioEngine::stopBackgroundMusic(false);
        AudioEngine::playBackgroundMusic(path, loop);
    }
}

void SndProcessor::stopMusic() {
    if (AudioEngine::isBackgroundMusicPlaying())
        AudioEngine::stopBackgroundMusic(true);
}

void SndProcessor::stopAllSounds() {
    AudioEngine::stopAllEffects();
}

void SndProcessor::stopSound(int which) {
    if (which == 0)
        AudioEngine::stopEffect(_lastEffectId);
}

// Makes the next playMusic count as a change of track, even for the music now playing. Nothing is
// stopped here, and checkMutedState(1) has nothing to restart until then.
void SndProcessor::resetMusic() {
    _musicName.clear();
}

void SndProcessor::checkMutedState(int resume) {
    Pref* pref = Pref::getInstance();
    if (pref->getMusicState()) {
        _musicMuted = false;
        // The original loop flag is not kept; restarted music loops.
        if (resume == 1 && !_musicName.empty())
            playMusic(_musicName, true);
    } else {
        _musicMuted = true;
        stopMusic();
    }
    if (pref->getSoundState()) {
        _soundMuted = false;
    } else {
        _soundMuted = true;
        stopAllSounds();
    }
}
