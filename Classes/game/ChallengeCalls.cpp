/*
 * Talks to the backend about challenges: sends the create, get and submit requests, turns an
 * answer into a ChallengeAnswer, and sorts a failure into a ChallengeRefusal from which the
 * message and the choice to retry follow. Requests only go out here; the result code and body are
 * handed to readChallengeAnswer and challengeRefusalOf by the caller. The codes already tried are
 * kept on the device in the key-value store, apart from the backend.
 */
#include "game/ChallengeCalls.h"

#include <rapidjson/document.h>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "framework/NotificationNames.h"
#include "framework/ResultCodes.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNBackendRequest.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "game/CardFaces.h"

namespace {

// The backend's error codes (the HTTP status with a minus sign).
constexpr int kMalformed = -400;
constexpr int kUnknown = -404;
constexpr int kExpired = -410;
constexpr int kTooMany = -429;
constexpr const char* kTriedKey = "challenge_tried";
// Codes remembered as tried: a challenge lives 30 days, and nobody plays this many in that time.
constexpr size_t kTriedKept = 200;

// The values go out by position, without names, and both create and submit append them, so
// changing the order here changes both requests.
std::vector<std::string> counters(const DailyPlay& p) {
    return {std::to_string(p.moves),       std::to_string(p.badMatches),
            std::to_string(p.timePlayed),  std::to_string(p.doubleFlips),
            std::to_string(p.tripleFlips), std::to_string(p.quadroFlips)};
}

void send(const char* tag, const char* path, std::vector<std::string> params) {
    sendBackendRequest(tag, path, params, {}, ZUNUserData::getInstance()->playerSecret());
}

// HasMember has to come first: RapidJSON's operator[] must not be used for a name the object
// lacks.
bool isInt(const rapidjson::Value& object, const char* name) {
    return object.HasMember(name) && object[name].IsInt();
}

}  // namespace

// Fills a local answer and moves it to out at the very end, so out is unchanged whenever this
// returns false.
bool readChallengeAnswer(int code, const std::string& body, ChallengeAnswer& out) {
    rapidjson::Document doc;
    if (code != 0 || ZUNApiService::getInstance()->checkResponseData(body, doc) != 0 ||
        !doc.HasMember("data") || !doc["data"].IsObject())
        return false;
    const rapidjson::Value& data = doc["data"];
    // These fields describe the board and are required. A negative or fractional seed fails
    // IsUint, so the whole answer is refused.
    if (!data.HasMember("code") || !data["code"].IsString() || !isInt(data, "set") ||
        !isInt(data, "difficulty") || !isInt(data, "boardSize") || !data.HasMember("seed") ||
        !data["seed"].IsUint() || !data.HasMember("list") || !data["list"].IsArray())
        return false;
    ChallengeAnswer answer;
    answer.board.code = data["code"].GetString();
    answer.board.setId = data["set"].GetInt();
    answer.board.difficulty = data["difficulty"].GetInt();
    answer.board.boardSize = data["boardSize"].GetInt();
    answer.board.seed = data["seed"].GetUint();
    // Well-formed values can still name a board this game cannot lay out, for example a set whose
    // sheet is not on the device.
    if (!isChallengeCode(answer.board.code) ||
        !isChallengeMode(answer.board.setId, answer.board.difficulty, answer.board.boardSize) ||
        !engine::FileUtils::getInstance()->isFileExist(cardSheetName(answer.board.setId)))
        return false;
    // The flags and the player count are optional: a missing or wrongly typed one reads as false
    // or 0 and does not refuse the answer.
    answer.kept = isInt(data, "kept") && data["kept"].GetInt() == 1;
    answer.played = isInt(data, "played") && data["played"].GetInt() == 1;
    answer.players = data.HasMember("players") && data["players"].IsInt64()
                         ? static_cast<int>(data["players"].GetInt64())
                         : 0;
    for (const rapidjson::Value& entry : data["list"].GetArray()) {
        // A bad row is left out and the others stay, so one broken entry does not cost the player
        // the whole list. Values after the fifth are ignored.
        if (!entry.IsObject() || !entry.HasMember("n") || !entry["n"].IsString() ||
            !entry.HasMember("v") || !entry["v"].IsArray() || entry["v"].Size() < 5)
            continue;
        const rapidjson::Value& v = entry["v"];
        // The order in v is place, total, stars, moves, seconds. Only the place may arrive as a
        // 64-bit number; the other four must fit an int.
        bool numbers = v[0].IsInt64();
        for (rapidjson::SizeType i = 1; i < 5; ++i)
            numbers = numbers && v[i].IsInt();
        if (!numbers)
            continue;
        ChallengeRow row;
        row.place = static_cast<int>(v[0].GetInt64());
        row.name = entry["n"].GetString();
        row.total = v[1].GetInt();
        row.stars = v[2].GetInt();
        row.moves = v[3].GetInt();
        row.seconds = v[4].GetInt();
        row.creator = isInt(entry, "creator") && entry["creator"].GetInt() == 1;
        row.own = isInt(entry, "own") && entry["own"].GetInt() == 1;
        answer.rows.push_back(std::move(row));
    }
    out = std::move(answer);
    return true;
}

