/*
 * Builds small JSON player records and runs them through a three-way merge: base is the copy both
 * sides started from, theirs the newer record, ours the local one. A table of cases checks one
 * progress value per merge, then a last merge checks the task bits and plain members together.
 * GameData::achiSets is shared global state, so the test replaces it for the table of cases and
 * puts it back afterwards.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "content/GameData.h"
#include "economy/ProgressMerge.h"
#include "framework/ZunJson.h"

namespace {

// Values not listed are 0. Indexes are not checked and must lie in 0 to 70. The extra text is
// spliced in after the bits' closing quote, so it has to begin with its own comma.
std::string record(const std::vector<std::pair<int, int>>& values, const std::string& bits,
                   const std::string& extra = "") {
    std::vector<int> list(71, 0);
    for (const auto& [index, value] : values)
        list[static_cast<size_t>(index)] = value;
    std::string text = R"({"uid":5,"version":4,"_user_progress_values":[)";
    for (size_t i = 0; i < list.size(); ++i)
        text += (i ? "," : "") + std::to_string(list[i]);
    return text + R"(],"_user_progress_bits":")" + bits + "\"" + extra + "}";
}

// The local changes since the backend's copy go on top of another device's newer record, each
// kind of value by its own rule.
TEST(ProgressMerge, LocalChangesGoOnTopOfTheNewerRecordByKind) {
    const GameTable saved = GameData::achiSets;
    GameData::achiSets = {engine::ValueVector{engine::Value(41), engine::Value(0)}};  // level at 42
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> base, theirs, ours;
        int index;
        int expected;
    };
    // Coins add the local change: 5000 + (350 - 300) = 5050, while 0 + (5 - 10) is held at 0. The
    // level case expects 2, where adding changes would give 2 + (2 - 1) = 3.
    const Case cases[] = {
        {"coins: the amounts both devices changed them by",
         {{21, 300}},
         {{21, 5000}},
         {{21, 350}},
         21,
         5050},
        {"coins spent here come off theirs", {{21, 300}}, {{21, 5000}}, {{21, 100}}, 21, 4800},
        {"never below zero", {{22, 10}}, {{22, 0}}, {{22, 5}}, 22, 0},
        {"trophies", {{20, 7}}, {{20, 9}}, {{20, 10}}, 20, 12},
        {"owned sets: a union of both masks", {{30, 1}}, {{30, 1 | 4}}, {{30, 1 | 2}}, 30, 7},
        {"an achievement level: the higher", {{42, 1}}, {{42, 2}}, {{42, 2}}, 42, 2},
        {"a gift time changed here wins", {{7, 100}}, {{7, 200}}, {{7, 300}}, 7, 300},
        {"a gift time changed only there stays", {{7, 100}}, {{7, 200}}, {{7, 100}}, 7, 200},
        {"a counter unchanged here stays theirs", {{41, 3}}, {{41, 8}}, {{41, 3}}, 41, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document base, theirs, ours, out;
        ASSERT_TRUE(parseJson(record(c.base, "0"), base));
        ASSERT_TRUE(parseJson(record(c.theirs, "0"), theirs));
        ASSERT_TRUE(parseJson(record(c.ours, "0"), ours));
        // Base and ours keep version 4, so a 9 in the result can only come from theirs.
        theirs["version"] = 9;
        mergeRecordChanges(theirs, ours, base, out);
        ASSERT_TRUE(out.IsObject());
        EXPECT_EQ(out["_user_progress_values"][static_cast<rapidjson::SizeType>(c.index)].GetInt(),
                  c.expected);
        EXPECT_EQ(out["version"].GetInt(), 9);
    }
    GameData::achiSets = saved;

    // Task bits as a union; a value changed here wins, one changed only there stays.
    rapidjson::Document base, theirs, ours, out;
    ASSERT_TRUE(parseJson(record({}, "0000", R"(,"_gs_name":"A","lang":1)"), base));
    ASSERT_TRUE(parseJson(record({}, "0101", R"(,"_gs_name":"A","lang":3)"), theirs));
    ASSERT_TRUE(parseJson(record({}, "1001", R"(,"_gs_name":"Bea","lang":1)"), ours));
    mergeRecordChanges(theirs, ours, base, out);
    // Position by position, 0101 or 1001 gives 1101.
    EXPECT_STREQ(out["_user_progress_bits"].GetString(), "1101");
    EXPECT_STREQ(out["_gs_name"].GetString(), "Bea");
    EXPECT_EQ(out["lang"].GetInt(), 3);
}

}  // namespace
