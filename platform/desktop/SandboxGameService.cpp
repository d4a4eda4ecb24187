/*
 * Gives the game a local player and signs short identity tokens for that player. signIn settles
 * the outcome: a forced failure ends it at once, otherwise the id is loaded or made first and the
 * display name second, since the fallback name is cut from the id. Only then is _signed set, which
 * identityToken tests before it reads the key from the settings file and hands the claim to
 * signIdentityToken. The text helpers at the top check what comes from files and the caller.
 */
#include "platform/desktop/SandboxGameService.h"

#ifndef __EMSCRIPTEN__
#include <openssl/evp.h>
#endif
#include <rapidjson/document.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "framework/IdentityToken.h"

namespace {

// Accepts 1 to 64 letters, digits or hyphens. An id from newPlayerId passes: "sandbox-" and 16
// digits make 24 characters.
bool plainId(const std::string& id) {
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7f may
        // be.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    }
    return true;
}

// Each digit takes the low four bits of one draw, so the 16 digits carry 64 random bits.
std::string newPlayerId() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id = "sandbox-";
    for (int i = 0; i < 16; ++i)
        id += hex[device() & 15u];
    return id;
}

// A display name: 1 to 32 bytes of printable text, no line breaks.
bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 32)
        return false;
    for (char c : name) {
        // Compared as unsigned, the bytes of UTF-8 letters pass; as signed chars they could be
        // negative and count as control characters. The limit is in bytes: eleven three-byte
        // characters make 33 and are refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// A missing or empty file gives empty text, which plainName refuses, so loadPlayerName needs no
// separate test for it.
std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in)
        std::getline(in, line);
    return line;
}

// Turns "0a1f" into the two bytes 0x0a and 0x1f. On a bad digit out may hold the bytes decoded so
// far, so use it only when the result is true.
bool hexToBytes(const std::string& hex, std::string& out) {
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Both digits are tested first because stoi would take a pair such as "+f" as a number and
        // throw on one such as "zz".
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
            return false;
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return true;
}

std::string bytesToHex(const unsigned char* bytes, size_t size) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

}  // namespace

SandboxGameService::SandboxGameService(std::string directory, int forcedOutcome, Log log,
                                       std::string settingsFile, std::string chosenName)
    : _directory(std::move(directory)),
      _forcedOutcome(forcedOutcome),
      _log(std::move(log)),
      _settingsFile(std::move(settingsFile)),
      _chosenName(std::move(chosenName)) {
    // An empty directory stays empty, so the file names remain relative; a slash added to it would
    // point them at the root of the file system.
    if (!_directory.empty() && _directory.back() != '/')
        _directory += '/';
}

// Order of choice: the name passed in, then the kept one, then one made from the id. A valid
// chosen name is used even when it cannot be written; it is then just not kept for the next start.
std::string SandboxGameService::loadPlayerName() {
    const std::string path = _directory + "sandbox_player_name.txt";
    if (plainName(_chosenName)) {
        if (!engine::FileUtils::getInstance()->writeStringToFile(_chosenName + "\n", path))
            _log("game service: cannot keep the chosen player name");
        return _chosenName;
    }
    if (!_chosenName.empty())
        _log("game service: the chosen player name is empty, too long or holds control characters");
    std::string kept = readFirstLine(path);
    if (plainName(kept))
        return kept;
    // "Player " and four hex digits of the id (the id's random part ends it).
    return "Player " + _playerId.substr(_playerId.size() - 4);
}

std::string SandboxGameService::signIdentityToken(const IdentityClaim& claim,
                                                  const std::string& privateKeyHex) {
#ifdef __EMSCRIPTEN__
    // The browser build has no OpenSSL: its sandbox service makes no identity tokens, as one
    // whose settings hold no usable key (game-service binds are refused, the rest works).
    (void)claim;
    (void)privateKeyHex;
    return {};
#else
    std::string seed;
    // An Ed25519 private key is 32 raw bytes, hence 64 hex digits; any other length is refused
    // before OpenSSL sees it.
    if (!hexToBytes(privateKeyHex, seed) || seed.size() != 32)
        return {};
    const std::string signedText = identitySignedText(claim);
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(seed.data()),
        seed.size());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t size = sizeof signature;
    // The digest argument is null because Ed25519 does its own hashing and takes the whole message
    // in one call. size goes in as the buffer's capacity and comes back as the signature's length.
    bool ok = key && context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
              EVP_DigestSign(context, signature, &size,
                             reinterpret_cast<const unsigned char*>(signedText.data()),
                             signedText.size()) == 1;
    // Both free functions accept null, so this one path also cleans up when an allocation or the
    // key import failed.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok ? writeIdentityToken(claim, bytesToHex(signature, size)) : std::string();
#endif
}

std::string SandboxGameService::identityToken(const std::string& nonce, int64_t now) const {
    if (!_signed || nonce.empty())
        return {};
    // The settings are read anew for each token, so a changed key or game id takes effect without
    // another sign-in.
    std::ifstream in(_settingsFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    rapidjson::Document settings;
    settings.Parse(text.str().c_str());
    std::string token;
    if (in && !settings.HasParseError() && settings.IsObject() && settings.HasMember("gameId") &&
        settings["gameId"].IsString() && settings.HasMember("privateKey") &&
        settings["privateKey"].IsString()) {
        IdentityClaim claim{_playerId, settings["gameId"].GetString(), nonce, now + kTokenSeconds};
        token = signIdentityToken(claim, settings["privateKey"].GetString());
    }
    // A missing file, bad JSON, a missing member and a refused key all end here with the same log
    // line.
    if (token.empty())
        _log("game service: no usable signing key in the sandbox settings");
    return token;
}

bool SandboxGameService::loadOrCreatePlayerId() {
    std::string path = _directory + "sandbox_player_id.txt";
    std::ifstream in(path);
    if (in) {
        std::string id;
        std::getline(in, id);
        if (plainId(id)) {
            _playerId = id;
            return true;
        }
        _log("game service: the stored sandbox player id is malformed; a new one is made");
    }
    // Reached when there is no stored id or a malformed one, which the write below replaces.
    std::string id = newPlayerId();
    if (!engine::FileUtils::getInstance()->writeStringToFile(id + "\n", path)) {
        _log("game service: cannot keep the sandbox player id");
        return false;
    }
    // Set only after the write succeeded, so a player never gets an id that the next start could
    // not find again.
    _playerId = id;
    return true;
}

int SandboxGameService::signIn() {
    // Only these two codes force an outcome; any other value lets the normal sign-in run. Clearing
    // _signed makes the getters return empty text even if an earlier sign-in had succeeded.
    if (_forcedOutcome == GameServiceCodes::kFailed ||
        _forcedOutcome == GameServiceCodes::kCancelled) {
        _signed = false;
        return _forcedOutcome;
    }
    if (!loadOrCreatePlayerId()) {
        _signed = false;
        return GameServiceCodes::kFailed;
    }
    _playerName = loadPlayerName();
    _signed = true;
    return GameServiceCodes::kSignedIn;
}
