// The friend challenge's rules both sides share: what a code is, which games may become a
// challenge, and the code's one try per device.

#include <gtest/gtest.h>

#include "game/ChallengeCalls.h"
#include "game/ChallengeRules.h"
#include "tests/support/Harness.h"

namespace {

TEST(ChallengeCode, OnlyEightCharactersOfTheAlphabetMakeACode) {
    struct Case {
        const char* text;
        bool code;
    };
    const Case cases[] = {
        {"ACDEFGHJ", true},     {"34679ACD", true},  {"ACDEFGH", false},  {"ACDEFGHJK", false},
        {"acdefghj", false},    {"ACDEFGH0", false}, {"ACDEFGHO", false}, {"ACDEFGHI", false},
        {"ACDEFGHL", false},    {"ACDEFGH1", false}, {"ACDE FGH", false}, {"", false},
        {"ACDEFGH\xc3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isChallengeCode(c.text), c.code) << c.text;
    EXPECT_EQ(normalisedChallengeCode("acde-fghj"), "ACDEFGHJ");
    EXPECT_EQ(normalisedChallengeCode(" acde fghj "), "ACDEFGHJ");
    EXPECT_EQ(spacedChallengeCode("ACDEFGHJ"), "ACDE FGHJ");
    EXPECT_EQ(kChallengeAlphabetSize, 22);
}

TEST(ChallengeOffer, OnlyAPlayersOwnGameOfASharedSetBecomesAChallenge) {
    struct Case {
        bool daily;
        bool challenge;
        bool turns;
        int setId;
        bool offered;
    };
    const Case cases[] = {
        {false, false, false, 0, true},   // a normal game
        {false, false, false, 25, true},  // of any set every installation has
        {true, false, false, 0, false},   // the daily board
        {false, true, false, 0, false},   // a challenge being played
        {false, false, true, 0, false},   // turns around one device, or against the computer
        {false, false, false, 9, false},  // the player's own photos differ from device to device
    };
    for (const Case& c : cases)
        EXPECT_EQ(offersChallenge(c.daily, c.challenge, c.turns, c.setId), c.offered)
            << c.daily << c.challenge << c.turns << c.setId;
    EXPECT_TRUE(isChallengeMode(0, 1, 1));
    EXPECT_TRUE(isChallengeMode(25, 3, 3));
    EXPECT_FALSE(isChallengeMode(9, 1, 1));
    EXPECT_FALSE(isChallengeMode(0, 0, 1));
    EXPECT_FALSE(isChallengeMode(0, 1, 4));
    EXPECT_FALSE(isChallengeMode(-1, 1, 1));
}

class ChallengeTries : public testsupport::EngineFixture {};

TEST_F(ChallengeTries, ACodesFirstLayoutOnADeviceIsItsTryAndEveryLaterOneIsPractice) {
    EXPECT_TRUE(claimChallengeTry("ACDEFGHJ"));
    EXPECT_FALSE(claimChallengeTry("ACDEFGHJ"));
    EXPECT_TRUE(claimChallengeTry("KMNPRTWX"));
    EXPECT_FALSE(claimChallengeTry("ACDEFGHJ"));
    // The oldest codes are forgotten once two hundred were tried.
    for (int i = 0; i < 200; ++i) {
        std::string code = "AAAAAAAA";
        code[5] = kChallengeAlphabet[i / 22 / 22 % 22];
        code[6] = kChallengeAlphabet[i / 22 % 22];
        code[7] = kChallengeAlphabet[i % 22];
        ASSERT_TRUE(claimChallengeTry(code)) << code;
    }
    EXPECT_TRUE(claimChallengeTry("ACDEFGHJ"));
    EXPECT_FALSE(claimChallengeTry("AAAAAAAC"));
}

}  // namespace
