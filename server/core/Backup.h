#pragma once

// Backups that restore. SQLite: a consistent copy taken with SQLite's online backup API from a
// running backend (uploads go on meanwhile), checked page by page before it is kept; restore
// copies a checked backup into the data folder's file. PostgreSQL: pg_dump's archive and
// pg_restore into an empty database, the connection's settings (password included) handed to
// them through their environment, never their command line. A backup is written beside its
// destination and renamed into place once complete, readable by its owner only.

#include <ostream>
#include <string>
#include <vector>

#include "server/core/ServerSettings.h"

namespace server {

// The admin commands "backup FILE" and "restore FILE" on the storage the settings select (run
// without opening it as a backend). Restore expects a stopped backend: on SQLite it replaces
// the data folder's file, on PostgreSQL it needs an empty database. Returns the exit code: 0
// done, 1 failed (with a message on err), 2 usage error.
int runBackupCommand(const ServerSettings& settings, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

bool backupSqlite(const std::string& databasePath, const std::string& file, std::string& error);
bool restoreSqlite(const std::string& file, const std::string& databasePath, std::string& error);
bool backupPostgres(const std::string& connection, const std::string& file, std::string& error);
bool restorePostgres(const std::string& connection, const std::string& file, std::string& error);

}  // namespace server
