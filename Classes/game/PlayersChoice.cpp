/*
 * Keeps the menu's choice of players as one integer in Pref, together with a name, picture and
 * colour per seat, and builds the list of players from them. Values are checked against their
 * ranges when read, so a stale or damaged setting falls back to a default. turnPlayersFor brings
 * it together: it reads what each seat has kept and moves clashing pictures and colours on through
 * nextFreeLook.
 */
#include "game/PlayersChoice.h"

#include <algorithm>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "framework/Pref.h"
#include "game/ComputerOpponent.h"

namespace {
constexpr const char* kChoiceKey = "players_choice";
// The seat number is appended to this key and the next two, as in turn_player_name_0; changing a
// prefix loses what players have stored.
constexpr const char* kNameKey = "turn_player_name_";
constexpr const char* kPetKey = "turn_player_pet_";
constexpr const char* kColourKey = "turn_player_colour_";
// The computer's picture by strength: the Puppy the dog, the Cat the cat, the Owl the bird.
constexpr int kOpponentPets[] = {0, 1, 3};
constexpr int kOpponentColour = 3;

// The gap between Solo and kMinPlayers is refused, so 1 names no choice.
bool valid(int choice) {
    return choice == PlayersChoice::Solo ||
           (choice >= TurnRules::kMinPlayers && choice <= PlayersChoice::Last);
}
}  // namespace

// Replaces the first "%s" and leaves later ones; a text without one comes back unchanged, so the
// value is then not shown.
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
    // Adding 1 also leads from the largest group to the Puppy, because FirstAgainst directly
    // follows four players.
    return choice == PlayersChoice::Solo ? TurnRules::kMinPlayers : choice + 1;
}

std::string playersChoiceText(int choice) {
    // The strengths' names must stay consecutive text ids from Puppy on: choice 6 reads Puppy + 1.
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
    // The default is made on reading and not stored, so it follows the current translation. Seats
    // count from 0, names from 1.
    return kept.empty() ? textWith(TextId::PlayerName, std::to_string(seat + 1)) : kept;
}

std::string tidyTurnPlayerName(const std::string& typed) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t begin = 0, end = typed.size();
    // The text kept is the half-open range begin to end. If it is all spaces, begin reaches end
    // and the result is empty.
    while (begin < end && space(typed[begin]))
        ++begin;
    while (end > begin && space(typed[end - 1]))
        --end;
    // Counts the characters by their first bytes; the cut falls before the 17th.
    int characters = 0;
    for (std::size_t i = begin; i < end; ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
        // letter counts once.
        if ((static_cast<unsigned char>(typed[i]) & 0xC0) == 0x80)
            continue;
        if (++characters > kTurnNameCharacters) {
            end = i;
            // The cut can leave a space at the end: after 15 letters and a space, a 17th character
            // cuts the text to 16, and this trims it to the 15 letters.
            while (end > begin && space(typed[end - 1]))
                --end;
            break;
        }
    }
    return typed.substr(begin, end - begin);
}

void saveTurnPlayerName(int seat, const std::string& name) {
    Pref::getInstance()->setStringForKey(kNameKey + std::to_string(seat), tidyTurnPlayerName(name),
                                         false);
}

int keptTurnPlayerPet(int seat) {
    const int pet = Pref::getInstance()->getIntegerForKey(kPetKey + std::to_string(seat), -1);
    return pet >= 0 && pet < TurnRules::kPets ? pet : -1;
}

int keptTurnPlayerColour(int seat) {
    const int colour = Pref::getInstance()->getIntegerForKey(kColourKey + std::to_string(seat), -1);
    return colour >= 0 && colour < TurnRules::kColours ? colour : -1;
}

// Stores both values as given; the range check is in the two readers above, so storing -1 means
// none is kept.
void saveTurnPlayerLook(int seat, int pet, int colour) {
    Pref::getInstance()->setIntegerForKey(kPetKey + std::to_string(seat), pet);
    Pref::getInstance()->setIntegerForKey(kColourKey + std::to_string(seat), colour);
}

int nextFreeLook(int value, int count, const std::vector<int>& others) {
    for (int step = 1; step < count; ++step) {
        // The second modulo brings a negative value into range. With value 3, count 4 and 0 taken,
        // step 1 gives 0, which is refused, and step 2 gives 1.
        const int next = ((value + step) % count + count) % count;
        if (std::find(others.begin(), others.end(), next) == others.end())
            return next;
    }
    return value;
}

std::string turnPetFrame(int pet) {
    return "set" + std::to_string(std::clamp(pet, 0, TurnRules::kPets - 1));
}

std::vector<TurnPlayer> turnPlayersFor(int choice) {
    std::vector<TurnPlayer> players;
    if (!valid(choice) || choice == PlayersChoice::Solo)
        return players;
    const bool computer = choice >= PlayersChoice::FirstAgainst;
    const int people = computer ? 1 : choice;
    // Counts from 1, leaving 0 for no computer, hence the - 1 when the picture is looked up:
    // choice 6 gives strength 2 and picture 1.
    const int strength = computer ? choice - PlayersChoice::FirstAgainst + 1 : 0;
    // Looks already taken. Earlier seats have precedence: if seat 0 keeps picture 1, seat 1 moves
    // from its default 1 to 2, and seat 2 from 2 to 3. The moved look is not saved, so a seat's
    // kept one returns once it is free.
    std::vector<int> pets, colours;
    if (computer) {
        // The computer's animal and colour are its own; the person takes others.
        pets.push_back(kOpponentPets[strength - 1]);
        colours.push_back(kOpponentColour);
    }
    for (int seat = 0; seat < people; ++seat) {
        TurnPlayer player;
        player.name = turnPlayerName(seat);
        // A seat's own picture and colour, unless kept otherwise; a picture or colour another
        // player already has moves on to a free one. Against the computer the person starts
        // with the bunny: the computer's pictures differ.
        const int keptPet = keptTurnPlayerPet(seat);
        const int keptColour = keptTurnPlayerColour(seat);
        player.pet = keptPet >= 0 ? keptPet : (computer ? 2 : seat);
        player.colour = keptColour >= 0 ? keptColour : seat;
        if (std::find(pets.begin(), pets.end(), player.pet) != pets.end())
            player.pet = nextFreeLook(player.pet, TurnRules::kPets, pets);
        if (std::find(colours.begin(), colours.end(), player.colour) != colours.end())
            player.colour = nextFreeLook(player.colour, TurnRules::kColours, colours);
        pets.push_back(player.pet);
        colours.push_back(player.colour);
        players.push_back(player);
    }
    // The computer's look was reserved before the person's, but it joins the list last, so the
    // person stays at seat 0.
    if (computer) {
        TurnPlayer opponent;
        opponent.computer = strength;
        opponent.pet = kOpponentPets[strength - 1];
        opponent.colour = kOpponentColour;
        players.push_back(opponent);
    }
    return players;
}
