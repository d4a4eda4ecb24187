/*
 * Drives sign-in and identity tokens through the static ZUNInterface calls, with a
 * DesktopPlatformSide built from the fixture's options behind them. Answers come as recorded
 * callbacks while pumpUntil runs frames, so a test asks, pumps, then compares. Options and files
 * must be in place before make(), which hands the options over at construction. The writable
 * directory links several make() calls inside one test, as state kept between runs.
 */
#include <ctime>
#include <fstream>

#include "platform/desktop/SandboxGameService.h"
#include "server/core/SandboxIdentityVerifier.h"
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
    EXPECT_EQ(d.calls[0].numbers[0], -141);
    EXPECT_EQ(ZUNInterface::isSigned(), 1);
    const std::string id = ZUNInterface::getPlayerId();
    EXPECT_EQ(id.rfind("sandbox-", 0), 0u) << id;
    // No name chosen: "Player" and four hex digits of the id, never the account's login name.
    EXPECT_EQ(ZUNInterface::getPlayerName(), "Player " + id.substr(id.size() - 4));

    // A new run finds the same player.
    make();
    // make() constructs the second side, destroys the first by the assignment, and only then
    // installs the new one. Both use the same writable directory, so the id has to come back from
    // there. The recorder is the same too, hence the wait for a count of 2.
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
        // Each round parses into a copy and stores it back, so the second round starts with -142
        // already set and must overwrite it with -143. The 3 counts the program name, an unrelated
        // option and the flag.
        DesktopPlatformOptions o = options;
        const char* argv[] = {"pawpairs", "--other", c.flag};
        applyDesktopPlatformArguments(3, argv, o);
        EXPECT_EQ(o.gameServiceOutcome, c.code);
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

TEST_F(GameServiceTest, TheNameThePlayerChoseIsKept) {
    const char* argv[] = {"pawpairs", "--gs-name", "Mia"};
    applyDesktopPlatformArguments(3, argv, options);
    EXPECT_EQ(options.gameServicePlayerName, "Mia");
    make();
    RecordingDelegate d;
    ZUNInterface::setGameServiceDelegate(&d);
    ZUNInterface::signIn(true);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 1; }));
    EXPECT_EQ(ZUNInterface::getPlayerName(), "Mia");
    // A later run without the option keeps it; a name with a line break is not taken.
    for (const char* name : {"", "Bad\nName"}) {
        options.gameServicePlayerName = name;
        make();
        ZUNInterface::setGameServiceDelegate(&d);
        ZUNInterface::signIn(true);
        // The recorder still holds the earlier answers, so this waits on isSigned(), which is 0 on
        // a freshly made side.
        ASSERT_TRUE(pumpUntil([&] { return ZUNInterface::isSigned() == 1; }));
        EXPECT_EQ(ZUNInterface::getPlayerName(), "Mia");
    }
}

TEST_F(GameServiceTest, IdentityTokensAreSignedForTheBackendsNonce) {
    const std::string settings = writableDir() + "gameservice.json";
    // The pieces join into one JSON object. The temporary stream closes at the end of the
    // statement, so the file is complete before make(). This key belongs with the one given to the
    // verifier below: change both together.
    std::ofstream(settings) << R"({"gameId":"com.pawpairs.test","privateKey":")"
                            << "6dc4269b9c9d69bfe589a05cdfc14958e403f8eb34ea267cd169b286c28ffce0"
                            << "\"}";
    options.gameServiceSettingsFile = settings;
    make();
    RecordingDelegate d;
    ZUNInterface::setGameServiceDelegate(&d);
    // Not signed in: no token.
    ZUNInterface::requestIdentityToken("n1");
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 1; }));
    EXPECT_EQ(d.calls[0].texts[0], ZUNIdentityToken::kName);
    EXPECT_EQ(d.calls[0].numbers[0], ZUNIdentityToken::kFailed);
    ZUNInterface::signIn(true);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 2; }));
    ZUNInterface::requestIdentityToken("n1");
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 3; }));
    EXPECT_EQ(d.calls[2].numbers[0], ZUNIdentityToken::kReady);
    // The backend's check of the sandbox accepts it for this player, this game and this nonce.
    std::string error;
    auto verifier = server::SandboxIdentityVerifier::create(
        "6515d7bbf2aeb34ad8795ee861f8a94725ce7b827ce2272ac9baa303e476f484", "com.pawpairs.test",
        error);
    ASSERT_TRUE(verifier) << error;
    IdentityClaim claim;
    const std::string token = d.calls[2].texts[1];
    ASSERT_TRUE(verifier->verify(token, std::time(nullptr), claim)) << token;
    EXPECT_EQ(claim.playerId, ZUNInterface::getPlayerId());
    EXPECT_EQ(claim.nonce, "n1");
    // A changed token, or one checked after its expiry, is refused.
    std::string changed = token;
    // This needs the nonce as plain text in the token: replace() throws out_of_range if find()
    // gives npos. The length stays the same, so only the content differs.
    changed.replace(changed.find("n1"), 2, "n2");
    EXPECT_FALSE(verifier->verify(changed, std::time(nullptr), claim));
    // The check time equals the expiry, so that very second must already count as too late.
    EXPECT_FALSE(verifier->verify(token, claim.expires, claim));
}

TEST_F(GameServiceTest, MalformedStoredIdIsReplaced) {
    // This text lacks the sandbox- prefix asked for below, so an id taken over from it unchanged
    // would fail the test. It is on disk before make(), whenever the file is read.
    std::ofstream(writableDir() + "sandbox_player_id.txt") << "../../etc\n";
    make();
    RecordingDelegate d;
    ZUNInterface::setGameServiceDelegate(&d);
    ZUNInterface::signIn(true);
    ASSERT_TRUE(pumpUntil([&] { return d.count("onGameServiceResponse") == 1; }));
    EXPECT_EQ(ZUNInterface::getPlayerId().rfind("sandbox-", 0), 0u);
}

}  // namespace
