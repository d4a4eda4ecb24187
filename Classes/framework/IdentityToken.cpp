/*
 * Converts an identity claim to the text that gets signed, and to and from the JSON token that
 * carries it. The signature passes through as plain text; it is neither made nor verified here.
 */
#include "framework/IdentityToken.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

constexpr size_t kMaxTokenBytes = 4096;

bool readString(const rapidjson::Value& doc, const char* name, std::string& out) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsString())
        return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

}  // namespace

// Here the game comes before the player, unlike in the token. Signer and verifier must build the
// same bytes, so changing the order or the label makes existing signatures fail.
std::string identitySignedText(const IdentityClaim& claim) {
    return "pawpairs-identity/1\n" + claim.gameId + "\n" + claim.playerId + "\n" + claim.nonce +
           "\n" + std::to_string(claim.expires);
}

std::string writeIdentityToken(const IdentityClaim& claim, const std::string& signatureHex) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Passing the length keeps the whole string, and the writer escapes quotes and control
    // characters.
    auto text = [&](const char* key, const std::string& value) {
        writer.Key(key);
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    writer.StartObject();
    text("player", claim.playerId);
    text("game", claim.gameId);
    text("nonce", claim.nonce);
    writer.Key("expires");
    writer.Int64(claim.expires);
    text("signature", signatureHex);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool readIdentityToken(const std::string& text, IdentityClaim& claim, std::string& signatureHex) {
    // Size is checked before any parsing: 4096 bytes still pass, 4097 do not.
    if (text.empty() || text.size() > kMaxTokenBytes || text.find('\0') != std::string::npos)
        return false;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject())
        return false;
    auto expires = doc.FindMember("expires");
    if (expires == doc.MemberEnd() || !expires->value.IsInt64())
        return false;
    // Fields go into a local claim, and signatureHex is read last, so a failed read leaves both
    // outputs unchanged.
    IdentityClaim read;
    read.expires = expires->value.GetInt64();
    if (!readString(doc, "player", read.playerId) || !readString(doc, "game", read.gameId) ||
        !readString(doc, "nonce", read.nonce) || !readString(doc, "signature", signatureHex))
        return false;
    claim = read;
    return true;
}
