#pragma once

#include "engine/base/Value.h"

// The single front for coins, trophies and energy (progress values 21, 20 and 22) and for card
// set purchases. It keeps no data of its own: balances live in the user record, prices in the
// card set table.
class CoinsManager {
public:
    static CoinsManager* getInstance();
    virtual ~CoinsManager() = default;

    // The add and substract operations return the new balance and do not save. Results beyond
    // the int range stop at its limits instead of wrapping round.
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

    // A copy of the set's card set row (the last row with that id), or an empty row.
    engine::ValueVector getSetProperties(int setId) const;
    // The set's price in coins, or -1 when the set has no row (or its row has no price).
    int getSetPrice(int setId) const;
    // Whether the set is the player's: bit setId of the owned mask (progress value 30). The mask
    // has one bit per id 0 to 31; any other id has no bit, is never for sale and counts as owned.
    // The one test of ownership: the store, the main menu and purchases all ask here.
    bool isSetOwned(int setId) const;
    // True when the set is for sale (an id 0 to 31), has a row with a price of 0 or more and the
    // coins cover it.
    bool canBuySetWithId(int setId) const;
    // Takes the price, marks the set owned, refreshes the owned-set achievement counter until
    // its last level is claimed, and saves. False, with nothing changed, when the set cannot be
    // bought or is owned already (an owned set is never sold again).
    bool buySetWithId(int setId);

private:
    CoinsManager() = default;
    static CoinsManager* _cm;
};
