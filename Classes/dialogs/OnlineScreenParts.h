#pragma once

// Building blocks shared by the full-screen list dialogs (shop, profile, messages): the themed
// background with a header bar, the back button, list rows on nine-slice panels, the scrolling
// list page and the waiting display shown while online content is missing.

#include <initializer_list>
#include <string>

#include "engine/math/Geometry.h"
#include "engine/ui/Widget.h"
#include "framework/NodeTags.h"

namespace engine {
class Label;
class LayerColor;
class Node;
class Scale9Sprite;
}  // namespace engine
class Dialog;
class ScrollPage;
class WobleButton;

namespace OnlineScreenParts {

constexpr int kScrollPageTag = NodeTag::ScrollPage;
constexpr int kHeaderTag = NodeTag::DialogPanel;  // the header carries the panel tag
constexpr int kRotateForeverTag = 4711;

// The theme's background gradient at full opacity and a header bar of the theme's first colour,
// full width, heightFraction of the safe height, on top of the dialog, with the white line under
// it. Returns the header.
engine::LayerColor* addBackgroundAndHeader(Dialog* dialog, float heightFraction);

// The back button "btnback" (tag 20005) in the header, middle-left at 0.025 of the width and
// 0.06 of the safe height below the header's top.
WobleButton* addBackButton(engine::Node* header, engine::ui::Widget::ccWidgetTouchCallback cb);

// The build steps every list screen starts with: step 0 the background and header (of
// headerFraction of the safe height), step 1 the back button with the callback. True when `step`
// was one of them and has been built.
bool buildListScreenFrame(Dialog* dialog, int step, float headerFraction,
                          engine::ui::Widget::ccWidgetTouchCallback backCallback);

// A font size of the layout: size points at the 640 x 960 reference, times the UI scale.
float layoutFont(float size);

// A page tab in the header: a button of the frame (grey frame when disabled, may be empty)
// widthFraction (two tabs: 0.4) x 0.14 of the safe width, titled in the button font, anchored
// and placed at fractions of the header, z 1.
WobleButton* addHeaderTab(engine::Node* header, const std::string& frame,
                          const std::string& disabledFrame,
                          engine::ui::Widget::ccWidgetTouchCallback cb, int tag,
                          const std::string& title, const engine::Vec2& anchor, float fx, float fy,
                          float widthFraction = 0.4f);

// Shows which header tab is selected: the selected one in its full colours and size, the
// others dimmed and a little smaller. Every tab stays tappable.
void markSelectedTab(engine::Node* header, int selectedTag, std::initializer_list<int> tabTags);

// A page container: invisible, full width, the screen height less the header.
engine::Node* createPageContainer(float headerFraction, int tag);

// A row panel: nine-slice frame of 0.95 of the safe width x height with the list's cap insets.
engine::Scale9Sprite* createRowBackground(const std::string& frameName, float height);

// Anchors node, adds it to parent and places it at fractions of the parent's size.
void placeIn(engine::Node* parent, engine::Node* node, const engine::Vec2& anchor, float fx,
             float fy, int zOrder = 0);

// Empties container and returns the scroll offset of the list page it held (or none).
bool emptyKeepingScroll(engine::Node* container, engine::Vec2& offset);

// A vertical list page of the container's size with bounce and clipping, its taps sent to
// delegate, added to the container with tag 30010.
ScrollPage* addListPage(engine::Node* container,
                        engine::ui::Widget::ccWidgetTouchCallback delegate);

// Adds block to page, finalises it and restores a kept scroll offset.
void finishListPage(ScrollPage* page, engine::Node* block, bool keepOffset,
                    const engine::Vec2& offset);

// A system-font label at 28 x the layout scale in the body text colour (dark brown on the cream
// panels).
engine::Label* createBodyLabel(const std::string& text, const std::string& fontName);

// The waiting display: text 0 and the turning bone.
void addWaitingDisplay(engine::Node* container);

// The text of an empty page (e.g. no messages), in the middle of its upper part.
void addEmptyDisplay(engine::Node* container, int textId);

// The no-connection display: text 48 wrapped to the page's width and a "Try again" button
// (text 24) with the given tag whose taps go to cb.
void addOfflineDisplay(engine::Node* container, int retryTag,
                       engine::ui::Widget::ccWidgetTouchCallback cb);

// A row button of the given size that passes its taps through the scroll page.
WobleButton* createListButton(const std::string& picture, ScrollPage& page, int tag,
                              const engine::Size& size, const std::string& title);

// The back-button flow: the main menu unhides in place, the dialog slides out to the right and
// closes.
void returnToMainMenu(Dialog* dialog);

// A first visit: completes the task bit once and counts it in progress value 35.
void countFirstVisit(int taskBit);

}  // namespace OnlineScreenParts
