#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "HelloWorld.h"
#include "content/GameData.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/LoadingDialog.h"
#include "dialogs/Notification.h"
#include "economy/CoinsManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "tests/support/GameApp.h"

using testsupport::advance;

namespace {

class StartupTest : public testsupport::GameFixture {
protected:
    LoadingDialog* loading() const {
        return dynamic_cast<LoadingDialog*>(holder()->getChildByTag(DialogTag::LoadingDialog));
    }
};

}  // namespace

TEST_F(StartupTest, TheMainSceneComesUpWithItsHolderTablesMusicAndLoadingDialog) {
    boot();
    EXPECT_EQ(scene()->getTag(), NodeTag::Scene);
    EXPECT_EQ(mainLayer()->getTag(), NodeTag::MainLayer);
    ASSERT_NE(holder(), nullptr);
    EXPECT_EQ(holder()->getTag(), NodeTag::DialogHolder);
    EXPECT_EQ(holder()->getLocalZOrder(), NodeTag::DialogHolder);
    ASSERT_NE(loading(), nullptr);
    EXPECT_TRUE(loading()->isVisible());

    EXPECT_FALSE(GameData::kqSets.empty());
    EXPECT_FALSE(GameData::kqWinScore.empty());
    EXPECT_FALSE(GameData::kqSettings.empty());
    EXPECT_GT(Translation::getTextCount(), 80u);

    auto music = audio().callsOf(engine::AudioCall::Op::PlayMusic);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back().path, "sounds/Music1.ogg");
    EXPECT_TRUE(music.back().loop);
}

