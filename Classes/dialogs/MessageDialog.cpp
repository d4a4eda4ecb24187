/*
 * Shows the application record's JSON messages as a scrolling list of cards and remembers in the
 * user defaults which ids have been through that list. updateme builds the screen one step per
 * call: header and back button, then the hidden page container, then refreshCoinsStore, which
 * fills the container, makes it visible and stores the ids. getUnreadedCount compares the same
 * record with the same stored ids. A card's link travels on its button as a string and an integer,
 * which touchEvent reads back to open the address in a web view or outside the game.
 */
#include "dialogs/MessageDialog.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <vector>

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/OnlineScreenParts.h"
#include "dialogs/WebViewDialog.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNLocalData.h"
#include "framework/ZunConfig.h"
#include "framework/ZunJson.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/LabelCounter.h"
#include "widgets/ScrollPage.h"
#include "widgets/WobleButton.h"

using namespace OnlineScreenParts;

namespace {
constexpr float kHeaderFraction = 0.12f;
constexpr int kMessagesVisitTask = 3;
constexpr const char* kSeenKey = "messages";

// The ids of the messages already seen, from the key-value store.
std::vector<int> readSeenList() {
    std::vector<int> seen;
    rapidjson::Document doc;
    // A key that was never written reads as an empty array. Text that does not parse, or is not an
    // array, also gives an empty list, and then each message with an id counts as unseen again.
    if (!parseJson(engine::UserDefault::getInstance()->getStringForKey(kSeenKey, "[]"), doc) ||
        !doc.IsArray())
        return seen;
    for (const rapidjson::Value& id : doc.GetArray()) {
        if (id.IsInt())
            seen.push_back(id.GetInt());
    }
    return seen;
}

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// On failure out keeps the caller's value, which is why callers preset it to their default. IsInt
// also turns down text, fractions and numbers too large for an int.
bool intMember(const rapidjson::Value& object, const char* name, int& out) {
    const rapidjson::Value* value = member(object, name);
    if (!value || !value->IsInt())
        return false;
    out = value->GetInt();
    return true;
}

std::string textMember(const rapidjson::Value& object, const char* name, bool& present) {
    const rapidjson::Value* value = member(object, name);
    present = value && value->IsString();
    return present ? value->GetString() : "";
}

// The link of a message for this build's store type, or empty.
std::string linkFor(const rapidjson::Value& message) {
    const rapidjson::Value* links = member(message, "u");
    if (!links || !links->IsObject())
        return "";
    const std::string store = std::to_string(ZunConfig::getInstance()->getStoreType());
    const rapidjson::Value* url = member(*links, store.c_str());
    return url && url->IsString() ? url->GetString() : "";
}

// A name the backend may give as a file under "images/": no folder part, no way up, no hidden
// file.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

// A file name with a three-letter extension is a picture under "images/" (only a plain file
// name; anything else gives no picture); any other name is a sprite frame.
engine::Sprite* createPicture(const std::string& name) {
    // The dot is looked for exactly four characters from the end: "cat.png" has it at index 3 and
    // loads a file, while "cat.jpeg" has a 'j' there and is taken as a sprite frame name. The
    // length test keeps the index from wrapping below zero.
    if (name.size() >= 4 && name[name.size() - 4] == '.') {
        if (!isPlainFileName(name))
            return nullptr;
        return engine::Sprite::create("images/" + name);
    }
    return engine::Sprite::createWithSpriteFrameName(name);
}

// Where a message's link opens: in the game when "v" is absent or the integer 1, outside it for
// any other value. The buttons carry 1 or 0.
int opensInGame(const rapidjson::Value& message) {
    const rapidjson::Value* v = member(message, "v");
    return !v || (v->IsInt() && v->GetInt() == 1) ? 1 : 0;
}

int buttonTextId(const rapidjson::Value& message) {
    int label = 0;
    intMember(message, "b", label);
    return label == 1 ? TextId::OpenAction : label == 2 ? TextId::PlayAction : TextId::MoreAction;
}

// Content size leaves out the node's own scale, hence the product. Null counts as 0, so a row's
// height can be summed without testing each label.
float scaledHeight(const engine::Node* node) {
    return node ? node->getContentSize().height * node->getScaleY() : 0.f;
}
}  // namespace

int MessageDialog::getUnreadedCount() {
    ZUNApplicationData* app = ZUNApplicationData::getInstance();
    if (!app->checkMessages())
        return 0;
    const rapidjson::Value& messages = app->getMessages();
    if (!messages.IsArray())
        return 0;
    const std::vector<int> seen = readSeenList();
    int unread = 0;
    for (const rapidjson::Value& message : messages.GetArray()) {
        int flags = 0;
        int id = 0;
        // Bit 0 of "p" must be set: 1 and 3 pass, 2 does not. A message without an integer "n" is
        // not counted, since it could never be recorded as seen.
        if (message.IsObject() && intMember(message, "p", flags) && (flags & 1) &&
            intMember(message, "n", id) && !contains(seen, id))
            ++unread;
    }
    return unread;
}

void MessageDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

void MessageDialog::updateme(float) {
    const auto touch = touchHandler();
    engine::Node* header = getChildByTag(kHeaderTag);
    // Takes steps 0 and 1, the header and the back button. On the very first step header above is
    // still null, because it is only added here; step 4 is the first to use it.
    if (buildListScreenFrame(this, _buildStep, kHeaderFraction, touch)) {
        ++_buildStep;
        return;
    }
    // Steps 2 and 6 fall to default and only move the counter on. Step 4 has to come before step
    // 7, as refreshCoinsStore does nothing without _content.
    switch (_buildStep) {
        case 3:
            // No envelope in the header: the messages button's picture there looked like a
            // button to press and did nothing.
            break;
        case 4:
            _content = createPageContainer(kHeaderFraction, kListPage);
            addChild(_content, 1, kListPage);
            if (LabelCounter* title =
                    LabelCounter::createWithBMFont("fonts/store.fnt", "Messages")) {
                title->setAnchorPoint(engine::Vec2(0.f, 0.5f));
                // Same distance below the header's top edge as the back button, and both are
                // anchored at mid-height, so the two share one centre line.
                title->setPosition(
                    engine::Vec2(header->getContentSize().width * 0.2f,
                                 header->getContentSize().height - ZunNode::getHeightSafe(0.06f)));
                header->addChild(title, 1);
            }
            break;
        case 5:
            refreshPayStore();
            break;
        case 7:
            refreshCoinsStore();
            break;
        case 8:
            finishContentBuild();
            countFirstVisit(kMessagesVisitTask);
            ZUNApplicationData::getInstance()->logEventViewedContent("messages");
            return;
        default:
            break;
    }
    ++_buildStep;
}

void MessageDialog::showContent(int page) {
    _showContent = page;
    swapToContent();
}

// Reveals but never hides: with another page selected, or before _content exists, visibility is
// left as it is.
void MessageDialog::swapToContent() {
    if (_content && _showContent == kListPage)
        _content->setVisible(true);
}

