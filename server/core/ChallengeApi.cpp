/*
 * Turns a finished game into a challenge that others can play under a short code, hands its board
 * out and collects their results. The dispatcher picks one of three calls. Creating scores the
 * creator's counters and stores board and result together; fetching and submitting first load the
 * challenge through the same check of code and age. Both calls that take counters share one
 * scoring step, so a total sent by a client is never used. Each successful call ends in the same
 * answer builder, which reads the results back from storage, so a result just stored is read with
 * the others.
 */
#include "server/core/ChallengeApi.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <limits>

#include "server/core/Random.h"
#include "server/core/ScoreTables.h"

namespace server {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// New codes tried before the storage is taken to be failing: with 22^8 codes a clash is rare.
constexpr int kCodeAttempts = 8;
// The most results of one challenge an answer reads.
constexpr int kChallengeScoresRead = 1000;

// A new code from the kernel's random source; empty when it fails. Each character takes one
// byte, and bytes beyond the largest multiple of the alphabet's size are drawn again, so every
// character is equally likely.
std::string newChallengeCode() {
    // With an alphabet of 22 characters, 256 % 22 is 14 and this is 242: bytes 242 to 255 are
    // drawn again, since they would favour the first 14 characters.
    constexpr int kUsable = 256 - 256 % kChallengeAlphabetSize;
    std::string code;
    // One draw yields a whole code unless a byte is rejected. Then another full draw follows, and
    // the size test below drops the bytes that are no longer needed.
    while (code.size() < static_cast<size_t>(kChallengeCodeLength)) {
        const std::string bytes = randomBytes(kChallengeCodeLength);
        if (bytes.empty())
            return {};
        for (unsigned char b : bytes) {
            if (b < kUsable && code.size() < static_cast<size_t>(kChallengeCodeLength))
                code.push_back(kChallengeAlphabet[b % kChallengeAlphabetSize]);
        }
    }
    return code;
}

// Reduces a stored challenge to what checking and scoring need. The creator and the creation time
// stay behind, so every player of a code is scored on identical terms.
ChallengeBoard boardOf(const StoredChallenge& c) {
    ChallengeBoard board;
    board.code = c.code;
    board.setId = c.setId;
    board.difficulty = c.difficulty;
    board.boardSize = c.boardSize;
    board.seed = c.seed;
    return board;
}

}  // namespace

ApiResponse ChallengeApi::handle(Endpoint endpoint, const std::vector<std::string>& params,
                                 const std::string& prefix) {
    switch (endpoint) {
        case Endpoint::ChallengeCreate:
            return create(params, prefix);
        case Endpoint::ChallengeGet:
            return get(params, prefix);
        case Endpoint::ChallengeSubmit:
            return submit(params, prefix);
        default:
            return _api.failure(kErrorNotFound, "unknown path", prefix);
    }
}

// Callers pass the code already normalised. On false, `refusal` holds the complete answer to
// return and `out` must not be used: for an expired challenge it has been filled all the same.
bool ChallengeApi::readLive(const std::string& code, StoredChallenge& out, ApiResponse& refusal,
                            const std::string& prefix) {
    // The form is checked first, so malformed text never reaches the storage.
    if (!isChallengeCode(code)) {
        refusal = _api.failure(kErrorBadRequest, "malformed challenge code", prefix);
        return false;
    }
    StorageStatus status = _api._storage.readChallenge(code, out);
    if (status == StorageStatus::NotFound) {
        refusal = _api.failure(kErrorNotFound, "no such challenge", prefix);
        return false;
    }
    if (status != StorageStatus::Ok) {
        _api._log.error("challenge: storage failure");
        refusal = _api.failure(kErrorStorage, "storage failure", prefix);
        return false;
    }
    // The challenge is over in the very second that the answer gives as "expires", because both
    // use the same sum. Change them together.
    if (_now() >= out.createdAt + kChallengeLifetimeSeconds) {
        refusal = _api.failure(kErrorExpired, "challenge expired", prefix);
        return false;
    }
    return true;
}

