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

// Checks an uploaded record (a UTF-8 JSON object within the size and nesting limits) and fills
// the stored columns. The record is stored without "uid" and "version": the backend's columns
// are the only source of both. False with a reason when the upload is refused.
bool prepareUserUpload(std::string_view body, UserColumns& out, std::string& reason);

// The record as the game receives it: the stored members with "uid" and "version" set from the
// backend's columns. A stored text that does not parse gives a record of those two alone.
std::string userRecordResponseData(const StoredUser& user);

}  // namespace server