void MessageDialog::refreshCoinsStore() {
    if (!_content)
        return;
    engine::Vec2 offset;
    // Must run before addListPage, because it removes the container's children, including the old
    // page whose offset it reads.
    const bool keep = emptyKeepingScroll(_content, offset);
    ScrollPage* page = addListPage(_content, touchHandler());
    engine::Node* rows = engine::Node::create();
    rows->setAnchorPoint(engine::Vec2(0.f, 0.f));
    std::vector<int> seen = readSeenList();
    // Height reached so far, measured from the bottom of the block. Cards are stacked upwards, so
    // the first message in the record ends up lowest.
    float cursor = ZunNode::getHeightSafe(0.02f);
    const float safeWidth = ZunNode::getWidthSafe(1.f);
    const float width = _content->getContentSize().width;

    ZUNApplicationData* app = ZUNApplicationData::getInstance();
    const rapidjson::Value* messages = app->checkMessages() ? &app->getMessages() : nullptr;
    if (messages && messages->IsArray()) {
        for (const rapidjson::Value& message : messages->GetArray()) {
            if (!message.IsObject())
                continue;
            int id = 0;
            // Without an integer id a message can't be tracked, so it is drawn as seen.
            bool alreadySeen = true;
            if (intMember(message, "n", id)) {
                // Recorded before the checks below, so a message that getUnreadedCount counts but
                // that has no title or text still stops counting after one build. An id occurring
                // twice is unseen the first time and seen the second.
                alreadySeen = contains(seen, id);
                if (!alreadySeen)
                    seen.push_back(id);
            }
            int flags = 0;
            intMember(message, "p", flags);
            bool hasTitle = false;
            bool hasText = false;
            const std::string title = textMember(message, "t", hasTitle);
            const std::string text = textMember(message, "m", hasText);
            if (!hasTitle || !hasText || !(flags & 1))
                continue;

            bool hasPicture = false;
            const std::string pictureName = textMember(message, "i", hasPicture);
            engine::Sprite* picture = hasPicture ? createPicture(pictureName) : nullptr;
            if (picture) {
                const engine::Size own = picture->getContentSize();
                // Fits the picture to a fifth of the safe width, with its height capped at the
                // full safe width. With safeWidth 1000, 400 x 300 gives min(0.5, 3.33) = 0.5, and
                // 100 x 2000 gives min(2, 0.5) = 0.5. Small pictures are enlarged.
                if (own.width > 0.f && own.height > 0.f)
                    picture->setScale(
                        std::min(0.2f * safeWidth / own.width, safeWidth / own.height));
                picture->setAnchorPoint(engine::Vec2(0.f, 1.f));
            }
            // The title in the heading font, a size above the body and in the body's column.
            constexpr float kTitleScale = 0.8f;
            // The wrap width applies before scaling, so it is divided by the scale: with safeWidth
            // 1000 it is 750, which shows as 600, the width the body text gets.
            engine::Label* titleLabel = engine::Label::createWithBMFont(
                "fonts/store.fnt", title, engine::TextHAlignment::LEFT,
                static_cast<int>(0.6f * safeWidth / kTitleScale));
            if (titleLabel) {
                titleLabel->setScale(kTitleScale);
                titleLabel->setAnchorPoint(engine::Vec2(0.f, 1.f));
            }
            engine::Label* textLabel = engine::Label::createWithBMFont(
                "fonts/credits.fnt", text, engine::TextHAlignment::LEFT,
                static_cast<int>(0.6f * safeWidth));
            if (textLabel)
                textLabel->setAnchorPoint(engine::Vec2(0.f, 1.f));

            WobleButton* button = nullptr;
            const std::string url = linkFor(message);
            if (!url.empty()) {
                button =
                    createListButton("btnbg4off", *page, ButtonTag::MessageAction,
                                     engine::Size(0.4f * safeWidth, ZunNode::getHeightSafe(0.08f)),
                                     Translation::text(buttonTextId(message)));
                if (button) {
                    button->setAnchorPoint(engine::Vec2(0.f, 1.f));
                    button->setStringProperty(url);
                    button->setIntProperty(opensInGame(message));
                }
            }

            // Two margins of 0.05 safeWidth plus the parts. With safeWidth 1000, title 40, text
            // 120 and button 80 the row is 100 + 160 + 72 = 332. The button counts for nine
            // tenths, so it reaches 8 into the lower margin.
            float rowHeight = scaledHeight(titleLabel) + scaledHeight(textLabel) + 0.1f * safeWidth;
            if (button)
                rowHeight += 0.9f * scaledHeight(button);
            if (picture)
                rowHeight = std::max(rowHeight, scaledHeight(picture) + 0.1f * safeWidth);

            engine::Scale9Sprite* bg =
                createRowBackground(alreadySeen ? "dialogbg3" : "dialogbg2", rowHeight);
            // cursor has not moved yet, so a missing background leaves no gap in the stack.
            if (!bg)
                continue;
            // Neighbours overlap slightly: if the step here is 10 and cursor starts at 20, a card
            // 200 high spans 10 to 210 and the next one starts at 200.
            const float bottom = cursor - ZunNode::getHeightSafe(0.01f);
            bg->setPosition(engine::Vec2(width * 0.5f, bottom + rowHeight * 0.5f));
            rows->addChild(bg);
            cursor = bottom + rowHeight;

            const float rowWidth = bg->getContentSize().width;
            float y = rowHeight - 0.05f * safeWidth;
            if (titleLabel) {
                titleLabel->setPosition(engine::Vec2(rowWidth * 0.3f, y));
                bg->addChild(titleLabel, 1);
                y -= scaledHeight(titleLabel);
            }
            if (textLabel) {
                textLabel->setPosition(engine::Vec2(rowWidth * 0.3f, y));
                bg->addChild(textLabel, 1);
                y -= scaledHeight(textLabel);
            }
            if (button) {
                button->setPosition(engine::Vec2(rowWidth * 0.3f, y));
                bg->addChild(button, 2, ButtonTag::MessageAction);
            }
            if (picture) {
                picture->setPosition(engine::Vec2(rowWidth * 0.05f, rowHeight - 0.05f * safeWidth));
                bg->addChild(picture, 1);
            }
        }
    }
    rows->setContentSize(engine::Size(width, cursor + ZunNode::getHeightSafe(0.02f)));
    finishListPage(page, rows, keep, offset);
    // Tests the cards actually placed, so a record whose messages were all filtered out shows the
    // text too.
    if (rows->getChildren().empty())
        addEmptyDisplay(_content, TextId::NoMessages);
    swapToContent();

    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Ids are added but not dropped, so those of messages gone from the record stay stored.
    store->setStringForKey(kSeenKey, ZUNLocalData::serialize(seen));
    store->flush();
}

void MessageDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide ||
        state == DialogState::Activate)
        setDialogTouchEnabled(true, kWaitInterval);
}

void MessageDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    if (node->getTag() == ButtonTag::BackToMenu) {
        returnToMainMenu(this);
        return;
    }
    if (node->getTag() != ButtonTag::MessageAction)
        return;
    auto* button = dynamic_cast<WobleButton*>(node);
    if (!button)
        return;
    SndProcessor::getInstance()->playClick();
    const std::string url = button->getStringProperty();
    if (button->getIntProperty() != 1) {
        ZUNInterface::openUrl(url.c_str());
        return;
    }
    // A web view dialog already present under the tag is reused. Its address, states and positions
    // are set before run, so a reused one does not keep its earlier ones.
    auto* web = dynamic_cast<WebViewDialog*>(getDialogByTag(DialogTag::WebViewDialog));
    if (!web)
        web = WebViewDialog::create(_target, _callback, DialogTag::WebViewDialog);
    if (!web)
        return;
    web->setStates(DialogState::Show, DialogState::Show);
    web->setPositions(DialogPosition::Right, DialogPosition::Origin);
    web->setPostHideTags(getTag());
    web->setUrl(url);
    web->setScalesPageToFit(true);
    web->setCallerTag(getTag());
    web->run();
}