TEST_F(StartupTest, AnOfflineStartLoadsTheSheetsAndBecomesReady) {
    boot();
    advance(0.2f);  // the first staged update starts the network check
    ASSERT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_net_check_urlloading"});
    const testsupport::PlatformCall* check = platform().lastCall("request");
    ASSERT_NE(check, nullptr);
    EXPECT_NE(check->texts.at(1).find("/hello"), std::string::npos);
    EXPECT_EQ(check->numbers.back(), 8);  // a bare reachability check

    ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
    EXPECT_FALSE(loading()->isOnline());
    // Ten updates 0.1 s apart, then the show transition and its hand-over.
    advance(1.2f);
    EXPECT_EQ(loading()->getBuildStep(), -1);
    EXPECT_EQ(loading()->getProgressPercent(), 100.f);
    auto* frames = engine::SpriteFrameCache::getInstance();
    EXPECT_NE(frames->getSpriteFrameByName("btnbg1off"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("set0"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("league1"), nullptr);
    // Ready: the show transition runs and ends in place.
    advance(1.f);
    EXPECT_EQ(loading()->getState(), DialogState::Show);
    EXPECT_EQ(loading()->getPosition(), engine::Vec2(0, 0));
}

TEST_F(StartupTest, AReachableBackendMarksTheLoadingDialogOnline) {
    boot();
    advance(0.2f);
    ASSERT_TRUE(platform().respond("_net_check_urlloading", 0));
    EXPECT_TRUE(loading()->isOnline());
}

TEST_F(StartupTest, TheServerClockRunsOnlyOnceATimeHasArrived) {
    boot();
    advance(15.f);
    EXPECT_EQ(GameData::runningTime, -1);
    EXPECT_EQ(GameData::runningTimeSpan, 15);

    ZunUtils::sendNotification(1700000000, "_server_time");
    EXPECT_EQ(GameData::runningTime, 1700000000);
    EXPECT_EQ(GameData::runningTimeSpan, 0);
    advance(5.f);
    EXPECT_EQ(GameData::runningTime, 1700000005);
    EXPECT_EQ(GameData::runningTimeSpan, 5);
    ZunUtils::sendNotification(-1, "_server_time");  // no time: the clock stays
    EXPECT_EQ(GameData::runningTime, 1700000005);
}

TEST_F(StartupTest, RestartingTwiceLeavesOneMainSceneListener) {
    boot();
    HelloWorld* first = mainLayer();
    ZunUtils::sendNotification(2, "_app_need_restart");
    advance(0.1f);
    ZunUtils::sendNotification(2, "_app_need_restart");
    advance(0.1f);
    EXPECT_NE(mainLayer(), first);
    // Exactly one main scene reacts: one rating request shows one alert.
    platform().clearCalls();
    ZunUtils::sendNotification(2, "_rate_app");
    EXPECT_EQ(platform().countOf("showDialog"), 1);
    // A second restart request while one is pending replaces the scene once, not twice.
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    EXPECT_EQ(holder()->getChildrenCount(), 1u);  // only the new loading dialog
}

// An alert of the old scene answered after a restart reaches nothing: the scene that showed it
// is gone, and the new one did not ask.
TEST_F(StartupTest, AnAlertAnsweredAfterARestartIsDropped) {
    boot();
    ZunUtils::sendNotification(2, "_rate_app");
    ZunUtils::sendNotification(2, "_server_maintenance");
    HelloWorld* first = mainLayer();
    ASSERT_TRUE(platform().clickDialog("_server_maintenance", 0));
    advance(0.1f);
    ASSERT_NE(mainLayer(), first);
    ASSERT_TRUE(platform().clickDialog("_rate_app", 1));
    advance(0.1f);
    EXPECT_EQ(platform().countOf("openUrl"), 0);
}

TEST_F(StartupTest, ANewPlayerGetsTheStartingBalancesOnlyOnce) {
    boot();
    mainLayer()->setDefaultUserData();
    CoinsManager* cm = CoinsManager::getInstance();
    engine::ValueVector start = ZunUtils::getValueVectorByValueColumn(GameData::kqSettings, 0, 2);
    ASSERT_GE(start.size(), 4u);
    EXPECT_EQ(cm->getCoins(), start[1].asInt());
    EXPECT_EQ(cm->getTrophies(), start[2].asInt());
    EXPECT_EQ(cm->getEnergy(), start[3].asInt());
    EXPECT_EQ(ZUNUserData::getInstance()->getIntVectorForKey("_user_progress_values").size(), 71u);
    cm->addCoins(-10);
    mainLayer()->setDefaultUserData();  // a record with values gets nothing more
    EXPECT_EQ(cm->getCoins(), start[1].asInt() - 10);
}

// Without its packaged tables or sheets the game cannot give a new player the starting coins
// and energy: it says so and writes no record that would lose them for good.
TEST_F(StartupTest, WithoutItsPackagedContentTheGameSaysSoAndWritesNoProgress) {
    const struct {
        const char* what;
        std::vector<std::string> folders;  // copied from the packaged resources
    } cases[] = {
        {"no content at all", {}},
        {"tables but no sheets", {"docs", "translation"}},
    };
    const std::string packaged = engine::FileUtils::getInstance()->getResourceRoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = writableDir() + "resources-" + std::to_string(&c - cases) + "/";
        std::filesystem::create_directories(root);
        for (const std::string& folder : c.folders)
            std::filesystem::copy(packaged + folder, root + folder,
                                  std::filesystem::copy_options::recursive);
        engine::FileUtils::getInstance()->setResourceRoot(root);
        platform().clearCalls();
        boot();
        advance(0.2f);
        platform().respond("_net_check_urlloading", -117);
        advance(5.f);

        EXPECT_EQ(holder()->getChildByTag(DialogTag::MainDialog), nullptr);
        ZUNUserData* record = ZUNUserData::getInstance();
        if (c.folders.empty())
            mainLayer()->setDefaultUserData();  // as after a backend answer: no table, no values
        record->reload();                       // what the file holds
        EXPECT_TRUE(record->getIntVectorForKey("_user_progress_values").empty());
        const auto dialogs = platform().callsTo("showDialog");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].texts.at(0), "_content_missing");
        EXPECT_NE(dialogs[0].texts.at(2).find("reinstall"), std::string::npos);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(StartupTest, NativeDialogAnswersAreRoutedByTag) {
    boot();
    ZunUtils::sendNotification(2, "_rate_app");
    ASSERT_EQ(platform().pendingDialogTags(), std::vector<std::string>{"_rate_app"});
    HelloWorld* layer = mainLayer();
    ASSERT_TRUE(platform().clickDialog("_rate_app", 0));
    advance(0.1f);
    EXPECT_EQ(platform().countOf("openUrl"), 0);
    ZunUtils::sendNotification(2, "_rate_app");
    ASSERT_TRUE(platform().clickDialog("_rate_app", 1));
    advance(0.1f);
    EXPECT_EQ(platform().countOf("openUrl"), 1);
    EXPECT_EQ(mainLayer(), layer);  // no restart

    // Maintenance silences every dialog until the player presses the button, then restarts.
    ZunUtils::sendNotification(2, "_server_maintenance");
    ZunUtils::sendNotification(5, "_server_time");
    EXPECT_EQ(GameData::runningTime, -1);
    ASSERT_TRUE(platform().clickDialog("_server_maintenance", 0));
    advance(0.1f);
    EXPECT_NE(mainLayer(), layer);
}

namespace {

// Closing the window: what the player earned since the last save is written, and so are the
// settings of the key-value store.
TEST_F(StartupTest, ClosingTheWindowSavesTheRecordAndTheSettings) {
    boot();
    advance(0.5f);
    CoinsManager* coins = CoinsManager::getInstance();
    const int before = coins->getCoins();
    coins->addCoins(77);  // not saved yet
    engine::UserDefault::getInstance()->setIntegerForKey("closing_test", 5);
    AppDelegate closing(PAWPAIRS_SOURCE_DIR "config/dev.json");
    closing.applicationWillTerminate();

    ZUNUserData::getInstance()->reload();
    EXPECT_EQ(coins->getCoins(), before + 77);
    engine::UserDefault::resetForTests(writableDir());
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("closing_test", 0), 5);
}

}  // namespace

