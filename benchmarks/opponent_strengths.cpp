// How the computer opponent's strengths fare on the 5 x 6 board: 10,000 simulated games per
// pairing (each side starting half of them) against a perfect memory, against a player who turns
// cards at random, and against each other. Prints the table and exits non-zero when the
// strengths are not ordered or the weakest wins more than one game in ten against perfect
// memory. A program, not a timed test: run it by hand (`opponent_strengths [games]`).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/SimulatedGame.h"

namespace {

struct Seat {
    std::string name;
    OpponentMind mind;
};

struct Tally {
    int wins = 0;
    int ties = 0;
    int losses = 0;
};

Tally playPairing(const Seat& a, const Seat& b, int games) {
    Tally tally;
    for (int i = 0; i < games; ++i) {
        const bool aFirst = i % 2 == 0;
        const SimulatedGame game =
            playSimulatedGame(aFirst ? std::vector<OpponentMind>{a.mind, b.mind}
                                     : std::vector<OpponentMind>{b.mind, a.mind},
                              3, static_cast<unsigned>(i) * 2654435761u + 17u);
        const int pairsA = game.pairs[aFirst ? 0 : 1];
        const int pairsB = game.pairs[aFirst ? 1 : 0];
        if (pairsA > pairsB)
            ++tally.wins;
        else if (pairsA == pairsB)
            ++tally.ties;
        else
            ++tally.losses;
    }
    return tally;
}

double percent(int count, int games) {
    return 100.0 * count / games;
}

}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;
    const std::vector<Seat> strengths = {{"Puppy", mindOf(OpponentStrength::Puppy)},
                                         {"Cat", mindOf(OpponentStrength::Cat)},
                                         {"Owl", mindOf(OpponentStrength::Owl)}};
    const Seat perfect{"perfect memory", {1000, 0.0}};
    const Seat random{"random", {0, 0.0}};

    std::printf("%d games per pairing on 5 x 6, each side starting half\n\n", games);
    std::printf("| strength | against | wins %% | ties %% | losses %% |\n");
    std::printf("|---|---|---|---|---|\n");
    bool sound = true;
    std::vector<double> againstPerfect;
    auto row = [&](const Seat& a, const Seat& b) {
        const Tally t = playPairing(a, b, games);
        std::printf("| %s | %s | %.1f | %.1f | %.1f |\n", a.name.c_str(), b.name.c_str(),
                    percent(t.wins, games), percent(t.ties, games), percent(t.losses, games));
        std::fflush(stdout);
        return t;
    };
    for (const Seat& s : strengths)
        againstPerfect.push_back(percent(row(s, perfect).wins, games));
    std::vector<double> againstRandom;
    for (const Seat& s : strengths)
        againstRandom.push_back(percent(row(s, random).wins, games));
    for (std::size_t i = 0; i < strengths.size(); ++i) {
        for (std::size_t j = i + 1; j < strengths.size(); ++j) {
            const Tally t = row(strengths[i], strengths[j]);
            if (t.wins >= t.losses)
                sound = false;  // the stronger must win more often than it loses
        }
    }
    for (std::size_t i = 1; i < strengths.size(); ++i) {
        // Against a random player the stronger ones may all win every game.
        if (againstPerfect[i] <= againstPerfect[i - 1] || againstRandom[i] < againstRandom[i - 1])
            sound = false;
    }
    const Tally weakest = playPairing(strengths[0], perfect, games);
    if (percent(weakest.losses, games) < 90.0)
        sound = false;
    std::printf("\n%s\n", sound ? "strengths ordered; the weakest loses to perfect memory >= 90%"
                                : "FAILED: strengths not ordered or the weakest too strong");
    return sound ? 0 : 1;
}
