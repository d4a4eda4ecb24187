/*
 * Supplies the pieces that list screens are put together from: header, tabs, page container,
 * scroll page, card backgrounds, buttons and the waiting, empty and offline displays. The
 * functions find earlier nodes again by tag, so step 1 of buildListScreenFrame needs the header
 * that step 0 added. A list is filled by emptyKeepingScroll, addListPage and finishListPage, in
 * that order, with the offset from the first handed to the last. countFirstVisit and
 * returnToMainMenu build no nodes; they act on the player's progress and on dialogs.
 */
#include "dialogs/OnlineScreenParts.h"

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "economy/UserProgressManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/ScrollPage.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

namespace OnlineScreenParts {

namespace {
constexpr int kFirstVisitCounter = 35;
const engine::Color4B kBodyText(92, 58, 40, 255);
const engine::Color3B kUnselectedTabTint(150, 150, 150);
// Pressed pictures are a little darker than their tab, as on every button of the kit.
const engine::Color3B kSelectedTabPressed(200, 200, 200);
const engine::Color3B kUnselectedTabPressed(120, 120, 120);
constexpr float kUnselectedTabScale = 0.9f;
}  // namespace

engine::LayerColor* addBackgroundAndHeader(Dialog* dialog, float heightFraction) {
    ThemeConfig* theme = ThemeConfig::getInstance();
    dialog->setBackgroundColor(theme->getDialogStartColor(), theme->getDialogEndColor(), 255);

    const engine::Size screen = dialog->getContentSize();
    const float height = ZunNode::getHeightSafe(heightFraction);
    engine::LayerColor* header =
        engine::LayerColor::create(theme->getColor1(), screen.width, height);
    // The layer is placed by its lower left corner: on a screen 1000 high a header of 120 sits at
    // 880. Its order of 999, with the line at 1000, keeps both above page content added at low
    // orders.
    header->setPosition(engine::Vec2(0.f, screen.height - height));
    dialog->addChild(header, 999, kHeaderTag);

    if (engine::Sprite* line = engine::Sprite::createWithSpriteFrameName("linewhite")) {
        // Stretches the line sideways only: 20 wide on a 640 wide screen gives a scale of 32. A
        // frame of zero width is left unscaled to avoid the division.
        const float width = line->getContentSize().width;
        if (width > 0.f)
            line->setScale(screen.width / width, 1.f);
        line->setPosition(engine::Vec2(screen.width * 0.5f, screen.height - height));
        dialog->addChild(line, 1000);
    }
    return header;
}

WobleButton* addBackButton(engine::Node* header, engine::ui::Widget::ccWidgetTouchCallback cb) {
    WobleButton* back = createUiButton("btnback", "btnback", "", engine::ui::TextureResType::PLIST,
                                       std::move(cb), ButtonTag::BackToMenu);
    if (!back)
        return nullptr;
    back->setScale9Enabled(false);
    back->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    back->setPosition(
        engine::Vec2(header->getContentSize().width * 0.025f,
                     header->getContentSize().height - ZunNode::getHeightSafe(0.06f)));
    header->addChild(back, 1, ButtonTag::BackToMenu);
    return back;
}

// Sets absolute colours, opacity and scale, so it can be called again on each change of tab
// without effects adding up. Tags with no button in the header are skipped, and a selectedTag
// outside tabTags leaves the listed tabs dimmed.
void markSelectedTab(engine::Node* header, int selectedTag, std::initializer_list<int> tabTags) {
    if (!header)
        return;
    for (int tag : tabTags) {
        auto* tab = dynamic_cast<engine::ui::Button*>(header->getChildByTag(tag));
        if (!tab)
            continue;
        const bool selected = tag == selectedTag;
        tab->getRendererNormal()->setColor(selected ? engine::Color3B::WHITE : kUnselectedTabTint);
        tab->getRendererClicked()->setColor(selected ? kSelectedTabPressed : kUnselectedTabPressed);
        if (engine::Node* title = tab->getTitleLabel())
            title->setOpacity(selected ? 255 : 190);
        tab->setScale(selected ? 1.f : kUnselectedTabScale);
    }
}

// Covers the area below the header, from the bottom left corner: a visible height of 1000 with a
// header of 120 leaves 880. It starts hidden and without a parent, so the caller adds it and shows
// it when its content is ready.
engine::Node* createPageContainer(float headerFraction, int tag) {
    engine::Node* container = engine::Node::create();
    const engine::Rect visible = ZunNode::getRelativeRect();
    container->setContentSize(engine::Size(
        visible.size.width, visible.size.height - ZunNode::getHeightSafe(headerFraction)));
    container->setAnchorPoint(engine::Vec2(0.f, 0.f));
    container->setPosition(engine::Vec2(0.f, 0.f));
    container->setVisible(false);
    container->setTag(tag);
    return container;
}

engine::Scale9Sprite* createRowBackground(const std::string& frameName, float height) {
    engine::Scale9Sprite* row = engine::Scale9Sprite::createWithSpriteFrameName(frameName);
    if (!row)
        return nullptr;
    const engine::Size own = row->getOriginalSize();
    // The stretching part is the middle fifth of the width and a seventh of the height: a 100 x
    // 106 frame gets a rectangle at 40, 50 of 20 x 15.1, so the corners keep their shape when the
    // card grows.
    row->setCapInsets(engine::Rect(own.width / 2.5f, own.height / 2.12f,
                                   own.width - 2.f * own.width / 2.5f, own.height / 7.f));
    row->setPreferredSize(engine::Size(ZunNode::getWidthSafe(0.95f), height));
    return row;
}

void placeIn(engine::Node* parent, engine::Node* node, const engine::Vec2& anchor, float fx,
             float fy, int zOrder) {
    if (!parent || !node)
        return;
    node->setAnchorPoint(anchor);
    // setPositionRelative is given no parent, so the node is added first for the fractions to have
    // something to refer to.
    parent->addChild(node, zOrder);
    ZunNode::setPositionRelative(node, fx, fy);
}

// offset is written only when an old page is found; otherwise the result is false and the caller's
// value stays. The position is read before removeAllChildren, which takes the page away.
bool emptyKeepingScroll(engine::Node* container, engine::Vec2& offset) {
    bool kept = false;
    if (auto* page = dynamic_cast<ScrollPage*>(container->getChildByTag(kScrollPageTag))) {
        offset = page->getInnerContainerPosition();
        kept = true;
    }
    container->removeAllChildren();
    return kept;
}

ScrollPage* addListPage(engine::Node* container,
                        engine::ui::Widget::ccWidgetTouchCallback delegate) {
    ScrollPage* page = ScrollPage::create();
    page->setContentSize(container->getContentSize());
    page->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    page->setBounceEnabled(true);
    page->setClippingEnabled(true);
    page->setWidgetTapDelegate(std::move(delegate));
    // The tag is what lets emptyKeepingScroll find this page at the next refresh.
    container->addChild(page, 0, kScrollPageTag);
    return page;
}

void finishListPage(ScrollPage* page, engine::Node* block, bool keepOffset,
                    const engine::Vec2& offset) {
    page->addBlock(block);
    page->finalize();
    // Comes last, after the block is in and finalize has run, so that neither can replace the
    // restored position. The old offset is passed on unchanged, even if the new block is shorter.
    if (keepOffset)
        page->setInnerContainerPosition(offset);
}

engine::Label* createBodyLabel(const std::string& text, const std::string& fontName) {
    engine::Label* label =
        engine::Label::createWithSystemFont(text, fontName, 28.f * ZunNode::getPtmScale());
    if (label)
        label->setTextColor(kBodyText);
    return label;
}

void addWaitingDisplay(engine::Node* container) {
    if (engine::Label* text =
            engine::Label::createWithBMFont("fonts/store.fnt", Translation::text(TextId::Loading),
                                            engine::TextHAlignment::CENTER)) {
        text->setScale(0.8f);
        placeIn(container, text, engine::Vec2(0.5f, 0.5f), 0.5f, 0.7f);
    }
    if (engine::Sprite* bone = engine::Sprite::create("images/bone.png")) {
        bone->setScale(0.7f);
        placeIn(container, bone, engine::Vec2(0.5f, 0.5f), 0.5f, 0.85f);
        // One full turn every 3 seconds, without end; the tag allows the action to be found again.
        auto* turn = engine::RepeatForever::create(engine::RotateBy::create(3.f, 360.f));
        turn->setTag(kRotateForeverTag);
        bone->runAction(turn);
    }
}

void addEmptyDisplay(engine::Node* container, int textId) {
    if (engine::Label* text = engine::Label::createWithBMFont(
            "fonts/store.fnt", Translation::text(textId), engine::TextHAlignment::CENTER)) {
        text->setScale(0.8f);
        // Lines of 0.8 of the page's width once the label is scaled to 0.8.
        text->setMaxLineWidth(container->getContentSize().width);
        // Order 2 puts the text above the scroll page, which addListPage adds at 0.
        placeIn(container, text, engine::Vec2(0.5f, 0.5f), 0.5f, 0.7f, 2);
    }
}

void addOfflineDisplay(engine::Node* container, int retryTag,
                       engine::ui::Widget::ccWidgetTouchCallback cb) {
    addEmptyDisplay(container, 48);
    if (WobleButton* retry = createUiButton(
            "btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, std::move(cb),
            retryTag, Translation::text(TextId::TryAgain), "fonts/button.fnt", layoutFont(32.f))) {
        retry->setContentSize(
            engine::Size(ZunNode::getWidthSafe(0.6f), ZunNode::getWidthSafe(0.14f)));
        placeIn(container, retry, engine::Vec2(0.5f, 0.5f), 0.5f, 0.55f, 2);
        retry->setTag(retryTag);
    }
}

WobleButton* createListButton(const std::string& picture, ScrollPage& page, int tag,
                              const engine::Size& size, const std::string& title) {
    WobleButton* button = createUiButton(
        picture, picture, "", engine::ui::TextureResType::PLIST, page.getItemTouchCallback(), tag,
        title, title.empty() ? "" : "fonts/button.fnt", 32.f * ZunNode::getPtmScale());
    if (!button)
        return nullptr;
    // Lets a drag that begins on the button reach the scroll page, so the list can still be
    // scrolled from there.
    button->setSwallowTouches(false);
    // Must precede setContentSize, or the button would go on taking its size from the picture.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(size);
    return button;
}

// The menu is unhidden in place first, then this dialog closes towards the right. Without a
// MainDialog this dialog still closes. Both tag settings go to 0 before run, replacing whatever
// was set earlier.
void returnToMainMenu(Dialog* dialog) {
    SndProcessor::getInstance()->playClick();
    if (auto* menu = dynamic_cast<Dialog*>(dialog->getDialogByTag(DialogTag::MainDialog))) {
        menu->setStates(DialogState::Unhide, DialogState::Show);
        menu->setPositions(DialogPosition::Current, DialogPosition::Current);
        menu->run();
    }
    dialog->setStates(DialogState::Show, DialogState::Close);
    dialog->setPositions(DialogPosition::Current, DialogPosition::Right);
    dialog->setPostActivateTags(0);
    dialog->setPreDeactivateTags(0);
    dialog->run();
}

// The completed flag makes later calls return at once, so a repeated visit does not raise the
// counter again. Flag and counter are saved together.
void countFirstVisit(int taskBit) {
    UserProgressManager* progress = UserProgressManager::getInstance();
    if (progress->isTaskCompleted(taskBit))
        return;
    progress->setTaskCompleted(taskBit, true);
    progress->addToProgressValue(kFirstVisitCounter, 1);
    progress->save();
}

// Does one step per call and leaves the counting to the caller. True means the step was handled
// here; from step 2 on it returns false and the caller builds its own parts.
bool buildListScreenFrame(Dialog* dialog, int step, float headerFraction,
                          engine::ui::Widget::ccWidgetTouchCallback backCallback) {
    if (step == 0) {
        addBackgroundAndHeader(dialog, headerFraction);
        return true;
    }
    if (step == 1) {
        addBackButton(dialog->getChildByTag(kHeaderTag), std::move(backCallback));
        return true;
    }
    return false;
}

float layoutFont(float size) {
    return size * ZunNode::getPtmScale();
}

WobleButton* addHeaderTab(engine::Node* header, const std::string& frame,
                          const std::string& disabledFrame,
                          engine::ui::Widget::ccWidgetTouchCallback cb, int tag,
                          const std::string& title, const engine::Vec2& anchor, float fx, float fy,
                          float widthFraction) {
    WobleButton* tab =
        createUiButton(frame, frame, disabledFrame, engine::ui::TextureResType::PLIST,
                       std::move(cb), tag, title, "fonts/button.fnt", layoutFont(32.f));
    if (!tab)
        return nullptr;
    // The height is taken from the safe width too, so a tab's proportions do not depend on the
    // screen's height.
    tab->setContentSize(
        engine::Size(ZunNode::getWidthSafe(widthFraction), ZunNode::getWidthSafe(0.14f)));
    placeIn(header, tab, anchor, fx, fy, 1);
    return tab;
}

}  // namespace OnlineScreenParts
