#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/Notification.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/TurnPlay.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunUtils.h"
#include "tests/support/GameApp.h"
#include "widgets/WobleButton.h"

using testsupport::advance;

namespace {

// Index of the progress value that holds set ownership as bits: bit n stands for set n, so 1 << 8
// marks set 8.
constexpr int kOwnedSets = 30;

class MainMenuTest : public testsupport::GameFixture {
protected:
    // The offline start up to the shown main menu.
    void bootToMenu() {
        // The loading screen needs a moment to send its network check; respond has to find that
        // request pending, or the assertion fails.
        boot();
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(1.5f);
        advance(2.0f);
        ASSERT_NE(menu(), nullptr);
        // The lists are usable only once the build has ended, which the menu reports as step -1.
        // These assertions leave just this helper, so a test continues even when the start failed.
        ASSERT_EQ(menu()->getBuildStep(), -1);
        ASSERT_EQ(menu()->getState(), DialogState::Show);
    }

    MainDialog* menu() const {
        // Looked up afresh at each call, so no pointer to the menu is kept between steps. The
        // result is null when the tag is absent or belongs to another type.
        return dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    }

    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }

    // The items of a panel's list, in list order.
    static std::vector<engine::Node*> items(engine::Node* panel) {
        auto* page =
            dynamic_cast<engine::ui::ScrollView*>(panel->getChildByTag(NodeTag::ScrollPage));
        // A panel without its scroll page or content block counts as empty, so a comparison of
        // names fails with a readable difference instead of a crash.
        if (!page)
            return {};
        engine::Node* block = page->getChildByName("content");
        return block ? block->getChildren() : std::vector<engine::Node*>{};
    }
    static std::vector<std::string> names(engine::Node* panel) {
        std::vector<std::string> out;
        for (engine::Node* item : items(panel))
            out.push_back(item->getName());
        return out;
    }
    static engine::Node* item(engine::Node* panel, const std::string& name) {
        // The first match in list order wins, and null means that the list has no such item;
        // tapItem turns that null into a test failure.
        for (engine::Node* node : items(panel)) {
            if (node->getName() == name)
                return node;
        }
        return nullptr;
    }
    static std::string badgeOf(engine::Node* button) {
        auto* woble = dynamic_cast<WobleButton*>(button);
        // The badge is a child of the button's virtual renderer, not of the button itself. An
        // empty result stands for no badge but also for a null or differently typed button, so
        // presence needs a check of its own.
        engine::Node* badge =
            woble ? woble->getVirtualRenderer(0)->getChildByTag(MainDialog::kItemBadgeTag)
                  : nullptr;
        return badge ? badge->describe() : "";
    }

    // Stores the application record and reads it back, as a sync would leave it.
    static void storeAppRecord(const std::string& json) {
        // The order matters: the JSON goes into the local data, is saved, and only then reloaded,
        // so that later reads come from the stored record. The menu does not show the change until
        // its lists are refreshed.
        ZUNApplicationData* app = ZUNApplicationData::getInstance();
        ASSERT_TRUE(app->getLocalData().loadFromString(json));
        ASSERT_TRUE(app->save());
        app->reload();
    }

    // Taps a list item and lets the effect settle.
    void tapItem(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        // Scroll the list so that the item stands in the middle of the screen.
        auto* page =
            dynamic_cast<engine::ui::ScrollView*>(node->getParent()->getParent()->getParent());
        ASSERT_NE(page, nullptr);
        const float middle = page->getContentSize().width / 2.f;
        // Moving the container by the difference puts the item in the middle: on a page 1080 wide,
        // an item at x 1500 needs a container x of 540 - 1500 = -960. The vertical position is
        // kept.
        page->setInnerContainerPosition(
            engine::Vec2(middle - node->getPositionX(), page->getInnerContainerPosition().y));
        // Lets the scroll take effect before the tap, which acts on the item where it now stands.
        advance(0.05f);
        testsupport::tap(node);
        advance(0.1f);
    }

    void chooseOwnedSet(const std::string& id) {
        // The set must be owned and playable. A locked one opens the purchase screen and leaves
        // the set list showing, which fails the next assertion.
        tapItem(item(menu()->getSetsPanel(), id));
        ASSERT_FALSE(menu()->getShowSets());
        ASSERT_TRUE(menu()->getModesPanel()->isVisible());
        advance(0.6f);  // the mode list scrolls back to its start
    }

