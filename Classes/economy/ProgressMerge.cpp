/*
 * Merges a player record three ways: out starts as a copy of theirs, plain members that ours
 * changed since base replace their counterparts, and last the value list and the bit text are
 * rebuilt entry by entry. The index of a value picks its rule, so an index must mean the same in
 * all three records.
 */
#include "economy/ProgressMerge.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "content/GameData.h"
#include "economy/UserProgressManager.h"

namespace {

constexpr const char* kValuesKey = "_user_progress_values";
constexpr const char* kBitsKey = "_user_progress_bits";
constexpr int kOwnedSets = 30;
// Values that are a time or an id, not an amount: the local one wins where it changed.
constexpr int kLatestWins[] = {7, 8, 9, 31, 32, 33};

// An entry that is not an integer becomes 0 instead of being skipped, so later entries keep their
// index. A missing list gives an empty vector, which at() reads as zeros.
std::vector<int64_t> intsOf(const rapidjson::Value& record) {
    std::vector<int64_t> out;
    auto it = record.FindMember(kValuesKey);
    if (it == record.MemberEnd() || !it->value.IsArray())
        return out;
    for (const rapidjson::Value& v : it->value.GetArray())
        out.push_back(v.IsInt64() ? v.GetInt64() : 0);
    return out;
}

std::string textOf(const rapidjson::Value& record, const char* key) {
    auto it = record.FindMember(key);
    return it != record.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}

// The progress indices that hold an achievement's claimed level (its row's base + 1).
std::set<int> levelIndices() {
    std::set<int> out;
    for (const engine::ValueVector& row : GameData::achiSets) {
        if (row.empty())
            continue;
        const int base = row[0].asInt();
        // Base 69 gives index 70, the last one; base 70 is left out because 71 lies past the list.
        if (base >= 0 && base + 1 < UserProgressManager::kCount)
            out.insert(base + 1);
    }
    return out;
}

int64_t at(const std::vector<int64_t>& list, size_t i) {
    return i < list.size() ? list[i] : 0;
}

// For an amount with base 100, theirs 150 and ours 70, the result is 150 + (70 - 100) = 120; with
// theirs 20 it would be -10 and stops at 0.
rapidjson::Value mergedValues(const rapidjson::Value& theirs, const rapidjson::Value& ours,
                              const rapidjson::Value& base, rapidjson::Document::AllocatorType& a) {
    const std::vector<int64_t> t = intsOf(theirs);
    const std::vector<int64_t> o = intsOf(ours);
    const std::vector<int64_t> b = intsOf(base);
    const std::set<int> levels = levelIndices();
    rapidjson::Value out(rapidjson::kArrayType);
    for (size_t i = 0; i < std::max(t.size(), o.size()); ++i) {
        const int index = static_cast<int>(i);
        int64_t value = 0;
        // Owned sets are a bit mask: theirs 5 and ours 6 give 7.
        if (index == kOwnedSets) {
            value = at(t, i) | at(o, i);
        } else if (levels.count(index)) {
            // Adding changes would count one level twice: from base 1, both sides at 2 would give
            // 3, where the maximum keeps 2.
            value = std::max(at(t, i), at(o, i));
        } else if (std::find(std::begin(kLatestWins), std::end(kLatestWins), index) !=
                   std::end(kLatestWins)) {
            value = at(o, i) != at(b, i) ? at(o, i) : at(t, i);
        } else {
            // An amount: theirs plus what it changed by here, never below zero.
            value = std::max<int64_t>(0, at(t, i) + (at(o, i) - at(b, i)));
        }
        // Int-sized values are summed in 64 bits and clamped before narrowing, so a large total
        // stops at INT_MAX instead of wrapping.
        out.PushBack(static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)), a);
    }
    return out;
}

// A position past the end of the shorter text counts as clear: "110" and "0001" give "1101".
std::string mergedBits(const std::string& theirs, const std::string& ours) {
    std::string out(std::max(theirs.size(), ours.size()), '0');
    for (size_t i = 0; i < out.size(); ++i) {
        const bool set =
            (i < theirs.size() && theirs[i] == '1') || (i < ours.size() && ours[i] == '1');
        out[i] = set ? '1' : '0';
    }
    return out;
}

// RapidJSON moves value on assignment, so its memory must come from doc's allocator. The key is
// copied because the caller's text may die before doc does.
void put(rapidjson::Document& doc, const char* key, rapidjson::Value value) {
    auto it = doc.FindMember(key);
    if (it != doc.MemberEnd())
        it->value = value;
    else
        doc.AddMember(rapidjson::Value(key, doc.GetAllocator()), value, doc.GetAllocator());
}

}  // namespace

void mergeRecordChanges(const rapidjson::Value& theirs, const rapidjson::Value& ours,
                        const rapidjson::Value& base, rapidjson::Document& out) {
    out.CopyFrom(theirs, out.GetAllocator());
    if (!out.IsObject() || !ours.IsObject())
        return;
    auto& a = out.GetAllocator();
    // Only members of ours are visited, so one deleted locally stays in out as theirs has it.
    for (const auto& member : ours.GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (key == "uid" || key == "version" || key == kValuesKey || key == kBitsKey)
            continue;
        // Any other value: the local one where it changed since base.
        bool changed = true;
        if (base.IsObject()) {
            auto was = base.FindMember(member.name);
            changed = was == base.MemberEnd() || was->value != member.value;
        }
        if (changed)
            put(out, key.c_str(), rapidjson::Value(member.value, a));
    }
    if (ours.HasMember(kValuesKey) || theirs.HasMember(kValuesKey))
        put(out, kValuesKey, mergedValues(theirs, ours, base, a));
    if (ours.HasMember(kBitsKey) || theirs.HasMember(kBitsKey)) {
        const std::string bits = mergedBits(textOf(theirs, kBitsKey), textOf(ours, kBitsKey));
        put(out, kBitsKey, rapidjson::Value(bits.c_str(), a));
    }
}
