/*
 * Checks Value, which holds one of several kinds of data, and ValueMap, which keeps its entries in
 * insertion order. Tables of cases run the conversions between kinds, giving the expected int,
 * double, bool and text for each input. The tests after them cover equality, deep copies,
 * assignment from a value's own child and access to a container on a value of another kind. The
 * map tests then check that lookups and iteration still agree after entries are replaced or
 * erased.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Value.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// The expected results for one text. There is no float column because the test derives it from the
// double.
struct TextCase {
    const char* text;
    int asInt;
    double asDouble;
    bool asBool;
};

// Table cells are text; every consumer conversion is read off the same cell.
const TextCase kTextCases[] = {
    {"42", 42, 42.0, true},
    {"-17", -17, -17.0, true},
    {"+8", 8, 8.0, true},
    {"007", 7, 7.0, true},
    {"12abc", 12, 12.0, true},
    {"3.75", 3, 3.75, true},
    {"-0.5", 0, -0.5, true},
    {"1e3", 1, 1000.0, true},
    {"  5", 5, 5.0, true},
    {"abc", 0, 0.0, true},
    {"", 0, 0.0, true},
    {"-", 0, 0.0, true},
    {"+-3", 0, 0.0, true},
    {"0", 0, 0.0, false},
    {"false", 0, 0.0, false},
    {"FALSE", 0, 0.0, true},
    {"true", 0, 0.0, true},
    {"0.0", 0, 0.0, true},
    {"99999999999999999999", INT_MAX, 1e20, true},
    {"-99999999999999999999", INT_MIN, -1e20, true},
    {"2147483647", INT_MAX, 2147483647.0, true},
    {"-2147483648", INT_MIN, -2147483648.0, true},
    {"2147483648", INT_MAX, 2147483648.0, true},
};

// The int reading takes leading digits and stops, so "1e3" gives 1 while the double reading gives
// 1000. Text without a number gives 0, and "2147483648", one past the int range, is clamped to
// INT_MAX. Just "0" and the exact text "false" are false, so "FALSE", "0.0" and even the empty
// text are true.
TEST(ValueTest, TextCellConversions) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        Value v(c.text);
        EXPECT_EQ(v.getType(), Value::Type::STRING);
        EXPECT_EQ(v.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(v.asFloat(), static_cast<float>(c.asDouble));
        EXPECT_EQ(v.asBool(), c.asBool);
        EXPECT_EQ(v.asString(), c.text);
    }
}

TEST(ValueTest, HugeExponentTextReadsAsInfinityOrZero) {
    // A number too large for a double becomes infinity and one too small becomes 0, without an
    // error.
    EXPECT_TRUE(std::isinf(Value("1e400").asDouble()));
    EXPECT_EQ(Value("1e-400").asDouble(), 0.0);
}

// Like TextCase but starting from a ready Value, with the text form as a further expected result.
struct NumberCase {
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

TEST(ValueTest, NumberAndBoolConversions) {
    // Fractions are cut towards zero, so -2.9 gives -2. The float 0.1 prints as "0.1" although
    // widening it to double gives a slightly different number, so the text has to be made at float
    // precision. Null and container values convert to 0, false and empty text.
    const NumberCase cases[] = {
        {Value(5), 5, 5.0, true, "5"},
        {Value(-3), -3, -3.0, true, "-3"},
        {Value(0), 0, 0.0, false, "0"},
        {Value(2.5f), 2, 2.5, true, "2.5"},
        {Value(-2.9), -2, -2.9, true, "-2.9"},
        {Value(3.0), 3, 3.0, true, "3"},
        {Value(0.1f), 0, static_cast<double>(0.1f), true, "0.1"},
        {Value(0.1), 0, 0.1, true, "0.1"},
        {Value(1e20), INT_MAX, 1e20, true, "1e+20"},
        {Value(-1e20), INT_MIN, -1e20, true, "-1e+20"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(false), 0, 0.0, false, "false"},
        {Value(), 0, 0.0, false, ""},
        {Value(ValueVector{Value(1)}), 0, 0.0, false, ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE("as text: " + c.asString);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    // NaN has no int equivalent, and a plain cast would be undefined behaviour, so 0 is the
    // required result.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
}

TEST(ValueTest, FloatTextRoundTrips) {
    for (double d : {0.1, 1.0 / 3.0, 123456.789, 1e-7, 6.02214076e23}) {
        // Exact equality is intended: the text must carry enough digits to restore the same
        // double, which a fixed six digits would not do for 123456.789.
        EXPECT_EQ(Value(Value(d).asString()).asDouble(), d);
    }
    for (float f : {0.1f, 1.0f / 3.0f, 0.2f, 16777216.0f}) {
        EXPECT_EQ(Value(Value(f).asString()).asFloat(), f);
    }
}

TEST(ValueTest, TypeQueries) {
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    EXPECT_EQ(Value(1).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::FLOAT);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::DOUBLE);
    EXPECT_EQ(Value(true).getType(), Value::Type::BOOLEAN);
    // A string literal converts to bool more readily than to std::string under the overload rules,
    // so this fails if the constructor for C strings is missing.
    EXPECT_EQ(Value("x").getType(), Value::Type::STRING);
    EXPECT_EQ(Value(std::string("x")).getType(), Value::Type::STRING);
    EXPECT_EQ(Value(ValueVector{}).getType(), Value::Type::VECTOR);
    EXPECT_EQ(Value(ValueMap{}).getType(), Value::Type::MAP);
}

TEST(ValueTest, EqualityComparesKindAndContent) {
    EXPECT_EQ(Value(1), Value(1));
    EXPECT_NE(Value(1), Value(2));
    // There is no numeric comparison across kinds: 1 and 1.0 differ although they convert to the
    // same int.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    EXPECT_EQ(Value(), Value());
    EXPECT_EQ(Value(ValueVector{Value(1), Value("b")}), Value(ValueVector{Value(1), Value("b")}));
    EXPECT_NE(Value(ValueVector{Value(1), Value("b")}), Value(ValueVector{Value("b"), Value(1)}));
    ValueMap ab{{"a", Value(1)}, {"b", Value(2)}};
    ValueMap ba{{"b", Value(2)}, {"a", Value(1)}};
    EXPECT_EQ(Value(ab), Value(ab));
    EXPECT_NE(Value(ab), Value(ba));  // order is part of an ordered map's content
}

TEST(ValueTest, CopiesAreDeepAndIndependent) {
    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value(2)})}});
    Value copy = original;
    // The accessors return references into the copy, so this changes the nested list in place. Had
    // the copy shared its content, the original would grow to three elements too.
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);

    Value moved = std::move(copy);
    EXPECT_EQ(moved.asValueMap().at("list").asValueVector().size(), 3u);
}

TEST(ValueTest, AssignmentFromOwnChild) {
    Value v(ValueVector{Value(ValueVector{Value("inner")})});
    // The value goes from a list holding a list to just the inner list. The source has to be taken
    // out before the old content is destroyed, or the assignment would read freed memory.
    v = v.asValueVector()[0];  // the source lives inside the target
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    ASSERT_EQ(v.asValueVector().size(), 1u);
    EXPECT_EQ(v.asValueVector()[0].asString(), "inner");

    Value m(ValueMap{{"k", Value(ValueMap{{"x", Value(7)}})}});
    // The move form carries the same risk, since clearing the target first would destroy the map
    // being moved from.
    m = std::move(m.asValueMap()["k"]);
    EXPECT_EQ(m.asValueMap().at("x").asInt(), 7);
}

TEST(ValueTest, ContainerAccessOnOtherKinds) {
    // Being const, this value cannot change its kind, so the accessors answer with an empty
    // container.
    const Value text("abc");
    EXPECT_TRUE(text.asValueVector().empty());
    EXPECT_TRUE(text.asValueMap().empty());

    Value filled;
    // Non-const access turns a value of another kind into an empty container of the requested one,
    // ready to be filled.
    filled.asValueMap()["a"] = Value(1);
    EXPECT_EQ(filled.getType(), Value::Type::MAP);
    EXPECT_EQ(filled.asValueMap().at("a").asInt(), 1);

    Value list(5);
    // The old 5 is dropped rather than becoming the first element, so the list holds just the 2.
    list.asValueVector().push_back(Value(2));
    EXPECT_EQ(list, Value(ValueVector{Value(2)}));
}

TEST(ValueMapTest, KeepsInsertionOrderAndReplacesInPlace) {
    ValueMap map;
    map["zebra"] = Value(1);
    map["apple"] = Value(2);
    map["mango"] = Value(3);
    // Assigning to an existing key, by index or by set, changes the value where it stands; a new
    // key goes to the end.
    map["apple"] = Value("replaced");
    map.set("zebra", Value(10));
    map.set("kiwi", Value(4));

    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"zebra", "apple", "mango", "kiwi"}));
    EXPECT_EQ(map.at("apple").asString(), "replaced");
    EXPECT_EQ(map.at("zebra").asInt(), 10);
    EXPECT_EQ(map.size(), 4u);
}

TEST(ValueMapTest, EraseKeepsOrderAndLookupsStayRight) {
    ValueMap map{{"a", Value(1)}, {"b", Value(2)}, {"c", Value(3)}, {"d", Value(4)}};
    // The result is the number of entries removed, so erasing the same key again returns 0.
    EXPECT_EQ(map.erase("b"), 1u);
    EXPECT_EQ(map.erase("b"), 0u);
    EXPECT_EQ(map.count("b"), 0u);
    // Entries after the erased one moved; their lookups must still find them.
    EXPECT_EQ(map.at("c").asInt(), 3);
    EXPECT_EQ(map.at("d").asInt(), 4);
    EXPECT_EQ(map.find("d")->first, "d");
    map["b"] = Value(20);  // comes back at the end
    std::vector<std::string> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "c", "d", "b"}));

    // Erasing through an iterator returns the entry that follows, which lets a loop remove entries
    // as it goes.
    auto next = map.erase(map.find("a"));
    EXPECT_EQ(next->first, "c");
    EXPECT_EQ(map.at("b").asInt(), 20);
}

TEST(ValueMapTest, MissingKeys) {
    ValueMap map{{"a", Value(1)}};
    const ValueMap& view = map;
    // Reading a missing key through a const map gives a null Value, whereas indexing would insert
    // the key.
    EXPECT_TRUE(view.at("missing").isNull());
    EXPECT_EQ(view.find("missing"), view.end());
    EXPECT_EQ(map.count("missing"), 0u);
    EXPECT_EQ(map.size(), 1u);  // lookups insert nothing
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.count("a"), 0u);
}

TEST(ValueMapTest, ManyKeysStayConsistent) {
    ValueMap map;
    for (int i = 0; i < 500; ++i) {
        map["k" + std::to_string(i)] = Value(i);
    }
    // Removing each even number shifts the remaining entries again and again, which would expose
    // any lookup position left out of date. The odd keys 1 to 499 stay, 250 in all.
    for (int i = 0; i < 500; i += 2) {
        map.erase("k" + std::to_string(i));
    }
    ASSERT_EQ(map.size(), 250u);
    int expected = 1;
    for (const auto& [key, value] : map) {
        EXPECT_EQ(key, "k" + std::to_string(expected));
        // Looking the key up while iterating compares the two ways of reaching an entry.
        EXPECT_EQ(map.at(key).asInt(), expected);
        expected += 2;
    }
}

}  // namespace