    void setEnergy(int value) {
        CoinsManager* cm = CoinsManager::getInstance();
        // Spending the whole balance first makes the result equal to value, whatever the player
        // held before.
        cm->substractEnergy(cm->getEnergy());
        cm->addEnergy(value);
    }
};

}  // namespace

TEST_F(MainMenuTest, TheOfflineStartOpensTheMenuAndRemovesTheLoadingScreen) {
    bootToMenu();
    // The loading screen must be gone from the holder, not merely hidden, since a hidden child
    // would still be found by its tag.
    EXPECT_EQ(dialog(DialogTag::LoadingDialog), nullptr);
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_EQ(menu()->getPosition(), engine::Vec2(0, 0));
    EXPECT_NE(menu()->getChildByName("logo"), nullptr);
    EXPECT_NE(menu()->getChildByTag(MainDialog::kStarGlowTag), nullptr);
    EXPECT_TRUE(menu()->getSetsPanel()->isVisible());
    EXPECT_FALSE(menu()->getModesPanel()->isVisible());
    // A new player got the starting balance, and the counters count up to it.
    advance(1.f);
    auto* bar = menu()->getChildByTag(MainDialog::kCounterBarTag);
    ASSERT_NE(bar, nullptr);
    auto* energy = dynamic_cast<engine::Label*>(bar->getChildByTag(MainDialog::kEnergyCounterTag));
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->getString(), std::to_string(CoinsManager::getInstance()->getEnergy()));
    EXPECT_GT(CoinsManager::getInstance()->getEnergy(), 0);
    // The first appearance without a server time checks the network for the menu.
    EXPECT_EQ(platform().pendingRequestTags(), std::vector<std::string>{"_net_check_urlmain"});
    // Not signed in: a silent sign-in is asked for.
    EXPECT_GE(platform().countOf("signIn"), 1);
}

TEST_F(MainMenuTest, TheSetListShowsOfferedSetsAndServerEnabledOnes) {
    bootToMenu();
    // Set 9 is "My pets", the player's own photos.
    const std::vector<std::string> offered = {"0", "1", "2", "3", "4",  "5",
                                              "6", "7", "8", "9", "24", "25"};
    EXPECT_EQ(names(menu()->getSetsPanel()), offered);

    // Equal steps: the list closes up over the sets that are not offered.
    auto list = items(menu()->getSetsPanel());
    const float step = list[1]->getPositionX() - list[0]->getPositionX();
    EXPECT_GT(step, 0.f);
    EXPECT_NEAR(list.back()->getPositionX() - list[0]->getPositionX(), step * (list.size() - 1),
                0.5f);

    // Free sets carry the free badge, a new priced set the new badge, plain priced sets none.
    EXPECT_EQ(badgeOf(item(menu()->getSetsPanel(), "0")), "Sprite(productfreemini)");
    EXPECT_EQ(badgeOf(item(menu()->getSetsPanel(), "25")), "Sprite(productnewmini)");

    storeAppRecord(R"({"version":1,"options":{"enabledSets":[26]}})");
    menu()->refreshSets();
    std::vector<std::string> withServerSet = offered;
    withServerSet.push_back("26");
    EXPECT_EQ(names(menu()->getSetsPanel()), withServerSet);
}

TEST_F(MainMenuTest, RebuildingTheSetListKeepsItsScrollPosition) {
    bootToMenu();
    auto* page = dynamic_cast<engine::ui::ScrollView*>(
        menu()->getSetsPanel()->getChildByTag(NodeTag::ScrollPage));
    ASSERT_NE(page, nullptr);
    // Any offset other than the starting one would do; it has to differ from the start, or a list
    // that jumps back would pass unnoticed.
    page->setInnerContainerPosition(engine::Vec2(-120.f, 0.f));
    menu()->refreshSets();
    // The page is fetched again because the refresh may have replaced the node that the first
    // pointer refers to.
    auto* rebuilt = dynamic_cast<engine::ui::ScrollView*>(
        menu()->getSetsPanel()->getChildByTag(NodeTag::ScrollPage));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->getInnerContainerPosition().x, -120.f);
}

