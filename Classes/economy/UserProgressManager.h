#pragma once

#include <vector>

// The only door to the player's 71 progress values and 71 task bits in the user record. It also
// runs the three-day gift cycle on server time and counts the achievements waiting to be
// claimed.
class UserProgressManager {
public:
    static constexpr int kCount = 71;

    // Task bits of the three day gifts; progress values 7, 8, 9 hold their claim times.
    static constexpr int kDayGift1 = 4;
    static constexpr int kDayGift2 = 5;
    static constexpr int kDayGift3 = 6;

    static UserProgressManager* getInstance();
    virtual ~UserProgressManager() = default;

    // 0 when the stored list has no such index.
    int getProgressValue(int index) const;
    // Rewrites the record only when the value changes; a change of the trophies (value 20)
    // drops the cached leaderboard. Indices outside 0 to 70 are ignored.
    void setProgressValue(int index, int value);
    // The new value; a sum beyond the int range stops at its limits.
    int addToProgressValue(int index, int amount);

    bool isTaskCompleted(int bit) const;
    void setTaskCompleted(int bit, bool done);

    // Writes the bits as "1"/"0" characters under "_user_progress_bits", then the record file.
    void save();
    // Loads the bits; characters past the 71st are ignored, bits past the text keep their value.
    void readBitSet();

    // Whether day gift 4, 5 or 6 can be claimed now; false while the server time is unknown (0
    // or less). A missed window resets the cycle while answering; so does a claimed gift without
    // a claim time or with one later than now, and then the answers start from a fresh cycle.
    bool isDayGiftAvailable(int gift);
    // Claims day gift 4, 5 or 6: stores the time, sets the bits, pays 100, 150 or 300 coins,
    // saves and reports the gift; true when it did. Does nothing (false) for other gifts or
    // while the server time is unknown.
    bool completeDayGiftTask(int gift);
    // Clears the gift bits and claim times and saves.
    void resetDayGiftTasks();

    // The levels claimed (0 to 3) of the achievement whose counter is progress value base: value
    // base + 1, held to that range (outside data may hold anything).
    int getClaimedLevel(int base) const;
    // The number of achievements whose next level has reached its target.
    int getWaitingAchievementCount() const;

private:
    UserProgressManager() : _bits(kCount, false) {}
    static UserProgressManager* _cm;
    std::vector<bool> _bits;
};
