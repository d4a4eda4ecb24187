#pragma once

// The daily board's calls: "daily/get" (today's board), "daily/submit" (a finished game's
// counters; the backend scores them itself with the game's rules and keeps each player's best
// of the day) and "daily/leaderboard/get" (a day's best results and the player's place).
// Answers are signed by BackendApi like every other answer.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "server/core/BackendApi.h"
#include "server/core/RequestTarget.h"

namespace server {

// Results shown by "daily/leaderboard/get".
constexpr int kDailyTopEntries = 100;
// A game started before midnight (UTC) may still be submitted for its day this long after.
constexpr int64_t kDailyGraceSeconds = 60 * 60;

class DailyApi {
public:
    // `now` gives the current Unix time (the system clock outside tests).
    DailyApi(BackendApi& api, std::function<int64_t()> now) : _api(api), _now(std::move(now)) {}

    // Handles one of the three daily endpoints with its decoded parameters.
    ApiResponse handle(Endpoint endpoint, const std::vector<std::string>& params,
                       const std::string& prefix);

private:
    ApiResponse get(const std::string& prefix);
    ApiResponse submit(const std::vector<std::string>& params, const std::string& prefix);
    ApiResponse leaderboard(const std::vector<std::string>& params, const std::string& prefix);

    BackendApi& _api;
    std::function<int64_t()> _now;
};

// The system clock as Unix seconds.
inline int64_t systemNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace server
