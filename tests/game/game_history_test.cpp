// The local history of games: kept across restarts, bounded to the newest games, and a damaged
// file is kept aside without stopping the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/ZunConfig.h"
#include "game/BoardRules.h"
#include "game/GameHistory.h"
#include "game/PerfectMemory.h"
#include "tests/framework/TestSettings.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

// Drives GameHistory through its real file: a game is played on BoardRules, captured by a
// GameRecorder, reviewed against PerfectMemory and added, and a newly made GameHistory then loads
// it as a restarted app would. The tests share one scripted game, so the expected step counts and
// misses all follow from that script. Several of them write or inspect the file directly, which is
// why its path is built here from the same settings the history runs with.
class GameHistoryTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // folder() asks the same ZunConfig for the work directory, so the settings go in before
        // any test builds a path.
        ZunConfig::getInstance()->setKeys(testsettings::makeSettings());
    }

    std::string folder() const { return writableDir() + ZunConfig::getInstance()->getWorkdir(); }
    std::string file() const { return folder() + "/" + GameHistory::kFileName; }

    // A real game on a 3 x 4 board in swapping mode, recorded from its rules: pairs 1000 + 2i
    // and 1001 + 2i; one miss, then every pair in order, with a swap and a slide noted.
    static GameRecord playedGame() {
        BoardRules rules;
        GameRecorder recorder;
        // Attached before the game is set up, so the recorder is already listening when the cards
        // are dealt.
        recorder.attach(rules);
        rules.setGame(3, 3, 1, 2, 60, false);
        std::vector<std::string> faces;
        for (int i = 0; i < 12; ++i)
            faces.push_back("pet" + std::to_string(i / 2));
        rules.layOut(boardGridFor(1), faces, 100.f);
        for (int tag = 1000; tag < 1012; ++tag)
            rules.addCard(tag);
        // One turn of a card takes two advances, and turning it back takes two more; only the turn
        // up leaves a step in the record.
        auto open = [&rules](int tag) {
            rules.advance(tag);
            rules.advance(tag);
        };
        auto close = [&rules](int tag) {
            rules.advance(tag);
            rules.advance(tag);
        };
        open(1000);
        // Noted between the two turns of the miss, so the record has to keep the swap in its place
        // in the order.
        rules.noteSwap(1004, 1007);
        open(1002);
        rules.badMatch();
        close(1000);
        close(1002);
        for (int pair = 0; pair < 6; ++pair) {
            open(1000 + 2 * pair);
            open(1001 + 2 * pair);
            rules.goodMatch();
            rules.noteSlide(1011, 0.5f);
        }
        rules.endGame();
        return recorder.record();
    }
};

TEST_F(GameHistoryTest, RecordsEveryStepOfTheRules) {
    const GameRecord record = playedGame();
    EXPECT_TRUE(record.ended);
    EXPECT_EQ(record.difficulty, 3);
    EXPECT_EQ(record.grid.cards(), 12);
    // Stops here if the record is too short, since the lines below index into it.
    ASSERT_GE(record.steps.size(), 5u);
    using K = RecordStep::Kind;
    EXPECT_EQ(record.steps[0], (RecordStep{K::TurnedUp, 1000, 0, 0.f}));
    EXPECT_EQ(record.steps[1], (RecordStep{K::Swapped, 1004, 1007, 0.f}));
    EXPECT_EQ(record.steps[2], (RecordStep{K::TurnedUp, 1002, 0, 0.f}));
    EXPECT_EQ(record.steps[3], (RecordStep{K::Missed, 1000, 1002, 0.f}));
    EXPECT_EQ(record.steps.back(), (RecordStep{K::Slid, 1011, 0, 0.5f}));
    // Four steps up to the miss, then four for each of the six pairs (two turns, the match, the
    // slide): 28. Closing cards and ending the game add none.
    EXPECT_EQ(record.steps.size(), 4u + 6u * 4u);
}

TEST_F(GameHistoryTest, KeepsTheNewestGamesAcrossRestarts) {
    const GameRecord record = playedGame();
    const MemoryReview review = reviewMemory(record, PerfectMemory(12));
    {
        // The inner scope destroys this history before the next one loads, so the game can only
        // come back from the file. A first load with nothing saved succeeds and is empty.
        GameHistory history;
        EXPECT_TRUE(history.load());
        EXPECT_TRUE(history.games().empty());
        EXPECT_TRUE(history.add(record, review));
    }
    GameHistory restarted;
    ASSERT_TRUE(restarted.load());
    ASSERT_EQ(restarted.games().size(), 1u);
    const HistoryEntry& entry = restarted.games()[0];
    EXPECT_EQ(entry.record.steps, record.steps);
    EXPECT_EQ(entry.record.faces, record.faces);
    EXPECT_EQ(entry.record.grid.columns, 3);
    EXPECT_EQ(entry.grade, review.grade);
    // Cards 1000 and 1002 were both new when they missed, so it counts as first sight.
    EXPECT_EQ(entry.firstSightMisses, 1);

    // The oldest games go once the limit is reached; the newest stay in order.
    GameRecord numbered = record;
    // With the game already stored, limit + 6 are added in all, so six must go: that first one and
    // set ids 100 to 104, leaving 105 in front.
    for (int i = 0; i < GameHistory::kHistoryLimit + 5; ++i) {
        numbered.setId = 100 + i;
        ASSERT_TRUE(restarted.add(numbered, review));
    }
    GameHistory again;
    ASSERT_TRUE(again.load());
    ASSERT_EQ(again.games().size(), static_cast<size_t>(GameHistory::kHistoryLimit));
    EXPECT_EQ(again.games().front().record.setId, 105);
    EXPECT_EQ(again.games().back().record.setId, 100 + GameHistory::kHistoryLimit + 4);
}

TEST_F(GameHistoryTest, ADamagedFileIsKeptAsideAndTheHistoryStartsAgain) {
    // Nothing has been saved yet, and an ofstream does not create missing folders.
    fs::create_directories(folder());
    const std::string damaged = "{\"historyFormat\":1,\"games\":[{\"set\":";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() reads it.
    std::ofstream(file()) << damaged;
    GameHistory history;
    // A failed load still leaves an empty history that accepts new games.
    EXPECT_FALSE(history.load());
    EXPECT_TRUE(history.games().empty());
    const GameRecord record = playedGame();
    EXPECT_TRUE(history.add(record, reviewMemory(record, PerfectMemory(12))));

    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder())) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 matches only at the start of the name; whatever follows the prefix
        // is left open.
        if (name.rfind(std::string(GameHistory::kFileName) + ".damaged-", 0) == 0) {
            std::ifstream in(entry.path());
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), damaged);
            ++kept;
        }
    }
    EXPECT_EQ(kept, 1);
    GameHistory restarted;
    ASSERT_TRUE(restarted.load());
    EXPECT_EQ(restarted.games().size(), 1u);

    // Games that are not games (wrong kinds, unknown steps) are left out, the rest is read.
    std::ofstream(file()) << "{\"historyFormat\":1,\"games\":[7,{\"faces\":[\"a\"],\"steps\":"
                             "[[\"q\",1]]},{\"faces\":[\"a\",\"a\"],\"steps\":[[\"u\",1000]]}]}";
    GameHistory partly;
    // Unlike the cut-off text, this is complete JSON: the 7 and the game with step "q" are
    // dropped, and load() still reports success.
    EXPECT_TRUE(partly.load());
    ASSERT_EQ(partly.games().size(), 1u);
    EXPECT_EQ(partly.games()[0].record.steps.size(), 1u);
}

}  // namespace