TEST_F(MainMenuTest, UnaffordableLockedSetsAreDimmedAndCarryTheCoinBadge) {
    bootToMenu();
    engine::Node* locked =
        item(menu()->getSetsPanel(), "8");  // 1000 coins, more than a new player has
    auto* button = dynamic_cast<WobleButton*>(locked);
    ASSERT_NE(button, nullptr);
    // This grey tint is the mark of an unavailable item; the mode list uses the same colour for
    // modes that cost too much.
    EXPECT_EQ(button->getVirtualRenderer(0)->getColor(), engine::Color3B(180, 180, 180));
    EXPECT_EQ(badgeOf(locked), "Sprite(coinmini)");

    // Owning it removes both marks at the next refresh.
    auto* progress = UserProgressManager::getInstance();
    // The bit is added with OR so that the sets already owned stay owned; a plain assignment of
    // 256 would take them away.
    progress->setProgressValue(kOwnedSets, progress->getProgressValue(kOwnedSets) | (1 << 8));
    menu()->refreshSets();
    // The old button pointer must not be used after a refresh, so the item is looked up by name
    // again.
    button = dynamic_cast<WobleButton*>(item(menu()->getSetsPanel(), "8"));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->getVirtualRenderer(0)->getColor(), engine::Color3B(180, 180, 180));
    EXPECT_EQ(badgeOf(button), "");
}

TEST_F(MainMenuTest, ALockedSetOpensThePurchaseInsteadOfTheModes) {
    bootToMenu();
    tapItem(item(menu()->getSetsPanel(), "8"));
    // The tap must leave the menu on its set list, so that closing the purchase finds it
    // unchanged.
    EXPECT_TRUE(menu()->getShowSets());
    EXPECT_FALSE(menu()->getModesPanel()->isVisible());
    EXPECT_NE(dialog(DialogTag::OpenSetDialog), nullptr);
}

TEST_F(MainMenuTest, TheModeListShowsTheNineModesWithTheirEnergyCosts) {
    bootToMenu();
    setEnergy(3);
    menu()->refreshModes();
    EXPECT_EQ(names(menu()->getModesPanel()),
              (std::vector<std::string>{"btnback2", "dfc11", "dfc12", "dfc13", "dfc21", "dfc22",
                                        "dfc23", "dfc31", "dfc32", "dfc33"}));
    struct Case {
        const char* mode;
        int d;
        int b;
    };
    const Case cases[] = {{"dfc11", 1, 1}, {"dfc12", 1, 2}, {"dfc13", 1, 3},
                          {"dfc21", 2, 1}, {"dfc22", 2, 2}, {"dfc23", 2, 3},
                          {"dfc31", 3, 1}, {"dfc32", 3, 2}, {"dfc33", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const int cost = MainDialog::getModeCost(c.d, c.b);
        EXPECT_GT(cost, 0);
        auto* button = dynamic_cast<WobleButton*>(item(menu()->getModesPanel(), c.mode));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTag(), MainDialog::kModeItem);
        EXPECT_EQ(badgeOf(button), "Sprite(bolt" + std::to_string(cost) + ")");
        const bool dimmed =
            button->getVirtualRenderer(0)->getColor() == engine::Color3B(180, 180, 180);
        EXPECT_EQ(dimmed, cost > 3);
    }
    // The back item is the list's first entry and carries no cost.
    EXPECT_EQ(badgeOf(item(menu()->getModesPanel(), "btnback2")), "");
    EXPECT_EQ(item(menu()->getModesPanel(), "btnback2")->getTag(), MainDialog::kBackItem);
}

TEST_F(MainMenuTest, ChoosingAnOwnedSetShowsTheModesAndBackReturns) {
    bootToMenu();
    chooseOwnedSet("1");
    EXPECT_EQ(menu()->getSelectedSet(), 1);
    EXPECT_FALSE(menu()->getSetsPanel()->isVisible());
    // The back item sits in the mode list like any mode, so it is tapped through the same helper,
    // which scrolls to it first.
    tapItem(item(menu()->getModesPanel(), "btnback2"));
    EXPECT_TRUE(menu()->getShowSets());
    EXPECT_TRUE(menu()->getSetsPanel()->isVisible());
    EXPECT_FALSE(menu()->getModesPanel()->isVisible());
}

