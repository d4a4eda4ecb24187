/*
 * Checks the computer opponent at three levels: what it remembers, which card it chooses, and how
 * whole simulated games come out. Board events reach the opponent through observe(), either built
 * by hand or passed on by an observer on a BoardRules; chooseCard() then picks a tag from that
 * memory and the rules' state. Seeds are fixed, so a failure repeats. The tests use literal tags
 * from 1000 up, which must stay in step with kFirstCardTag and the order of the faces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/ComputerOpponent.h"
#include "game/SimulatedGame.h"

namespace {

BoardEvent shown(int tag, const std::string& face) {
    BoardEvent event;
    event.kind = BoardEvent::Kind::Shown;
    event.tag = tag;
    event.face = face;
    return event;
}

BoardEvent missed() {
    BoardEvent event;
    event.kind = BoardEvent::Kind::Missed;
    return event;
}

// Keeps the order of memory(), which the capacity test expects to run from the oldest sighting to
// the newest.
std::vector<int> remembered(const ComputerOpponent& opponent) {
    std::vector<int> tags;
    for (const ComputerOpponent::Memory& card : opponent.memory())
        tags.push_back(card.tag);
    return tags;
}

// A 3 x 4 board with the given faces, every card face down.
BoardRules boardOf(const std::vector<std::string>& faces) {
    // The game is set and the grid laid out before any card is added. Card i gets the tag
    // kFirstCardTag + i, so a tag's offset is also its index in the faces.
    BoardRules rules;
    rules.setGame(1, 1, 1, 0, 0, true);
    rules.layOut(boardGridFor(1), faces, 0.f);
    for (std::size_t i = 0; i < faces.size(); ++i)
        rules.addCard(kFirstCardTag + static_cast<int>(i));
    return rules;
}

// Partners lie six places apart: index 1 and 7 are both "b", so tags 1001 and 1007 match, as do
// 1002 and 1008 with "c".
const std::vector<std::string> kFaces = {"a", "b", "c", "d", "e", "f",
                                         "a", "b", "c", "d", "e", "f"};

TEST(OpponentMemory, HoldsOnlyItsCapacityOldestGoingFirst) {
    ComputerOpponent puppy(mindOf(OpponentStrength::Puppy), 1);
    for (int i = 0; i < 6; ++i)
        puppy.observe(shown(1000 + i, kFaces[static_cast<std::size_t>(i)]));
    // Six cards were shown and four remain, so 1000 and 1001 have dropped out.
    EXPECT_EQ(remembered(puppy), (std::vector<int>{1002, 1003, 1004, 1005}));
    // Seeing a remembered card again makes it the newest.
    puppy.observe(shown(1002, "c"));
    // The repeat moved 1002 behind 1005, leaving 1003 as the oldest; the new card therefore pushes
    // out 1003 and not 1002.
    puppy.observe(shown(1006, "a"));
    EXPECT_EQ(remembered(puppy), (std::vector<int>{1004, 1005, 1002, 1006}));
}

TEST(OpponentMemory, TheOwlNeverForgets) {
    ComputerOpponent owl(mindOf(OpponentStrength::Owl), 1);
    for (int i = 0; i < 6; ++i)
        owl.observe(shown(1000 + i, kFaces[static_cast<std::size_t>(i)]));
    for (int turn = 0; turn < 200; ++turn)
        owl.observe(missed());
    EXPECT_EQ(owl.memory().size(), 6u);
}

// The chance of losing a card grows by forgetPerTurn with each turn since it was seen, so the
// chance of keeping it is a product. With 0.25 the first turn keeps it with 0.75 and the second
// with 0.5, which makes 0.375 after two turns.
TEST(OpponentMemory, ForgetsWithAChanceGrowingWithTheTurnsSinceSeen) {
    struct Case {
        OpponentMind mind;
        int turns;
        double kept;  // the chance the card is still known after that many turns
    };
    const Case cases[] = {
        {{8, 0.1}, 1, 0.9},         {{8, 0.1}, 3, 0.9 * 0.8 * 0.7},
        {{8, 0.25}, 2, 0.75 * 0.5}, {{8, 0.5}, 2, 0.0},  // the second turn loses it for certain
        {{8, 1.0}, 1, 0.0},
    };
    for (const Case& c : cases) {
        int kept = 0;
        const int trials = 4000;
        // Each trial has its own seed and a fresh opponent, so the trials differ from each other
        // but the total is the same on every run.
        for (int seed = 0; seed < trials; ++seed) {
            ComputerOpponent opponent(c.mind, static_cast<unsigned>(seed));
            opponent.observe(shown(1000, "a"));
            for (int turn = 0; turn < c.turns; ++turn)
                opponent.observe(missed());
            // Only one card was ever shown, so an empty memory means that this card was forgotten.
            kept += opponent.memory().empty() ? 0 : 1;
        }
        // With 4000 trials the standard error is at most about 0.008, so a margin of 0.03 leaves
        // room for chance while still telling the cases' different rates apart.
        EXPECT_NEAR(static_cast<double>(kept) / trials, c.kept, 0.03)
            << c.mind.forgetPerTurn << " after " << c.turns;
    }
}

// A match removes both of its tags and leaves the unrelated card. It also counts as one turn,
// while the three cards shown before it count as none.
TEST(OpponentMemory, ForgetsTheCardsOfAMatch) {
    ComputerOpponent owl(mindOf(OpponentStrength::Owl), 1);
    owl.observe(shown(1000, "a"));
    owl.observe(shown(1006, "a"));
    owl.observe(shown(1001, "b"));
    BoardEvent match;
    match.kind = BoardEvent::Kind::Matched;
    match.tag = 1000;
    match.otherTag = 1006;
    owl.observe(match);
    EXPECT_EQ(remembered(owl), (std::vector<int>{1001}));
    EXPECT_EQ(owl.turn(), 1);
}

TEST(OpponentChoice, TurnsAPairItRemembers) {
    BoardRules rules = boardOf(kFaces);
    ComputerOpponent owl(mindOf(OpponentStrength::Owl), 3);
    // The opponent is captured by reference, so it must be alive whenever the rules send an event.
    rules.addObserver([&owl](const BoardEvent& event) { owl.observe(event); });
    // It saw b at 1001 and b at 1007 earlier.
    owl.observe(shown(1001, "b"));
    owl.observe(shown(1007, "b"));
    const int first = owl.chooseCard(rules);
    EXPECT_TRUE(first == 1001 || first == 1007);
    // A card takes two advance() calls to go from face down to open. The second choice has to be
    // made with the first card open, since it then looks for that card's partner.
    rules.advance(first);
    rules.advance(first);
    EXPECT_EQ(owl.chooseCard(rules), first == 1001 ? 1007 : 1001);
}

TEST(OpponentChoice, TurnsThePartnerOfItsOpenCardOrOneItHasNotSeen) {
    BoardRules rules = boardOf(kFaces);
    ComputerOpponent owl(mindOf(OpponentStrength::Owl), 3);
    rules.addObserver([&owl](const BoardEvent& event) { owl.observe(event); });
    owl.observe(shown(1008, "c"));
    owl.observe(shown(1000, "a"));
    owl.observe(missed());
    // No pair known: the first card is one it has not seen.
    for (int round = 0; round < 20; ++round) {
        ComputerOpponent copy = owl;
        const int first = copy.chooseCard(rules);
        EXPECT_TRUE(first != 1008 && first != 1000) << first;
    }
    // It opens 1002 ("c"): it knows the partner at 1008.
    rules.advance(1002);
    rules.advance(1002);
    // The owl learned the face of 1002 from the observer when the card opened, and it had seen the
    // other "c" at 1008 before.
    EXPECT_EQ(owl.chooseCard(rules), 1008);
}

// Rebuilds the rules with the faces of the cards the opponent has never seen permuted among
// themselves: the same board as far as anything shown face up could tell.
BoardRules withUnseenShuffled(const BoardRules& rules, const std::set<int>& seen,
                              std::mt19937& random) {
    // Seen cards keep their faces. The unseen ones only trade places, so the board still holds the
    // same faces in the same numbers and every card still has a partner.
    std::vector<std::string> faces = rules.cardFaces();
    std::vector<std::size_t> unseen;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (!seen.count(kFirstCardTag + static_cast<int>(i)))
            unseen.push_back(i);
    }
    std::vector<std::string> moved;
    for (std::size_t i : unseen)
        moved.push_back(faces[i]);
    std::shuffle(moved.begin(), moved.end(), random);
    for (std::size_t i = 0; i < unseen.size(); ++i)
        faces[unseen[i]] = moved[i];
    BoardRules twin;
    // These settings have to equal those of the board being copied, which the test below sets up
    // with the same values.
    twin.setGame(1, 1, 3, 0, 0, true);
    twin.layOut(rules.grid(), faces, 0.f);
    for (int tag : rules.cardTags())
        twin.addCard(tag);
    // The list is read two tags at a time, each two being one found pair. These cards have been
    // seen and kept their faces, so replaying them matches again.
    const std::vector<int>& matched = rules.matchedCards();
    for (std::size_t i = 0; i + 1 < matched.size(); i += 2) {
        for (int tag : {matched[i], matched[i + 1]}) {
            twin.advance(tag);
            twin.advance(tag);
        }
        twin.goodMatch();
    }
    // Open cards come last: if one were opened earlier, it would be paired with the first card of
    // the replayed matches.
    for (int tag : rules.openCards()) {
        twin.advance(tag);
        twin.advance(tag);
    }
    return twin;
}

// If a choice depended on an unseen face, shuffling those faces would sooner or later change it.
// Each decision is therefore made twice, on the real board and on a shuffled twin, and both must
// give the same tag.
TEST(OpponentChoice, NeverReadsAFaceItHasNotSeen) {
    for (OpponentStrength strength :
         {OpponentStrength::Puppy, OpponentStrength::Cat, OpponentStrength::Owl}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            BoardRules rules;
            rules.setGame(1, 1, 3, 0, 0, true);
            rules.layOut(boardGridFor(3), simulatedDeal(15, seed), 0.f);
            for (int i = 0; i < 30; ++i)
                rules.addCard(kFirstCardTag + i);
            ComputerOpponent opponent(mindOf(strength), seed);
            std::set<int> seen;
            // The seen set grows from the same events that feed the opponent, so it marks exactly
            // the cards whose faces were shown to it.
            rules.addObserver([&](const BoardEvent& event) {
                opponent.observe(event);
                if (event.kind == BoardEvent::Kind::Shown)
                    seen.insert(event.tag);
            });
            std::mt19937 shuffler(seed);
            int decisions = 0;
            // It plays alone; before every card it chooses, a twin of it (same memory, same
            // random numbers) chooses on a board whose unseen faces were shuffled.
            auto choose = [&]() {
                // The copy is taken before the opponent chooses, because choosing may use up
                // random numbers and the two would no longer start alike.
                ComputerOpponent twin = opponent;
                const BoardRules other = withUnseenShuffled(rules, seen, shuffler);
                const int tag = opponent.chooseCard(rules);
                EXPECT_EQ(twin.chooseCard(other), tag) << "seed " << seed;
                ++decisions;
                return tag;
            };
            // The limit stops a game that never finishes; the check after the loop then reports
            // the seed.
            while (!rules.gameEnded() && decisions < 2000) {
                const int first = choose();
                rules.advance(first);
                rules.advance(first);
                const int second = choose();
                rules.advance(second);
                // The second advance() of the second card is the step that reports whether the
                // pair matched.
                if (rules.advance(second).match == FlipStep::Match::Good) {
                    rules.goodMatch();
                    rules.endGame();
                } else {
                    // A missed pair stays up until it is turned back, again with two advance()
                    // calls per card.
                    for (int tag : rules.badMatch().pair) {
                        rules.advance(tag);
                        rules.advance(tag);
                    }
                }
            }
            EXPECT_TRUE(rules.gameEnded()) << "seed " << seed;
        }
    }
}

TEST(SimulatedGames, EveryPairIsFoundAndCountedOnEveryBoard) {
    for (int boardSize = 1; boardSize <= 3; ++boardSize) {
        const int pairs = boardGridFor(boardSize).pairs();
        const SimulatedGame game =
            playSimulatedGame({mindOf(OpponentStrength::Puppy), mindOf(OpponentStrength::Cat),
                               mindOf(OpponentStrength::Owl), OpponentMind{}},
                              boardSize, 5);
        // The loops below index four seats, so a wrong size has to stop the test here.
        ASSERT_EQ(game.pairs.size(), 4u);
        int found = 0;
        for (int p : game.pairs)
            found += p;
        EXPECT_EQ(found, pairs) << "board " << boardSize;
        // A seat turns two cards per pair it tries.
        int tried = 0;
        for (std::size_t i = 0; i < 4; ++i)
            tried += game.pairs[i] + game.misses[i];
        // Both found and missed pairs count as tries: 6 pairs and 4 misses would mean 20 cards
        // turned.
        EXPECT_EQ(static_cast<int>(game.turned.size()), tried * 2);
    }
}

TEST(SimulatedGames, TheStrengthsAreOrderedAgainstPerfectMemory) {
    // A memory of 1000 cards is far more than the 30 on the largest board used here, and a chance
    // of 0.0 loses nothing with time.
    const OpponentMind perfect{1000, 0.0};
    double share[kOpponentStrengths] = {};
    for (int s = 0; s < kOpponentStrengths; ++s) {
        const OpponentMind mind = mindOf(static_cast<OpponentStrength>(s));
        int pairs = 0;
        for (unsigned seed = 0; seed < 200; ++seed) {
            // Each side starts half of the games.
            const bool first = seed % 2 == 0;
            const SimulatedGame game =
                playSimulatedGame(first ? std::vector<OpponentMind>{mind, perfect}
                                        : std::vector<OpponentMind>{perfect, mind},
                                  3, seed);
            // The strength under test sits in seat 0 when it starts and in seat 1 otherwise, so
            // its pairs are read from that seat.
            pairs += game.pairs[first ? 0 : 1];
        }
        // The largest board has 15 pairs, so 200 games offer 3000; winning 1200 of them gives a
        // share of 0.4.
        share[s] = pairs / (200.0 * 15.0);
    }
    EXPECT_LT(share[0], share[1]);
    EXPECT_LT(share[1], share[2]);
}

}  // namespace
