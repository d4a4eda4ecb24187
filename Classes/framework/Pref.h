#pragma once

// Device-local settings in the engine's key-value store: the sound and music switches and a few
// small values. Every write is flushed at once, so a setting survives an abrupt end of the
// process. Text values may be kept encrypted (Base64 of DES-ECB under the local key).

#include <string>

class Pref {
public:
    static Pref* getInstance();

    // Sound effects and music are on until switched off.
    bool getSoundState() const;
    bool getMusicState() const;
    void setSoundState(bool on);
    void setMusicState(bool on);

    // Accessibility switches, all off until switched on: fades instead of elastic, orbiting and
    // particle effects; a clock that does not count; text 1.25 times as large; card backs in
    // high contrast.
    bool getReduceMotion() const;
    bool getRelaxedClock() const;
    bool getLargerText() const;
    bool getHighContrastCards() const;
    void setReduceMotion(bool on);
    void setRelaxedClock(bool on);
    void setLargerText(bool on);
    void setHighContrastCards(bool on);
    // The text scale of the larger-text switch.
    static constexpr float kLargerTextScale = 1.25f;
    float getTextScale() const { return getLargerText() ? kLargerTextScale : 1.f; }

    void setIntegerForKey(const std::string& key, int value);
    int getIntegerForKey(const std::string& key, int defaultValue) const;

    // Writes text (encrypted first when encrypt is set) and returns what was written. When the
    // encryption cannot run (no local key), or a plain text holds a zero byte (the store could
    // not read it back), nothing is written and the result is empty.
    std::string setStringForKey(const std::string& key, const std::string& text, bool encrypt);
    // The stored text (empty when absent); with decrypt, Base64-decoded, DES-decrypted and cut
    // at its first zero byte.
    std::string getStringForKey(const std::string& key, bool decrypt) const;

private:
    Pref() = default;
    Pref(const Pref&) = delete;
    Pref& operator=(const Pref&) = delete;
};
