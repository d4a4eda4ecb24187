/*
 * Keeps switches and small values in the engine's UserDefault store and holds no copy of them, so
 * a read goes to the store each time. Each setter writes and then flushes before it returns. Text
 * can pass through ZUNLocalData::endecString on its way in and out, so a reader must ask for
 * decryption exactly when the writer asked for encryption.
 */
#include "framework/Pref.h"

#include "engine/platform/UserDefault.h"
#include "framework/ZUNLocalData.h"

namespace {

// Saved choices are found again under these names; changing one makes its getter fall back to the
// default on devices that already hold a value.
constexpr const char* kSoundState = "sound_state";
constexpr const char* kMusicState = "music_state";
constexpr const char* kReduceMotion = "reduce_motion";
constexpr const char* kRelaxedClock = "relaxed_clock";
constexpr const char* kLargerText = "larger_text";
constexpr const char* kHighContrastCards = "high_contrast_cards";

void storeSwitch(const char* key, bool on) {
    engine::UserDefault::getInstance()->setBoolForKey(key, on);
    engine::UserDefault::getInstance()->flush();
}

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

}  // namespace

Pref* Pref::getInstance() {
    static Pref instance;
    return &instance;
}

bool Pref::getSoundState() const {
    return store()->getBoolForKey(kSoundState, true);
}

bool Pref::getMusicState() const {
    return store()->getBoolForKey(kMusicState, true);
}

void Pref::setSoundState(bool on) {
    store()->setBoolForKey(kSoundState, on);
    store()->flush();
}

void Pref::setMusicState(bool on) {
    store()->setBoolForKey(kMusicState, on);
    store()->flush();
}

bool Pref::getReduceMotion() const {
    return store()->getBoolForKey(kReduceMotion, false);
}

bool Pref::getRelaxedClock() const {
    return store()->getBoolForKey(kRelaxedClock, false);
}

bool Pref::getLargerText() const {
    return store()->getBoolForKey(kLargerText, false);
}

bool Pref::getHighContrastCards() const {
    return store()->getBoolForKey(kHighContrastCards, false);
}

void Pref::setReduceMotion(bool on) {
    storeSwitch(kReduceMotion, on);
}

void Pref::setRelaxedClock(bool on) {
    storeSwitch(kRelaxedClock, on);
}

void Pref::setLargerText(bool on) {
    storeSwitch(kLargerText, on);
}

void Pref::setHighContrastCards(bool on) {
    storeSwitch(kHighContrastCards, on);
}

void Pref::setIntegerForKey(const std::string& key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

int Pref::getIntegerForKey(const std::string& key, int defaultValue) const {
    return store()->getIntegerForKey(key, defaultValue);
}

std::string Pref::setStringForKey(const std::string& key, const std::string& text, bool encrypt) {
    // Encryption works in place, so it runs on a copy, and its failure returns before the store is
    // touched. An empty result alone does not prove failure, since a successful plain write of an
    // empty text returns the same.
    std::string stored = text;
    if (encrypt && !ZUNLocalData::endecString(stored, true, true))
        return {};
    if (!store()->setStringForKey(key, stored))
        return {};  // a plain text with a zero byte: the store cannot keep it
    store()->flush();
    return stored;
}

std::string Pref::getStringForKey(const std::string& key, bool decrypt) const {
    std::string text = store()->getStringForKey(key, "");
    if (decrypt)
        ZUNLocalData::endecString(text, false, true);
    return text;
}
