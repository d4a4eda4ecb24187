// The game against the in-process backend through a relay that delays, reorders and replaces
// answers: many games on one device while the menu's fetch and upload race, and one player on
// two devices (each with its own home) whose changes cross in flight. Nothing either device
// earned may be lost.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/ScoreRules.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/SqliteStorage.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"
#include "tests/sync/BackendRelay.h"
#include "tests/sync/SyncSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::advance;

constexpr int kCoins = 21;
constexpr int kTrophies = 20;

class RelayedBackendTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_FALSE(_dir.path().empty());
        _settings = servertest::testSettings();
        std::string error;
        ASSERT_TRUE(server::makeBackendKeys(_settings, _keys, error)) << error;
        _storage = std::make_unique<server::SqliteStorage>(_dir.path() + "/backend.sqlite3");
        ASSERT_TRUE(_storage->open(error)) << error;
        ASSERT_TRUE(server::ensureApplicationRecord(*_storage));
        _api = std::make_unique<server::BackendApi>(_keys, *_storage, _log);
        _api->setUserCreateLimit(1000000);
        _relay = std::make_unique<synctest::BackendRelay>(*_api, platform());
    }
    void TearDown() override {
        _relay.reset();
        GameFixture::TearDown();
    }

    // Boots the game with the backend's keys and lets the loading screen finish online.
    void bootOnline() {
        boot();
        ZunConfig::getInstance()->setKeys(_settings);
        ZUNUserData::getInstance()->reload();
        ZUNApplicationData::getInstance()->reload();
        for (int i = 0; i < 100 && !menuReady(); ++i) {
            advance(0.1f);
            _relay->deliverAll();
        }
        ASSERT_TRUE(menuReady());
        ASSERT_GT(uid(), 0);
        advance(1.f);  // the menu's own entrance
        _relay->deliverAll();
    }
    bool menuReady() const {
        auto* menu = dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
        return menu && menu->isVisible() && !holder()->getChildByTag(DialogTag::LoadingDialog);
    }
    static int uid() { return ZUNUserData::getInstance()->getIntForKey("uid", 0); }
    static int local(int index) {
        return ZUNUserData::getInstance()->getIntVectorForKey("_user_progress_values", index);
    }
    // A progress value of the record the backend stores.
    int stored(int index) {
        server::StoredUser user;
        if (_storage->readUser(uid(), user) != server::StorageStatus::Ok)
            return -1;
        rapidjson::Document doc;
        doc.Parse(user.record.c_str());
        if (!doc.IsObject() || !doc.HasMember("_user_progress_values"))
            return -1;
        return doc["_user_progress_values"][static_cast<rapidjson::SizeType>(index)].GetInt();
    }
    int storedVersion() {
        server::StoredUser user;
        return _storage->readUser(uid(), user) == server::StorageStatus::Ok ? user.version : -1;
    }

    // The device whose home (writable folder with its record and key-value store) the game
    // now runs on. A new home starts as a copy of the current one: the same player on a second
    // device.
    void moveToHome(const std::string& home) {
        engine::UserDefault::getInstance()->flush();
        ZUNUserData::getInstance()->save();
        if (!fs::exists(home)) {
            fs::create_directories(home);
            fs::copy(writableDir(), home,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        engine::FileUtils::getInstance()->setWritablePath(home);
        engine::UserDefault::resetForTests(home);
        ZUNUserData::getInstance()->reload();
        UserProgressManager::getInstance()->readBitSet();
    }
    std::string homeB() const { return _dir.path() + "/device-b/"; }
    // On device B the player buys coins; B's upload reaches the backend in order.
    void deviceBEarns(int coins) {
        moveToHome(homeB());
        CoinsManager::getInstance()->addCoins(coins);
        CoinsManager::getInstance()->save();
        ZUNUserData::getInstance()->sync(true);
        _relay->deliverAll();
    }

    servertest::TempDir _dir;
    BuildSettings _settings;
    server::Logger _log{server::LogLevel::Off};
    server::BackendKeys _keys;
    std::unique_ptr<server::SqliteStorage> _storage;
    std::unique_ptr<server::BackendApi> _api;
    std::unique_ptr<synctest::BackendRelay> _relay;
};

// One player on one device plays game after game. Each time the menu comes back it fetches and
// uploads the record; the relay lets the backend take the two up in either order and hands the
// answers back reordered, some only after the next game. Every game's coins and trophies end
// up in the backend's record.
TEST_F(RelayedBackendTest, ManyGamesBackToBackAllReachTheBackendWhileFetchAndUploadRace) {
    bootOnline();
    CoinsManager* cm = CoinsManager::getInstance();
    int expectedCoins = cm->getCoins();
    int expectedTrophies = cm->getTrophies();
    std::vector<size_t> late;  // calls answered only after the next game
    constexpr int kGames = 8;
    for (int game = 0; game < kGames; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        if (cm->getEnergy() < 10) {
            cm->addEnergy(20);
            cm->save();
        }
        auto* menu = dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
        ASSERT_NE(menu, nullptr);
        testsupport::tapMenuListItem(testsupport::menuListItem(menu->getSetsPanel(), "0"));
        advance(0.6f);
        testsupport::tapMenuListItem(testsupport::menuListItem(menu->getModesPanel(), "dfc11"));
        auto* board = dynamic_cast<GameDialog*>(holder()->getChildByTag(DialogTag::GameDialog));
        ASSERT_NE(board, nullptr) << testsupport::dumpTree(holder()).substr(0, 3000);
        advance(1.5f);
        // Answers kept back from the cycle before land while this game is played.
        if (game % 4 == 3) {
            for (size_t i : late)
                _relay->deliver(i);
            late.clear();
        }
        ASSERT_EQ(testsupport::findEveryPair(board), 6);
        advance(1.f);
        auto* result = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
        ASSERT_NE(result, nullptr);
        expectedCoins += totalOf(result->getResult());
        expectedTrophies += result->getResult().trophies;
        advance(8.f);
        ASSERT_EQ(cm->getCoins(), expectedCoins);
        testsupport::tap(testsupport::findByTag(result, ButtonTag::BackToMenu));

        // The menu's cycle: fetch and upload leave back to back.
        for (int step = 0; step < 40 && _relay->waitingFor("_user_data_sync_silent").empty();
             ++step) {
            advance(0.25f);
            for (size_t i : _relay->collect()) {
                const std::string& tag = _relay->call(i).tag;
                if (tag != "_user_data_get_silent" && tag != "_user_data_sync_silent")
                    _relay->deliver(i);
            }
        }
        const std::vector<size_t> fetches = _relay->waitingFor("_user_data_get_silent");
        const std::vector<size_t> uploads = _relay->waitingFor("_user_data_sync_silent");
        ASSERT_FALSE(uploads.empty());
        const size_t fetch = fetches.empty() ? uploads.back() : fetches.back();
        const size_t upload = uploads.back();
        switch (game % 4) {
            case 0:  // the fetch is read first, its answer lands after the upload's
                _relay->process(fetch);
                _relay->process(upload);
                _relay->deliver(upload);
                _relay->deliver(fetch);
                break;
            case 1:  // the upload is stored first, the fetch's answer (the new copy) comes first
                _relay->process(upload);
                _relay->process(fetch);
                _relay->deliver(fetch);
                _relay->deliver(upload);
                break;
            case 2:  // both are read at once, their answers land during the next games
                _relay->process(fetch);
                _relay->process(upload);
                late.push_back(fetch);
                late.push_back(upload);
                break;
            default:  // in order
                _relay->deliver(fetch);
                _relay->deliver(upload);
                break;
        }
        advance(2.f);
        ASSERT_TRUE(menuReady());
    }
    for (size_t i : late)
        _relay->deliver(i);
    // One more cycle with everything in order.
    ZUNUserData::getInstance()->sync(true);
    _relay->deliverAll();

    EXPECT_EQ(cm->getCoins(), expectedCoins);
    EXPECT_EQ(cm->getTrophies(), expectedTrophies);
    EXPECT_EQ(stored(kCoins), expectedCoins);
    EXPECT_EQ(stored(kTrophies), expectedTrophies);
    EXPECT_FALSE(ZUNUserData::getInstance()->getLocalData().getIsDirty());
    EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("version", 0), storedVersion());
}