TEST_F(MainMenuTest, TooLittleEnergyOpensTheEnergyShopAndSpendsNothing) {
    bootToMenu();
    chooseOwnedSet("0");
    const int cost = MainDialog::getModeCost(3, 3);
    // One unit short is the tightest refusal; the balance read at the end must still be cost - 1.
    setEnergy(cost - 1);
    tapItem(item(menu()->getModesPanel(), "dfc33"));
    EXPECT_NE(dialog(DialogTag::BuyEnergyDialog), nullptr);
    EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), cost - 1);
}

TEST_F(MainMenuTest, EnoughEnergyStartsTheGameAndSpendsTheCost) {
    bootToMenu();
    chooseOwnedSet("0");
    // Exactly the cost of the first mode, which shows no badge but still costs.
    const int cost = MainDialog::getModeCost(1, 1);
    ASSERT_GT(cost, 0);
    setEnergy(cost);
    // Forgets the sounds played while booting and choosing the set, so that the search below sees
    // only what the tap on the mode caused.
    audio().clearCalls();
    tapItem(item(menu()->getModesPanel(), "dfc11"));
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), 0);
    // Saved at once: the stored record holds the new energy.
    ZUNUserData::getInstance()->reload();
    // Progress value 22 holds the energy. It was set to exactly the cost, so a saved spend leaves
    // 0, and the reload above drops anything that was not saved.
    EXPECT_EQ(UserProgressManager::getInstance()->getProgressValue(22), 0);
    EXPECT_NE(dialog(DialogTag::GameDialog), nullptr);
    EXPECT_EQ(dialog(DialogTag::BuyEnergyDialog), nullptr);
    // Starting a game also turns the menu back to its set list, ready for the next time it is
    // shown.
    EXPECT_TRUE(menu()->getShowSets());
    bool chose = false;
    for (const auto& call : audio().callsOf(engine::AudioCall::Op::PlayEffect))
        chose = chose || call.path == "sounds/" + getSndName(55017) + ".ogg";
    EXPECT_TRUE(chose);
}

// A set whose card sheet cannot give a single pair (unreadable, or only the back frame) is shown
// as unavailable and cannot be started: no mode list, no energy spent, no board.
TEST_F(MainMenuTest, ASetWhoseSheetHasNoFacesIsUnavailableAndCostsNothing) {
    // The first text cannot be parsed at all. The second is a well-formed property list whose
    // single frame is top1, the back of a card, so it offers no faces to pair.
    const char* sheets[] = {
        "not a property list",
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key>)"
        R"(<dict><key>top1</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>)"
        R"(</dict><key>metadata</key><dict><key>textureFileName</key><string>set1.png</string>)"
        R"(</dict></dict></plist>)",
    };
    bootToMenu();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A file at this path in the writable directory is used in place of the shipped sheet, which
    // lets the test swap the sheet of set 1 without touching the game's own data.
    const std::string path = files->getWritablePath() + "sheets/set1.plist";
    ASSERT_TRUE(files->createDirectory(files->getWritablePath() + "sheets"));
    for (const char* sheet : sheets) {
        SCOPED_TRACE(sheet);
        ASSERT_TRUE(files->writeStringToFile(sheet, path));
        menu()->refreshSets();
        auto* button = dynamic_cast<WobleButton*>(item(menu()->getSetsPanel(), "1"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getVirtualRenderer(0)->getColor(), engine::Color3B(180, 180, 180));
        // More than enough for the first mode, so a missing game board cannot be put down to lack
        // of energy.
        setEnergy(50);
        tapItem(button);
        // The tap itself is expected to be refused. Should the mode list open anyway, the first
        // mode is tried too, and the checks below then show whether a game started or energy was
        // spent.
        if (!menu()->getShowSets())
            tapItem(item(menu()->getModesPanel(), "dfc11"));
        EXPECT_TRUE(menu()->getShowSets());
        EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), 50);
        EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
        EXPECT_EQ(dialog(DialogTag::OpenSetDialog), nullptr);
    }
    // The shipped sheet again: the set plays.
    ASSERT_TRUE(std::remove(path.c_str()) == 0);
    menu()->refreshSets();
    chooseOwnedSet("1");
}

