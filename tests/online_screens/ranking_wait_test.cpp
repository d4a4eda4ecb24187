// The Ranking page while the backend is slow or silent: it waits a bounded time, then says there
// is no connection and offers a retry; an answer that comes late still fills the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/Translation.h"
#include "dialogs/ProfileDialog.h"
#include "tests/online_screens/OnlineScreensFixture.h"

using onlinetest::okBody;
using onlinetest::signedHeaders;

namespace {

class RankingWaitTest : public onlinetest::OnlineScreensTest {
protected:
    void SetUp() override {
        OnlineScreensTest::SetUp();
        // The user data is a shared singleton, so its leaderboard is reset here; rows kept from an
        // earlier test could otherwise fill the page without an answer.
        ZUNUserData::getInstance()->resetLeaderBoard();
        givePlayer();
    }
    // Counts the unanswered leaderboard requests alone, so other requests do not disturb the
    // numbers.
    long pendingBoards() {
        auto tags = platform().pendingRequestTags();
        return std::count(tags.begin(), tags.end(), "_leaderboard");
    }
    // Matches a whole visible text inside the leaderboard content, not a part of one.
    bool shows(ProfileDialog* dialog, const std::string& text) {
        auto texts = testsupport::visibleTexts(dialog->getLeaderboardContent());
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(RankingWaitTest, ASilentBackendTurnsIntoNoConnectionAfterTheWait) {
    ProfileDialog* dialog = open<ProfileDialog>(DialogTag::ProfileDialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(pendingBoards(), 1);
    EXPECT_TRUE(shows(dialog, Translation::text(0)));
    testsupport::advance(5.f);
    EXPECT_TRUE(shows(dialog, Translation::text(0))) << "gave up too early";
    // Five seconds in, the waiting text must still stand; at 5 + 4 = 9 seconds it must be gone, so
    // the limit may lie anywhere between.
    testsupport::advance(4.f);
    EXPECT_FALSE(shows(dialog, Translation::text(0)));
    EXPECT_TRUE(shows(dialog, Translation::text(48)));
    EXPECT_NE(testsupport::findByTag(dialog->getLeaderboardContent(), ProfileDialog::kRetryButton),
              nullptr);

    // The late answer fills the page after all.
    const std::string body = okBody(R"({"list":[{"n":"Ahead","v":[1,1,50,9]}]})");
    // Giving up on screen leaves the request pending, which is why it can still be answered here
    // after nine seconds.
    ASSERT_TRUE(platform().respondSigned("_leaderboard", 0, body));
    testsupport::advance(0.1f);
    EXPECT_TRUE(shows(dialog, "Ahead"));
    EXPECT_FALSE(shows(dialog, Translation::text(48)));
}

TEST_F(RankingWaitTest, AFailedAnswerShowsNoConnectionAtOnceAndRetryAsksAgain) {
    ProfileDialog* dialog = open<ProfileDialog>(DialogTag::ProfileDialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(platform().respond("_leaderboard", -1, "", "{}", ""));
    testsupport::advance(0.1f);
    EXPECT_TRUE(shows(dialog, Translation::text(48)));
    engine::Node* retry =
        testsupport::findByTag(dialog->getLeaderboardContent(), ProfileDialog::kRetryButton);
    ASSERT_NE(retry, nullptr);
    // Nothing is pending before the tap, so the one request counted afterwards comes from the
    // retry.
    ASSERT_EQ(pendingBoards(), 0);
    testsupport::tap(retry);
    testsupport::advance(0.1f);
    EXPECT_EQ(pendingBoards(), 1);
    EXPECT_TRUE(shows(dialog, Translation::text(0)));
}

}  // namespace
