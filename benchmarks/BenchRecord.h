#pragma once

// The player record the backend benchmarks upload: the game's progress values with the given
// trophies, a few bits and a name, the size of a real player's record.

#include <string>

inline std::string benchRecord(int trophies) {
    std::string values;
    for (int i = 0; i < 71; ++i) {
        if (i)
            values += ',';
        values += std::to_string(i == 20 ? trophies : i);
    }
    return "{\"_user_progress_values\":[" + values +
           "],\"_user_progress_bits\":\"0101010101010101\",\"_gs_name\":\"Bench\"}";
}