TEST_F(MainMenuTest, NewSetTasksRecordThreeDifferentNewSets) {
    bootToMenu();
    auto* progress = UserProgressManager::getInstance();
    // Own the two new sets beyond 23 and the server-enabled free one.
    progress->setProgressValue(kOwnedSets,
                               progress->getProgressValue(kOwnedSets) | (1 << 24) | (1 << 25));
    storeAppRecord(R"({"version":1,"options":{"enabledSets":[26]}})");
    menu()->refreshSets();
    // Only the difference from this starting value is checked at the end.
    const int counterBefore = progress->getProgressValue(62);

    struct Step {
        const char* set;
        int task31, task32, task33;  // the stored set ids after the game starts
    };
    // The ids fill progress values 31, 32 and 33 in the order the sets are first played. After 24
    // has taken the first place, playing it again leaves 32 at 0, and only 25 moves on to it.
    const Step steps[] = {{"1", 0, 0, 0},     // old sets never count
                          {"24", 24, 0, 0},   // first new set
                          {"24", 24, 0, 0},   // the same set again records nothing
                          {"25", 24, 25, 0},  // second
                          {"26", 24, 25, 26}};
    // Each round starts a game, which hides the menu; the rounds press the items directly.
    auto press = [this](engine::Node* node) {
        ASSERT_NE(node, nullptr);
        // Calls the menu's handler directly with the end of a touch, which works while the menu is
        // hidden and a tap on the screen could not reach the item.
        menu()->touchEvent(node, engine::ui::Widget::TouchEventType::ENDED);
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        // Refilled in each round, so the remaining energy can be compared with 10 minus one game's
        // cost.
        setEnergy(10);
        press(item(menu()->getSetsPanel(), s.set));
        ASSERT_EQ(menu()->getSelectedSet(), ZunUtils::toNumber<int>(s.set));
        press(item(menu()->getModesPanel(), "dfc11"));
        EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), 10 - MainDialog::getModeCost(1, 1));
        EXPECT_EQ(progress->getProgressValue(31), s.task31);
        EXPECT_EQ(progress->getProgressValue(32), s.task32);
        EXPECT_EQ(progress->getProgressValue(33), s.task33);
        advance(1.f);
        // Takes away the board of this round so that the next one does not begin with a game still
        // in place.
        if (engine::Node* game = dialog(DialogTag::GameDialog))
            game->removeFromParent();
    }
    EXPECT_TRUE(progress->isTaskCompleted(31));
    EXPECT_TRUE(progress->isTaskCompleted(32));
    EXPECT_TRUE(progress->isTaskCompleted(33));
    // Five games were started but only three recorded a new id, so the counter rises by 3 and not
    // by 5.
    EXPECT_EQ(progress->getProgressValue(62), counterBefore + 3);
}

TEST_F(MainMenuTest, TheTaskCheckRunsEverySevenSeconds) {
    bootToMenu();
    EXPECT_TRUE(menu()->isTaskScheduled());
    auto* progress = UserProgressManager::getInstance();
    // The task must be open at first, or its completion below would prove nothing about the
    // periodic check.
    ASSERT_FALSE(progress->isTaskCompleted(0));
    // Not registered: the game-service button asks for attention.
    advance(0.5f);
    engine::Node* gs = menu()->getChildByTag(MainDialog::kGameServiceButton);
    ASSERT_NE(gs, nullptr);
    EXPECT_GT(gs->getNumberOfRunningActions(), 0u);

    // A stored game-service id completes the registration task at the next check.
    ZUNUserData::getInstance()->setStringForKey("_gs_id", "player-1", false);
    // Earlier events are counted beforehand, so a higher number can only come from the time that
    // passes next.
    const int eventsBefore = platform().countOf("logEvent");
    // Advancing by a full period makes one check fall due, wherever in its cycle the timer stands.
    advance(7.f);
    EXPECT_TRUE(progress->isTaskCompleted(0));
    ASSERT_GT(platform().countOf("logEvent"), eventsBefore);
    const testsupport::PlatformCall* event = platform().lastCall("logEvent");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->texts.at(0), "NameCompletedRegistration");
    EXPECT_EQ(event->texts.at(1), "{\"NameCompletedRegistration\":\"Google\"}");

    // Without a server time no day gift is available: the gift button is grey.
    auto* gift = dynamic_cast<engine::ui::Button*>(menu()->getChildByTag(MainDialog::kGiftButton));
    ASSERT_NE(gift, nullptr);
    EXPECT_FALSE(gift->isBright());

    // Deactivating stops the check and puts the animated buttons back.
    menu()->preShowHideHandler(DialogState::Deactivate);
    // Besides stopping the timer, the buttons must return to rest: no running action, rotation 0
    // and scale 1. Merely stopping the animation could leave them tilted or enlarged.
    EXPECT_FALSE(menu()->isTaskScheduled());
    EXPECT_EQ(gs->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(gs->getRotation(), 0.f);
    EXPECT_EQ(gs->getScale(), 1.f);
    menu()->postShowHideHandler(DialogState::Activate);
    EXPECT_TRUE(menu()->isTaskScheduled());
}

