/*
 * Copies the server's whole database to a file and back, for SQLite through the backup interface
 * and for PostgreSQL by running pg_dump and pg_restore. The command entry picks the engine from
 * the settings, and both engines report failure as false plus a text the entry prints. A backup
 * grows under a ".partial" name and takes its final name only once it is complete and synced, so a
 * failed run leaves an earlier backup as it was. A restore checks its preconditions before it
 * writes: SQLite examines the backup file, PostgreSQL requires a database without the users table.
 */
#include "server/core/Backup.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "server/core/SchemaVersion.h"

extern char** environ;

namespace server {

namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Opens an existing database file; never creates one.
Database openExisting(const std::string& path, int flags, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails, so it gets its owner before rc is
    // looked at; otherwise the error return would leak it.
    Database out(db, &sqlite3_close);
    if (rc != SQLITE_OK) {
        error = "sqlite: cannot open " + path + ": " + sqlite3_errstr(rc);
        return Database(nullptr, &sqlite3_close);
    }
    // Milliseconds: a lock held by another connection, such as a running server, is waited for up
    // to five seconds instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    return out;
}

// The first column of the first row of a constant query, as text ("" without a row).
bool queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        return false;
    int rc = sqlite3_step(s);
    out.clear();
    if (rc == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    // No row and a NULL value both count as success with an empty text; only a failing prepare or
    // step gives false. Callers must therefore check for empty where a value is required.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// A whole-file check of every page and index, and that the file is this backend's.
bool checkBackupFile(sqlite3* db, const std::string& name, std::string& error) {
    std::string result;
    // integrity_check answers the single row "ok" for a sound file, otherwise its first row
    // describes a problem. The result is empty when the query itself failed, and then the
    // connection's own error is shown.
    if (!queryText(db, "PRAGMA integrity_check", result) || result != "ok") {
        error = name + " is damaged (" + (result.empty() ? sqlite3_errmsg(db) : result) + ")";
        return false;
    }
    std::string users;
    if (!queryText(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'users'",
                   users) ||
        users.empty()) {
        error = name + " holds no backend data";
        return false;
    }
    std::string version;
    if (!queryText(db, "PRAGMA user_version", version)) {
        error = name + ": cannot read its schema version";
        return false;
    }
    // An older or equal schema version passes, only a newer one is refused: with kSchemaVersion at
    // 3, a file at 3 or 2 is accepted and one at 4 is not.
    if (std::atoi(version.c_str()) > kSchemaVersion) {
        error = name + ": " + schemaTooNewMessage(std::atoi(version.c_str()));
        return false;
    }
    return true;
}

// Copies every page of src into dst in one step: the source is read in one snapshot.
bool copyDatabase(sqlite3* dst, sqlite3* src, std::string& error) {
    // Errors of the init call are stored in the destination connection, which is why the message
    // is read from dst and not from src.
    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (backup == nullptr) {
        error = std::string("sqlite: ") + sqlite3_errmsg(dst);
        return false;
    }
    // -1 asks for all remaining pages in this one call, so anything but SQLITE_DONE, a busy or
    // locked database included, is a failed copy. There is no retry loop here.
    int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = std::string("sqlite: the copy failed: ") + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

// Creates an empty file readable by its owner only (a backup holds the players' secrets).
bool createPrivateFile(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The mode given to open applies only when the file is created; a leftover file of the same
    // name would keep its wider permissions without this.
    fchmod(fd, 0600);
    ::close(fd);
    return true;
}

bool syncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Runs a PostgreSQL client program with the connection's settings in its environment.
bool runPostgresTool(const std::string& connection, std::vector<std::string> args,
                     std::string& error) {
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &parseError);
    if (options == nullptr) {
        PQfreemem(parseError);
        // libpq's message may quote the connection string.
        error = "postgresql: the connection string does not parse";
        return false;
    }
    // The child gets this process's environment without its PG variables, so that only the given
    // connection string decides where the tool connects. Passing the settings this way also keeps
    // a password out of the argument list, which other users can see in process listings.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "PG", 2) != 0)
            environment.emplace_back(*e);
    }
    // Only options that have a value and a matching variable are passed on: "host=db port=5433"
    // becomes PGHOST=db and PGPORT=5433.
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val != nullptr && o->envvar != nullptr)
            environment.push_back(std::string(o->envvar) + "=" + o->val);
    }
    PQconninfoFree(options);
    // argv and envp point into the strings of args and environment, so both vectors must be
    // complete before the pointers are taken and must stay unchanged until the spawn. Each list
    // ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so any nonzero value is a failure. Without
    // file actions the tool shares this process's output, where its own messages appear.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        error = "cannot run " + args[0] + " (is the PostgreSQL client installed?)";
        return false;
    }
    int status = 0;
    // A signal may interrupt the wait, which is then repeated so the child is still collected.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = args[0] + " failed (its messages are above)";
        return false;
    }
    return true;
}

}  // namespace

