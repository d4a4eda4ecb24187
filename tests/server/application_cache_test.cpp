// The in-memory application record: writes through the same storage show at once, writes from
// elsewhere (the admin command in another process, another instance) once the copy is too old.

#include <thread>

#include "ServerFixture.h"
#include "server/core/ApplicationCache.h"

namespace servertest {
namespace {

// Opens one database file through two storages: the cache under test reads through _server, while
// _elsewhere plays the other process.
class ApplicationCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(_server.open(error)) << error;
        ASSERT_TRUE(_elsewhere.open(error)) << error;
        ASSERT_TRUE(server::ensureApplicationRecord(_server));
    }

    void setMaintenance(server::Storage& storage, bool on) {
        std::string error;
        ASSERT_TRUE(server::editApplicationRecord(storage, server::setMaintenanceEdit(on), error))
            << error;
    }

    // Declared before the storages because their paths are built from it; it is also destroyed
    // after them.
    TempDir _dir;
    server::SqliteStorage _server{_dir.path() + "/app.sqlite3"};
    server::SqliteStorage _elsewhere{_dir.path() + "/app.sqlite3"};
};

TEST_F(ApplicationCacheTest, OwnWritesShowAtOnceOtherWritesAfterTheAgeLimit) {
    server::ApplicationCache longLived(_server, std::chrono::hours(1));
    auto first = longLived.current();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->maintenance);

    setMaintenance(_elsewhere, true);
    EXPECT_EQ(longLived.current(), first) << "read again before its age limit";

    setMaintenance(_server, false);
    auto own = longLived.current();
    ASSERT_TRUE(own);
    // Both edits raised the version by one, so + 2 shows that the write through _server made the
    // cache read the file again, picking up the edit from _elsewhere too.
    EXPECT_EQ(own->version, first->version + 2);
    EXPECT_FALSE(own->maintenance);

    server::ApplicationCache shortLived(_server, std::chrono::milliseconds(20));
    // This first read fills the cache, so the read after the 40 ms sleep tests the 20 ms age limit
    // and not a first load.
    ASSERT_TRUE(shortLived.current());
    setMaintenance(_elsewhere, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    auto later = shortLived.current();
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->maintenance);
    EXPECT_NE(later->json.find("\"maintenance\":1"), std::string::npos);
}

}  // namespace
}  // namespace servertest
