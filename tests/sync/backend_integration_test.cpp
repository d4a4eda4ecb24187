// The desktop platform side against the real backend on 127.0.0.1: the game boots, its loading
// dialog checks the network, syncs the application record, creates the user and uploads the
// record; then the leaderboard is fetched. Every answer passes the main scene's hash check.

#include <gtest/gtest.h>

#include "tests/sync/BackendFixture.h"

using synctest::BackendIntegrationTest;

TEST_F(BackendIntegrationTest, CreateUserSyncAndLeaderboardEndToEnd) {
    // Another player with an uploaded record, so that the leaderboard has someone to rank.
    ASSERT_GT(addRival("Rival", 500, 12), 0);

    bootAgainstBackend();
    ASSERT_NE(loading(), nullptr);
    ASSERT_TRUE(runUntil([&] { return loading() && loading()->getBuildStep() == -1; }))
        << "loading stopped at step " << (loading() ? loading()->getBuildStep() : -99);
    EXPECT_TRUE(loading()->isOnline());
    EXPECT_EQ(recorder.named("_app_data_sync").size(), 1u);
    EXPECT_EQ(recorder.named("_user_create").size(), 1u);
    EXPECT_EQ(recorder.named("_user_bind").size(), 1u);
    EXPECT_EQ(recorder.named("_user_data_sync").size(), 1u);

    ZUNUserData* user = ZUNUserData::getInstance();
    const int uid = user->getIntForKey("uid", 0);
    EXPECT_GT(uid, 0);
    // The new player's starting values were uploaded: the backend's version came back and the
    // record is clean.
    EXPECT_GE(user->getIntForKey("version", 0), 2);
    EXPECT_FALSE(user->getLocalData().getIsDirty());
    EXPECT_EQ(user->getIntVectorForKey("_user_progress_values").size(), 71u);

    // A stale upload: another device moved the record on, our upload gets the stored copy.
    const int version = user->getIntForKey("version", 0);
    CoinsManager::getInstance()->addCoins(1);
    recorder.clear();
    user->sync(false);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_user_data_sync").empty(); }));
    EXPECT_EQ(user->getIntForKey("version", 0), version + 1);
    EXPECT_FALSE(user->getLocalData().getIsDirty());
    user->getLocalData().setVersion(version);  // pretend an older copy
    CoinsManager::getInstance()->addCoins(1);
    recorder.clear();
    user->sync(false);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_user_data_sync").empty(); }));
    EXPECT_EQ(user->getIntForKey("version", 0), version + 1);  // the backend's copy
    EXPECT_FALSE(user->getLocalData().getIsDirty());

    recorder.clear();
    user->getLeaderBoard(false, CoinsManager::getInstance()->getTrophies(), 0);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_leaderboard").empty(); }));
    EXPECT_EQ(recorder.named("_leaderboard")[0].code, -145);
    EXPECT_TRUE(user->checkLeaderBoard());
    ASSERT_GE(user->getLeaderBoard().Size(), 1u);
    EXPECT_TRUE(user->getLeaderBoard()[0]["n"].IsString());
}
