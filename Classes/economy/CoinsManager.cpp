#include "economy/CoinsManager.h"

#include "economy/UserProgressManager.h"

namespace {
constexpr int kTrophies = 20;
constexpr int kCoins = 21;
constexpr int kEnergy = 22;

UserProgressManager* progress() {
    return UserProgressManager::getInstance();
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
    return progress()->addToProgressValue(kCoins, -amount);
}
int CoinsManager::getTrophies() const {
    return progress()->getProgressValue(kTrophies);
}
int CoinsManager::addTrophies(int amount) {
    return progress()->addToProgressValue(kTrophies, amount);
}
int CoinsManager::substractTrophies(int amount) {
    return progress()->addToProgressValue(kTrophies, -amount);
}
int CoinsManager::getEnergy() const {
    return progress()->getProgressValue(kEnergy);
}
int CoinsManager::addEnergy(int amount) {
    return progress()->addToProgressValue(kEnergy, amount);
}
int CoinsManager::substractEnergy(int amount) {
    return progress()->addToProgressValue(kEnergy, -amount);
}
void CoinsManager::save() {
    progress()->save();
}
