#pragma once

#include <vector>

// The only door to the player's 71 progress values and 71 task bits in the user record.
// This first version holds the values and bits; the day-gift cycle and the achievement count
// are not part of it yet.
class UserProgressManager {
public:
    static constexpr int kCount = 71;

    static UserProgressManager* getInstance();
    virtual ~UserProgressManager() = default;

    // 0 when the stored list has no such index.
    int getProgressValue(int index) const;
    // Rewrites the record only when the value changes.
    void setProgressValue(int index, int value);
    int addToProgressValue(int index, int amount);

    bool isTaskCompleted(int bit) const;
    void setTaskCompleted(int bit, bool done);

    // Writes the bits as "1"/"0" characters under "_user_progress_bits", then the record file.
    void save();
    // Loads the bits; characters past the 71st are ignored, bits past the text keep their value.
    void readBitSet();

private:
    UserProgressManager() : _bits(kCount, false) {}
    static UserProgressManager* _cm;
    std::vector<bool> _bits;
};