// Reads n[0] to n[5] without a size check, so callers must have made sure of six counters. Fills
// every result field taken from the game but not `score.uid`, which the caller sets. On false,
// `score` is untouched and `refusal` is ready to send.
bool ChallengeApi::scorePlay(const ChallengeBoard& board, const std::vector<int>& n,
                             ChallengeScore& score, ApiResponse& refusal,
                             const std::string& prefix) {
    // moves, bad matches, seconds played, double, triple and quadruple combos.
    DailyPlay play;
    play.moves = n[0];
    play.badMatches = n[1];
    play.timePlayed = n[2];
    play.doubleFlips = n[3];
    play.tripleFlips = n[4];
    play.quadroFlips = n[5];
    std::string reason;
    if (!isPossibleChallengePlay(play, board, reason)) {
        refusal = _api.failure(kErrorBadRequest, "impossible result: " + reason, prefix);
        return false;
    }
    // The point values come from the server's built-in table for the board's mode, never from the
    // request.
    const GameResult result =
        scoreChallengePlay(play, board, builtInModeScoreValues(board.modeColumn()));
    // The cast on the first term makes the whole sum 64-bit. A score of 2,000,000,000 with bonuses
    // of 200,000,000 gives 2,200,000,000, which is above the int limit of 2,147,483,647 and is
    // refused below instead of overflowing.
    const int64_t total = static_cast<int64_t>(result.score) + result.extraBonus + result.timeBonus;
    if (total < 0 || total > std::numeric_limits<int>::max()) {
        refusal = _api.failure(kErrorBadRequest, "impossible result: score out of range", prefix);
        return false;
    }
    score.total = static_cast<int>(total);
    score.stars = result.stars;
    score.moves = play.moves;
    score.timePlayed = play.timePlayed;
    return true;
}

ApiResponse ChallengeApi::create(const std::vector<std::string>& params,
                                 const std::string& prefix) {
    // uid, set, difficulty, board size, seed, then the creator's six counters.
    std::vector<int> n;
    uint32_t seed = 0;
    {
        int uid = 0;
        long long seedValue = -1;
        // The count is tested first, as the fixed indexes used from here on rely on exactly 11
        // parameters.
        if (params.size() != 11 || !parseDecimalInt(params[0], uid) || uid <= 0)
            return _api.failure(kErrorBadRequest, "bad parameters", prefix);
        // The seed is an unsigned 32-bit number.
        const std::string& text = params[4];
        // Digits only, and at most ten of them, keep std::stoll from throwing and from accepting a
        // sign or leading spaces. Any other text leaves seedValue at -1, which the range check
        // refuses.
        if (!text.empty() && text.size() <= 10 &&
            text.find_first_not_of("0123456789") == std::string::npos)
            seedValue = std::stoll(text);
        // Ten digits can still be too large: 4294967295 passes, 4294967296 does not.
        if (seedValue < 0 || seedValue > std::numeric_limits<uint32_t>::max())
            return _api.failure(kErrorBadRequest, "bad parameters", prefix);
        seed = static_cast<uint32_t>(seedValue);
    }
    std::vector<int> mode;
    // The counters start at index 5, so 11 parameters leave the six that scorePlay reads.
    if (!parseDecimalInts({params[1], params[2], params[3]}, 0, mode) ||
        !parseDecimalInts(params, 5, n) || n.size() != 6)
        return _api.failure(kErrorBadRequest, "bad parameters", prefix);
    if (!isChallengeMode(mode[0], mode[1], mode[2]))
        return _api.failure(kErrorBadRequest, "not a board a challenge can deal", prefix);

    StoredChallenge challenge;
    // The result needs no test here: the same text was parsed and found positive above.
    parseDecimalInt(params[0], challenge.creator);
    challenge.setId = mode[0];
    challenge.difficulty = mode[1];
    challenge.boardSize = mode[2];
    challenge.seed = seed;
    challenge.createdAt = _now();
    ChallengeScore score;
    score.uid = challenge.creator;
    ApiResponse refusal;
    // Scoring comes before a code is drawn, so an impossible result leaves nothing in the storage.
    if (!scorePlay(boardOf(challenge), n, score, refusal, prefix))
        return refusal;

    // Only a clash of codes is worth another try. An unknown user is refused at once; a failed
    // random source, any other storage error or running out of attempts all end in the storage
    // failure after the loop.
    for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
        challenge.code = newChallengeCode();
        if (challenge.code.empty())
            break;
        StorageStatus status = _api._storage.insertChallenge(challenge, score);
        if (status == StorageStatus::Conflict)
            continue;
        if (status == StorageStatus::NotFound)
            return _api.failure(kErrorNotFound, "unknown user", prefix);
        if (status != StorageStatus::Ok)
            break;
        // "kept" is 1 because the creator's own result was handed over in the same insert.
        return answer(challenge, challenge.creator, 1, prefix);
    }
    _api._log.error("challenge/create: storage failure");
    return _api.failure(kErrorStorage, "storage failure", prefix);
}

// The asking player need not have a result yet: "played" in the answer tells whether one was
// found.
ApiResponse ChallengeApi::get(const std::vector<std::string>& params, const std::string& prefix) {
    // uid, code.
    int uid = 0;
    if (params.size() != 2 || !parseDecimalInt(params[0], uid) || uid <= 0)
        return _api.failure(kErrorBadRequest, "bad parameters", prefix);
    StoredChallenge challenge;
    ApiResponse refusal;
    if (!readLive(normalisedChallengeCode(params[1]), challenge, refusal, prefix))
        return refusal;
    return answer(challenge, uid, 0, prefix);
}

