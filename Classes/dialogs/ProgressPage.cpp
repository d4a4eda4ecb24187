/*
 * Turns the stored history of one board size into three line plots and a row of pets. The size
 * buttons are built once and stay; the rest is listed in _content and is thrown away and rebuilt
 * by each showBoardSize. That method reads the history afresh, has progressSeries reduce it to the
 * points to draw, then lays rows downwards with a cursor measured as a fraction of the page's
 * height. A press on a size button is reported to the callback given to create, whose owner has to
 * call showBoardSize.
 */
#include "dialogs/ProgressPage.h"

#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/OnlineScreenParts.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "framework/Pref.h"
#include "framework/ZunUtils.h"
#include "game/BoardGrid.h"
#include "game/PerfectMemory.h"
#include "game/ProgressSeries.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/ForgottenPetsRow.h"
#include "widgets/LinePlot.h"
#include "widgets/UiButton.h"
#include "widgets/WobleButton.h"

using OnlineScreenParts::createRowBackground;
using OnlineScreenParts::layoutFont;

namespace {

const engine::Color3B kBodyColor(96, 56, 32);
const engine::Color3B kUnselected(150, 150, 150);
const engine::Color4F kGradeColor(0.11f, 0.56f, 0.55f, 1.f);  // teal
const engine::Color4F kTimeColor(0.85f, 0.55f, 0.05f, 1.f);   // gold
const engine::Color4F kSlipsColor(0.86f, 0.33f, 0.27f, 1.f);  // coral
// Board sizes run from 1 to this number. It bounds the button loops, the clamp in showBoardSize
// and the sizes newestBoardSize accepts.
constexpr int kBoardSizes = 3;
constexpr int kValueSteps = 4;
// Of the page's height: the size buttons' row, each plot's row and the forgotten pets' row.
constexpr float kSizeRow = 0.085f;
// With no note the whole stack fits the page: 0.085 + 0.012 for the buttons, 3 × (0.225 + 0.012)
// for the plots and 0.17 for the pets make 0.978.
constexpr float kPlotRow = 0.225f;
constexpr float kPetsRow = 0.17f;
constexpr float kGap = 0.012f;
constexpr float kNoteScale = 0.62f;

std::string sizeText(int boardSize) {
    const BoardGrid grid = boardGridFor(boardSize);
    return std::to_string(grid.columns) + " \u00D7 " + std::to_string(grid.rows);
}

// Adding a half before the cast rounds to the nearest second: 59.6 becomes 60, where the cast
// alone would give 59.
std::string timeText(double seconds) {
    std::string text;
    ZunUtils::getTimeMinSecTime(text, static_cast<int>(seconds + 0.5));
    return text;
}

std::string countText(double value) {
    return ZunUtils::toStringWithSeparator(static_cast<long long>(value + 0.5));
}

engine::Label* bodyLabel(const std::string& text, float scale) {
    engine::Label* label =
        engine::Label::createWithBMFont("fonts/store.fnt", text, engine::TextHAlignment::CENTER);
    if (!label)
        return nullptr;
    label->setScale(scale);
    label->setColor(kBodyColor);
    return label;
}

}  // namespace

ProgressPage* ProgressPage::create(const engine::Size& size,
                                   engine::ui::Widget::ccWidgetTouchCallback cb) {
    auto* page = new ProgressPage();
    page->autorelease();
    // Size and callback have to be set before the buttons are built, because buildSizeButtons
    // takes its positions from the one and hands the other to each button.
    page->setContentSize(size);
    page->_callback = std::move(cb);
    page->buildSizeButtons();
    return page;
}

// Walks from the back, where the newest game stands, and passes over records whose size is outside
// 1 to 3: sizes 2, 3, 0 give 3.
int ProgressPage::newestBoardSize(const std::vector<HistoryEntry>& games) {
    for (auto it = games.rbegin(); it != games.rend(); ++it)
        if (it->record.boardSize >= 1 && it->record.boardSize <= kBoardSizes)
            return it->record.boardSize;
    return 1;
}

void ProgressPage::buildSizeButtons() {
    const engine::Size size = getContentSize();
    for (int i = 0; i < kBoardSizes; ++i) {
        WobleButton* button = createUiButton(
            "btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, _callback,
            kFirstSizeButton + i, sizeText(i + 1), "fonts/button.fnt", layoutFont(30.f));
        if (!button)
            continue;
        button->setContentSize(
            engine::Size(ZunNode::getWidthSafe(0.26f), ZunNode::getWidthSafe(0.11f)));
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // The centres fall at 0.2, 0.5 and 0.8 of the width, halfway down the buttons' row.
        button->setPosition(engine::Vec2(size.width * (0.2f + 0.3f * static_cast<float>(i)),
                                         size.height * (1.f - 0.5f * kSizeRow)));
        addChild(button, 1, kFirstSizeButton + i);
    }
}

void ProgressPage::markSizeButtons() {
    for (int i = 0; i < kBoardSizes; ++i) {
        auto* button = dynamic_cast<engine::ui::Button*>(getChildByTag(kFirstSizeButton + i));
        if (!button)
            continue;
        const bool selected = i + 1 == _boardSize;
        button->getRendererNormal()->setColor(selected ? engine::Color3B::WHITE : kUnselected);
        button->setScale(selected ? 1.f : 0.9f);
    }
}

// The list holds bare pointers, so it is emptied together with the removal; a pointer left in it
// would be removed again by the next call. The size buttons are not listed and survive.
void ProgressPage::clearContent() {
    for (engine::Node* node : _content)
        node->removeFromParent();
    _content.clear();
}