// A slow machine (or a long frame at start) gives frames longer than the menu's 0.1 s wait
// before it takes input: the loading screen that closes in the same frame must not leave input
// switched off.
TEST_F(StartupTest, TheMenuTakesInputAfterAStartInSlowFrames) {
    for (float frame : {0.11f, 0.15f, 0.25f}) {
        SCOPED_TRACE(frame);
        boot();
        advance(0.3f, frame);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(6.f, frame);
        ASSERT_NE(holder()->getChildByTag(DialogTag::MainDialog), nullptr);
        EXPECT_EQ(holder()->getChildByTag(DialogTag::LoadingDialog), nullptr);
        EXPECT_TRUE(engine::Director::getInstance()->getEventDispatcher()->isEnabled());
        TearDown();
        SetUp();
    }
}

// Where there is no store page to update from (the desktop, the web), a newer release is told in
// an alert with "Later" and the start goes on to the menu: nothing is opened, nothing restarts.
// Where there is one (a phone), the release alert still sends the player to the store.
TEST_F(StartupTest, ANewReleaseWithoutAStorePageIsANoticeThatNeverBlocksPlay) {
    platform().setStorePage(false);
    boot();
    advance(0.2f);
    ASSERT_TRUE(platform().respond("_net_check_urlloading", 0));
    advance(0.2f);
    ASSERT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_app_data_sync"});
    HelloWorld* layer = mainLayer();
    ZunUtils::sendNotification(2, "_new_release_is_available");
    ASSERT_EQ(platform().pendingDialogTags(), std::vector<std::string>{"_new_release_notice"});
    const testsupport::PlatformCall* alert = platform().lastCall("showDialog");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->texts.at(2), Translation::text(51));
    EXPECT_EQ(alert->texts.at(3), Translation::text(82));  // "Later"
    // Its pictures are there at 40% of the bar, so the game's own alert can be drawn.
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("btnbg1off"), nullptr);
    // The start goes on with the player's record.
    advance(0.5f);
    EXPECT_EQ(platform().pendingRequestTags().back(), "_user_create");
    ASSERT_TRUE(platform().clickDialog("_new_release_notice", 0));
    advance(0.1f);
    EXPECT_EQ(mainLayer(), layer);
    EXPECT_EQ(platform().countOf("openUrl"), 0);

    platform().setStorePage(true);
    ZunUtils::sendNotification(2, "_new_release_is_available");
    ASSERT_TRUE(platform().clickDialog("_new_release_is_available", 0));
    advance(0.1f);
    EXPECT_EQ(platform().countOf("openUrl"), 1);
    EXPECT_NE(mainLayer(), layer);
}

// The maintenance alert starts the game over by itself every 30 s (and on OK), so the game goes
// on once the backend answers again instead of waiting for a player who walked away.
TEST_F(StartupTest, TheMaintenanceAlertRetriesByItselfEveryThirtySeconds) {
    boot();
    advance(0.2f);
    HelloWorld* first = mainLayer();
    ZunUtils::sendNotification(2, "_server_maintenance");
    ASSERT_EQ(platform().pendingDialogTags(), std::vector<std::string>{"_server_maintenance"});
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("btnbg1off"), nullptr);
    advance(29.f);
    EXPECT_EQ(mainLayer(), first);
    advance(1.2f);
    HelloWorld* second = mainLayer();
    ASSERT_NE(second, first);
    // The new start checks the backend again; still in maintenance, it says so and waits again.
    platform().clearCalls();
    advance(1.f);
    EXPECT_EQ(platform().pendingRequestTags().back(), "_net_check_urlloading");
    ZunUtils::sendNotification(2, "_server_maintenance");
    advance(30.2f);
    EXPECT_NE(mainLayer(), second);
}
