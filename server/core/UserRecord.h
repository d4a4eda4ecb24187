#pragma once

// The player's record as the backend keeps it: checks on an uploaded record, the columns the
// ranking reads from it, and the record as the game receives it back.

#include <string>
#include <string_view>

#include "server/core/Storage.h"

namespace server {

// Largest uploaded record accepted (the game's record is a few kilobytes).
constexpr size_t kMaxUserRecordBytes = 64 * 1024;
// Longest name kept for the leaderboard, in bytes (cut at a character boundary).
constexpr size_t kMaxPlayerNameBytes = 64;

// Index of trophies and of games played in "_user_progress_values".
constexpr int kTrophiesIndex = 20;
constexpr int kGamesPlayedIndex = 19;
// Index of coins and of energy there, which the operator's console shows and changes.
constexpr int kCoinsIndex = 21;
constexpr int kEnergyIndex = 22;

// The member that carries a player's secret to the game; never stored inside a record.
constexpr const char* kPlayerSecretMember = "_user_secret";

// Checks an uploaded record (a UTF-8 JSON object within the size and nesting limits) and fills
// the stored columns. The record is stored without "uid", "version" and the secret: the
// backend's columns are the only source of each. False with a reason when the upload is refused.
bool prepareUserUpload(std::string_view body, UserColumns& out, std::string& reason);

// The record as the game receives it: the stored members with "uid" and "version" set from the
// backend's columns, and the player's secret when one is handed out. A stored text that does
// not parse gives a record of those alone.
std::string userRecordResponseData(const StoredUser& user, const std::string& secret = {});

}  // namespace server