// Hangs a panel by its top edge, so top is where the row begins and it grows downwards. Without a
// background it returns null and lists nothing.
engine::Node* ProgressPage::addRow(float top, float heightFraction, int tag) {
    const engine::Size size = getContentSize();
    engine::Scale9Sprite* row = createRowBackground("dialogbg3", heightFraction * size.height);
    if (!row)
        return nullptr;
    row->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    row->setPosition(engine::Vec2(0.5f * size.width, top * size.height));
    addChild(row, 1, tag);
    _content.push_back(row);
    return row;
}

float ProgressPage::addNote(int textId, float y) {
    const engine::Size size = getContentSize();
    engine::Label* note = bodyLabel(Translation::text(textId), kNoteScale);
    if (!note)
        return y;
    // The wrap width applies before scaling, so it is divided by the scale; the drawn line then
    // takes at most 0.9 of the page's width.
    note->setMaxLineWidth(0.9f * size.width / kNoteScale);
    note->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    note->setPosition(engine::Vec2(0.5f * size.width, y * size.height));
    addChild(note, 2, kNoteTag);
    _content.push_back(note);
    // The label's height is scaled, then turned into a fraction of the page: hung at 0.9, a text
    // 100 high on a page of 1000 ends at 0.9 - 0.062 = 0.838. The test avoids dividing by a height
    // of zero.
    return size.height > 0.f ? y - note->getContentSize().height * kNoteScale / size.height : y;
}

void ProgressPage::showBoardSize(int boardSize) {
    _boardSize = std::clamp(boardSize, 1, kBoardSizes);
    markSizeButtons();
    clearContent();

    GameHistory history;
    history.load();
    const PerfectMemory perfect(boardGridFor(kBoardSizes).cards());
    const ProgressSeries series = progressSeries(history.games(), _boardSize, perfect);
    float top = 1.f - kSizeRow - kGap;
    if (series.games.empty()) {
        addNote(TextId::NoProgressGames, top - 0.1f);
        return;
    }
    // After one game a line says a trend needs more; the plots share what room is left.
    if (series.games.size() == 1)
        top = addNote(TextId::OneProgressGame, top) - kGap;
    // Four gaps are kept: one after each plot and one below the pets. Normally top is 0.903 and
    // (0.903 - 0.17 - 0.048) / 3 = 0.228 is capped to 0.225; a note that leaves top at 0.84 gives
    // plots of 0.207.
    const float plotRow = std::min(kPlotRow, (top - kPetsRow - 4.f * kGap) / 3.f);

    const bool animate = !Pref::getInstance()->getReduceMotion();
    std::vector<double> grades, times, slips;
    for (const ProgressPoint& p : series.games) {
        grades.push_back(p.grade);
        times.push_back(p.seconds);
        slips.push_back(p.slips);
    }
    const std::string caption = Translation::text(TextId::LastGames);
    // The table refers to the three vectors above instead of copying them, so they must be filled
    // and stay in scope until the loop is done.
    const struct {
        int tag;
        int title;
        const std::vector<double>& values;
        AxisUnit unit;
        std::string (*format)(double);
        engine::Color4F color;
    } plots[] = {
        {kGradePlotTag, TextId::MemoryGrade, grades, AxisUnit::Grade, countText, kGradeColor},
        {kTimePlotTag, TextId::TimePlot, times, AxisUnit::Seconds, timeText, kTimeColor},
        {kSlipsPlotTag, TextId::SlipsPlot, slips, AxisUnit::Count, countText, kSlipsColor},
    };
    for (const auto& p : plots) {
        engine::Node* row = addRow(top, plotRow, kPlotRowTag + p.tag);
        // The cursor moves even when the row could not be made, so the rows after it keep their
        // places.
        top -= plotRow + kGap;
        if (!row)
            continue;
        LinePlot::Content content;
        content.title = Translation::text(p.title);
        content.caption = caption;
        content.values = p.values;
        content.axis = valueAxis(p.values, p.unit, kValueSteps);
        content.format = p.format;
        content.color = p.color;
        LinePlot* plot = LinePlot::create(row->getContentSize(), content, animate);
        row->addChild(plot, 1, p.tag);
    }

    // The pets forgotten most: their pictures side by side, each with how often.
    engine::Node* row = addRow(top, kPetsRow, kForgottenTag);
    if (!row)
        return;
    const engine::Size rowSize = row->getContentSize();
    const bool none = series.forgotten.empty();
    if (engine::Label* title = bodyLabel(
            Translation::text(none ? TextId::NothingForgotten : TextId::ForgottenMost), 0.55f)) {
        // Over the pictures one line, shrunk to the row when long; alone it may wrap.
        if (none)
            title->setMaxLineWidth(0.9f * rowSize.width / 0.55f);
        else
            ZunNode::fitWidth(title, 0.9f * rowSize.width);
        // The line that nothing was forgotten stands in the middle of the row; a title above
        // pictures hangs from near the top edge.
        title->setAnchorPoint(engine::Vec2(0.5f, none ? 0.5f : 1.f));
        title->setPosition(engine::Vec2(0.5f * rowSize.width,
                                        none ? 0.5f * rowSize.height : 0.95f * rowSize.height));
        row->addChild(title, 2, kRowTitleTag);
    }
    // The pictures below the title, from a tenth of the row to its two thirds.
    ForgottenPetsRow::add(row, series.forgotten,
                          engine::Rect(0.075f * rowSize.width, 0.08f * rowSize.height,
                                       0.85f * rowSize.width, 0.62f * rowSize.height),
                          kPetTag);
}
