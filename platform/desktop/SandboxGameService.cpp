/*
 * Signs a player in without any outside service. signIn returns a forced failure at once;
 * otherwise it takes the stored id, or makes and saves a new one, and then reads the display name
 * from the account database. The id and name getters answer with text only while the signed flag
 * is set, so signIn has to succeed first.
 */
#include "platform/desktop/SandboxGameService.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "engine/platform/FileUtils.h"

namespace {

bool plainId(const std::string& id) {
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        // The cast matters: std::isalnum is undefined for negative char values, which bytes above
        // 127 can be.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    }
    return true;
}

std::string newPlayerId() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id = "sandbox-";
    // Sixteen hex digits of four random bits each give, with the prefix, a 24-character id that
    // plainId accepts when it is read back.
    for (int i = 0; i < 16; ++i)
        id += hex[device() & 15u];
    return id;
}

}  // namespace

SandboxGameService::SandboxGameService(std::string directory, int forcedOutcome, Log log)
    : _directory(std::move(directory)), _forcedOutcome(forcedOutcome), _log(std::move(log)) {
    if (!_directory.empty() && _directory.back() != '/')
        _directory += '/';
}

std::string SandboxGameService::accountUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The name found points into buffer, so it is returned as a copied string.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    return "player";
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
    std::string id = newPlayerId();
    if (!engine::FileUtils::getInstance()->writeStringToFile(id + "\n", path)) {
        _log("game service: cannot keep the sandbox player id");
        return false;
    }
    // Set after the write has succeeded, so an id that could not be stored is not adopted.
    _playerId = id;
    return true;
}

int SandboxGameService::signIn() {
    if (_forcedOutcome == GameServiceCodes::kFailed ||
        _forcedOutcome == GameServiceCodes::kCancelled) {
        _signed = false;
        return _forcedOutcome;
    }
    if (!loadOrCreatePlayerId()) {
        _signed = false;
        return GameServiceCodes::kFailed;
    }
    _playerName = accountUserName();
    _signed = true;
    return GameServiceCodes::kSignedIn;
}
