// Backups that restore, through the server executable's own commands: taken while uploads go
// on, restored into a second backend, every upload acknowledged before the backup started is
// there with its version and record, and the restored backend serves the game. A damaged file
// is never backed up as if it were sound.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "PostgresSchema.h"
#include "ServerFixture.h"
#include "ServerProcess.h"
#include "SignedCall.h"
#include "server/core/PostgresStorage.h"

namespace servertest {
namespace {

// Proves backup and restore end to end: four threads upload to an in-process backend while the
// server executable, run as a separate process, backs up the same database. The versions
// acknowledged before the backup are the lower bound for what the restored copy must hold, and a
// marker inside each uploaded record ties a restored version to the upload that made it. Uploads
// owns the load, BackupTest runs the admin commands and compares, and the SQLite and PostgreSQL
// tests supply settings and a function that opens the restored storage. The last test damages
// files and expects both commands to refuse them.
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef01234567";
constexpr int kUploaders = 4;

// The coins of an uploaded record: each upload is marked with its own.
int markerOf(const std::string& record) {
    // Index 21 is where recordJson puts its coins argument. A user without an upload still has the
    // record "{}", which gives -1 here; sentMarker gives -1 for version 1 too, so the two agree.
    rapidjson::Document doc;
    doc.Parse(record.c_str());
    return doc.IsObject() && doc.HasMember("_user_progress_values")
               ? doc["_user_progress_values"][21].GetInt()
               : -1;
}

// A backend serving the storage in this process, and uploaders that keep it busy.
class Uploads {
public:
    // Users go straight into the storage at version 1 before the server starts. The threads start
    // last, when the members they use are built and the port is known.
    Uploads(server::Storage& storage, const server::BackendKeys& keys, server::Logger& log)
        : _keys(keys), _api(keys, storage, log), _http(_api, log) {
        server::UserColumns empty;
        empty.record = "{}";
        empty.secret = kSecret;
        for (int t = 0; t < kUploaders; ++t)
            EXPECT_EQ(storage.insertUser(uidOf(t), 1, empty), server::StorageStatus::Ok);
        EXPECT_GT(_http.bind("127.0.0.1", 0), 0);
        EXPECT_TRUE(_http.start());
        for (int t = 0; t < kUploaders; ++t)
            _threads.emplace_back([this, t] { upload(t); });
    }
    // The threads use members declared after _threads, which are destroyed before it, so they must
    // be joined before member destruction begins. This also covers an ASSERT that leaves the
    // caller early.
    ~Uploads() { stop(); }

    static int uidOf(int thread) { return 7000 + thread; }

    // Joins before stopping the server, so an upload in flight still gets its answer instead of
    // counting as a failure. Clearing the list lets the destructor call this again, since joining
    // a thread twice would throw.
    void stop() {
        _stopping = true;
        for (auto& thread : _threads)
            thread.join();
        _threads.clear();
        _http.stop();
    }
    // Uploads acknowledged so far, per thread.
    int acknowledged() const { return _acknowledged.load(); }
    // Per thread: the version its last acknowledged upload got.
    std::vector<int> lastAcknowledged() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lastAcked;
    }
    // The marker sent with the upload that would get version v of thread t's user.
    int sentMarker(int t, int version) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _sent[t].find(version);
        return it == _sent[t].end() ? -1 : it->second;
    }
    int failures() const { return _failures.load(); }

private:
    void upload(int t) {
        httplib::Client client("127.0.0.1", _http.port());
        client.set_keep_alive(true);
        int version = 1;
        for (int i = 1; !_stopping; ++i) {
            // Keeps markers apart between threads for up to 99999 uploads each: thread 2's fifth
            // upload is marked 200005.
            int marker = t * 100000 + i;
            {
                // Noted before the request goes out, because the backup can catch a version that
                // is stored but whose answer has not arrived here yet.
                std::lock_guard<std::mutex> lock(_mutex);
                _sent[t][version + 1] = marker;
            }
            rapidjson::Document answer = signedCall(
                client, _keys, kSecret,
                "user/data/set/" + std::to_string(uidOf(t)) + "/" + std::to_string(version),
                recordJson(1, i, "", marker));
            // No answer or a status other than 200 arrives as a null document. A failure ends this
            // thread, and the test's waiting loops watch the failure count so that they do not
            // wait for uploads that will not come.
            if (!answer.IsObject() || !answer.HasMember("data") || answer.HasMember("message")) {
                ++_failures;
                return;
            }
            version = answer["data"]["version"].GetInt();
            // The version is stored before the count rises, so a caller that has seen the count
            // finds those uploads reflected in lastAcknowledged.
            std::lock_guard<std::mutex> lock(_mutex);
            _lastAcked[t] = version;
            ++_acknowledged;
        }
    }

