/*
 * Plays a whole game between computer opponents on the real board rules, without a screen, and
 * records who turned which card. The opponents and the turn rules learn of the play as observers
 * of the board, so the loop just asks the current seat for two cards, advances them and settles
 * the match or miss.
 */
#include "game/SimulatedGame.h"

#include <algorithm>
#include <memory>
#include <random>

#include "game/TurnRules.h"

std::vector<std::string> simulatedDeal(int pairs, unsigned seed) {
    std::vector<std::string> faces;
    for (int i = 0; i < pairs; ++i) {
        faces.push_back("face" + std::to_string(i));
        faces.push_back("face" + std::to_string(i));
    }
    // The same pairs and seed repeat the same deal within one standard library; std::shuffle may
    // order differently in another.
    std::mt19937 random(seed);
    std::shuffle(faces.begin(), faces.end(), random);
    return faces;
}

SimulatedGame playSimulatedGame(const std::vector<OpponentMind>& seats, int boardSize,
                                unsigned seed, SimulationHook hook, void* context) {
    SimulatedGame game;
    BoardRules rules;
    rules.setGame(1, 1, boardSize, 0, 0, true);
    const BoardGrid grid = boardGridFor(boardSize);
    rules.layOut(grid, simulatedDeal(grid.pairs(), seed), 0.f);
    for (int i = 0; i < grid.cards(); ++i)
        rules.addCard(kFirstCardTag + i);

    std::vector<std::unique_ptr<ComputerOpponent>> players;
    std::vector<TurnPlayer> table;
    for (std::size_t i = 0; i < seats.size(); ++i) {
        // Seats get different seeds from one game seed: seed 2 gives 63 and 64 to the first two.
        players.push_back(std::make_unique<ComputerOpponent>(
            seats[i], seed * 31u + static_cast<unsigned>(i) + 1u));
        table.push_back(TurnPlayer{});
    }
    TurnRules turns;
    if (!turns.start(table))
        return game;
    // The observers hold references to the vector's elements, so players must not grow after this.
    for (auto& player : players)
        rules.addObserver([&player](const BoardEvent& event) { player->observe(event); });
    rules.addObserver([&turns](const BoardEvent& event) { turns.observe(event); });

    auto turnUp = [&](int tag) {
        game.turned.push_back(tag);
        // Noted before the card advances, since the events that follow can pass the turn on.
        game.turnedBy.push_back(turns.current());
        rules.advance(tag);
        // A card takes two advances to turn up; the match is read from the second.
        return rules.advance(tag);
    };
    // Every pair removes two cards or passes the turn: a game ends well within this bound.
    const int maxPairs = grid.cards() * grid.cards() * 4;
    for (int tried = 0; tried < maxPairs && !rules.gameEnded(); ++tried) {
        // Kept for the hook, because turns.current() may name another seat once the pair is
        // settled.
        const int seat = turns.current();
        ComputerOpponent& player = *players[static_cast<std::size_t>(seat)];
        const int first = player.chooseCard(rules);
        if (first < 0)
            break;
        turnUp(first);
        const int second = player.chooseCard(rules);
        if (second < 0)
            break;
        if (turnUp(second).match == FlipStep::Match::Good) {
            rules.goodMatch();
            rules.endGame();
        } else {
            const BadMatch miss = rules.badMatch();
            // Both missed cards get two advances as well, so that they are settled before the next
            // choice.
            for (int tag : miss.pair) {
                rules.advance(tag);
                rules.advance(tag);
            }
        }
        if (hook)
            hook(rules, seat, context);
    }
    // Results are listed in seat order, also when a negative choice or the bound ended play early.
    for (const TurnPlayer& player : turns.players()) {
        game.pairs.push_back(player.pairs);
        game.misses.push_back(player.misses);
    }
    return game;
}
