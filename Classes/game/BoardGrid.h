#pragma once

// The grid of a board size and the tags of its cards.
struct BoardGrid {
    int columns = 0;
    int rows = 0;

    int cards() const { return columns * rows; }
    int pairs() const { return cards() / 2; }
};

constexpr int kFirstCardTag = 1000;

// 1: 3 x 4, 2: 4 x 5, 3: 5 x 6; any other size gives an empty grid.
inline BoardGrid boardGridFor(int boardSize) {
    switch (boardSize) {
        case 1:
            return {3, 4};
        case 2:
            return {4, 5};
        case 3:
            return {5, 6};
        default:
            return {};
    }
}

// The card in column j (0 at the left) and row k (0 at the bottom).
inline int cardTagAt(int column, int row, int columns) {
    return kFirstCardTag + column + row * columns;
}
