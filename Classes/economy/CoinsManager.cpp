/*
 * Balance calls and set purchases both end in the progress values of UserProgressManager; apart
 * from the instance pointer nothing is held here. A purchase finds the set's row in the card set
 * table, compares its price with the coins, then changes the balance, the owned mask and the
 * achievement counter before a single save. The plain add and subtract calls leave saving to their
 * caller.
 */
#include "economy/CoinsManager.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "content/GameData.h"
#include "economy/UserProgressManager.h"

namespace {
constexpr int kTrophies = 20;
constexpr int kCoins = 21;
constexpr int kEnergy = 22;
constexpr int kOwnedSets = 30;
constexpr int kOwnedSetBits = 32;  // one bit of the owned mask per set id 0 to 31
constexpr int kOwnedSetCounter = 53;
constexpr int kOwnedSetLastLevel = 55;  // task bit of the owned-set achievement's last level

// Set table columns.
constexpr std::size_t kSetIdColumn = 0;
constexpr std::size_t kSetPriceColumn = 2;

UserProgressManager* progress() {
    return UserProgressManager::getInstance();
}

// balance - amount, held at the int limits.
int subtractFrom(int index, int amount) {
    // The sum is done in 64 bits because an int could overflow: 5 minus -2147483647 gives
    // 2147483652, stored as 2147483647. The floor is the int minimum, not zero, so 50 minus 80
    // stores -30; a caller that must not overdraw checks first, as buySetWithId does.
    std::int64_t value = static_cast<std::int64_t>(progress()->getProgressValue(index)) - amount;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        value = std::numeric_limits<int>::min();
    progress()->setProgressValue(index, static_cast<int>(value));
    return static_cast<int>(value);
}

// The last row whose id cell reads as setId, or nullptr.
const engine::ValueVector* findSetRow(int setId) {
    const GameTable& rows = GameData::kqSets;
    // Searching from the end makes the later of two rows with the same id win. The pointer
    // returned leads into the table itself, so it holds only while the table is unchanged.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->size() > kSetIdColumn && (*it)[kSetIdColumn].asInt() == setId)
            return &*it;
    }
    return nullptr;
}
}  // namespace

CoinsManager* CoinsManager::_cm = nullptr;

CoinsManager* CoinsManager::getInstance() {
    if (!_cm)
        _cm = new CoinsManager();
    return _cm;
}

int CoinsManager::getCoins() const {
    return progress()->getProgressValue(kCoins);
}
int CoinsManager::addCoins(int amount) {
    return progress()->addToProgressValue(kCoins, amount);
}
int CoinsManager::substractCoins(int amount) {
    return subtractFrom(kCoins, amount);
}
int CoinsManager::getTrophies() const {
    return progress()->getProgressValue(kTrophies);
}
int CoinsManager::addTrophies(int amount) {
    return progress()->addToProgressValue(kTrophies, amount);
}
int CoinsManager::substractTrophies(int amount) {
    return subtractFrom(kTrophies, amount);
}
int CoinsManager::getEnergy() const {
    return progress()->getProgressValue(kEnergy);
}
int CoinsManager::addEnergy(int amount) {
    return progress()->addToProgressValue(kEnergy, amount);
}
int CoinsManager::substractEnergy(int amount) {
    return subtractFrom(kEnergy, amount);
}
void CoinsManager::save() {
    progress()->save();
}

engine::ValueVector CoinsManager::getSetProperties(int setId) const {
    const engine::ValueVector* row = findSetRow(setId);
    return row ? *row : engine::ValueVector();
}

int CoinsManager::getSetPrice(int setId) const {
    const engine::ValueVector* row = findSetRow(setId);
    if (!row || row->size() <= kSetPriceColumn)
        return -1;
    return (*row)[kSetPriceColumn].asInt();
}

bool CoinsManager::isSetOwned(int setId) const {
    // This test must precede the shift below, which is undefined for a negative count or one of 32
    // and more.
    if (setId < 0 || setId >= kOwnedSetBits)
        return true;
    const auto owned = static_cast<std::uint32_t>(progress()->getProgressValue(kOwnedSets));
    // With a mask of 5 (binary 101), sets 0 and 2 are owned; for set 1, 5 >> 1 is 2, whose lowest
    // bit is 0.
    return (owned >> setId) & 1u;
}

bool CoinsManager::canBuySetWithId(int setId) const {
    // A negative price (no row, or a broken one) never buys anything, and never pays coins out.
    int price = getSetPrice(setId);
    return setId >= 0 && setId < kOwnedSetBits && price >= 0 && getCoins() >= price;
}

bool CoinsManager::buySetWithId(int setId) {
    // Both tests are needed, as canBuySetWithId looks only at id, price and coins, not at
    // ownership.
    if (!canBuySetWithId(setId) || isSetOwned(setId))
        return false;
    substractCoins(getSetPrice(setId));
    auto owned = static_cast<std::uint32_t>(progress()->getProgressValue(kOwnedSets));
    owned |= std::uint32_t{1} << setId;
    progress()->setProgressValue(kOwnedSets, static_cast<int>(owned));
    // The counter is recounted from the mask rather than raised by one, so it cannot drift: mask 5
    // plus set 3 gives 13, which has three bits.
    if (!progress()->isTaskCompleted(kOwnedSetLastLevel))
        progress()->setProgressValue(kOwnedSetCounter, std::popcount(owned));
    save();
    return true;
}
