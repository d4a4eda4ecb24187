/*
 * Works out whose turn it is purely from board events. start() takes the players and resets the
 * state, observe() then moves the counters, the turn and the end flag, and standings() ranks the
 * players from those counters. Ranking changes nothing, so it can be asked for during a game too.
 */
#include "game/TurnRules.h"

#include <algorithm>

bool TurnRules::start(std::vector<TurnPlayer> players) {
    if (players.size() < static_cast<std::size_t>(kMinPlayers) ||
        players.size() > static_cast<std::size_t>(kMaxPlayers))
        return false;
    for (TurnPlayer& player : players) {
        player.pairs = 0;
        player.misses = 0;
    }
    _players = std::move(players);
    _current = 0;
    _ended = false;
    return true;
}

TurnStep TurnRules::observe(const BoardEvent& event) {
    TurnStep step;
    // Events before a successful start or after the end are ignored, so the index below is never
    // used on an empty list.
    if (_players.empty() || _ended)
        return step;
    TurnPlayer& player = _players[static_cast<std::size_t>(_current)];
    switch (event.kind) {
        case BoardEvent::Kind::Matched:
            ++player.pairs;
            break;
        case BoardEvent::Kind::Missed:
            ++player.misses;
            // The turn wraps around: with three players, (2 + 1) % 3 leads from the last back to
            // 0.
            _current = (_current + 1) % static_cast<int>(_players.size());
            step.changed = true;
            break;
        case BoardEvent::Kind::Ended:
            _ended = true;
            step.ended = true;
            break;
        default:
            break;
    }
    return step;
}

std::vector<TurnStanding> TurnRules::standings() const {
    std::vector<int> order(_players.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto at = [this](int index) -> const TurnPlayer& {
        return _players[static_cast<std::size_t>(index)];
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (at(a).pairs != at(b).pairs)
            return at(a).pairs > at(b).pairs;
        return at(a).misses < at(b).misses;
    });
    std::vector<TurnStanding> standings;
    for (std::size_t i = 0; i < order.size(); ++i) {
        TurnStanding line;
        line.player = order[i];
        // Only pairs decide a tie; misses affect the listing order alone. Pairs of 5, 5, 3 give
        // places 1, 1, 3 and awards 0, 0, 2.
        const bool tied = i > 0 && at(order[i]).pairs == at(order[i - 1]).pairs;
        line.place = tied ? standings.back().place : static_cast<int>(i) + 1;
        line.award = std::min(line.place - 1, TurnAward::Paw);
        standings.push_back(line);
    }
    return standings;
}
