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
// The players of a choice: empty for Solo; each person with the name, picture and colour kept
// for their seat (or "Player n" and the seat's own picture and colour), no two alike; the
// computer last, with its own animal.
std::vector<TurnPlayer> turnPlayersFor(int choice);
// A text with its "%s" replaced by the value.
std::string textWith(int textId, const std::string& value);
// The kept name of a seat (0..3), or the default name.
std::string turnPlayerName(int seat);
// Keeps a seat's name as tidyTurnPlayerName makes it; an empty one brings back "Player n".
void saveTurnPlayerName(int seat, const std::string& name);
// The most characters (not bytes) a name keeps.
constexpr int kTurnNameCharacters = 16;
// A typed name as it is kept: spaces around it trimmed, cut after kTurnNameCharacters
// characters (never inside one). Empty when nothing but spaces was typed.
std::string tidyTurnPlayerName(const std::string& typed);
// The picture and colour a seat's person chose (kept), or -1 when none is kept.
int keptTurnPlayerPet(int seat);
int keptTurnPlayerColour(int seat);
void saveTurnPlayerLook(int seat, int pet, int colour);
// The next value after `value` in 0..count-1, going round, that no other player has (`others`
// holds the other players' values); `value` itself when every other one is taken.
int nextFreeLook(int value, int count, const std::vector<int>& others);
// The sprite frame of a pet picture.
std::string turnPetFrame(int pet);