// Device B moved the record on (a purchase of 4,700 coins); device A earns 50 coins while its
// fetch is in flight, and the fetch brings B's record. Both are kept: A's record becomes B's plus
// A's 50, and that is what the backend stores next. Before, A kept its own values under B's
// version and its next upload replaced B's coins with A's.
TEST_F(RelayedBackendTest, ADeviceChangedWhileItsFetchIsInFlightKeepsTheOtherDevicesProgress) {
    bootOnline();
    const int start = local(kCoins);
    const std::string homeA = writableDir();

    deviceBEarns(4700);
    ASSERT_EQ(stored(kCoins), start + 4700);

    moveToHome(homeA);
    ASSERT_EQ(local(kCoins), start);
    ZUNUserData::getInstance()->getUserData(true);
    const std::vector<size_t> fetch = _relay->collect();
    ASSERT_EQ(fetch.size(), 1u);
    _relay->process(fetch[0]);
    CoinsManager::getInstance()->addCoins(50);  // while the answer is on its way
    CoinsManager::getInstance()->save();
    _relay->deliver(fetch[0]);
    EXPECT_EQ(local(kCoins), start + 4700 + 50);
    _relay->deliverAll();  // the merged record goes up at once
    EXPECT_EQ(stored(kCoins), start + 4700 + 50);
    EXPECT_FALSE(ZUNUserData::getInstance()->getLocalData().getIsDirty());

    moveToHome(homeB());
    ZUNUserData::getInstance()->getUserData(true);
    _relay->deliverAll();
    EXPECT_EQ(local(kCoins), start + 4700 + 50);
}

