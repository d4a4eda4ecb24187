#pragma once

// The game's side of friend challenges: the three backend calls and what their answers say.

#include <string>
#include <vector>

#include "game/ChallengeRules.h"
#include "game/DailyRules.h"

// One result of a challenge as an answer lists it, best first.
struct ChallengeRow {
    int place = 0;
    std::string name;
    int total = 0;
    int stars = 0;
    int moves = 0;
    int seconds = 0;
    bool creator = false;  // the player who made the challenge
    bool own = false;      // the asking player
};

// A challenge's board and its results as the backend answered.
struct ChallengeAnswer {
    ChallengeBoard board;
    bool kept = false;    // challenge/submit: the result sent was the one stored
    bool played = false;  // the asking player has a result on it
    int players = 0;
    std::vector<ChallengeRow> rows;
};

// The answer of any of the three calls. False when it is not a success, misses a member, names
// a mode outside the nine, or a card set this installation has no sheet for.
bool readChallengeAnswer(int code, const std::string& body, ChallengeAnswer& out);

// Why a call failed, from its answer code and body (the backend's error for a refusal):
// no connection, the code's own refusals, the backend failing (server errors, an answer that is
// not the backend's), or another refusal of the call (Other).
enum class ChallengeRefusal {
    None,
    Offline,
    Malformed,
    Unknown,
    Expired,
    TooMany,
    ServerTrouble,
    Other
};
ChallengeRefusal challengeRefusalOf(int code, const std::string& body);
// The text id that says so; `other` for a refusal without a text of its own. Offline,
// TooMany and ServerTrouble are worth trying again.
int challengeRefusalText(ChallengeRefusal refusal, int other);
bool isWorthRetrying(ChallengeRefusal refusal);

// The calls, under the tags of NotificationName::Challenge*, signed as the player.
void sendChallengeCreate(int uid, const ChallengeBoard& board, const DailyPlay& play);
void sendChallengeGet(int uid, const std::string& code);
void sendChallengeSubmit(int uid, const std::string& code, const DailyPlay& play);

// Takes the try of a code on this device: true the first time a board of the code is laid out
// here, false for every later one (practice, never sent). The last codes tried are kept in the
// engine's key-value store.
bool claimChallengeTry(const std::string& code);

// "ACDE FGHJ": the code in two groups of four, easier to read out and to type.
std::string spacedChallengeCode(const std::string& code);
// The text copied with a new code: the invitation with the code in it.
std::string challengeInvitation(const std::string& code);