// The game-service and the gift buttons call for attention in the same check: they start moving
// at the same moment, so the quick motion takes one stretch of the check's seven seconds.
TEST_F(MainMenuTest, TheButtonsThatCallForAttentionMoveTogether) {
    GameData::runningTime = 1000;  // a server time: the first day's gift waits
    bootToMenu();
    // Not signed in to the game service (an earlier test of this process may have completed it).
    UserProgressManager::getInstance()->setTaskCompleted(0, false);
    engine::Node* gs = menu()->getChildByTag(MainDialog::kGameServiceButton);
    engine::Node* gift = menu()->getChildByTag(MainDialog::kGiftButton);
    ASSERT_NE(gs, nullptr);
    ASSERT_NE(gift, nullptr);
    // From one check to the next, the first step at which each button has shrunk.
    advance(7.f);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int gsMoved = -1, giftMoved = -1;
        for (int step = 0; step < 140; ++step) {
            advance(0.05f);
            if (gsMoved < 0 && gs->getScale() < 1.f)
                gsMoved = step;
            if (giftMoved < 0 && gift->getScale() < 1.f)
                giftMoved = step;
        }
        ASSERT_GE(gsMoved, 0);
        EXPECT_EQ(giftMoved, gsMoved);
    }
}

TEST_F(MainMenuTest, AppearancesCheckTheNetworkAtMostOncePerMinuteUnlessForced) {
    bootToMenu();
    ASSERT_TRUE(platform().respond("_net_check_urlmain", -117));  // a failed check changes nothing
    EXPECT_EQ(platform().countOf("request"), 1 + 1);              // loading check + menu check
    platform().clearCalls();

    // A server time arrives: the menu counts it as its last check.
    GameData::runningTime = 1000;
    ZunUtils::sendNotification(1000, "_server_time");
    EXPECT_EQ(menu()->getLastServerCheck(), 1000);

    struct Case {
        int time;
        bool force;
        bool checks;
    };
    // Times count from the last check at 1000. At 1060 exactly 60 seconds have passed and no
    // request goes out; 1061 is the first value beyond the limit.
    const Case cases[] = {
        {1030, false, false}, {1060, false, false}, {1061, false, true}, {1061, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        GameData::runningTime = c.time;
        if (c.force)
            ZunUtils::sendNotification(0, "_force_sync");
        platform().clearCalls();
        menu()->postShowHideHandler(DialogState::Show);
        EXPECT_EQ(platform().pendingRequestTags().size() == 1 &&
                      platform().pendingRequestTags()[0] == "_net_check_urlmain",
                  c.checks);
        // The force flag is used up by the appearance, so it cannot force the following one as
        // well.
        EXPECT_FALSE(menu()->getForceSync());
        // Fails whatever check is still waiting until respond returns false, so the next case
        // starts without a leftover request. A failed check does not move the last check time away
        // from 1000.
        while (platform().respond("_net_check_urlmain", -117)) {
        }
    }

    // A successful check syncs both records and asks for the time.
    platform().clearCalls();
    // A thousand seconds after the last check, so this appearance asks the network without being
    // forced.
    GameData::runningTime = 2000;
    menu()->postShowHideHandler(DialogState::Show);
    // Status 0 is the successful answer; it also moves the last check time to 2000.
    ASSERT_TRUE(platform().respond("_net_check_urlmain", 0));
    EXPECT_EQ(menu()->getLastServerCheck(), 2000);
    const auto tags = platform().pendingRequestTags();
    auto has = [&tags](const std::string& tag) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    // Several requests may be waiting by now, so the tag is searched for instead of comparing the
    // whole list.
    EXPECT_TRUE(has("_app_data_sync")) << ::testing::PrintToString(tags);
}

TEST_F(MainMenuTest, SetUnlockedHighlightsThatSetOnceAtTheNextRefresh) {
    bootToMenu();
    // No set was unlocked yet: not even set 0 is framed.
    for (engine::Node* node : items(menu()->getSetsPanel())) {
        auto* set = dynamic_cast<WobleButton*>(node);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getVirtualRenderer(0)->getChildByTag(MainDialog::kHighlightTag), nullptr)
            << set->getName();
    }
    ZunUtils::sendNotification(5, "_set_unlocked");
    // The notification only stores the id; the frame is drawn when the list is next rebuilt.
    EXPECT_EQ(menu()->getUnlockedSet(), 5);
    menu()->refreshSets();
    auto* button = dynamic_cast<WobleButton*>(item(menu()->getSetsPanel(), "5"));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->getVirtualRenderer(0)->getChildByTag(MainDialog::kHighlightTag), nullptr);
    // The refresh that draws the frame also clears the stored id, which is why the second refresh
    // below shows none. The cleared value 0 equals the id of set 0, hence the check at the start
    // that set 0 is not framed.
    EXPECT_EQ(menu()->getUnlockedSet(), 0);
    menu()->refreshSets();
    button = dynamic_cast<WobleButton*>(item(menu()->getSetsPanel(), "5"));
    EXPECT_EQ(button->getVirtualRenderer(0)->getChildByTag(MainDialog::kHighlightTag), nullptr);
}

