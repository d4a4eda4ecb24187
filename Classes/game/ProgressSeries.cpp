/*
 * Picks the newest games of one board size from the history and turns them into plot points and a
 * short ranking of forgotten pets. Grades and slips are taken from the stored entries, while the
 * pets are found by replaying each record through reviewMemory and adding up the counts.
 */
#include "game/ProgressSeries.h"

#include <algorithm>

#include "game/PerfectMemory.h"

namespace {

// Adds counts of `pets` into `into`, one entry per set and face, first seen first.
void addPets(std::vector<ForgottenPet>& into, const std::vector<ForgottenPet>& pets) {
    for (const ForgottenPet& pet : pets) {
        auto it = std::find_if(into.begin(), into.end(), [&pet](const ForgottenPet& p) {
            return p.setId == pet.setId && p.face == pet.face;
        });
        if (it == into.end())
            into.push_back(pet);
        else
            it->count += pet.count;
    }
}

void sortByCount(std::vector<ForgottenPet>& pets) {
    // The stable sort keeps equal counts in the order in which addPets first met them.
    std::stable_sort(pets.begin(), pets.end(), [](const ForgottenPet& a, const ForgottenPet& b) {
        return a.count > b.count;
    });
}

}  // namespace

std::vector<ForgottenPet> forgottenPets(const GameRecord& record, const MemoryReview& review) {
    std::vector<ForgottenPet> pets;
    // The two cards of a pair share a face and merge into one entry: forgotten twice and once,
    // they give a count of 3.
    for (size_t i = 0; i < review.forgotten.size() && i < record.faces.size(); ++i) {
        if (review.forgotten[i] > 0)
            addPets(pets, {{record.setId, record.faces[i], review.forgotten[i]}});
    }
    sortByCount(pets);
    return pets;
}

ProgressSeries progressSeries(const std::vector<HistoryEntry>& history, int boardSize,
                              const PerfectMemory& perfect) {
    ProgressSeries series;
    std::vector<const HistoryEntry*> shown;
    // Walks from the back, where the newest games are, to stop at the limit, then restores the
    // order. The pointers refer into history, which must not change meanwhile.
    for (auto it = history.rbegin(); it != history.rend() && shown.size() < kProgressGames; ++it)
        if (it->record.boardSize == boardSize)
            shown.push_back(&*it);
    std::reverse(shown.begin(), shown.end());
    for (const HistoryEntry* entry : shown) {
        series.games.push_back({entry->grade, entry->record.timePlayed, entry->slips});
        addPets(series.forgotten,
                forgottenPets(entry->record, reviewMemory(entry->record, perfect)));
    }
    sortByCount(series.forgotten);
    // Cutting has to wait until all games are added and sorted, or a pet forgotten often in later
    // games could be lost.
    if (series.forgotten.size() > static_cast<size_t>(kForgottenPetsShown))
        series.forgotten.resize(kForgottenPetsShown);
    return series;
}
