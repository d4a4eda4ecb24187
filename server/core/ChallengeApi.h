#pragma once

// Friend challenges: "challenge/create" keeps a finished game's board (set, mode, size, seed)
// with its creator's result under a new code, "challenge/get" gives the board of a code with its
// results, "challenge/submit" adds a friend's result. Results are checked and scored by the
// backend with the game's own rules, as daily results are; each player's first result on a
// challenge is the one kept. Every call names a stored player and carries that player's
// signature. Answers are signed by BackendApi like every other answer.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ChallengeRules.h"
#include "server/core/BackendApi.h"
#include "server/core/RequestTarget.h"

namespace server {

// Results listed in an answer (the asking player's own is listed too when it falls below).
constexpr int kChallengeListEntries = 20;

class ChallengeApi {
public:
    ChallengeApi(BackendApi& api, std::function<int64_t()> now) : _api(api), _now(std::move(now)) {}

    // Handles one of the three challenge endpoints for a player whose signature was verified.
    ApiResponse handle(Endpoint endpoint, const std::vector<std::string>& params,
                       const std::string& prefix);

private:
    ApiResponse create(const std::vector<std::string>& params, const std::string& prefix);
    ApiResponse get(const std::vector<std::string>& params, const std::string& prefix);
    ApiResponse submit(const std::vector<std::string>& params, const std::string& prefix);

    // The stored challenge of a code, or the refusal: malformed (-400), unknown (-404) or
    // expired (-410).
    bool readLive(const std::string& code, StoredChallenge& out, ApiResponse& refusal,
                  const std::string& prefix);
    // Checks and scores a result of the board; the refusal when no game can produce it.
    bool scorePlay(const ChallengeBoard& board, const std::vector<int>& counters,
                   ChallengeScore& score, ApiResponse& refusal, const std::string& prefix);
    // The board and its results as answer data.
    ApiResponse answer(const StoredChallenge& challenge, int uid, int kept,
                       const std::string& prefix);

    BackendApi& _api;
    std::function<int64_t()> _now;
};

}  // namespace server