// One button and the screen it must open, both given as tags. onCounterBar tells whether the
// button hangs on the counter bar or directly on the menu.
struct ButtonCase {
    int button;
    int screen;
    bool onCounterBar;
};

// Inherits the menu helpers and adds the parameter, so the tests of the plain fixture are not
// repeated for each button.
class MainMenuButtonTest : public MainMenuTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MainMenuButtonTest, OpensItsScreenOverTheMenu) {
    bootToMenu();
    const ButtonCase& c = GetParam();
    // The tag is searched for among direct children, so a plus button has to be looked up on the
    // bar that holds it.
    engine::Node* parent =
        c.onCounterBar ? menu()->getChildByTag(MainDialog::kCounterBarTag) : menu();
    auto* button = dynamic_cast<engine::ui::Button*>(parent->getChildByTag(c.button));
    ASSERT_NE(button, nullptr);
    // The gift button stays grey until a gift is due; its action is checked directly.
    if (!button->isEnabled())
        menu()->touchEvent(button, engine::ui::Widget::TouchEventType::ENDED);
    else
        testsupport::tap(button);
    // The screen must be in the holder as soon as the press is handled, before any further time
    // passes.
    auto* opened = dynamic_cast<Dialog*>(dialog(c.screen));
    ASSERT_NE(opened, nullptr);
    // Lets the screen finish opening, after which the menu's periodic task check must have
    // stopped.
    advance(2.f);
    // The menu is deactivated under the screen and comes back when the screen goes.
    EXPECT_FALSE(menu()->isTaskScheduled());
}

// Each entry becomes a separate test with its own boot, so one that fails leaves the others
// unaffected. The store appears twice because the store button and the coin counter's plus lead to
// the same screen.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MainMenuButtonTest,
    ::testing::Values(
        ButtonCase{MainDialog::kStoreButton, DialogTag::StoreDialog, false},
        ButtonCase{MainDialog::kCoinsPlusButton, DialogTag::StoreDialog, true},
        ButtonCase{MainDialog::kProfileButton, DialogTag::ProfileDialog, false},
        ButtonCase{MainDialog::kGameServiceButton, DialogTag::GameServiceSignInDialog, false},
        ButtonCase{MainDialog::kGiftButton, DialogTag::GiftDialog, false},
        ButtonCase{MainDialog::kAchievementsButton, DialogTag::AchievementDialog, false},
        ButtonCase{MainDialog::kMessagesButton, DialogTag::MessageDialog, false},
        ButtonCase{MainDialog::kEnergyPlusButton, DialogTag::BuyEnergyDialog, true},
        ButtonCase{MainDialog::kSettingsButton, DialogTag::SettingsDialog, false}));