// A's upload is refused as stale (B uploaded first) and A earns more while it is in flight. The
// stale answer brings B's record: A's changes since the backend's copy (the refused upload's
// and the later one's) go on top of it.
TEST_F(RelayedBackendTest, AStaleUploadsAnswerKeepsBothDevicesChanges) {
    bootOnline();
    const int start = local(kCoins);
    const int trophies = local(kTrophies);
    const std::string homeA = writableDir();

    deviceBEarns(4700);

    moveToHome(homeA);
    CoinsManager::getInstance()->addCoins(30);
    CoinsManager::getInstance()->addTrophies(2);
    CoinsManager::getInstance()->save();
    ZUNUserData::getInstance()->sync(true);
    const std::vector<size_t> upload = _relay->collect();
    ASSERT_EQ(upload.size(), 1u);
    _relay->process(upload[0]);  // refused: the stored record is B's
    CoinsManager::getInstance()->addCoins(20);
    CoinsManager::getInstance()->save();
    _relay->deliver(upload[0]);
    _relay->deliverAll();

    EXPECT_EQ(local(kCoins), start + 4700 + 30 + 20);
    EXPECT_EQ(stored(kCoins), start + 4700 + 30 + 20);
    EXPECT_EQ(stored(kTrophies), trophies + 2);
    EXPECT_EQ(ZUNUserData::getInstance()->getIntForKey("version", 0), storedVersion());
}

// A fetch answered 503 (maintenance) and one never answered still end their requests: a later
// fetch's answer is judged as its own. Here A earns 50 coins after those two and before its
// next fetch, which brings B's record: B's coins stay and A's 50 go on top.
TEST_F(RelayedBackendTest, AnAnswerOfAnyKindEndsItsRequest) {
    bootOnline();
    const int start = local(kCoins);
    const std::string homeA = writableDir();

    deviceBEarns(4700);

    moveToHome(homeA);
    ZUNUserData::getInstance()->getUserData(true);
    std::vector<size_t> first = _relay->collect();
    ASSERT_EQ(first.size(), 1u);
    _relay->fail(first[0], -503);
    ZUNUserData::getInstance()->getUserData(true);
    first = _relay->collect();
    ASSERT_EQ(first.size(), 1u);
    _relay->fail(first[0], -118);  // timed out, no answer

    CoinsManager::getInstance()->addCoins(50);
    CoinsManager::getInstance()->save();
    ZUNUserData::getInstance()->getUserData(true);
    _relay->deliverAll();
    EXPECT_EQ(local(kCoins), start + 4700 + 50);
    EXPECT_EQ(stored(kCoins), start + 4700 + 50);
}

}  // namespace

// The backend lost the player (its data were reset, or restored from before the player was
// made): it answers uploads "unknown user" and makes players only through user/create. The game
// starts over as a new player that gets everything the device holds; nothing earned is lost.
TEST_F(RelayedBackendTest, APlayerTheBackendNoLongerKnowsStartsOverWithItsProgress) {
    bootOnline();
    const int lostUid = uid();
    CoinsManager* cm = CoinsManager::getInstance();
    cm->addCoins(4321);
    cm->save();
    const int coins = cm->getCoins();

    // A backend of the same keys with none of this player's data.
    _relay.reset();
    _api.reset();
    _storage = std::make_unique<server::SqliteStorage>(_dir.path() + "/restored.sqlite3");
    std::string error;
    ASSERT_TRUE(_storage->open(error)) << error;
    ASSERT_TRUE(server::ensureApplicationRecord(*_storage));
    _api = std::make_unique<server::BackendApi>(_keys, *_storage, _log);
    _api->setUserCreateLimit(1000000);
    _relay = std::make_unique<synctest::BackendRelay>(*_api, platform());
    _relay->skipCallsMadeSoFar();

    ZUNUserData::getInstance()->sync(true);
    for (int i = 0; i < 10; ++i) {
        _relay->deliverAll();
        advance(0.1f);
    }
    ASSERT_GT(uid(), 0);
    EXPECT_NE(uid(), lostUid);
    ZUNUserData::getInstance()->sync(true);
    for (int i = 0; i < 10; ++i) {
        _relay->deliverAll();
        advance(0.1f);
    }
    EXPECT_EQ(cm->getCoins(), coins);

    EXPECT_EQ(stored(kCoins), coins);
}
