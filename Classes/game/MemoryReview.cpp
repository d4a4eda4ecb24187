/*
 * Replays a finished game's steps over a model of the cards seen so far and prices the player's
 * choices against the best ones. For the first and second card of a turn, the state is counted and
 * PerfectMemory asked for the cost of the choice and of the best one, before the card is marked as
 * seen. A match takes both cards off the board. A miss is sorted into slip or first-sight miss by
 * what was known when its cards were turned.
 */
#include "game/MemoryReview.h"

#include <algorithm>
#include <cmath>

#include "game/PerfectMemory.h"

namespace {

using Choice = PerfectMemory::Choice;

// What had been seen of the board, card by card.
class SeenBoard {
public:
    explicit SeenBoard(const GameRecord& record)
        : _record(record), _seen(record.faces.size(), false), _gone(record.faces.size(), false) {}

    bool valid(int tag) const { return index(tag) >= 0; }
    bool seen(int tag) const { return valid(tag) && _seen[static_cast<size_t>(index(tag))]; }
    void see(int tag) {
        if (valid(tag))
            _seen[static_cast<size_t>(index(tag))] = true;
    }
    void remove(int tag) {
        if (valid(tag))
            _gone[static_cast<size_t>(index(tag))] = true;
    }
    bool partnerSeen(int tag) const {
        const int partner = _record.partnerOf(tag);
        return partner != 0 && seen(partner);
    }
    // Does not return Partner, as it knows nothing of the turn's first card; reviewMemory sets
    // that kind itself.
    Choice kindOf(int tag) const {
        if (!seen(tag))
            return Choice::Unseen;
        return partnerSeen(tag) ? Choice::Paired : Choice::Single;
    }
    // The counts PerfectMemory takes: unseen cards, seen singles, pairs seen whole.
    void count(int& unseen, int& singles, int& pairs) const {
        unseen = singles = pairs = 0;
        int pairedCards = 0;
        for (size_t i = 0; i < _seen.size(); ++i) {
            if (_gone[i])
                continue;
            const int tag = kFirstCardTag + static_cast<int>(i);
            if (!_seen[i])
                ++unseen;
            else if (partnerSeen(tag))
                ++pairedCards;
            else
                ++singles;
        }
        // A pair seen whole was met at both of its cards, hence the half: with four cards left and
        // one pair seen, pairedCards is 2, giving 2 unseen, 0 singles and 1 pair.
        pairs = pairedCards / 2;
    }

private:
    int index(int tag) const {
        const int i = tag - kFirstCardTag;
        return i >= 0 && i < static_cast<int>(_seen.size()) ? i : -1;
    }

    // A reference, so the record must outlive the board.
    const GameRecord& _record;
    std::vector<bool> _seen;
    std::vector<bool> _gone;
};

}  // namespace

// With 10 perfect turns and 2.5 lost the grade is 100 x 10 / 12.5 = 80.
int memoryGrade(double perfectTurns, double lostTurns) {
    if (perfectTurns <= 0.0)
        return 100;
    const double grade = 100.0 * perfectTurns / (perfectTurns + std::max(0.0, lostTurns));
    return static_cast<int>(std::lround(grade));
}

MemoryReview reviewMemory(const GameRecord& record, const PerfectMemory& perfect) {
    MemoryReview review;
    review.forgotten.assign(record.faces.size(), 0);
    SeenBoard board(record);
    int unseen = 0, singles = 0, pairs = 0;
    board.count(unseen, singles, pairs);
    review.perfectTurns = perfect.expected(unseen, singles, pairs);

    // 0 stands for no card turned yet in this turn; valid tags start at kFirstCardTag.
    int first = 0;
    int second = 0;
    bool firstPartnerSeen = false;
    bool secondSeen = false;
    // PerfectMemory answers infinity for states or choices it has no value for, and infinity minus
    // infinity would turn the whole sum into NaN. The max keeps rounding from giving turns back.
    auto lose = [&review](double value, double best) {
        if (std::isfinite(value) && std::isfinite(best))
            review.lostTurns += std::max(0.0, value - best);
    };
    for (const RecordStep& step : record.steps) {
        switch (step.kind) {
            case RecordStep::Kind::TurnedUp: {
                if (!board.valid(step.tag))
                    break;
                // The counts come before board.see below: afterFirst wants the state before the
                // reveal, while for the second card the first one is already marked as seen, as
                // afterSecond wants it.
                board.count(unseen, singles, pairs);
                if (first == 0) {
                    first = step.tag;
                    firstPartnerSeen = board.partnerSeen(step.tag);
                    lose(perfect.afterFirst(unseen, singles, pairs, board.kindOf(step.tag)),
                         perfect.expected(unseen, singles, pairs));
                } else if (second == 0) {
                    second = step.tag;
                    secondSeen = board.seen(step.tag);
                    const bool firstSingle = !firstPartnerSeen;
                    Choice kind = board.kindOf(step.tag);
                    // kindOf would call this card Paired, which is priced as a wasted turn. With
                    // two known pairs left, the partner costs 1 + 1 = 2 turns, but a card of the
                    // other pair 1 + 2 = 3, so that choice loses 1.
                    if (secondSeen && step.tag == record.partnerOf(first))
                        kind = Choice::Partner;
                    lose(perfect.afterSecond(unseen, singles, pairs, firstSingle, kind),
                         perfect.bestSecond(unseen, singles, pairs, firstSingle));
                }
                board.see(step.tag);
                break;
            }
            case RecordStep::Kind::Matched:
                board.remove(step.tag);
                board.remove(step.other);
                first = second = 0;
                break;
            case RecordStep::Kind::Missed: {
                // Both flags date from before their card was revealed, so this turn's own reveals
                // do not count as knowledge.
                const bool slip = firstPartnerSeen || secondSeen;
                if (slip) {
                    ++review.slips;
                    auto mark = [&review](int tag) {
                        const int i = tag - kFirstCardTag;
                        if (i >= 0 && i < static_cast<int>(review.forgotten.size()))
                            ++review.forgotten[static_cast<size_t>(i)];
                    };
                    // One slip can mark two cards: the partner that was not found and the second
                    // card that was known not to match.
                    if (firstPartnerSeen)
                        mark(record.partnerOf(first));
                    if (secondSeen)
                        mark(second);
                } else {
                    ++review.firstSightMisses;
                }
                first = second = 0;
                break;
            }
            case RecordStep::Kind::Swapped:
            case RecordStep::Kind::Slid:
                // The cards keep their tags: what was seen moves with them.
                break;
        }
    }
    review.grade = memoryGrade(review.perfectTurns, review.lostTurns);
    return review;
}