TEST_F(MainMenuTest, AThemeChangeSwapsTheLogoAndABindRebuildsTheLists) {
    bootToMenu();
    ThemeConfig* theme = ThemeConfig::getInstance();
    // The description is copied before the change, since the logo node may be replaced by the
    // notification.
    const std::string before = menu()->getChildByName("logo")->describe();
    // The theme is switched before the notification goes out, so that the menu reads the new logo
    // name when it reacts.
    theme->switchToTheme(2);
    ZunUtils::sendNotification(0, "_theme_changed");
    engine::Node* logo = menu()->getChildByName("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->describe(), "Sprite(images/" + theme->getLogo1() + ")");
    EXPECT_NE(logo->describe(), before);
    // The new logo must be given its drawing order explicitly, or it could end up behind other
    // parts of the menu.
    EXPECT_EQ(logo->getLocalZOrder(), 3);

    // A bind that brought another record: the lists show its ownership at once.
    auto* progress = UserProgressManager::getInstance();
    progress->setProgressValue(kOwnedSets, progress->getProgressValue(kOwnedSets) | (1 << 3));
    // No refresh is called here: the notification alone must rebuild the lists with the new
    // ownership bit.
    ZunUtils::sendNotification(0, "_user_bind");
    auto* set3 = dynamic_cast<WobleButton*>(item(menu()->getSetsPanel(), "3"));
    // The button is checked first because badgeOf would return the expected empty string for a
    // missing one too.
    ASSERT_NE(set3, nullptr);
    EXPECT_EQ(badgeOf(set3), "");
}

// A language chosen in the settings shows at once on the menu under them, the daily
// challenge's button included, without a restart.
TEST_F(MainMenuTest, AChosenLanguageReachesTheMenuAtOnce) {
    Translation::setLanguage(0);
    bootToMenu();
    auto* daily =
        dynamic_cast<engine::ui::Button*>(menu()->getChildByTag(MainDialog::kDailyButton));
    ASSERT_NE(daily, nullptr);
    const std::string english = daily->getTitleText();
    EXPECT_EQ(english, Translation::text(100));
    testsupport::tap(menu()->getChildByTag(MainDialog::kSettingsButton));
    advance(1.5f);
    engine::Node* settings = dialog(DialogTag::SettingsDialog);
    ASSERT_NE(settings, nullptr);
    testsupport::tap(testsupport::findByTag(settings, SettingsDialog::kLanguageButtonTag));
    advance(0.5f);
    int german = -1;
    for (int i = 0; i < Translation::kLanguageCount; ++i) {
        if (std::string(Translation::_langCodes[i]) == "de")
            german = i;
    }
    ASSERT_GE(german, 0);
    testsupport::tap(testsupport::findByTag(settings, SettingsDialog::kFirstLanguageTag + german));
    advance(0.5f);
    EXPECT_EQ(Translation::getLanguageIso(), "de");
    EXPECT_EQ(daily->getTitleText(), Translation::text(100));
    EXPECT_NE(daily->getTitleText(), english);
    Translation::setLanguage(0);
}

TEST_F(MainMenuTest, ThePlayersButtonChoosesTurnsThatCostNoEnergy) {
    bootToMenu();
    auto* players =
        dynamic_cast<engine::ui::Button*>(menu()->getChildByTag(MainDialog::kPlayersButton));
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->getTitleText(), "Solo");
    // Solo, 2 players, 3 players, then against the Puppy.
    for (const char* title : {"2 players", "3 players", "4 players", "Against Puppy"}) {
        testsupport::tap(players);
        advance(0.1f);
        EXPECT_EQ(players->getTitleText(), title);
    }
    chooseOwnedSet("0");
    setEnergy(0);
    tapItem(item(menu()->getModesPanel(), "dfc33"));
    advance(1.5f);
    // Turns on the biggest board of the swapping variant with no energy at all: nothing is
    // spent, no shop opens, and the board plays the person against the Puppy.
    EXPECT_EQ(dialog(DialogTag::BuyEnergyDialog), nullptr);
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->getTurnPlay(), nullptr);
    EXPECT_EQ(board->getTurnPlay()->turns().players().size(), 2u);
    EXPECT_EQ(board->getTurnPlay()->turns().players()[1].computer, 1);
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), 0);
}
