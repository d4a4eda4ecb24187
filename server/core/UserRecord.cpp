/*
 * Converts a player's record between the uploaded JSON, the stored columns and the reply to the
 * game. An upload is validated, stripped of the members the backend owns and read for the ranking
 * columns. A reply strips the same members again and then adds the backend's own values.
 */
#include "server/core/UserRecord.h"

#include <climits>

#include "server/core/Json.h"

namespace server {

namespace {

int progressValue(const rapidjson::Value& values, int index) {
    if (!values.IsArray() || static_cast<rapidjson::SizeType>(index) >= values.Size())
        return 0;
    const rapidjson::Value& v = values[static_cast<rapidjson::SizeType>(index)];
    if (v.IsInt())
        return v.GetInt() < 0 ? 0 : v.GetInt();
    // Outside the int range: 3000000000 gives INT_MAX and -3000000000 gives 0, so the result is
    // never negative.
    if (v.IsInt64() || v.IsUint64())
        return v.IsUint64() || v.GetInt64() > 0 ? INT_MAX : 0;
    return 0;
}

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string cutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte dropped. With maxBytes 64 and a two-byte character at 63 and 64,
    // end steps back to 63 and the whole character goes.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace

bool prepareUserUpload(std::string_view body, UserColumns& out, std::string& reason) {
    if (body.empty()) {
        reason = "the record is missing";
        return false;
    }
    if (body.size() > kMaxUserRecordBytes) {
        reason = "the record is too large";
        return false;
    }
    rapidjson::Document doc;
    if (!parseJsonObject(body, doc, true, 16)) {
        reason = "the record is not a JSON object";
        return false;
    }
    doc.RemoveMember("uid");
    doc.RemoveMember("version");
    doc.RemoveMember(kPlayerSecretMember);

    UserColumns columns;
    // Looked up after the removals, which move members about and would leave these iterators
    // stale.
    auto values = doc.FindMember("_user_progress_values");
    auto bits = doc.FindMember("_user_progress_bits");
    // Needs both members, although the values alone fill the numbers below.
    columns.hasProgress = values != doc.MemberEnd() && bits != doc.MemberEnd();
    if (values != doc.MemberEnd()) {
        columns.trophies = progressValue(values->value, kTrophiesIndex);
        columns.gamesPlayed = progressValue(values->value, kGamesPlayedIndex);
    }
    auto name = doc.FindMember("_gs_name");
    if (name != doc.MemberEnd() && name->value.IsString()) {
        columns.name = cutUtf8(std::string(name->value.GetString(), name->value.GetStringLength()),
                               kMaxPlayerNameBytes);
    }
    columns.record = writeJson(doc);
    // The caller's columns change only on success.
    out = std::move(columns);
    reason.clear();
    return true;
}

std::string userRecordResponseData(const StoredUser& user, const std::string& secret) {
    rapidjson::Document doc;
    if (!parseJsonObject(user.record, doc, false))
        doc.SetObject();
    auto& alloc = doc.GetAllocator();
    // AddMember does not look for duplicates, so a stored copy has to go first.
    doc.RemoveMember("uid");
    doc.RemoveMember("version");
    doc.RemoveMember(kPlayerSecretMember);
    doc.AddMember("uid", user.uid, alloc);
    doc.AddMember("version", user.version, alloc);
    if (!secret.empty()) {
        doc.AddMember(rapidjson::StringRef(kPlayerSecretMember),
                      rapidjson::Value(secret.c_str(), alloc), alloc);
    }
    return writeJson(doc);
}

}  // namespace server
