/*
 * Two kinds of player state meet here. Progress values are read from and written to the
 * ZUNUserData record on every call, while task bits live in _bits and reach the record only
 * through save(). readBitSet() therefore has to load the stored bits before the first save(),
 * which would otherwise overwrite them with the bits in memory. The gift cycle joins a bit and a
 * claim time for each gift, and pays its coins through CoinsManager, which comes back to
 * addToProgressValue. Achievements are judged from a counter value and the claimed level stored
 * right after it.
 */
#include "economy/UserProgressManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "content/GameData.h"
#include "economy/CoinsManager.h"
#include "framework/ZUNInterface.h"
#include "framework/ZUNUserData.h"

namespace {
const char* const kValuesKey = "_user_progress_values";
const char* const kBitsKey = "_user_progress_bits";
constexpr int kTrophies = 20;

// Day-gift claim times (server seconds; 0 = not claimed).
constexpr int kGift1Time = 7;
constexpr int kGift2Time = 8;
constexpr int kGift3Time = 9;
constexpr std::int64_t kDay = 86400;
// Counted from the previous claim, a gift opens after one day and lapses after two.
constexpr std::int64_t kWindowEnd = 2 * kDay;

// Achievement table columns: base progress index, then the targets of levels 1 to 3.
constexpr std::size_t kAchievementBaseColumn = 0;
constexpr std::size_t kAchievementFirstTargetColumn = 3;
constexpr int kAchievementLevels = 3;

int clampToInt(std::int64_t value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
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
    // The list grows only as far as needed, with zeros in the gap: writing index 21 to an empty
    // list makes 22 entries.
    if (static_cast<int>(values.size()) <= index)
        values.resize(static_cast<std::size_t>(index) + 1, 0);
    // Writing 0 to an index the list lacks also ends here, so the longer list is not stored;
    // reading that index gives 0 anyway.
    if (values[static_cast<std::size_t>(index)] == value)
        return;
    values[static_cast<std::size_t>(index)] = value;
    record->setIntVectorForKey(kValuesKey, values, false);
    // The cached leaderboard shows the old trophies; the next profile view fetches it anew.
    if (index == kTrophies)
        record->resetLeaderBoard();
}

int UserProgressManager::addToProgressValue(int index, int amount) {
    // Adding in 64 bits lets the clamp see the true sum: 2147483000 + 1000 becomes 2147483647
    // instead of wrapping to a negative number.
    int value = clampToInt(static_cast<std::int64_t>(getProgressValue(index)) + amount);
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
    // Only memory changes here; the bit is lost unless save() follows.
    _bits[static_cast<std::size_t>(bit)] = done;
}

void UserProgressManager::save() {
    // Character i stands for bit i, the same order readBitSet() relies on.
    std::string text(kCount, '0');
    for (int i = 0; i < kCount; ++i) {
        if (_bits[static_cast<std::size_t>(i)])
            text[static_cast<std::size_t>(i)] = '1';
    }
    ZUNUserData* record = ZUNUserData::getInstance();
    if (record->getStringForKey(kBitsKey, false) != text)
        record->setStringForKey(kBitsKey, text, false);
    // The record is saved even when the bits are unchanged, because progress values may have been
    // altered since the last save.
    record->save();
}

void UserProgressManager::readBitSet() {
    std::string text = ZUNUserData::getInstance()->getStringForKey(kBitsKey, false);
    for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(kCount); ++i) {
        _bits[i] = text[i] == '1';
    }
}

// Although it reads like a query, this can reset the cycle and save the record, so the order in
// which gifts are asked about can matter.
bool UserProgressManager::isDayGiftAvailable(int gift) {
    // Held in 64 bits so that the sums of claim time and window below cannot overflow an int.
    const std::int64_t now = GameData::runningTime;
    if (now <= 0)
        return false;
    // A claimed gift without a time of its own (a record written at server time 0) or a claim
    // later than now (the server clock moved back) could only wait for good: the cycle restarts.
    const int times[] = {kGift1Time, kGift2Time, kGift3Time};
    const int bits[] = {kDayGift1, kDayGift2, kDayGift3};
    for (int i = 0; i < 3; ++i) {
        const int claimed = getProgressValue(times[i]);
        if (claimed > now || (isTaskCompleted(bits[i]) && claimed <= 0)) {
            // One reset clears all three gifts, so the remaining ones need no check.
            resetDayGiftTasks();
            break;
        }
    }
    // Bits and times are read only after the check above, so that they show the state a reset has
    // left.
    const bool d1 = isTaskCompleted(kDayGift1);
    const bool d2 = isTaskCompleted(kDayGift2);
    const bool d3 = isTaskCompleted(kDayGift3);
    const std::int64_t t1 = getProgressValue(kGift1Time);
    const std::int64_t t2 = getProgressValue(kGift2Time);
    const std::int64_t t3 = getProgressValue(kGift3Time);

    switch (gift) {
        case kDayGift1:
            return !d1;
        case kDayGift2:
            // Gift 1 must have been claimed at a known time.
            if (t1 == 0 || d2 || !d1)
                return false;
            // With gift 1 claimed at 1000000, gift 2 is open from 1086400 to 1172800, both
            // included. From 1172801 the cycle resets, and gift 1 is the one on offer again.
            if (now > t1 + kWindowEnd) {
                resetDayGiftTasks();
                return false;
            }
            return now >= t1 + kDay;
        case kDayGift3:
            if (t2 == 0)
                return false;
            // This must come before the gift 2 window test: gift 3 is claimed at least a day after
            // gift 2, so that window would end a completed cycle too early. Asking about gift 1 or
            // 2 does not restart a completed cycle whose claim times are in order; only asking
            // about gift 3 does.
            if (d3) {
                // The cycle was completed; it starts again two days after gift 3.
                if (now > t3 + kWindowEnd)
                    resetDayGiftTasks();
                return false;
            }
            if (now > t2 + kWindowEnd) {
                resetDayGiftTasks();
                return false;
            }
            return d2 && now >= t2 + kDay;
        default:
            return false;
    }
}

