/*
 * Checks the message list by feeding signed application records through the fake platform, opening
 * the dialog and reading back the rows, labels, buttons and sprites it built. Data goes from a
 * JSON record to the stored application data and from there to the dialog, so a record has to be
 * delivered before the dialog opens. The ids of seen messages sit in the user defaults under
 * "messages" and drive the unread count. Because the opening helper reuses a dialog that still
 * hangs under the holder, tests that need a fresh one remove the old one first. Two further tests
 * cover the shop and the profile as well: first visits and the back button.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "content/Translation.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/ProfileDialog.h"
#include "dialogs/StoreDialog.h"
#include "dialogs/WebViewDialog.h"
#include "economy/UserProgressManager.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNLocalData.h"
#include "framework/ZunConfig.h"
#include "gfxextensions/ZunNode.h"
#include "tests/online_screens/OnlineScreensFixture.h"
#include "widgets/WobleButton.h"

using onlinetest::okBody;
using onlinetest::signedHeaders;

namespace {

// Pairs record delivery with the views a test checks: the store keys used inside links, the opened
// dialog and the stored list of seen ids.
class MessageDialogTest : public onlinetest::OnlineScreensTest {
protected:
    // Stores an application record with these messages, as a signed sync answer does.
    void giveMessages(const std::string& messagesJson) {
        // Being static, the number keeps rising across all tests of one process: the first record
        // carries 101, the next 102. No two records delivered here share a version.
        static int version = 100;
        const std::string body = okBody("{\"version\":" + std::to_string(++version) +
                                        ",\"messages\":" + messagesJson + "}");
        // The hash in the headers is taken over "k" followed by this exact body, so the body is
        // built once and the same string goes into both the answer and the signature.
        platform().deliverAnswerTo("_app_data_sync", "k", 0, body, signedHeaders("k", body));
    }
    // A link's "u" object is keyed by store type written as a decimal string, which is the form
    // returned here.
    std::string store() const { return std::to_string(ZunConfig::getInstance()->getStoreType()); }
    std::string otherStore() const {
        // One above the current type is certain to differ from it, which is all a link meant for
        // another store needs.
        return std::to_string(ZunConfig::getInstance()->getStoreType() + 1);
    }
    // With no page given, open() skips setShowContent. If a message dialog is still under the
    // holder, that one is shown again instead of a new one.
    MessageDialog* messages() { return open<MessageDialog>(DialogTag::MessageDialog); }
    // Falls back to "[]" when nothing was stored yet, so the result reads as a JSON list in both
    // cases.
    std::string seenList() const {
        return engine::UserDefault::getInstance()->getStringForKey("messages", "[]");
    }
};

TEST_F(MessageDialogTest, OpeningMarksEveryMessageSeenAndTheBadgeDrops) {
    giveMessages(R"([{"n":4,"p":1,"t":"Old","m":"Seen before"},
                     {"n":9,"p":1,"t":"New","m":"Fresh news"},
                     {"n":11,"p":2,"t":"Hidden","m":"Not shown"}, "junk", 7])");
    // With 4 already seen, only 9 counts as unread: 11 has "p" 2 and is left out, and the string
    // and the bare number are not message objects.
    engine::UserDefault::getInstance()->setStringForKey("messages", "[4]");
    EXPECT_EQ(MessageDialog::getUnreadedCount(), 1);

    MessageDialog* dialog = messages();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getContent()->isVisible());
    auto rows = rowsOf(dialog->getContent());
    ASSERT_EQ(rows.size(), 2u);
    // Array order grows upwards: the later message is on top.
    EXPECT_EQ(labelsOf(rows[0]), (std::vector<std::string>{"Old", "Seen before"}));
    EXPECT_EQ(labelsOf(rows[1]), (std::vector<std::string>{"New", "Fresh news"}));
    EXPECT_GT(rows[1]->getPositionY(), rows[0]->getPositionY());
    // The id of the hidden message is recorded too, although it got no row. The 4 that was already
    // there is kept once and in front.
    EXPECT_EQ(seenList(), "[4,9,11]");
    EXPECT_EQ(MessageDialog::getUnreadedCount(), 0);
}

TEST_F(MessageDialogTest, NoMessagesOrNoArrayGiveAnEmptyListThatSaysSo) {
    const std::string none = Translation::text(49);
    // An empty translation could not prove that the list says anything, so the test stops here
    // rather than compare against it.
    ASSERT_FALSE(none.empty());
    // In turn: an empty array, three values that are no array, and an array whose only message is
    // not for display. All five must end in the same empty state.
    for (const char* messagesJson :
         {"[]", "{}", "\"text\"", "null", R"([{"n":3,"p":2,"t":"Hidden","m":"x"}])"}) {
        giveMessages(messagesJson);
        EXPECT_EQ(MessageDialog::getUnreadedCount(), 0) << messagesJson;
        MessageDialog* dialog = messages();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(rowsOf(dialog->getContent()).empty()) << messagesJson;
        // Comparing the whole list of visible texts also proves that nothing else, such as a stray
        // title, is shown beside the empty text.
        EXPECT_EQ(testsupport::visibleTexts(dialog->getContent()), std::vector<std::string>{none})
            << messagesJson;
        // Without this the next round would get the same dialog back from open() instead of one
        // built from the new record.
        dialog->removeFromParent();
    }
    // With a message to show, the empty text is gone.
    giveMessages(R"([{"n":5,"p":1,"t":"Hi","m":"News"}])");
    MessageDialog* dialog = messages();
    auto texts = testsupport::visibleTexts(dialog->getContent());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), none), 0);
}

TEST_F(MessageDialogTest, LinksOpenInTheGameOrOutsideAndOnlyForThisStore) {
    // Four messages, differing in their link: one for this store with no "v", one for this store
    // with "v" 0, one under another store's key, and one whose address is empty. Only the first
    // two may get a button.
    giveMessages(R"([{"n":1,"p":1,"t":"In","m":"a","b":1,"u":{")" + store() +
                 R"(":"https://example.org/in"}},
                    {"n":2,"p":1,"t":"Out","m":"b","b":2,"v":0,"u":{")" +
                 store() +
                 R"(":"https://example.org/out"}},
                    {"n":3,"p":1,"t":"Other","m":"c","u":{")" +
                 otherStore() +
                 R"(":"https://example.org/x"}},
                    {"n":5,"p":1,"t":"Empty","m":"d","u":{")" +
                 store() + R"(":""}}])");
    MessageDialog* dialog = messages();
    auto rows = rowsOf(dialog->getContent());
    ASSERT_EQ(rows.size(), 4u);
    auto* inGame = dynamic_cast<WobleButton*>(rows[0]->getChildByTag(21001));
    auto* outside = dynamic_cast<WobleButton*>(rows[1]->getChildByTag(21001));
    ASSERT_NE(inGame, nullptr);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(rows[2]->getChildByTag(21001), nullptr);
    EXPECT_EQ(rows[3]->getChildByTag(21001), nullptr);
    EXPECT_EQ(inGame->getTitleText(), Translation::text(77));
    EXPECT_EQ(outside->getTitleText(), Translation::text(78));
    // The button itself carries the choice between the two targets: 1 for in the game, 0 for
    // outside.
    EXPECT_EQ(inGame->getIntProperty(), 1);
    EXPECT_EQ(outside->getIntProperty(), 0);
    // A row with a button is taller than one without.
    EXPECT_GT(rows[0]->getContentSize().height, rows[2]->getContentSize().height);

    // The handler is called directly, so no hit test or scroll position matters. The outside link
    // goes first because it leaves no web view behind that would blur the check of the second
    // press.
    dialog->touchEvent(outside, engine::ui::Widget::TouchEventType::ENDED);
    const testsupport::PlatformCall* url = platform().lastCall("openUrl");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->texts.at(0), "https://example.org/out");
    EXPECT_EQ(holder()->getChildByTag(DialogTag::WebViewDialog), nullptr);

    // Drops the openUrl call of the first press, so the zero expected below speaks for the second
    // press alone.
    platform().clearCalls();
    dialog->touchEvent(inGame, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(platform().countOf("openUrl"), 0);
    auto* web = dynamic_cast<WebViewDialog*>(holder()->getChildByTag(DialogTag::WebViewDialog));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getPostHideTags(), std::vector<int>{DialogTag::MessageDialog});
}

TEST_F(MessageDialogTest, PicturesAreFilesWithAnExtensionElseSheetFrames) {
    // One message for each way a picture name resolves: "bone.png" has an extension and is loaded
    // as a file, "set0" has none and is looked up as a sheet frame, and "nothing.png" names a file
    // that is not there.
    giveMessages(R"([{"n":1,"p":1,"t":"File","m":"a","i":"bone.png"},
                    {"n":2,"p":1,"t":"Frame","m":"b","i":"set0"},
                    {"n":3,"p":1,"t":"Missing","m":"c","i":"nothing.png"}])");
    MessageDialog* dialog = messages();
    auto rows = rowsOf(dialog->getContent());
    ASSERT_EQ(rows.size(), 3u);
    // Counts a row's pictures. Labels are excluded by a cast of their own, so a label that also
    // passes as a sprite does not raise the count.
    auto sprites = [](engine::Node* row) {
        int n = 0;
        for (engine::Node* child : row->getChildren())
            n += dynamic_cast<engine::Sprite*>(child) && !dynamic_cast<engine::Label*>(child) ? 1
                                                                                              : 0;
        return n;
    };
    EXPECT_EQ(sprites(rows[0]), 1);
    EXPECT_EQ(sprites(rows[1]), 1);
    EXPECT_EQ(sprites(rows[2]), 0);  // left out, the row sized without it
    // Only the first two rows have a picture. It is taken as the row's last child, so this check
    // relies on the picture being added after the labels and any button.
    for (int i = 0; i < 2; ++i) {
        const engine::Rect box = rows[i]->getChildren().back()->getBoundingBox();
        // A picture may take a fifth of the safe width, with half a unit left for rounding, and
        // its top edge may not rise above the row.
        EXPECT_LE(box.size.width, ZunNode::getWidthSafe(0.2f) + 0.5f);
        EXPECT_LE(box.getMaxY(), rows[i]->getContentSize().height);
    }
}

// A picture name from the backend is a plain file name under "images/": anything that could
// reach another folder, or a hidden file, shows no picture.
TEST_F(MessageDialogTest, PictureNamesThatLeaveTheImagesFolderShowNoPicture) {
    const std::vector<std::string> names = {"../images/bone.png", "./bone.png", ".bone.png",
                                            "sub/../bone.png",    "/bone.png",  "..\\bone.png",
                                            "x\\..\\bone.png"};
    std::string list = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        rapidjson::Document name;
        // Going through a JSON value lets the serializer escape the backslashes and add the
        // quotes, which is why the text around it has none. Pasted in raw, a name such as the
        // sixth would not be valid JSON.
        name.SetString(names[i].c_str(), name.GetAllocator());
        list += (i ? "," : "") + std::string(R"({"n":)") + std::to_string(i + 1) +
                R"(,"p":1,"t":"T","m":"m","i":)" + ZUNLocalData::serialize(name) + "}";
    }
    giveMessages(list + "]");
    MessageDialog* dialog = messages();
    auto rows = rowsOf(dialog->getContent());
    // A refused picture costs only the picture: the message keeps its row. As rows follow array
    // order, rows[i] belongs to names[i].
    ASSERT_EQ(rows.size(), names.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int pictures = 0;
        for (engine::Node* child : rows[i]->getChildren())
            pictures +=
                dynamic_cast<engine::Sprite*>(child) && !dynamic_cast<engine::Label*>(child);
        EXPECT_EQ(pictures, 0) << names[i];
    }
}

// "v" decides where a link opens: absent or the integer 1 in the game, any other value outside.
TEST_F(MessageDialogTest, OnlyTheInteger1OrNoValueOpensALinkInTheGame) {
    // The text in v is pasted into the message unquoted, so "1" stands for the number and "\"1\""
    // for a string. That keeps the integer 1 apart from the string, 1.5, true and an array holding
    // 1.
    const struct {
        const char* v;  // the member's JSON text, or null for none
        int inGame;
    } cases[] = {{nullptr, 1}, {"1", 1},   {"0", 0},    {"2", 0},    {"\"1\"", 0},
                 {"\"0\"", 0}, {"1.5", 0}, {"true", 0}, {"null", 0}, {"[1]", 0}};
    std::string list = "[";
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = std::to_string(++n);
        // The first case gets no "v" member at all, the second gets "v":1 ahead of "u". A comma
        // precedes each message but the first, and the id doubles as the end of the link.
        list += (n > 1 ? "," : "") + std::string(R"({"n":)") + id + R"(,"p":1,"t":"T","m":"m",)" +
                (c.v ? std::string(R"("v":)") + c.v + "," : "") + R"("u":{")" + store() +
                R"(":"https://example.org/)" + id + "\"}}";
    }
    giveMessages(list + "]");
    MessageDialog* dialog = messages();
    auto rows = rowsOf(dialog->getContent());
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& c = cases[i];
        auto* button = dynamic_cast<WobleButton*>(rows[i]->getChildByTag(21001));
        ASSERT_NE(button, nullptr) << (c.v ? c.v : "absent");
        // Calls are counted per press, so those of the previous row must go first.
        platform().clearCalls();
        dialog->touchEvent(button, engine::ui::Widget::TouchEventType::ENDED);
        EXPECT_EQ(platform().countOf("openUrl"), c.inGame ? 0 : 1) << (c.v ? c.v : "absent");
        auto* web = holder()->getChildByTag(DialogTag::WebViewDialog);
        EXPECT_EQ(web != nullptr, c.inGame == 1) << (c.v ? c.v : "absent");
        // An in-game case leaves its web view under the holder. Left there, it would make the next
        // outside case look as if it had opened in the game.
        if (web)
            web->removeFromParent();
    }
}

TEST_F(MessageDialogTest, FirstVisitsOfShopProfileAndMessagesCountOnceEach) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    for (int bit : {1, 2, 3})
        progress->setTaskCompleted(bit, false);  // the record outlives one test
    // Value 35 is not reset, only the three task bits are, so the checks compare with the number
    // read here and not with fixed totals.
    const int before = progress->getProgressValue(35);
    open<StoreDialog>(DialogTag::StoreDialog, StoreDialog::kCoinsPage);
    EXPECT_EQ(progress->getProgressValue(35), before + 1);
    EXPECT_TRUE(progress->isTaskCompleted(1));
    open<ProfileDialog>(DialogTag::ProfileDialog, ProfileDialog::kStatsPage);
    EXPECT_EQ(progress->getProgressValue(35), before + 2);
    EXPECT_TRUE(progress->isTaskCompleted(2));
    messages();
    EXPECT_EQ(progress->getProgressValue(35), before + 3);
    EXPECT_TRUE(progress->isTaskCompleted(3));

    // Removing the dialogs makes the second round build new ones, so it is the completed task
    // bits, and not a reused dialog, that must keep the value from rising again.
    for (int tag : {DialogTag::StoreDialog, DialogTag::ProfileDialog, DialogTag::MessageDialog})
        holder()->removeChildByTag(tag);
    open<StoreDialog>(DialogTag::StoreDialog, StoreDialog::kCoinsPage);
    open<ProfileDialog>(DialogTag::ProfileDialog, ProfileDialog::kStatsPage);
    messages();
    EXPECT_EQ(progress->getProgressValue(35), before + 3);
}

}  // namespace

namespace {

using BackButtonTest = onlinetest::OnlineScreensTest;

// Presses the back button of three dialogs, each opened as a player would see it.
TEST_F(BackButtonTest, EachScreenSlidesOutAndLeavesTheMainMenuShown) {
    for (int tag : {DialogTag::StoreDialog, DialogTag::ProfileDialog, DialogTag::MessageDialog}) {
        Dialog* dialog = nullptr;
        // open() needs the dialog type at compile time, so the tag picks a branch. The message
        // dialog takes no page.
        if (tag == DialogTag::StoreDialog)
            dialog = open<StoreDialog>(tag, StoreDialog::kCoinsPage);
        else if (tag == DialogTag::ProfileDialog)
            dialog = open<ProfileDialog>(tag, ProfileDialog::kStatsPage);
        else
            dialog = open<MessageDialog>(tag);
        ASSERT_NE(dialog, nullptr) << tag;
        engine::Node* back = testsupport::findByTagPath(dialog, {30009, 20005});
        ASSERT_NE(back, nullptr) << tag;
        testsupport::tap(back);
        // Gives the slide time to finish. Afterwards the dialog must be gone from the holder and
        // not merely hidden, since the lookup by tag expects null.
        testsupport::advance(1.5f);
        EXPECT_EQ(holder()->getChildByTag(tag), nullptr) << tag;
        auto* menu = dynamic_cast<Dialog*>(holder()->getChildByTag(DialogTag::MainDialog));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible()) << tag;
    }
}

}  // namespace

// A message's title reads as its heading: its letters are drawn larger than the body's.
TEST_F(MessageDialogTest, TheTitleIsDrawnLargerThanItsText) {
    giveMessages(R"([{"n":1,"p":1,"t":"Welcome!","m":"New pets."}])");
    MessageDialog* dialog = messages();
    ASSERT_NE(dialog, nullptr);
    auto rows = rowsOf(dialog->getContent());
    ASSERT_EQ(rows.size(), 1u);
    engine::Label* title = nullptr;
    engine::Label* text = nullptr;
    for (engine::Node* child : rows[0]->getChildren()) {
        // The two labels are told apart by their text, so the test does not depend on the order in
        // which the row adds them.
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            if (label->getString() == "Welcome!")
                title = label;
            else if (label->getString() == "New pets.")
                text = label;
        }
    }
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    // The same words in the body's font and size take less room than the title does.
    engine::Label* sameInBody = engine::Label::createWithBMFont("fonts/credits.fnt", "Welcome!");
    ASSERT_NE(sameInBody, nullptr);
    // The copy takes the body's scale and the same parent, so whatever scales the row applies to
    // both boxes and only font and size can make the widths differ.
    sameInBody->setScale(text->getScale());
    text->getParent()->addChild(sameInBody);
    // The title has to be more than a tenth wider, so a difference from rounding alone does not
    // pass.
    EXPECT_GT(testsupport::worldBox(title).size.width,
              1.1f * testsupport::worldBox(sameInBody).size.width);
}

// The header holds no picture of a button that does nothing: the envelope of the menu's
// messages button looked like a button to press and did nothing, so it is not there.
TEST_F(MessageDialogTest, TheHeaderShowsNoButtonPictureThatDoesNothing) {
    MessageDialog* dialog = messages();
    ASSERT_NE(dialog, nullptr);
    engine::Node* header = dialog->getChildByTag(NodeTag::DialogPanel);
    ASSERT_NE(header, nullptr);
    engine::SpriteFrame* envelope =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("btnmailoff");
    // If the frame were not loaded, each comparison below would be against null and could pass
    // without proving anything.
    ASSERT_NE(envelope, nullptr);
    for (engine::Node* child : header->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (!sprite)
            continue;
        // Frames are compared by pointer, against the one the cache returned for that name. Only
        // direct children of the header are looked at.
        EXPECT_NE(sprite->getSpriteFrame(), envelope) << sprite->describe();
    }
    EXPECT_NE(header->getChildByTag(ButtonTag::BackToMenu), nullptr) << "the back button stays";
}
