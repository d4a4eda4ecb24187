/*
 * Checks that property-list XML turns into an insertion-ordered ValueMap and that written maps
 * turn back into equal ones. The reader tests feed literal text to readPlist, then compare both
 * the key order and the kind and content of the values. Malformed input is judged on two results
 * together, an empty map and a filled error string. The writer tests need no expected XML: they
 * pass the output of writePlist straight back to readPlist, so they depend on the reader being
 * right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/PlistReader.h"

using engine::readPlist;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::writePlist;

namespace {

// Wraps a body in the XML declaration, doctype and plist element, so a case states just its root
// value. The fixed tail after the body is ten characters long, which the truncation case below
// relies on.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist SYSTEM \"PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Gathers keys in iteration order, so comparing the result with a list checks the order as well as
// the set of names.
std::vector<std::string> keysOf(const ValueMap& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

// The frame names run zeta, alpha, mid, so a reader that sorted its keys would be caught. The data
// element is split over indented lines to show what happens to the whitespace inside it.
const char* const kSheet = R"(<dict>
    <key>frames</key>
    <dict>
        <key>zeta.png</key>
        <dict>
            <key>frame</key><string>{{2,2},{64,64}}</string>
            <key>rotated</key><true/>
        </dict>
        <key>alpha.png</key>
        <dict>
            <key>frame</key><string>{{68,2},{32,32}}</string>
            <key>rotated</key><false/>
        </dict>
        <key>mid.png</key>
        <dict/>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string>
        <key>scale</key><real>0.5</real>
        <key>negative</key><integer>-12</integer>
        <key>big</key><integer>4294967296</integer>
        <key>made</key><date>2024-01-02T03:04:05Z</date>
        <key>blob</key><data>
            aGVs
            bG8=
        </data>
        <key>list</key>
        <array>
            <integer>1</integer>
            <string>two</string>
            <array/>
        </array>
        <key>text</key><string>a &amp; b &lt;c&gt;</string>
        <key>blank</key><string>  </string>
        <key>empty</key><string/>
    </dict>
</dict>)";

TEST(PlistReaderTest, ReadsAllKindsInFileOrder) {
    // Starting with a non-empty string proves that a successful read clears the error instead of
    // leaving it untouched.
    std::string error = "stale";
    ValueMap root = readPlist(plist(kSheet), &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(keysOf(root), (std::vector<std::string>{"frames", "metadata"}));

    const ValueMap& frames = root.at("frames").asValueMap();
    EXPECT_EQ(keysOf(frames), (std::vector<std::string>{"zeta.png", "alpha.png", "mid.png"}));
    EXPECT_EQ(frames.at("zeta.png").asValueMap().at("frame").asString(), "{{2,2},{64,64}}");
    EXPECT_EQ(frames.at("zeta.png").asValueMap().at("rotated"), Value(true));
    EXPECT_EQ(frames.at("alpha.png").asValueMap().at("rotated"), Value(false));
    EXPECT_EQ(frames.at("mid.png").getType(), Value::Type::MAP);

    const ValueMap& meta = root.at("metadata").asValueMap();
    EXPECT_EQ(meta.at("format"), Value(2));
    EXPECT_EQ(meta.at("textureFileName"), Value("sheet.png"));
    EXPECT_EQ(meta.at("scale"), Value(0.5));
    EXPECT_EQ(meta.at("negative"), Value(-12));
    // 4294967296 is 2 to the power 32 and does not fit a 32-bit int, so the integer element is
    // expected as a double rather than a clamped or wrapped int.
    EXPECT_EQ(meta.at("big"), Value(4294967296.0));
    EXPECT_EQ(meta.at("made"), Value("2024-01-02T03:04:05Z"));
    // Data is kept as its encoded text with the line breaks and indentation removed, not decoded
    // into bytes. Dates likewise stay as plain strings.
    EXPECT_EQ(meta.at("blob"), Value("aGVsbG8="));
    EXPECT_EQ(meta.at("list"), Value(ValueVector{Value(1), Value("two"), Value(ValueVector{})}));
    EXPECT_EQ(meta.at("text"), Value("a & b <c>"));
    // Whitespace is content inside a string element, so the two spaces must survive even though
    // whitespace between elements is ignored.
    EXPECT_EQ(meta.at("blank"), Value("  "));
    EXPECT_EQ(meta.at("empty"), Value(""));
}

// A bare dict is accepted as the root. For a repeated key the last value wins but the first
// position stays: b, a, b reads as b = 3 followed by a = 2.
TEST(PlistReaderTest, RootDictWithoutPlistElementAndRepeatedKey) {
    ValueMap root = readPlist(
        "<dict><key>b</key><integer>1</integer><key>a</key><integer>2</integer>"
        "<key>b</key><integer>3</integer></dict>");
    EXPECT_EQ(keysOf(root), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(root.at("b").asInt(), 3);
}

TEST(PlistReaderTest, BadInputReadsAsEmptyMap) {
    const std::string full = plist(kSheet);
    // The binary case passes its length, 12, because the text holds a zero byte that would
    // otherwise end the string after "bplist00". Cutting 12 characters from the full text removes
    // the ten-character tail and the last two characters of the root's closing dict tag, so the
    // damage lies at the very end. The later cases are well-formed XML that breaks the plist rules
    // instead.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty text", ""},
        {"not XML", "frames = { a = 1; };"},
        {"binary bytes", std::string("bplist00\0\x01\x02\xff", 12)},
        {"truncated", full.substr(0, full.size() / 2)},
        {"truncated at the end", full.substr(0, full.size() - 12)},
        {"root is an array", plist("<array><integer>1</integer></array>")},
        {"root is a string", plist("<string>x</string>")},
        {"empty plist", "<plist version=\"1.0\"/>"},
        {"unknown element", plist("<dict><key>a</key><number>1</number></dict>")},
        {"integer that is text", plist("<dict><key>a</key><integer>abc</integer></dict>")},
        {"integer with a fraction", plist("<dict><key>a</key><integer>1.5</integer></dict>")},
        {"empty integer", plist("<dict><key>a</key><integer/></dict>")},
        {"real that is text", plist("<dict><key>a</key><real>half</real></dict>")},
        {"key without value", plist("<dict><key>a</key></dict>")},
        {"two keys in a row", plist("<dict><key>a</key><key>b</key><true/></dict>")},
        {"value without key", plist("<dict><string>x</string></dict>")},
        {"bad element deep inside",
         plist("<dict><key>a</key><array><dict><key>b</key><foo/></dict></array></dict>")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        ValueMap map = readPlist(text, &error);
        // One bad element anywhere discards the whole map: callers get no partial result, even
        // when the error sits inside a nested array.
        EXPECT_TRUE(map.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(PlistReaderTest, DeepNestingIsRefusedNotOverflowed) {
    std::string body;
    // At 100000 levels, a reader that recursed once per element without a limit could exhaust the
    // stack. The input is balanced, so the depth itself is what must be refused.
    for (int i = 0; i < 100000; ++i) {
        body += "<array>";
    }
    for (int i = 0; i < 100000; ++i) {
        body += "</array>";
    }
    std::string error;
    EXPECT_TRUE(readPlist(plist("<dict><key>deep</key>" + body + "</dict>"), &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(PlistWriterTest, WrittenMapReadsBackEqual) {
    ValueMap inner{{"x", Value(1.25f)}, {"flag", Value(false)}};
    // The values cover what XML tends to alter: markup characters, a lone space, empty text and
    // carriage returns. A conforming parser turns a raw carriage return into a newline, so the
    // "lines" entry comes back equal only if the writer protects it.
    ValueMap map{
        {"int", Value(-7)},
        {"double", Value(0.1)},
        {"true", Value(true)},
        {"text", Value("<tag> & \"quotes\" 'single'")},
        {"blank", Value(" ")},
        {"empty", Value("")},
        {"unicode", Value("Žluťoučký kůň 🐶")},
        {"lines", Value("one\ntwo\tthree\r\nfour\rfive")},
        {"list", Value(ValueVector{Value(1), Value("a"), Value(ValueMap{})})},
        {"inner", Value(inner)},
    };
    map["zzz first inserted last"] = Value(1);
    std::string error;
    ValueMap back = readPlist(writePlist(map), &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(keysOf(back), keysOf(map));
    for (const auto& [key, value] : map) {
        SCOPED_TRACE(key);
        const Value& read = back.at(key);
        // Equality compares the kind too, so a map holding a float cannot equal its copy holding a
        // double. The inner map is therefore checked entry by entry, while the other entries are
        // compared whole.
        if (value.getType() == Value::Type::MAP) {
            // Floats come back as doubles holding the same number.
            EXPECT_FLOAT_EQ(read.asValueMap().at("x").asFloat(), 1.25f);
            EXPECT_EQ(read.asValueMap().at("flag"), Value(false));
        } else {
            EXPECT_EQ(read, value);
        }
    }
}

TEST(PlistWriterTest, NoneIsWrittenAsEmptyString) {
    ValueMap map;
    // Indexing a missing key inserts it with a null Value. The kind is not kept on the way through
    // the file: it comes back as an empty string.
    map["nothing"];
    EXPECT_EQ(readPlist(writePlist(map)).at("nothing"), Value(""));
}

}  // namespace
