#pragma once

// The sound catalogue and the player that honours the sound and music switches.

#include <string>

// Sound ids of the catalogue.
enum SoundId : int {
    kSndButton = 55001,
    kSndFlip = 55002,
    kSndFlipMatch = 55003,
    kSndDouble = 55004,
    kSndTriple = 55005,
    kSndMegaPower = 55006,
    kSndFlipMove = 55007,
    kSndBuyParticle1 = 55008,
    kSndBuyParticle2 = 55009,
    kSndWinStar1 = 55010,
    kSndWinStar2 = 55011,
    kSndWinStar3 = 55012,
    kSndWinCounter = 55013,
    kSndWinFanfare = 55014,
    kSndWinArrive = 55015,
    kSndGiftShine = 55016,
    kSndDifficultySet = 55017,
    kSndPlaceCards = 55018,
    kSndCoinMinus = 55019,
    kSndTimeAlert = 55020,
    kSndMusic1 = 55021,
    kSndTitle = 55022,
};

// The file name (without folder and extension) of a sound id; empty for any other id. The file
// is "sounds/" + name + ".ogg".
std::string getSndName(int id);

// Plays effects and background music through the engine's audio player. Effects are dropped
// while the sound switch is off; the music's name is remembered while the music switch is off
// so that it can start again when the switch comes back on. Main thread only.
class SndProcessor {
public:
    static SndProcessor* getInstance();

    // Sets both volumes to 1 and reads the switches. The game uses the shared instance; tests
    // may build their own.
    SndProcessor();

    void playSound(int id);
    void playClick();
    void playMusic(int id, bool loop);
    void playMusic(const std::string& name, bool loop);
    // Stops the music and releases its data when music is playing.
    void stopMusic();
    void stopAllSounds();
    // 0 stops the last effect started; any other argument does nothing.
    void stopSound(int which);
    void resetMusic();
    void preloadAll() {}
    // Re-reads the switches; resume 1 restarts the remembered music when music is on.
    void checkMutedState(int resume);

    const std::string& getMusicName() const { return _musicName; }
    bool isMusicMuted() const { return _musicMuted; }
    bool isSoundMuted() const { return _soundMuted; }
    unsigned int getLastEffectId() const { return _lastEffectId; }

private:
    SndProcessor(const SndProcessor&) = delete;
    SndProcessor& operator=(const SndProcessor&) = delete;

    std::string _musicName;
    bool _musicMuted = false;
    bool _soundMuted = false;
    unsigned int _lastEffectId = 0;
};
