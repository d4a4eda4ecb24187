#pragma once

// The storages' schema version. Each change of the tables is a numbered step; a storage applies
// the steps its data lacks once, at start, in one transaction, and records the new version. Data
// with a version newer than this program knows is refused, never half used.
//   1: the tables as they were before versions were recorded (users, bindings, ranking counts,
//      daily scores, audit log, operator settings, record history).
//   2: an index of the bindings by player, for the check whether a player has a bound id.
//   3: counts that place a player without visiting the players around it: the players of each
//      tie of trophies and games by block of 2^21 user ids (at most 1024 blocks, since ids are
//      positive 31-bit numbers) and of 2^11 ids (1024 in each large block), and each day's
//      results by total and by block of 128 totals.
//      The step makes these counts afresh from the rows.
//   4: friend challenges and their results.

#include <string>

namespace server {

constexpr int kSchemaVersion = 4;

// Step 2, the same text for both storages.
inline constexpr const char* kSchemaStep2 =
    "CREATE INDEX IF NOT EXISTS bindings_uid ON bindings (uid)";

// Step 4, the same text for both storages (the seed is an unsigned 32-bit number).
inline constexpr const char* kSchemaStep4 = R"SQL(
CREATE TABLE IF NOT EXISTS challenges (
  code TEXT PRIMARY KEY,
  creator INTEGER NOT NULL REFERENCES users (uid),
  set_id INTEGER NOT NULL,
  difficulty INTEGER NOT NULL,
  board_size INTEGER NOT NULL,
  seed BIGINT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS challenge_scores (
  code TEXT NOT NULL REFERENCES challenges (code),
  uid INTEGER NOT NULL REFERENCES users (uid),
  total INTEGER NOT NULL,
  stars INTEGER NOT NULL,
  moves INTEGER NOT NULL,
  time_played INTEGER NOT NULL,
  submitted_at BIGINT NOT NULL,
  arrival BIGINT NOT NULL,
  PRIMARY KEY (code, uid)
);
CREATE INDEX IF NOT EXISTS challenge_scores_rank
  ON challenge_scores (code, total DESC, time_played, moves, arrival);
)SQL";

// The refusal for data written by a newer program, naming both versions.
inline std::string schemaTooNewMessage(int found) {
    return "the data has schema version " + std::to_string(found) +
           ", newer than this pawpairs_server knows (" + std::to_string(kSchemaVersion) +
           "): run the newer program, or restore a backup made for this one";
}

}  // namespace server
