#include "game/PlayersChoice.h"

#include <algorithm>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "framework/Pref.h"
#include "game/ComputerOpponent.h"

namespace {
constexpr const char* kChoiceKey = "players_choice";
constexpr const char* kNameKey = "turn_player_name_";
constexpr std::size_t kMaxNameLength = 24;
// The computer's picture by strength: the Puppy the dog, the Cat the cat, the Owl the bird.
constexpr int kOpponentPets[] = {0, 1, 3};

bool valid(int choice) {
    return choice == PlayersChoice::Solo ||
           (choice >= TurnRules::kMinPlayers && choice <= PlayersChoice::Last);
}
}  // namespace

std::string textWith(int textId, const std::string& value) {
    std::string text = Translation::text(textId);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

int loadPlayersChoice() {
    const int choice = Pref::getInstance()->getIntegerForKey(kChoiceKey, PlayersChoice::Solo);
    return valid(choice) ? choice : PlayersChoice::Solo;
}

void savePlayersChoice(int choice) {
    Pref::getInstance()->setIntegerForKey(kChoiceKey, valid(choice) ? choice : PlayersChoice::Solo);
}

int nextPlayersChoiceAfter(int choice) {
    if (!valid(choice) || choice == PlayersChoice::Last)
        return PlayersChoice::Solo;
    return choice == PlayersChoice::Solo ? TurnRules::kMinPlayers : choice + 1;
}

std::string playersChoiceText(int choice) {
    if (choice >= PlayersChoice::FirstAgainst && choice <= PlayersChoice::Last)
        return textWith(TextId::Against,
                        Translation::text(TextId::Puppy + choice - PlayersChoice::FirstAgainst));
    if (choice >= TurnRules::kMinPlayers && choice <= TurnRules::kMaxPlayers)
        return textWith(TextId::PlayersCount, std::to_string(choice));
    return Translation::text(TextId::Solo);
}

std::string turnPlayerName(int seat) {
    const std::string kept =
        Pref::getInstance()->getStringForKey(kNameKey + std::to_string(seat), false);
    return kept.empty() ? textWith(TextId::PlayerName, std::to_string(seat + 1)) : kept;
}

void saveTurnPlayerName(int seat, const std::string& name) {
    // A long name is cut at a whole UTF-8 character, never inside one.
    std::size_t length = std::min(name.size(), kMaxNameLength);
    while (length > 0 && length < name.size() &&
           (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    Pref::getInstance()->setStringForKey(kNameKey + std::to_string(seat), name.substr(0, length),
                                         false);
}

std::vector<TurnPlayer> turnPlayersFor(int choice) {
    std::vector<TurnPlayer> players;
    if (!valid(choice) || choice == PlayersChoice::Solo)
        return players;
    const bool computer = choice >= PlayersChoice::FirstAgainst;
    const int people = computer ? 1 : choice;
    for (int seat = 0; seat < people; ++seat) {
        TurnPlayer player;
        player.name = turnPlayerName(seat);
        // Against the computer the person keeps the bunny: the computer's pictures differ.
        player.pet = computer ? 2 : seat;
        player.colour = seat;
        players.push_back(player);
    }
    if (computer) {
        TurnPlayer opponent;
        opponent.computer = choice - PlayersChoice::FirstAgainst + 1;
        opponent.pet = kOpponentPets[opponent.computer - 1];
        opponent.colour = 3;
        players.push_back(opponent);
    }
    return players;
}