// Goes from the outside in: first whether the transfer worked, then whether an HTTP status came
// back, and only then what the body says.
ChallengeRefusal challengeRefusalOf(int code, const std::string& body) {
    if (code == 0)
        return ChallengeRefusal::None;
    // A request that reached no backend: no host, no connection, timed out, failed transfer.
    if (code <= ResultCode::HostNotFound && code >= ResultCode::TransferFailed)
        return ChallengeRefusal::Offline;
    // Only an HTTP status failure is looked into further, because the refusal is read from the
    // body that came with it.
    if (code != ResultCode::HttpStatus)
        return ChallengeRefusal::ServerTrouble;
    rapidjson::Document doc;
    // Fills doc as well, which the unknown-code case below needs for its message.
    const int error = ZUNApiService::getInstance()->checkResponseData(body, doc);
    // A server error, or a page that is not the backend's answer (a gateway's).
    if (error <= -500 || error >= 0)
        return ChallengeRefusal::ServerTrouble;
    switch (error) {
        case kMalformed:
            return ChallengeRefusal::Malformed;
        case kUnknown: {
            // The same code says "unknown user"; only the challenge's own refusal is "unknown".
            const bool challenge = doc.IsObject() && doc.HasMember("message") &&
                                   doc["message"].IsString() &&
                                   std::string(doc["message"].GetString()) == "no such challenge";
            return challenge ? ChallengeRefusal::Unknown : ChallengeRefusal::Other;
        }
        case kExpired:
            return ChallengeRefusal::Expired;
        case kTooMany:
            return ChallengeRefusal::TooMany;
        default:
            return ChallengeRefusal::Other;
    }
}

int challengeRefusalText(ChallengeRefusal refusal, int other) {
    switch (refusal) {
        case ChallengeRefusal::Offline:
            return TextId::NoConnection;
        case ChallengeRefusal::Malformed:
            return TextId::CodeMalformed;
        case ChallengeRefusal::Unknown:
            return TextId::CodeUnknown;
        case ChallengeRefusal::Expired:
            return TextId::CodeExpired;
        case ChallengeRefusal::TooMany:
            return TextId::TooManyCodes;
        case ChallengeRefusal::ServerTrouble:
            return TextId::ChallengeServerTrouble;
        // None and Other have no text of their own, so the caller's text is used.
        default:
            return other;
    }
}

// Connection, rate limit and server state can change by themselves; a malformed, unknown or
// expired code would be refused again.
bool isWorthRetrying(ChallengeRefusal refusal) {
    return refusal == ChallengeRefusal::Offline || refusal == ChallengeRefusal::TooMany ||
           refusal == ChallengeRefusal::ServerTrouble;
}

void sendChallengeCreate(int uid, const ChallengeBoard& board, const DailyPlay& play) {
    // Eleven values by position: the player, the four that define the board, then the six
    // counters.
    std::vector<std::string> params = {std::to_string(uid), std::to_string(board.setId),
                                       std::to_string(board.difficulty),
                                       std::to_string(board.boardSize), std::to_string(board.seed)};
    // The temporary vector lives as long as the loop, so its strings can be moved out.
    for (std::string& c : counters(play))
        params.push_back(std::move(c));
    send(NotificationName::ChallengeCreate, "challenge/create", std::move(params));
}

void sendChallengeGet(int uid, const std::string& code) {
    send(NotificationName::ChallengeGet, "challenge/get", {std::to_string(uid), code});
}

void sendChallengeSubmit(int uid, const std::string& code, const DailyPlay& play) {
    std::vector<std::string> params = {std::to_string(uid), code};
    for (std::string& c : counters(play))
        params.push_back(std::move(c));
    send(NotificationName::ChallengeSubmit, "challenge/submit", std::move(params));
}

// Tests and records in one call: the first call for a code returns true, and later ones return
// false while the code is still remembered.
bool claimChallengeTry(const std::string& code) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Codes one after the other, newest last: "ACDEFGHJ,KMNPRTWX".
    const std::string tried = store->getStringForKey(kTriedKey, "");
    // Steps by one code and its comma, so codes of 8 characters are compared at 0, 9, 18 and so
    // on. This holds only while all stored codes have the same length.
    for (size_t at = 0; at + code.size() <= tried.size(); at += code.size() + 1) {
        if (tried.compare(at, code.size(), code) == 0)
            return false;
    }
    std::string kept = tried.empty() ? code : tried + "," + code;
    const size_t entry = code.size() + 1;
    // With 8-character codes an entry is 9, and 200 codes take 1799 characters because the last
    // has no comma. A 201st makes 1808, so the first 9 go: the oldest code with its comma.
    if (kept.size() > kTriedKept * entry)
        kept.erase(0, kept.size() - (kTriedKept * entry - 1));
    store->setStringForKey(kTriedKey, kept);
    // Written out before true is returned, so the try stays used even if the game is closed right
    // afterwards.
    store->flush();
    return true;
}

std::string spacedChallengeCode(const std::string& code) {
    // "ACDEFGHJ" becomes "ACDE FGHJ"; a text of another length is returned as it is.
    if (code.size() != static_cast<size_t>(kChallengeCodeLength))
        return code;
    return code.substr(0, 4) + " " + code.substr(4);
}

std::string challengeInvitation(const std::string& code) {
    // The translated text serves as the printf format, so every language needs exactly one %s in
    // it and any literal percent sign doubled.
    return ZunUtils::string_format(Translation::text(TextId::ChallengeInvitation),
                                   spacedChallengeCode(code).c_str());
}
