// Translations: the language codes, the line reader and texts past the end.

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/Translation.h"
#include "framework/Pref.h"

namespace {

// Translation keeps its texts and language in static members, so they outlive a test. The texts
// are emptied before and after each test, because a language that is already loaded is not read
// from its file again.
class TranslationTest : public contenttest::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        Translation::_texts.clear();  // forget what an earlier test loaded
    }
    void TearDown() override {
        Translation::_texts.clear();
        Translation::_lang = 0;
        ContentFixture::TearDown();
    }
};

TEST_F(TranslationTest, EveryLanguageReadsItsOwnFile) {
    // The position is the language number used throughout these tests: 1 is "cs", 11 is "de" and
    // 15 is "ko".
    const char* codes[] = {"en", "cs", "bg", "hr", "hu", "ro", "sk", "sl",
                           "sr", "es", "it", "de", "fr", "nl", "zh", "ko"};
    for (const char* code : codes)
        writeResource(std::string("translation/") + code + ".dsv", std::string("text ") + code);
    // Counting down makes each call a real change of language. Counting up would begin with 0, the
    // number TearDown leaves set.
    for (int language = 15; language >= 0; --language) {
        Translation::setLanguage(language);
        EXPECT_EQ(Translation::getLanguage(), language);
        EXPECT_EQ(Translation::getLanguageIso(), codes[language]);
        EXPECT_EQ(std::string(Translation::text(0)), std::string("text ") + codes[language]);
        // setLanguage also stores the number in the preferences. The default of -1 is no valid
        // language, so a key that was not written fails the check.
        EXPECT_EQ(Pref::getInstance()->getIntegerForKey("lang", -1), language);
    }
}

TEST_F(TranslationTest, LinesAreTextsByNumber) {
    // The text id is the line number from 0. Blanks and tabs at both ends are cut, while inner
    // spaces and semicolons stay. The last line has no line end and still counts, which gives five
    // texts.
    writeResource("translation/de.dsv", "Laden\r\n   \r\n\tOK ; ja \r\n\r\nLetzte %d");
    Translation::setLanguage(11);
    ASSERT_EQ(Translation::getTextCount(), 5u);
    EXPECT_STREQ(Translation::text(0), "Laden");
    EXPECT_STREQ(Translation::text(1), "");  // a blank line still takes its id
    EXPECT_STREQ(Translation::text(2), "OK ; ja");
    EXPECT_STREQ(Translation::text(3), "");
    EXPECT_STREQ(Translation::text(4), "Letzte %d");
    // Past the end and negative ids give an empty text.
    EXPECT_STREQ(Translation::text(5), "");
    EXPECT_STREQ(Translation::text(84), "");
    EXPECT_STREQ(Translation::text(-1), "");
}

TEST_F(TranslationTest, CrLfAndLfGiveTheSameTexts) {
    writeResource("translation/fr.dsv", "Un\nDeux\n\nQuatre\n");
    writeResource("translation/nl.dsv", "Un\r\nDeux\r\n\r\nQuatre\r\n");
    Translation::setLanguage(12);
    // Has to be a copy, because the next setLanguage replaces the contents of _texts.
    std::vector<std::string> lf = Translation::_texts;
    Translation::setLanguage(13);
    EXPECT_EQ(Translation::_texts, lf);
    // The line end after "Quatre" closes the fourth text and does not open an empty fifth one.
    EXPECT_EQ(lf.size(), 4u);
}

TEST_F(TranslationTest, SameLanguageIsReadOnce) {
    writeResource("translation/cs.dsv", "Jedna\n");
    Translation::setLanguage(1);
    // The file changes while the language stays the same, so the old text below shows that no
    // second read took place.
    writeResource("translation/cs.dsv", "Changed\n");
    Translation::setLanguage(1);
    EXPECT_STREQ(Translation::text(0), "Jedna");
    // Another language and back reads the file again.
    Translation::setLanguage(0);
    Translation::setLanguage(1);
    EXPECT_STREQ(Translation::text(0), "Changed");
}

TEST_F(TranslationTest, MissingFileAndBadIndex) {
    Translation::setLanguage(5);
    EXPECT_EQ(Translation::getTextCount(), 0u);
    EXPECT_STREQ(Translation::text(0), "");
    writeResource("translation/en.dsv", "English\n");
    // -1 and 16 lie just outside the valid range of 0 to 15. Each bad number selects language 0.
    for (int bad : {-1, 16, 1000}) {
        Translation::setLanguage(bad);
        EXPECT_EQ(Translation::getLanguage(), 0) << bad;
        EXPECT_EQ(Translation::getLanguageIso(), "en");
        EXPECT_STREQ(Translation::text(0), "English");
    }
}

}  // namespace

namespace {

TEST_F(TranslationTest, TableTextsComeFromTheLanguagesFileWithTheTableAsFallback) {
    writeResource("translation/cs.dsv", "Načítání");
    // Each line is table;row;column;text, and the text may hold semicolons itself because only the
    // first three separate fields. The line without separators and the line with an empty text do
    // not keep the other entries from being found.
    writeResource("translation/cs_tables.dsv",
                  "kqsets;3;title;Opeření přátelé\r\n"
                  "kqachievements;41;description;Dohraj %d her; hned teď.\n"
                  "broken line\n"
                  "kqsets;4;title;\n");
    writeResource("translation/en.dsv", "Loading");
    Translation::setLanguage(1);
    // An entry is found by table, row and column together. Row 3 of kqsets has a translated title,
    // yet its price still comes from the fallback.
    const struct {
        const char *table, *row, *column, *fallback, *expected;
    } cases[] = {
        {"kqsets", "3", "title", "Feathered Friends", "Opeření přátelé"},
        // The text is the rest of the line, semicolons included.
        {"kqachievements", "41", "description", "Finish %d games.", "Dohraj %d her; hned teď."},
        // Missing or empty lines leave the table's own cell.
        {"kqsets", "4", "title", "Aquarium", "Aquarium"},
        {"kqsets", "5", "title", "Terrarium", "Terrarium"},
        {"kqsets", "3", "price", "400", "400"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translation::tableText(c.table, c.row, c.column, c.fallback), c.expected)
            << c.table << " " << c.row << " " << c.column;

    // English reads the tables themselves; a language without a file falls back too.
    Translation::setLanguage(0);
    // The Czech entry for this very cell was in use just before, so getting the fallback also
    // shows that entries of the previous language no longer apply.
    EXPECT_EQ(Translation::tableText("kqsets", "3", "title", "Feathered Friends"),
              "Feathered Friends");
    Translation::setLanguage(11);
    EXPECT_EQ(Translation::tableText("kqsets", "3", "title", "Feathered Friends"),
              "Feathered Friends");
}

}  // namespace