    // Held by reference, so the caller's keys must outlive this object.
    const server::BackendKeys& _keys;
    server::BackendApi _api;
    server::HttpServer _http;
    std::vector<std::thread> _threads;
    std::atomic<bool> _stopping{false};
    // One total over the uploader threads, not a count for each.
    std::atomic<int> _acknowledged{0};
    std::atomic<int> _failures{0};
    std::mutex _mutex;
    // Starts at 1, the version the users are inserted with, so an uploader without an answer yet
    // has a valid lower bound.
    std::vector<int> _lastAcked = std::vector<int>(kUploaders, 1);
    std::vector<std::map<int, int>> _sent = std::vector<std::map<int, int>>(kUploaders);
};

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_dir.path().empty());
        std::string error;
        ASSERT_TRUE(server::makeBackendKeys(testSettings(), _keys, error)) << error;
    }

    // The server executable's admin command with the settings given as JSON text.
    int admin(const std::string& settingsJson, const std::vector<std::string>& command) {
        // Numbers the settings files so that each command gets its own. The log is shared and
        // appended to, so log() returns the output of the test's earlier commands as well.
        static int count = 0;
        std::string settings = _dir.path() + "/admin-" + std::to_string(++count) + ".json";
        std::ofstream(settings) << settingsJson;
        std::vector<std::string> args{"admin", "--config",
                                      std::string(PAWPAIRS_SOURCE_DIR) + "config/dev.json",
                                      "--server", settings};
        args.insert(args.end(), command.begin(), command.end());
        return runServerCommand(args, _dir.path() + "/admin.log");
    }

    // Uploads go on while the backup is taken; the restored data holds, for every uploader,
    // at least the version acknowledged before the backup began, with the record that was sent
    // for the version it holds, and the restored backend serves the game.
    void proveBackupRestores(server::Storage& source, const std::string& sourceSettings,
                             const std::string& restoreSettings,
                             const std::function<std::unique_ptr<server::Storage>()>& reopen) {
        std::string backup = _dir.path() + "/backup.bin";
        Uploads uploads(source, _keys, _log);
        // Lets the database change under load before the backup starts; the 40 uploads may be
        // spread unevenly over the threads.
        while (uploads.acknowledged() < 40 && uploads.failures() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Must be read before the command runs: uploads acknowledged later may or may not be in
        // the backup.
        std::vector<int> before = uploads.lastAcknowledged();
        ASSERT_EQ(admin(sourceSettings, {"backup", backup}), 0) << log();
        int duringBackup = uploads.acknowledged();
        // Uploads still go on after the backup (it held nothing up).
        while (uploads.acknowledged() < duringBackup + 20 && uploads.failures() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        uploads.stop();
        ASSERT_EQ(uploads.failures(), 0);
        // The permission bits must be exactly 0600, readable and writable by the owner alone.
        EXPECT_EQ(std::filesystem::status(backup).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        ASSERT_EQ(admin(restoreSettings, {"restore", backup}), 0) << log();
        // Opened after the restore, so the command finds the target as the test left it.
        std::unique_ptr<server::Storage> restored = reopen();
        ASSERT_TRUE(restored);
        server::BackendApi api(_keys, *restored, _log);
        server::HttpServer http(api, _log);
        ASSERT_GT(http.bind("127.0.0.1", 0), 0);
        ASSERT_TRUE(http.start());
        httplib::Client client("127.0.0.1", http.port());
        for (int t = 0; t < kUploaders; ++t) {
            int uid = Uploads::uidOf(t);
            rapidjson::Document got =
                signedCall(client, _keys, kSecret, "user/data/get/" + std::to_string(uid) + "/0");
            ASSERT_TRUE(got.IsObject() && got.HasMember("data")) << "uid " << uid;
            int version = got["data"]["version"].GetInt();
            EXPECT_GE(version, before[t]) << "uid " << uid << " lost acknowledged uploads";
            server::StoredUser user;
            ASSERT_EQ(restored->readUser(uid, user), server::StorageStatus::Ok);
            EXPECT_EQ(user.version, version);
            // Catches a version paired with another upload's record. If thread 2's user is
            // restored at version 17, that was its 16th upload, so the record must carry 200016.
            EXPECT_EQ(markerOf(user.record), uploads.sentMarker(t, version)) << "uid " << uid;
            // The restored backend takes the player's next upload.
            rapidjson::Document next =
                signedCall(client, _keys, kSecret,
                           "user/data/set/" + std::to_string(uid) + "/" + std::to_string(version),
                           recordJson(2, 2));
            ASSERT_TRUE(next.IsObject() && next.HasMember("data"));
            EXPECT_FALSE(next.HasMember("message"));
            EXPECT_EQ(next["data"]["version"].GetInt(), version + 1);
        }
        http.stop();
    }

    std::string log() { return readWholeFile(_dir.path() + "/admin.log"); }

    TempDir _dir;
    server::Logger _log{server::LogLevel::Off};
    server::BackendKeys _keys;
};

TEST_F(BackupTest, SqliteBackupUnderUploadsRestoresIntoASecondBackend) {
    std::string source = _dir.path() + "/live";
    std::string target = _dir.path() + "/restored";
    server::SqliteStorage storage(source + "/backend.sqlite3", 4);
    std::string error;
    // The folder must exist before open creates the file in it. The target folder is not made
    // here, so the restore command has to create it.
    std::filesystem::create_directories(source);
    ASSERT_TRUE(storage.open(error)) << error;
    ASSERT_TRUE(server::ensureApplicationRecord(storage));
    // The paths are pasted into the JSON unescaped, so they must contain no quotes or backslashes.
    proveBackupRestores(
        storage, R"({"dataDir":")" + source + R"(","databaseFile":"backend.sqlite3"})",
        R"({"dataDir":")" + target + R"(","databaseFile":"backend.sqlite3"})", [&] {
            auto restored = std::make_unique<server::SqliteStorage>(target + "/backend.sqlite3", 2);
            std::string e;
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns one.
            EXPECT_TRUE(restored->open(e)) << e;
            return restored;
        });
}

// A database of its own on the test server (a backup holds a whole database).
class Database {
public:
    bool create() {
        _base = testPostgres();
        if (_base.empty())
            return false;
        // The name is made here from random hex digits, never from input.
        _name = "pawpairs_backup_" + server::randomHexToken().substr(0, 12);
        // PostgreSQL folds an unquoted name to lower case, while dbname in a connection string is
        // taken as written, so the name must be lower case to match.
        return exec("CREATE DATABASE " + _name);
    }
    // The name is set before CREATE runs, so IF EXISTS covers a failed creation. FORCE ends
    // sessions still connected, which would otherwise block the drop.
    ~Database() {
        if (!_name.empty())
            exec("DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)");
    }
    // Appending works for a base in keyword=value form, not for a URI.
    std::string connection() const { return _base + " dbname=" + _name; }

private:
    bool exec(const std::string& sql) {
        // Connects through the base string, since a database cannot be dropped from a session
        // connected to it. PQfinish is needed even when the connection failed.
        PGconn* conn = PQconnectdb(_base.c_str());
        bool ok = PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(conn, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        PQfinish(conn);
        return ok;
    }
    std::string _base;
    std::string _name;
};

std::string postgresSettings(const std::string& connection) {
    return R"({"postgresConnection":")" + connection + R"("})";
}

TEST_F(BackupTest, PostgresBackupUnderUploadsRestoresIntoAnEmptyDatabase) {
    // Declared before the storage, so the storage is destroyed before its database is dropped. If
    // the second creation fails, the first database is still removed.
    Database live, empty;
    if (!live.create() || !empty.create())
        GTEST_SKIP() << kNoPostgres;
    server::PostgresStorage storage(live.connection(), 4);
    std::string error;
    ASSERT_TRUE(storage.open(error)) << error;
    ASSERT_TRUE(server::ensureApplicationRecord(storage));
    proveBackupRestores(
        storage, postgresSettings(live.connection()), postgresSettings(empty.connection()), [&] {
            auto restored = std::make_unique<server::PostgresStorage>(empty.connection(), 2);
            std::string e;
            EXPECT_TRUE(restored->open(e)) << e;
            return restored;
        });
    // A restore never mixes a backup into data that is there already.
    EXPECT_EQ(admin(postgresSettings(live.connection()), {"restore", _dir.path() + "/backup.bin"}),
              1);
    // Exit code 1 alone does not tell why the restore was refused; the log text does.
    EXPECT_NE(log().find("already holds backend data"), std::string::npos) << log();
}

TEST_F(BackupTest, DamagedOrForeignFilesFailLoudlyAndLeaveNoBackup) {
    std::string live = _dir.path() + "/live";
    std::filesystem::create_directories(live);
    {
        // The inner scope closes the storage before its file is copied below.
        server::SqliteStorage storage(live + "/backend.sqlite3");
        std::string error;
        ASSERT_TRUE(storage.open(error)) << error;
        server::UserColumns columns;
        // 200 records of 3000 bytes make at least 600000 bytes, so the file reaches well past the
        // region the first case overwrites.
        columns.record = std::string(3000, 'x');
        for (int uid = 1; uid <= 200; ++uid)
            ASSERT_EQ(storage.insertUser(uid, 1, columns), server::StorageStatus::Ok);
    }
    std::string settings = R"({"dataDir":")" + live + R"(","databaseFile":"damaged.sqlite3"})";
    struct Case {
        const char* name;
        // Applied to a copy of the live database first and then to a copy used as the backup.
        std::function<void(const std::string&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"pages overwritten",
         [](const std::string& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             // Opening for both reading and writing keeps the rest of the file. With 4096-byte
             // pages, bytes 49252 to 61539 are replaced; the header at the start stays intact, so
             // the file still looks like a database.
             file.seekp(12 * 4096 + 100);
             file << std::string(3 * 4096, '\x5a');
         },
         "damaged"},
        {"not a database",
         [](const std::string& path) {
             std::ofstream(path, std::ios::trunc) << std::string(9000, 'q');
         },
         "not a database"},
        {"missing", [](const std::string& path) { std::filesystem::remove(path); }, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = live + "/damaged.sqlite3";
        // Later cases find the previous case's damaged file here and must replace it.
        std::filesystem::copy_file(live + "/backend.sqlite3", damaged,
                                   std::filesystem::copy_options::overwrite_existing);
        c.damage(damaged);
        std::string backup = _dir.path() + "/backup.bin";
        EXPECT_EQ(admin(settings, {"backup", backup}), 1);
        EXPECT_NE(log().find(c.message), std::string::npos) << log();
        EXPECT_FALSE(std::filesystem::exists(backup));
        // A failed backup must not leave its temporary file behind either.
        EXPECT_FALSE(std::filesystem::exists(backup + ".partial"));
        // A restore checks the same: a damaged backup never replaces sound data.
        std::filesystem::copy_file(live + "/backend.sqlite3", backup);
        c.damage(backup);
        EXPECT_EQ(admin(R"({"dataDir":")" + live + R"(","databaseFile":"backend.sqlite3"})",
                        {"restore", backup}),
                  1);
        server::SqliteStorage sound(live + "/backend.sqlite3");
        std::string error;
        ASSERT_TRUE(sound.open(error)) << error;
        server::StoredUser user;
        // The last user inserted must still be readable after the refused restore.
        EXPECT_EQ(sound.readUser(200, user), server::StorageStatus::Ok);
        // The next case expects no backup file, and its copy_file without overwrite would throw if
        // one were there. In the missing case there is nothing left to remove, which is not an
        // error.
        std::filesystem::remove(backup);
    }
}

}  // namespace
}  // namespace servertest
