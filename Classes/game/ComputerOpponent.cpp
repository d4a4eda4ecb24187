/*
 * Plays one side of the board from a limited memory of cards. observe feeds that memory with each
 * shown card and ages it after each tried pair; chooseCard then reads it to pick one card per
 * call. The memory stays ordered from oldest to newest sighting, which both the eviction and the
 * choice of a pair's first card depend on.
 */
#include "game/ComputerOpponent.h"

#include <algorithm>

OpponentMind mindOf(OpponentStrength strength) {
    switch (strength) {
        case OpponentStrength::Puppy:
            return {4, 0.2};
        case OpponentStrength::Cat:
            return {10, 0.03};
        case OpponentStrength::Owl:
            return {10, 0.0};
    }
    // A value outside the enum gets capacity 0: such a mind stores nothing and picks at random.
    return {};
}

bool strengthFrom(int value, OpponentStrength& strength) {
    if (value < 0 || value >= kOpponentStrengths)
        return false;
    strength = static_cast<OpponentStrength>(value);
    return true;
}

ComputerOpponent::ComputerOpponent(OpponentMind mind, unsigned seed) : _mind(mind), _random(seed) {}

void ComputerOpponent::observe(const BoardEvent& event) {
    switch (event.kind) {
        case BoardEvent::Kind::Shown:
            remember(event.tag, event.face);
            break;
        case BoardEvent::Kind::Matched:
            // Matched cards leave before the turn ends, so they use up neither room nor random
            // draws in endTurn.
            forget(event.tag);
            forget(event.otherTag);
            endTurn();
            break;
        case BoardEvent::Kind::Missed:
            endTurn();
            break;
        default:
            break;
    }
}

void ComputerOpponent::remember(int tag, const std::string& face) {
    // Dropping the old entry first keeps one entry per tag, so two entries with equal faces are
    // two different cards. It also frees a place, so seeing a known card again pushes no other out
    // of a full memory.
    forget(tag);
    if (_mind.capacity <= 0)
        return;
    if (static_cast<int>(_memory.size()) >= _mind.capacity)
        _memory.erase(_memory.begin());
    _memory.push_back({tag, face, _turn});
}

void ComputerOpponent::forget(int tag) {
    _memory.erase(std::remove_if(_memory.begin(), _memory.end(),
                                 [tag](const Memory& card) { return card.tag == tag; }),
                  _memory.end());
}

void ComputerOpponent::endTurn() {
    // Counting up before the draw makes a card seen in this very turn one turn old, so it can
    // already be lost. With 0.2 per turn, a card seen at turn 3 is lost with chance 0.2 at turn 4
    // and with certainty at turn 8.
    ++_turn;
    if (_mind.forgetPerTurn <= 0.0)
        return;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<Memory> kept;
    for (const Memory& card : _memory) {
        const double lose = std::min(1.0, _mind.forgetPerTurn * (_turn - card.seenAt));
        if (chance(_random) >= lose)
            kept.push_back(card);
    }
    _memory = std::move(kept);
}

const ComputerOpponent::Memory* ComputerOpponent::recall(int tag) const {
    for (const Memory& card : _memory) {
        if (card.tag == tag)
            return &card;
    }
    return nullptr;
}

int ComputerOpponent::randomOf(const std::vector<int>& tags) {
    // Without this, size() - 1 would wrap round to a huge upper bound.
    if (tags.empty())
        return -1;
    std::uniform_int_distribution<std::size_t> pick(0, tags.size() - 1);
    return tags[pick(_random)];
}

int ComputerOpponent::chooseCard(const BoardRules& rules) {
    std::vector<int> turnable;
    std::vector<int> unseen;
    for (int tag : rules.cardTags()) {
        if (!rules.canTurn(tag))
            continue;
        turnable.push_back(tag);
        // A card that was shown but has since been forgotten counts as unseen again.
        if (!recall(tag))
            unseen.push_back(tag);
    }
    if (turnable.empty())
        return -1;
    auto canTurn = [&turnable](int tag) {
        return std::find(turnable.begin(), turnable.end(), tag) != turnable.end();
    };

    const std::vector<int>& open = rules.openCards();
    if (open.size() == 1) {
        // The second card: the open card's partner when it remembers one.
        if (const Memory* first = recall(open[0])) {
            for (const Memory& card : _memory) {
                // The tag test keeps the open card from being its own partner.
                if (card.tag != first->tag && card.face == first->face && canTurn(card.tag))
                    return card.tag;
            }
        }
    } else if (open.empty()) {
        // The first card: one of a pair it remembers.
        for (std::size_t i = 0; i < _memory.size(); ++i) {
            for (std::size_t j = i + 1; j < _memory.size(); ++j) {
                if (_memory[i].face == _memory[j].face && canTurn(_memory[i].tag) &&
                    canTurn(_memory[j].tag))
                    return _memory[i].tag;
            }
        }
    }
    return randomOf(unseen.empty() ? turnable : unseen);
}
