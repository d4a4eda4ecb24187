#include "economy/UserProgressManager.h"

#include <string>

#include "framework/ZUNUserData.h"

namespace {
const char* const kValuesKey = "_user_progress_values";
const char* const kBitsKey = "_user_progress_bits";
}  // namespace

UserProgressManager* UserProgressManager::_cm = nullptr;

UserProgressManager* UserProgressManager::getInstance() {
    if (!_cm)
        _cm = new UserProgressManager();
    return _cm;
}

int UserProgressManager::getProgressValue(int index) const {
    std::vector<int> values = ZUNUserData::getInstance()->getIntVectorForKey(kValuesKey);
    if (index < 0 || index >= static_cast<int>(values.size()))
        return 0;
    return values[static_cast<std::size_t>(index)];
}

void UserProgressManager::setProgressValue(int index, int value) {
    if (index < 0 || index >= kCount)
        return;
    ZUNUserData* record = ZUNUserData::getInstance();
    std::vector<int> values = record->getIntVectorForKey(kValuesKey);
    if (static_cast<int>(values.size()) <= index)
        values.resize(static_cast<std::size_t>(index) + 1, 0);
    if (values[static_cast<std::size_t>(index)] == value)
        return;
    values[static_cast<std::size_t>(index)] = value;
    record->setIntVectorForKey(kValuesKey, values, false);
}

int UserProgressManager::addToProgressValue(int index, int amount) {
    int value = getProgressValue(index) + amount;
    setProgressValue(index, value);
    return value;
}

bool UserProgressManager::isTaskCompleted(int bit) const {
    if (bit < 0 || bit >= kCount)
        return false;
    return _bits[static_cast<std::size_t>(bit)];
}

void UserProgressManager::setTaskCompleted(int bit, bool done) {
    if (bit < 0 || bit >= kCount)
        return;
    _bits[static_cast<std::size_t>(bit)] = done;
}

void UserProgressManager::save() {
    std::string text(kCount, '0');
    for (int i = 0; i < kCount; ++i) {
        if (_bits[static_cast<std::size_t>(i)])
            text[static_cast<std::size_t>(i)] = '1';
    }
    ZUNUserData* record = ZUNUserData::getInstance();
    if (record->getStringForKey(kBitsKey, false) != text)
        record->setStringForKey(kBitsKey, text, false);
    record->save();
}

void UserProgressManager::readBitSet() {
    std::string text = ZUNUserData::getInstance()->getStringForKey(kBitsKey, false);
    for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(kCount); ++i) {
        _bits[i] = text[i] == '1';
    }
}
