#pragma once

// The profile's Progress page: a choice of board size at its top, then for the newest games of
// that size (from the local history) a plot each of the memory grade, the time and the memory
// slips, and the pets forgotten most with how often. Without a game of the size it says so in
// one line; after one game it says that a trend needs more.

#include <vector>

#include "dialogs/DialogTags.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "game/GameHistory.h"

class ProgressPage : public engine::Node {
public:
    static constexpr int kFirstSizeButton = ButtonTag::ProgressBoardSize;  // + board size - 1
    static constexpr int kGradePlotTag = 1;
    static constexpr int kTimePlotTag = 2;
    static constexpr int kSlipsPlotTag = 3;
    static constexpr int kForgottenTag = 4;  // the row of the pets forgotten most
    static constexpr int kNoteTag = 5;       // the line of no games or one game
    static constexpr int kPlotRowTag = 10;   // + plot tag: the panel a plot stands on
    static constexpr int kPetTag = 100;      // + i on the forgotten row: a pet's picture
    static constexpr int kPetCountTag = 1;   // on a pet's picture: "x3" (ForgottenPetsRow)
    static constexpr int kRowTitleTag = 2;   // on the forgotten row: its title or its empty line

    // A page of the container's size whose buttons report to cb.
    static ProgressPage* create(const engine::Size& size,
                                engine::ui::Widget::ccWidgetTouchCallback cb);

    // Reads the history again and shows the board size (1 to 3).
    void showBoardSize(int boardSize);
    int getBoardSize() const { return _boardSize; }
    // The board size of the newest game in the history, 1 without games.
    static int newestBoardSize(const std::vector<HistoryEntry>& games);

    std::string describe() const override { return "ProgressPage"; }

protected:
    ProgressPage() = default;

private:
    void buildSizeButtons();
    void markSizeButtons();
    void clearContent();
    engine::Node* addRow(float top, float heightFraction, int tag);
    // A line of text hung from y (of the page's height); returns where it ends.
    float addNote(int textId, float y);

    engine::ui::Widget::ccWidgetTouchCallback _callback;
    int _boardSize = 1;
    std::vector<engine::Node*> _content;
};
