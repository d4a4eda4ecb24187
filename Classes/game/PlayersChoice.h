#pragma once

// Who plays the next board, as the main menu offers it and keeps it: alone, two to four players
// taking turns on one device, or one player against the computer at one of its strengths.

#include <string>
#include <vector>

#include "game/TurnRules.h"

namespace PlayersChoice {
constexpr int Solo = 0;
// 2, 3 and 4: that many players taking turns.
constexpr int FirstAgainst = 5;  // 5, 6 and 7: against the Puppy, the Cat and the Owl
constexpr int Last = 7;
}  // namespace PlayersChoice

// The kept choice (a stored value that names none is Solo) and storing a new one.
int loadPlayersChoice();
void savePlayersChoice(int choice);
// The next choice a press of the menu's button gives: solo, 2, 3, 4 players, then each strength.
int nextPlayersChoiceAfter(int choice);
// The button's title for a choice.
std::string playersChoiceText(int choice);
// The players of a choice: empty for Solo; each person with the name kept for their seat (or
// "Player n"), their own picture and colour; the computer last.
std::vector<TurnPlayer> turnPlayersFor(int choice);
// A text with its "%s" replaced by the value.
std::string textWith(int textId, const std::string& value);
// The kept name of a seat (0..3), or the default name.
std::string turnPlayerName(int seat);
void saveTurnPlayerName(int seat, const std::string& name);
