#include "game/PerfectMemory.h"

#include <algorithm>
#include <limits>

namespace {
constexpr double kNone = std::numeric_limits<double>::infinity();
}

PerfectMemory::PerfectMemory(int maxCards) : _maxCards(std::max(0, maxCards)) {
    const int side = _maxCards + 1;
    _values.assign(static_cast<size_t>(side * side * side), -1.0);
    // States in order of cards left on the board, then of unseen cards: every turn leads to
    // fewer cards left, or to as many with fewer of them unseen.
    for (int left = 0; left <= _maxCards; left += 2) {
        for (int unseen = 0; unseen <= left; ++unseen) {
            for (int singles = unseen % 2; singles <= unseen; singles += 2) {
                const int rest = left - unseen - singles;
                if (rest < 0 || rest % 2 != 0)
                    continue;
                const int pairs = rest / 2;
                double best = 0.0;
                if (left > 0) {
                    best = kNone;
                    for (Choice first : {Choice::Unseen, Choice::Single, Choice::Paired})
                        best = std::min(best, afterFirst(unseen, singles, pairs, first));
                }
                _values[static_cast<size_t>(index(unseen, singles, pairs))] = best;
            }
        }
    }
}

int PerfectMemory::index(int unseen, int singles, int knownPairs) const {
    const int side = _maxCards + 1;
    return (unseen * side + singles) * side + knownPairs;
}

double PerfectMemory::value(int unseen, int singles, int knownPairs) const {
    if (unseen < 0 || singles < 0 || knownPairs < 0 || unseen > _maxCards || singles > _maxCards ||
        knownPairs > _maxCards || singles > unseen)
        return kNone;
    const double v = _values[static_cast<size_t>(index(unseen, singles, knownPairs))];
    return v < 0 ? kNone : v;
}

double PerfectMemory::expected(int unseen, int singles, int knownPairs) const {
    return value(unseen, singles, knownPairs);
}

double PerfectMemory::afterFirst(int u, int k, int p, Choice first) const {
    switch (first) {
        case Choice::Unseen: {
            if (u < 1)
                return kNone;
            double total = 0.0;
            // It shows the partner of a single: both are known now.
            if (k > 0)
                total += k / double(u) * bestSecond(u - 1, k - 1, p + 1, false);
            // It shows a face never seen: a new single.
            if (u - k > 0)
                total += (u - k) / double(u) * bestSecond(u - 1, k + 1, p, true);
            return total;
        }
        case Choice::Single:
            return k < 1 ? kNone : bestSecond(u, k, p, true);
        case Choice::Paired:
            return p < 1 ? kNone : bestSecond(u, k, p, false);
        case Choice::Partner:
            return kNone;
    }
    return kNone;
}

double PerfectMemory::bestSecond(int u, int k, int p, bool firstSingle) const {
    // Turning a seen card that cannot match spends a turn and learns nothing: never best.
    return std::min(afterSecond(u, k, p, firstSingle, Choice::Partner),
                    afterSecond(u, k, p, firstSingle, Choice::Unseen));
}

double PerfectMemory::afterSecond(int u, int k, int p, bool firstSingle, Choice second) const {
    switch (second) {
        case Choice::Partner:
            return firstSingle ? kNone : 1.0 + value(u, k, p - 1);
        case Choice::Unseen: {
            if (u < 1)
                return kNone;
            double total = 0.0;
            if (firstSingle) {
                // The first card is one of the k singles; its partner is among the u unseen.
                total += 1.0 / u * (1.0 + value(u - 1, k - 1, p));
                if (k - 1 > 0)
                    total += (k - 1) / double(u) * (1.0 + value(u - 1, k - 1, p + 1));
                if (u - k > 0)
                    total += (u - k) / double(u) * (1.0 + value(u - 1, k + 1, p));
            } else {
                if (k > 0)
                    total += k / double(u) * (1.0 + value(u - 1, k - 1, p + 1));
                if (u - k > 0)
                    total += (u - k) / double(u) * (1.0 + value(u - 1, k + 1, p));
            }
            return total;
        }
        case Choice::Single:
        case Choice::Paired:
            return 1.0 + value(u, k, p);
    }
    return kNone;
}
