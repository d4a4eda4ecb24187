#pragma once

// Turns on the board for two to four players sharing one device, one of whom may be the computer
// opponent. A child of the board: it follows the board's rules (BoardEvent), keeps the turn
// rules, shows every player's picture, name and pairs in a bar under the board with a pointer
// and a frame on whose turn it is, announces each new turn by name in the middle of the board,
// and plays the computer's turns: a visible moment to think, then one card after the other.

#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogTags.h"
#include "engine/scene/Node.h"
#include "game/ComputerOpponent.h"
#include "game/TurnRules.h"

class GameDialog;
namespace engine {
class Label;
}

class TurnPlay : public engine::Node {
public:
    static constexpr const char* kBarName = "turn_bar";
    static constexpr const char* kAnnouncementName = "turn_announcement";
    static constexpr const char* kThinkingName = "turn_thinking";
    static constexpr const char* kPointerName = "turn_pointer";
    // Before the first card of a game each person's chip has two buttons: the next free picture
    // and the next free colour (the swatch shows the colour it gives).
    static constexpr int kPetButton = ButtonTag::TurnPet;
    static constexpr int kColourButton = ButtonTag::TurnColour;
    // And the name is a button too: it opens the pop-up where the name is typed.
    static constexpr int kNameButton = ButtonTag::TurnName;
    // How long the computer thinks before each card, and waits between its two cards.
    static constexpr float kThinkSeconds = 1.0f;
    static constexpr float kSecondCardSeconds = 0.8f;

    static TurnPlay* create(GameDialog* board, std::vector<TurnPlayer> players);

    // A new layout on the board: the first player starts, every count is zero, the bar is drawn.
    void start();
    // Every step of the board's rules.
    void observe(const BoardEvent& event);
    // The players' bar for the screen as it is (drawn again when the view changes shape).
    void drawBar();
    // Whether a touch on a card may turn it: not while the computer plays.
    bool acceptsTouch() const;

    const TurnRules& turns() const { return _turns; }
    const ComputerOpponent* opponent() const { return _opponent.get(); }
    bool isThinking() const { return _thinking; }
    // Whether the people may still choose their pictures and colours: no card turned yet.
    bool isChoosingLooks() const { return _choosingLooks; }

    // A person's new name: their chip shows it at once, and so does the announcement when it is
    // their turn. The name itself is kept by the caller.
    void renamePlayer(int player, const std::string& name);

    // The name shown for a player: the computer's strength, else the player's own name.
    static std::string displayName(const TurnPlayer& player);

private:
    TurnPlay() = default;
    void announceTurn();
    void scheduleComputer(float delay);
    void computerCard(bool first);
    // A press of a chip's picture or colour button: the seat takes the next free one, kept.
    void changeLook(int player, bool pet);
    void addLookButtons(engine::Node* bar, int player, float left, float chipRight, float side,
                        float height);
    void addNameButton(engine::Node* bar, int player, const engine::Label* name, float left,
                       float chipRight, float height);
    void openNameEntry(int player);

    GameDialog* _board = nullptr;
    std::vector<TurnPlayer> _players;
    TurnRules _turns;
    std::unique_ptr<ComputerOpponent> _opponent;
    unsigned _games = 0;
    bool _thinking = false;
    bool _choosingLooks = false;
};
