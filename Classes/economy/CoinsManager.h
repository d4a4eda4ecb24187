#pragma once

// The single front for coins, trophies and energy (progress values 21, 20 and 22).
// This first version keeps the balances; set purchases are not part of it yet.
class CoinsManager {
public:
    static CoinsManager* getInstance();
    virtual ~CoinsManager() = default;

    int getCoins() const;
    int addCoins(int amount);
    int substractCoins(int amount);
    int getTrophies() const;
    int addTrophies(int amount);
    int substractTrophies(int amount);
    int getEnergy() const;
    int addEnergy(int amount);
    int substractEnergy(int amount);
    // Task bits and the user record to disk.
    void save();

private:
    CoinsManager() = default;
    static CoinsManager* _cm;
};