// Only the server time and the gift number are checked here. Whether the gift is due is a question
// for isDayGiftAvailable, to be asked beforehand.
bool UserProgressManager::completeDayGiftTask(int gift) {
    const int now = GameData::runningTime;
    // Without a server time no gift can be claimed (a claim time of 0 or less would lock the
    // cycle).
    if (now <= 0)
        return false;
    int day = 0;
    int coins = 0;
    switch (gift) {
        case kDayGift1:
            // Each case writes all three bits, not just its own, so that they match the day
            // reached: gift 2 leaves them as true, true, false.
            setProgressValue(kGift1Time, now);
            setTaskCompleted(kDayGift1, true);
            setTaskCompleted(kDayGift2, false);
            setTaskCompleted(kDayGift3, false);
            day = 1;
            coins = 100;
            break;
        case kDayGift2:
            setProgressValue(kGift2Time, now);
            setTaskCompleted(kDayGift1, true);
            setTaskCompleted(kDayGift2, true);
            setTaskCompleted(kDayGift3, false);
            day = 2;
            coins = 150;
            break;
        case kDayGift3:
            setProgressValue(kGift3Time, now);
            setTaskCompleted(kDayGift1, true);
            setTaskCompleted(kDayGift2, true);
            setTaskCompleted(kDayGift3, true);
            day = 3;
            coins = 300;
            break;
        default:
            return false;
    }
    // The coins are added before save(), so time, bits and payment go out in the same write.
    CoinsManager::getInstance()->addCoins(coins);
    save();
    const std::string params = "{\"day\":" + std::to_string(day) + "}";
    ZUNInterface::logEvent("NameGiftReward", params.c_str(), static_cast<float>(coins));
    return true;
}

void UserProgressManager::resetDayGiftTasks() {
    setTaskCompleted(kDayGift1, false);
    setTaskCompleted(kDayGift2, false);
    setTaskCompleted(kDayGift3, false);
    // The times must go along with the bits, because isDayGiftAvailable takes a time of 0 as not
    // claimed.
    setProgressValue(kGift1Time, 0);
    setProgressValue(kGift2Time, 0);
    setProgressValue(kGift3Time, 0);
    save();
}

int UserProgressManager::getClaimedLevel(int base) const {
    // Callers use the level to pick a table column, so a stray value must not get through: -2
    // becomes 0 and 7 becomes 3.
    return std::clamp(getProgressValue(base + 1), 0, kAchievementLevels);
}

int UserProgressManager::getWaitingAchievementCount() const {
    int waiting = 0;
    const GameTable& rows = GameData::achiSets;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const engine::ValueVector& row = *it;
        if (row.size() <= kAchievementBaseColumn)
            continue;
        const int base = row[kAchievementBaseColumn].asInt();
        // The counter and the level must both be progress values.
        if (base < 0 || base + 1 >= kCount)
            continue;
        const int counter = getProgressValue(base);
        const int level = getClaimedLevel(base);
        if (level >= kAchievementLevels)
            continue;  // all levels claimed
        // The claimed level selects the next target: level 0 reads column 3, level 1 column 4 and
        // level 2 column 5.
        const std::size_t targetColumn =
            kAchievementFirstTargetColumn + static_cast<std::size_t>(level);
        if (row.size() <= targetColumn)
            continue;  // a row without that target cannot be reached
        // An achievement counts once however many targets its counter has passed: with targets 10,
        // 20 and 30, level 0 and a counter of 25, it adds 1.
        if (counter >= row[targetColumn].asInt())
            ++waiting;
    }
    return waiting;
}