ApiResponse ChallengeApi::submit(const std::vector<std::string>& params,
                                 const std::string& prefix) {
    // uid, code, then the six counters.
    int uid = 0;
    std::vector<int> n;
    if (params.size() != 8 || !parseDecimalInt(params[0], uid) || uid <= 0 ||
        !parseDecimalInts(params, 2, n))
        return _api.failure(kErrorBadRequest, "bad parameters", prefix);
    StoredChallenge challenge;
    ApiResponse refusal;
    // Loading comes before scoring because the counters are judged against the stored board. The
    // request itself names only the code.
    if (!readLive(normalisedChallengeCode(params[1]), challenge, refusal, prefix))
        return refusal;
    ChallengeScore score;
    score.uid = uid;
    if (!scorePlay(boardOf(challenge), n, score, refusal, prefix))
        return refusal;
    // The first result of a player counts; a later one is answered with the results as they
    // stand and "kept" 0, so a friend who plays the board again learns it did not count.
    bool kept = false;
    // The storage decides through `kept` whether this result counts. Checking for an earlier
    // result here instead would let two simultaneous requests both pass.
    StorageStatus status = _api._storage.submitChallengeScore(challenge.code, score, kept);
    if (status == StorageStatus::NotFound)
        return _api.failure(kErrorNotFound, "unknown user", prefix);
    if (status != StorageStatus::Ok) {
        _api._log.error("challenge/submit: storage failure");
        return _api.failure(kErrorStorage, "storage failure", prefix);
    }
    return answer(challenge, uid, kept ? 1 : 0, prefix);
}

// `uid` is the asking player, whose row is marked "own"; `kept` is passed through as it stands.
// Results are read before anything is written, so a storage failure gives a clean refusal and no
// half-built answer.
ApiResponse ChallengeApi::answer(const StoredChallenge& challenge, int uid, int kept,
                                 const std::string& prefix) {
    // All results up to a bound, so the player's own row is found where it falls.
    std::vector<ChallengeScore> scores;
    if (_api._storage.challengeScores(challenge.code, kChallengeScoresRead, scores) !=
        StorageStatus::Ok) {
        _api._log.error("challenge: storage failure");
        return _api.failure(kErrorStorage, "storage failure", prefix);
    }
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("code");
    writer.String(challenge.code.c_str());
    writer.Key("set");
    writer.Int(challenge.setId);
    writer.Key("difficulty");
    writer.Int(challenge.difficulty);
    writer.Key("boardSize");
    writer.Int(challenge.boardSize);
    writer.Key("seed");
    // Written unsigned: a seed from 2147483648 up would come out negative as an Int.
    writer.Uint(challenge.seed);
    writer.Key("expires");
    writer.Int64(challenge.createdAt + kChallengeLifetimeSeconds);
    writer.Key("kept");
    writer.Int(kept);
    writer.Key("players");
    // Counts the rows read above, not just those listed below.
    writer.Int64(static_cast<int64_t>(scores.size()));
    // "v": place, total, stars, moves, seconds played; "creator" and "own" mark those rows.
    writer.Key("list");
    writer.StartArray();
    bool played = false;
    for (size_t i = 0; i < scores.size(); ++i) {
        const ChallengeScore& s = scores[i];
        const bool own = s.uid == uid;
        played = played || own;
        // Skips rows past the listed ones but keeps looping to find the player's own. With 20
        // entries listed, a player at index 56 is still added, with place 57.
        if (i >= static_cast<size_t>(kChallengeListEntries) && !own)
            continue;
        writer.StartObject();
        writer.Key("n");
        const std::string name = s.name.empty() ? _api.anonymousName(s.uid) : s.name;
        // The length is passed explicitly, so the name's end does not depend on a terminating
        // zero.
        writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        writer.Key("v");
        writer.StartArray();
        // Places follow the order in which the storage returned the rows, counted from 1. Equal
        // totals still get different places.
        writer.Int64(static_cast<int64_t>(i) + 1);
        writer.Int(s.total);
        writer.Int(s.stars);
        writer.Int(s.moves);
        writer.Int(s.timePlayed);
        writer.EndArray();
        writer.Key("creator");
        writer.Int(s.uid == challenge.creator ? 1 : 0);
        writer.Key("own");
        writer.Int(own ? 1 : 0);
        writer.EndObject();
    }
    writer.EndArray();
    // Written after the list because the loop above is what finds it out.
    writer.Key("played");
    writer.Int(played ? 1 : 0);
    writer.EndObject();
    return _api.success(std::string(buffer.GetString(), buffer.GetSize()), prefix);
}

}  // namespace server
