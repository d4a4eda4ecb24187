/*
 * Covers the profile's statistics page, its leaderboard and the league levels. Leaderboard tests
 * open the dialog on that page, which sends a request when a backend user exists, then answer it
 * with a signed list and read the rows built from it. The fetched list lives in the ZUNUserData
 * singleton and outlives the dialog, so it is reset wherever a new request is wanted. Statistics
 * come from four progress values that are written before each refresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/Translation.h"
#include "dialogs/LeagueLevelsDialog.h"
#include "dialogs/ProfileDialog.h"
#include "economy/UserProgressManager.h"
#include "engine/ui/Button.h"
#include "tests/online_screens/OnlineScreensFixture.h"

using onlinetest::okBody;
using onlinetest::signedHeaders;

namespace {

// Leaderboard helpers on top of the booted game: one answers the pending request, the others find
// the page's button and read its rows.
class ProfileDialogTest : public onlinetest::OnlineScreensTest {
protected:
    void SetUp() override {
        OnlineScreensTest::SetUp();
        // The singleton may still hold a list from an earlier test, and a cached list would keep
        // the page from sending a request.
        ZUNUserData::getInstance()->resetLeaderBoard();
    }
    ProfileDialog* profile(int page) { return open<ProfileDialog>(DialogTag::ProfileDialog, page); }
    bool answerLeaderboard(const std::string& list) {
        const std::string body = okBody("{\"list\":" + list + "}");
        // The result is passed on so that callers can assert that the answer reached a request.
        return platform().respondSigned("_leaderboard", 0, body);
    }
    // Null when the path leads nowhere or to something other than a button.
    engine::ui::Button* boardButton(ProfileDialog* dialog) {
        return dynamic_cast<engine::ui::Button*>(
            testsupport::findByTagPath(dialog, {30009, 20226}));
    }
    // "rank name" of every leaderboard row, top first.
    std::vector<std::string> board(ProfileDialog* dialog) {
        std::vector<std::string> out;
        for (engine::Node* row : rowsOf(dialog->getLeaderboardContent())) {
            auto texts = labelsOf(row);
            // A row with fewer than two labels turns into "?", which shows up as a mismatch
            // instead of an index past the end.
            out.push_back(texts.size() >= 2 ? texts[0] + " " + texts[1] : "?");
        }
        return out;
    }
};

TEST_F(ProfileDialogTest, StatisticsShowEachShareOfAllGames) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    // Shares are rounded one by one: 7 of 9 is 77.8 and shows 78%, 2 of 9 shows 22%. Three thirds
    // show 33% each and so add up to 99. With no games the shares are 0% and the last row still
    // says 100%.
    const struct {
        int won, lost, drawn, played;
        std::vector<std::string> percents;  // wins, losts, draws, all
    } cases[] = {{7, 2, 0, 9, {"78%", "22%", "0%", "100%"}},
                 {0, 0, 0, 0, {"0%", "0%", "0%", "100%"}},
                 {1, 1, 1, 3, {"33%", "33%", "33%", "100%"}}};
    ProfileDialog* dialog = profile(ProfileDialog::kStatsPage);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getStatsContent()->isVisible());
    EXPECT_FALSE(dialog->getLeaderboardContent()->isVisible());
    for (const auto& c : cases) {
        progress->setProgressValue(16, c.won);
        progress->setProgressValue(17, c.lost);
        progress->setProgressValue(18, c.drawn);
        progress->setProgressValue(19, c.played);
        // The same dialog serves all cases, so the rows are fetched again after each refresh and
        // not kept from the round before.
        dialog->refreshStats();
        auto rows = rowsOf(dialog->getStatsContent());
        ASSERT_EQ(rows.size(), 4u);
        for (int id = 1; id <= 4; ++id) {
            // Rows are found by name because the list runs from the bottom up, with "bg1" last.
            engine::Node* row = nullptr;
            for (engine::Node* r : rows)
                row = r->getName() == "bg" + std::to_string(id) ? r : row;
            ASSERT_NE(row, nullptr);
            auto texts = labelsOf(row);
            ASSERT_EQ(texts.size(), 3u);
            // Row 1 uses text 60 and row 4 text 63.
            EXPECT_EQ(texts[0], Translation::text(59 + id));
            EXPECT_EQ(texts[2], c.percents[id - 1]) << c.played << " games, row " << id;
        }
        // Row 1 (wins) is on top.
        EXPECT_EQ(rows.back()->getName(), "bg1");
    }
}

TEST_F(ProfileDialogTest, TheLeaderboardPutsThePlayersOwnRowInPlace) {
    givePlayer();
    const std::string you = Translation::text(64);
    // The second number in "v" is 1 for an entry above the player and 0 for one below. With only
    // 1s the player follows the last: 2 gives 3. Ahead of a 0 entry with a gap, the player takes
    // the number before it: 15 gives 14. If Ann is at 1 with a 0, the player becomes 1 and Ann and
    // Bo move to 2 and 3.
    const struct {
        const char* list;
        std::vector<std::string> rows;
    } cases[] = {
        {R"([{"n":"Ann","v":[1,1,50,7]},{"n":"Bo","v":[2,1,40,3]}])",
         {"1. Ann", "2. Bo", "3. " + you}},
        {R"([{"n":"Ann","v":[1,0,50,7]},{"n":"Bo","v":[2,0,40,3]}])",
         {"1. " + you, "2. Ann", "3. Bo"}},
        {R"([{"n":"Ann","v":[10,1,50,7]},{"n":"Bo","v":[15,0,40,3]}])",
         {"10. Ann", "14. " + you, "15. Bo"}},
        // Entries of the wrong shape are skipped; with a broken last element the player has no
        // row.
        {R"([{"n":"Ann","v":[3,1,50,7]},5,{"n":"Cy","v":[1,2]},{"v":[4,1,1,1]}])", {"3. Ann"}},
        {R"([{"n":"Ann","v":[1234,1,50,7]}])", {"1,234. Ann", "1,235. " + you}},
    };
    for (const auto& c : cases) {
        // Forgets the previous case's list, so that opening the page sends a request for this one
        // to answer.
        ZUNUserData::getInstance()->resetLeaderBoard();
        ProfileDialog* dialog = profile(ProfileDialog::kLeaderboardPage);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(boardButton(dialog)->isBright()) << "greyed while fetching";
        ASSERT_TRUE(answerLeaderboard(c.list)) << c.list;
        EXPECT_TRUE(boardButton(dialog)->isBright());
        auto rows = board(dialog);
        // Separators follow the language; compare without them.
        for (auto& r : rows)
            r.erase(std::remove_if(r.begin(), r.end(),
                                   [](char ch) { return ch == ',' || ch == '.' || ch == ' '; }),
                    r.end());
        // The expected texts are stripped the same way, spaces included: "1,234. Ann" becomes
        // "1234Ann" on both sides.
        std::vector<std::string> expected = c.rows;
        for (auto& r : expected)
            r.erase(std::remove_if(r.begin(), r.end(),
                                   [](char ch) { return ch == ',' || ch == '.' || ch == ' '; }),
                    r.end());
        EXPECT_EQ(rows, expected) << c.list;
        dialog->removeFromParent();
    }
}

// What a backend sends is bounded before it is drawn: positions at the ends of the integer
// range count on without wrapping, a huge name is cut with an ellipsis, and a huge list builds
// only the rows a player scrolls through (the first hundred) plus the player's own.
TEST_F(ProfileDialogTest, ExtremeLeaderboardsStayReadableAndBounded) {
    givePlayer();
    const std::string you = Translation::text(64);
    // Removes only spaces, so the dot that closes a position remains and belongs in the expected
    // text.
    auto digits = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    // The previous dialog must be removed before the next call, or open() would return it. EXPECT
    // is used since ASSERT cannot leave a lambda that returns a value.
    auto show = [&](const std::string& list) {
        ZUNUserData::getInstance()->resetLeaderBoard();
        ProfileDialog* dialog = profile(ProfileDialog::kLeaderboardPage);
        EXPECT_TRUE(answerLeaderboard(list));
        return dialog;
    };

    // The player comes one after the largest 32-bit integer, so the position has to be counted in
    // a wider type to read 2147483648.
    ProfileDialog* dialog = show(R"([{"n":"Max","v":[2147483647,1,5,5]}])");
    auto rows = rowsOf(dialog->getLeaderboardContent());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(digits(labelsOf(rows[0])[0]), "2147483647.");
    EXPECT_EQ(digits(labelsOf(rows[1])[0]), "2147483648.");
    dialog->removeFromParent();

    // The same at the other end: the player stands before the only entry, one below the smallest
    // 32-bit integer.
    dialog = show(R"([{"n":"Min","v":[-2147483648,0,5,5]}])");
    rows = rowsOf(dialog->getLeaderboardContent());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(digits(labelsOf(rows[0])[0]), "-2147483649.");
    dialog->removeFromParent();

    dialog = show(R"([{"n":")" + std::string(20000, 'W') + R"(","v":[1,1,5,5]}])");
    rows = rowsOf(dialog->getLeaderboardContent());
    ASSERT_EQ(rows.size(), 2u);
    const std::string name = labelsOf(rows[0])[1];
    // The limit of 40 bytes includes the three dots.
    EXPECT_LE(name.size(), 40u);
    EXPECT_EQ(name.substr(name.size() - 3), "...");
    // No label or badge may stick out of the row by more than a twentieth of its width.
    for (engine::Node* child : rows[0]->getChildren())
        EXPECT_LE(child->getBoundingBox().getMaxX(), rows[0]->getContentSize().width * 1.05f);
    dialog->removeFromParent();

    // 10,000 entries, the player ranked below the 5,000th.
    std::string list = "[";
    // Entries 1 to 5000 carry a 1 and the rest a 0, which puts the player at 5001, far beyond the
    // rows that are built.
    for (int k = 0; k < 10000; ++k)
        list += (k ? "," : "") + std::string(R"({"n":"E","v":[)") + std::to_string(k + 1) +
                (k < 5000 ? ",1" : ",0") + ",5,5]}";
    dialog = show(list + "]");
    rows = rowsOf(dialog->getLeaderboardContent());
    // The first hundred entries plus the player's own row.
    EXPECT_EQ(rows.size(), 101u);
    int players = 0;
    for (engine::Node* row : rows) {
        if (labelsOf(row)[1] == you) {
            ++players;
            EXPECT_EQ(digits(labelsOf(row)[0]), "5001.");
        }
    }
    EXPECT_EQ(players, 1);
    EXPECT_EQ(digits(labelsOf(rows[0])[0]), "1.");
    EXPECT_EQ(digits(labelsOf(rows[99])[0]), "100.");
}

TEST_F(ProfileDialogTest, ACachedLeaderboardIsShownAtOnceAndAFailedOneCanBeRetried) {
    givePlayer();
    ProfileDialog* dialog = profile(ProfileDialog::kLeaderboardPage);
    ASSERT_TRUE(platform().respond("_leaderboard", -117, ""));
    // No list: the no-connection display, the button usable again.
    EXPECT_TRUE(rowsOf(dialog->getLeaderboardContent()).empty());
    auto texts = testsupport::visibleTexts(dialog->getLeaderboardContent());
    EXPECT_NE(std::find(texts.begin(), texts.end(), Translation::text(48)), texts.end());
    EXPECT_TRUE(boardButton(dialog)->isBright());

    // The press sends a second request, which the next line answers. Its one entry and the
    // player's row make two.
    dialog->touchEvent(boardButton(dialog), engine::ui::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(answerLeaderboard(R"([{"n":"Ann","v":[1,1,50,3000]}])"));
    EXPECT_EQ(rowsOf(dialog->getLeaderboardContent()).size(), 2u);
    dialog->removeFromParent();

    // The list was kept when the dialog went away, so the reopened page must show two rows without
    // a request. Clearing the calls makes the zero count apply to this opening alone.
    platform().clearCalls();
    dialog = profile(ProfileDialog::kLeaderboardPage);
    EXPECT_EQ(platform().countOf("request"), 0);
    EXPECT_EQ(rowsOf(dialog->getLeaderboardContent()).size(), 2u);

    // The league badge opens the league levels.
    engine::Node* badge = rowsOf(dialog->getLeaderboardContent())[0]->getChildByTag(21001);
    ASSERT_NE(badge, nullptr);
    dialog->touchEvent(badge, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_NE(
        dynamic_cast<LeagueLevelsDialog*>(holder()->getChildByTag(DialogTag::LeagueLevelsDialog)),
        nullptr);
}

TEST_F(ProfileDialogTest, WithoutABackendUserTheLeaderboardStaysEmpty) {
    ProfileDialog* dialog = profile(ProfileDialog::kLeaderboardPage);
    // No request went out, so nothing is pending and the button must not stay grey.
    EXPECT_EQ(platform().countOf("request"), 0);
    EXPECT_TRUE(rowsOf(dialog->getLeaderboardContent()).empty());
    EXPECT_TRUE(boardButton(dialog)->isBright());
}

// Calls a static function only, so it needs neither the fixture nor a booted game.
TEST(ProfileLeague, LevelsFollowGamesPlayed) {
    // Pairs sit on both sides of each limit, which belongs to the lower level: 50 games are still
    // level 1 and 51 are level 2. Level 5 runs from 1001 to 5000.
    const std::pair<int, int> cases[] = {{0, 1},    {50, 1},   {51, 2},   {100, 2},
                                         {101, 3},  {500, 3},  {501, 4},  {1000, 4},
                                         {1001, 5}, {3000, 5}, {5000, 5}, {5001, 6}};
    for (const auto& [games, level] : cases)
        EXPECT_EQ(ProfileDialog::leagueLevel(games), level) << games;
}

}  // namespace
