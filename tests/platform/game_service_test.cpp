/*
 * Tests the sandbox game service: signing in answers the delegate with a numeric code, after which
 * the signed state, player id and name are read through ZUNInterface. The player id lives in a
 * file in the writable directory, so it survives a new platform side. Calling make() again stands
 * for a new run.
 */
#include <fstream>

#include "platform/desktop/SandboxGameService.h"
#include "tests/platform/PlatformTestSupport.h"

using platformtest::DesktopFixture;
using platformtest::pumpUntil;
using platformtest::RecordingDelegate;

namespace {

using GameServiceTest = DesktopFixture;

TEST_F(GameServiceTest, SignInGivesALocalPlayerKeptAcrossRuns) {
    make();
    RecordingDelegate d;
    ZUNInterface::setGameServiceDelegate(&d);
    EXPECT_EQ(ZUNInterface::isSigned(), 0);
    EXPECT_EQ(ZUNInterface::getPlayerId(), "");
    ZUNInterface::signIn(true);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 1; }));
    // -141 accompanies a successful sign-in; the forced outcomes further down use -142 and -143.
    EXPECT_EQ(d.calls[0].numbers[0], -141);
    EXPECT_EQ(ZUNInterface::isSigned(), 1);
    const std::string id = ZUNInterface::getPlayerId();
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(id.rfind("sandbox-", 0), 0u) << id;
    EXPECT_EQ(ZUNInterface::getPlayerName(), SandboxGameService::accountUserName());

    // A new run finds the same player.
    make();
    // The new platform side starts signed out and gets the delegate registered again. The delegate
    // still holds the first response, so the wait below is for a count of two.
    ZUNInterface::setGameServiceDelegate(&d);
    EXPECT_EQ(ZUNInterface::isSigned(), 0);
    ZUNInterface::signIn(true);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 2; }));
    EXPECT_EQ(ZUNInterface::getPlayerId(), id);
}

TEST_F(GameServiceTest, ForcedOutcomesComeFromTheCommandLine) {
    struct Case {
        const char* flag;
        int code;
    };
    for (Case c : {Case{"--gs-fail", -142}, Case{"--gs-cancel", -143}}) {
        DesktopPlatformOptions o = options;
        // The first element is the program name, and "--other" shows that an unrelated argument
        // does not disturb the one that follows.
        const char* argv[] = {"pawpairs", "--other", c.flag};
        applyDesktopPlatformArguments(3, argv, o);
        EXPECT_EQ(o.gameServiceOutcome, c.code);
        // make() builds the platform side from the fixture's options, so the parsed copy has to be
        // stored there first.
        options = o;
        make();
        RecordingDelegate d;
        ZUNInterface::setGameServiceDelegate(&d);
        ZUNInterface::signIn(true);
        ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 1; }));
        EXPECT_EQ(d.calls[0].numbers[0], c.code);
        EXPECT_EQ(ZUNInterface::isSigned(), 0);
        EXPECT_EQ(ZUNInterface::getPlayerId(), "");
    }
}

TEST_F(GameServiceTest, MalformedStoredIdIsReplaced) {
    // Written before make(), so the sign-in finds a stored id that lacks the expected form. The
    // "sandbox-" prefix afterwards shows that a new one was used in its place.
    std::ofstream(writableDir() + "sandbox_player_id.txt") << "../../etc\n";
    make();
    RecordingDelegate d;
    ZUNInterface::setGameServiceDelegate(&d);
    ZUNInterface::signIn(true);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 1; }));
    EXPECT_EQ(ZUNInterface::getPlayerId().rfind("sandbox-", 0), 0u);
}

}  // namespace
