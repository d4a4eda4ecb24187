// The desktop platform side against the real backend on 127.0.0.1: the game boots, its loading
// dialog checks the network, syncs the application record, creates the user and uploads the
// record; then the leaderboard is fetched; a daily challenge is played and ranked. Every answer
// passes the main scene's hash check.

#include <gtest/gtest.h>

#include <ctime>

#include "dialogs/DailyResultDialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "game/DailyRules.h"
#include "game/DailyTries.h"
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
    // The player's secret from user/create is kept in the local record, never in the backend's
    // copy; every later call below is signed with it (the backend refuses them otherwise).
    const std::string secret = user->getStringForKey("_user_secret", false);
    EXPECT_EQ(secret.size(), 40u);
    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.secret, secret);
    EXPECT_EQ(stored.record.find("_user_secret"), std::string::npos);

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
    const int coins = CoinsManager::getInstance()->getCoins();
    recorder.clear();
    user->sync(false);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_user_data_sync").empty(); }));
    // The backend's copy is the upload before, so its version is taken and the coin added
    // since stays, still to be uploaded.
    EXPECT_EQ(user->getIntForKey("version", 0), version + 1);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), coins);
    EXPECT_TRUE(user->getLocalData().getIsDirty());
    EXPECT_EQ(user->getStringForKey("_user_secret", false), secret);
    recorder.clear();
    user->sync(false);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_user_data_sync").empty(); }));
    EXPECT_EQ(user->getIntForKey("version", 0), version + 2);
    EXPECT_FALSE(user->getLocalData().getIsDirty());
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.version, version + 2);

    recorder.clear();
    user->getLeaderBoard(false, CoinsManager::getInstance()->getTrophies(), 0);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_leaderboard").empty(); }));
    EXPECT_EQ(recorder.named("_leaderboard")[0].code, -145);
    EXPECT_TRUE(user->checkLeaderBoard());
    ASSERT_GE(user->getLeaderBoard().Size(), 1u);
    EXPECT_TRUE(user->getLeaderBoard()[0]["n"].IsString());
}

TEST_F(BackendIntegrationTest, RecordFromBeforeSecretsGetsOneAtItsNextUploadAndKeepsIt) {
    // A player the backend knew before it handed out secrets.
    const int uid = 777;
    server::UserColumns old;
    old.record = "{}";
    ASSERT_EQ(_storage->insertUser(uid, 1, old), server::StorageStatus::Ok);

    bootAgainstBackend();
    ZUNUserData* user = ZUNUserData::getInstance();
    user->getLocalData().setIntForKey("uid", uid, false);
    user->getLocalData().setVersion(1);
    user->getLocalData().setIsDirty(true);
    user->save();
    ASSERT_TRUE(runUntil([&] { return loading() && loading()->getBuildStep() == -1; }));
    EXPECT_EQ(recorder.named("_user_create").size(), 1u);
    EXPECT_EQ(recorder.named("_user_data_sync").size(), 1u);

    server::StoredUser stored;
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    EXPECT_EQ(stored.version, 2);
    ASSERT_EQ(stored.secret.size(), 40u);
    EXPECT_EQ(user->getIntForKey("uid", 0), uid);
    EXPECT_EQ(user->getStringForKey("_user_secret", false), stored.secret);

    // From now on the calls carry the player's hash: the leaderboard answers.
    recorder.clear();
    user->getLeaderBoard(false, 0, 0);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_leaderboard").empty(); }));
    ASSERT_EQ(_storage->readUser(uid, stored), server::StorageStatus::Ok);
    recorder.clear();
    CoinsManager::getInstance()->addCoins(1);
    user->sync(false);
    ASSERT_TRUE(runUntil([&] { return !recorder.named("_user_data_sync").empty(); }));
    server::StoredUser after;
    ASSERT_EQ(_storage->readUser(uid, after), server::StorageStatus::Ok);
    EXPECT_EQ(after.version, 3);
    EXPECT_FALSE(user->getLocalData().getIsDirty());
}

// The daily challenge over real HTTP: the menu's button fetches the backend's board, the board
// deals it, the finished game goes to the backend, which scores it itself, and the result shows
// the day's place and ranking.
TEST_F(BackendIntegrationTest, DailyChallengeEndToEnd) {
    bootAgainstBackend();
    ASSERT_TRUE(runUntil([&] {
        return dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog)) &&
               holder()
                   ->getChildByTag(DialogTag::MainDialog)
                   ->getChildByTag(MainDialog::kDailyButton) &&
               !holder()->getChildByTag(DialogTag::LoadingDialog);
    }));
    const int uid = ZUNUserData::getInstance()->getIntForKey("uid", 0);
    ASSERT_GT(uid, 0);
    auto* menu = dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    testsupport::advance(1.f);
    testsupport::tap(menu->getChildByTag(MainDialog::kDailyButton));
    auto board = [&] {
        return dynamic_cast<GameDialog*>(holder()->getChildByTag(DialogTag::GameDialog));
    };
    ASSERT_TRUE(runUntil([&] { return board() != nullptr; }));
    testsupport::advance(1.5f);
    const DailyBoard expected = dailyBoardForDay(utcDayOf(std::time(nullptr)));
    EXPECT_EQ(board()->getDailyBoard().seed, expected.seed);
    EXPECT_EQ(board()->getSetId(), expected.setId);
    EXPECT_TRUE(board()->isDailyScored());

    // Every pair at the first try.
    for (int guard = 0; guard < 20; ++guard) {
        int first = -1;
        for (int tag : board()->getCardTags()) {
            if (board()->getCard(tag)) {
                first = tag;
                break;
            }
        }
        if (first == -1)
            break;
        const auto& faces = board()->getCardFaces();
        int second = -1;
        for (int other : board()->getCardTags()) {
            if (other != first && board()->getCard(other) &&
                faces[static_cast<size_t>(other - 1000)] ==
                    faces[static_cast<size_t>(first - 1000)])
                second = other;
        }
        ASSERT_NE(second, -1);
        testsupport::tap(board()->getCard(first));
        testsupport::advance(0.6f);
        testsupport::tap(board()->getCard(second));
        testsupport::advance(1.1f);
    }
    testsupport::advance(1.5f);
    auto* result =
        dynamic_cast<DailyResultDialog*>(holder()->getChildByTag(DialogTag::DailyResultDialog));
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(runUntil([&] { return result->getRankingRows().size() == 1u; }));
    EXPECT_EQ(result->getPlace(), 1);
    EXPECT_EQ(result->getPlayers(), 1);
    DailySubmission pending;
    EXPECT_FALSE(loadPendingDailySubmission(pending));

    // The backend ranks what it scored itself: the same total the game shows.
    server::DailyScore stored;
    int64_t place = 0, players = 0;
    ASSERT_EQ(_storage->dailyPlace(expected.day, uid, stored, place, players),
              server::StorageStatus::Ok);
    EXPECT_EQ(stored.total, totalOf(result->getDailyResult().result));
    EXPECT_EQ(stored.moves, 15);
    EXPECT_EQ(stored.stars, result->getDailyResult().result.stars);
}