bool backupSqlite(const std::string& databasePath, const std::string& file, std::string& error) {
    // Without the create flag, a wrong path is an error and not a backup of a new, empty database.
    Database src = openExisting(databasePath, SQLITE_OPEN_READWRITE, error);
    if (!src)
        return false;
    std::string partial = file + ".partial";
    if (!createPrivateFile(partial, error))
        return false;
    bool ok = false;
    {
        Database dst = openExisting(partial, SQLITE_OPEN_READWRITE, error);
        // The copy is one plain file without a log of its own, checked before it is kept.
        ok = dst && copyDatabase(dst.get(), src.get(), error);
        // The copied header carries the source's journal mode. Leaving WAL here keeps the content
        // in the one file that is renamed below.
        if (ok && sqlite3_exec(dst.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr,
                               nullptr) != SQLITE_OK) {
            error =
                "the database " + databasePath + " is damaged (" + sqlite3_errmsg(dst.get()) + ")";
            ok = false;
        }
        ok = ok && checkBackupFile(dst.get(), "the database " + databasePath, error);
    }
    // The block above has closed dst by now, so its last writes are in the file before the sync.
    // Syncing comes before the rename, so that the final name does not appear ahead of the
    // content.
    if (ok && (!syncFile(partial) || std::rename(partial.c_str(), file.c_str()) != 0)) {
        error = "cannot write " + file + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(partial.c_str());
    return ok;
}

bool restoreSqlite(const std::string& file, const std::string& databasePath, std::string& error) {
    Database src = openExisting(file, SQLITE_OPEN_READONLY, error);
    // The check runs before the target is opened, so a damaged or foreign backup leaves the
    // present database untouched.
    if (!src || !checkBackupFile(src.get(), "the backup " + file, error))
        return false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    Database dst(db, &sqlite3_close);
    if (rc != SQLITE_OK) {
        error = "sqlite: cannot open " + databasePath + ": " + sqlite3_errstr(rc);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    chmod(databasePath.c_str(), 0600);
    // The copy replaces the file's whole content in one transaction of its own.
    if (!copyDatabase(db, src.get(), error))
        return false;
    // Files written by backupSqlite are in DELETE mode, so WAL is switched on after the copy.
    if (sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = std::string("sqlite: ") + sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool backupPostgres(const std::string& connection, const std::string& file, std::string& error) {
    std::string partial = file + ".partial";
    if (!createPrivateFile(partial, error))
        return false;
    // One snapshot of the whole database, in pg_restore's archive format.
    if (!runPostgresTool(connection, {"pg_dump", "--format=custom", "--file=" + partial}, error) ||
        !syncFile(partial) || std::rename(partial.c_str(), file.c_str()) != 0) {
        // runPostgresTool sets a message whenever it fails, so an empty one means that the sync or
        // the rename failed. This relies on the caller passing in an empty error.
        if (error.empty())
            error = "cannot write " + file + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool restorePostgres(const std::string& connection, const std::string& file, std::string& error) {
    if (access(file.c_str(), R_OK) != 0) {
        error = "cannot read " + file;
        return false;
    }
    PGconn* conn = PQconnectdb(connection.c_str());
    std::unique_ptr<PGconn, decltype(&PQfinish)> guard(conn, &PQfinish);
    if (PQstatus(conn) != CONNECTION_OK) {
        error = "postgresql: cannot connect to the configured server";
        return false;
    }
    // The query gives "f" only when no users table is found. A failed query counts as taken too,
    // so in doubt nothing is restored.
    PGresult* r = PQexec(conn, "SELECT to_regclass('users') IS NOT NULL");
    bool taken = PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1 ||
                 std::strcmp(PQgetvalue(r, 0, 0), "f") != 0;
    PQclear(r);
    if (taken) {
        error = "the database already holds backend data: restore into an empty database";
        return false;
    }
    // The name belongs to the connection, so it is copied before the connection closes. pg_restore
    // needs it as --dbname to write into a database at all.
    std::string database = PQdb(conn);
    guard.reset();
    // All or nothing: a failed restore leaves the database empty.
    return runPostgresTool(connection,
                           {"pg_restore", "--exit-on-error", "--single-transaction", "--no-owner",
                            "--no-privileges", "--dbname=" + database, file},
                           error);
}

// Returns 0 on success, 1 when the work failed and 2 on wrong usage. A configured PostgreSQL
// connection takes precedence over the SQLite file.
int runBackupCommand(const ServerSettings& settings, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    if (args.size() != 2 || (args[0] != "backup" && args[0] != "restore")) {
        err << "usage: pawpairs_server admin --config FILE [--server FILE] backup|restore FILE\n";
        return 2;
    }
    bool backup = args[0] == "backup";
    const std::string& file = args[1];
    std::string error;
    bool ok = false;
    if (!settings.postgresConnection.empty()) {
        ok = backup ? backupPostgres(settings.postgresConnection, file, error)
                    : restorePostgres(settings.postgresConnection, file, error);
    } else {
        std::string dir = resolveDataDir(settings);
        if (dir.empty()) {
            err << "no data folder: set \"dataDir\", XDG_DATA_HOME or HOME\n";
            return 1;
        }
        std::string database = dir + "/" + settings.databaseFile;
        // Only a restore may start on a machine without the folder. The result is not checked
        // because an existing folder is fine, and a missing one makes opening the database fail
        // with its own message.
        if (!backup)
            mkdir(dir.c_str(), 0700);
        ok = backup ? backupSqlite(database, file, error) : restoreSqlite(file, database, error);
    }
    if (!ok) {
        err << (backup ? "backup failed: " : "restore failed: ") << error << "\n";
        return 1;
    }
    out << (backup ? "backup written to " : "restored from ") << file << "\n";
    return 0;
}

}  // namespace server
