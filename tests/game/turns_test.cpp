// Players taking turns on one device and the computer opponent, played through the real board the
// way people play it: taps on cards, time passing, reading what the screen shows.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "dialogs/TurnNameDialog.h"
#include "dialogs/TurnPlay.h"
#include "dialogs/TurnsResultDialog.h"
#include "economy/CoinsManager.h"
#include "engine/scene/Label.h"
#include "game/PlayersChoice.h"
#include "tests/support/SceneShot.h"

namespace {

class TurnsTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        startOffline();
    }

    GameDialog* openTurns(int boardSize, int difficulty, std::vector<TurnPlayer> players) {
        srand48(11);
        auto* board = GameDialog::create(
            mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), DialogTag::GameDialog);
        if (!board)
            return nullptr;
        board->setGameSettings(1, boardSize, difficulty, 0);
        board->setTurnPlayers(std::move(players));
        board->setStates(DialogState::Show, DialogState::Show);
        board->setPositions(DialogPosition::Right, DialogPosition::Origin);
        board->run();
        testsupport::advance(1.2f);
        return board;
    }

    static std::vector<TurnPlayer> people(int count) {
        std::vector<TurnPlayer> players;
        const char* names[] = {"Ana", "Ben", "Cleo", "Dan"};
        for (int i = 0; i < count; ++i) {
            TurnPlayer player;
            player.name = names[i];
            player.pet = i;
            player.colour = i;
            players.push_back(player);
        }
        return players;
    }

    TurnsResultDialog* result() {
        return dynamic_cast<TurnsResultDialog*>(
            testsupport::findByTag(holder(), DialogTag::TurnsResultDialog));
    }

    // Whether a visible text under the node holds the words.
    static bool shows(engine::Node* root, const std::string& words) {
        for (const std::string& text : testsupport::visibleTexts(root)) {
            if (text.find(words) != std::string::npos)
                return true;
        }
        return false;
    }

    // Plays the turn of whoever is on: a miss every third pair tried (while two pairs are left to
    // miss with), a match otherwise. True for a miss.
    bool playPersonTurn(GameDialog* board, int& tried) {
        const bool miss = tried++ % 3 == 0 && board->getCardsLeft() > 2;
        if (miss)
            missOnce(board);
        else
            matchOnePair(board);
        testsupport::advance(0.4f);
        return miss;
    }
};

TEST_F(TurnsTest, FourPlayersPlayAWholeGameAndAreRanked) {
    const int energy = CoinsManager::getInstance()->getEnergy();
    const int coins = CoinsManager::getInstance()->getCoins();
    GameDialog* board = openTurns(3, 1, people(4));
    ASSERT_NE(board, nullptr);
    TurnPlay* play = board->getTurnPlay();
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(board->getResult().relaxedClock);
    // Ana starts: her name shows in the bar, the turn is announced and marked with the pointer.
    EXPECT_TRUE(shows(board, "Ana"));
    EXPECT_TRUE(shows(play, "Ana"));
    EXPECT_NE(testsupport::findByName(play, TurnPlay::kPointerName), nullptr);

    std::vector<int> expectedPairs(4, 0), expectedMisses(4, 0);
    int tried = 0;
    int safety = 0;
    while (!result() && safety++ < 200) {
        const int seat = play->turns().current();
        const int before = play->turns().current();
        const bool miss = playPersonTurn(board, tried);
        if (result())
            break;
        if (miss) {
            ++expectedMisses[static_cast<std::size_t>(seat)];
            // A miss passes the turn on, and the new turn is said by name.
            EXPECT_EQ(play->turns().current(), (before + 1) % 4);
        } else {
            ++expectedPairs[static_cast<std::size_t>(seat)];
            EXPECT_EQ(play->turns().current(), before);  // a match keeps it
        }
        const std::string name = play->turns().currentPlayer().name;
        engine::Node* bar = testsupport::findByName(play, TurnPlay::kBarName);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(shows(bar, name));
    }
    // The last pair ends it: the ranking shows every player with pairs and misses.
    testsupport::advance(2.f);
    TurnsResultDialog* shown = result();
    ASSERT_NE(shown, nullptr);
    int pairs = 0;
    for (const TurnPlayer& player : shown->getTurns().players())
        pairs += player.pairs;
    EXPECT_EQ(pairs, 15);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_GE(shown->getTurns().players()[i].pairs, expectedPairs[i]);
    std::vector<engine::Node*> lines;
    for (engine::Node* child : shown->getPanel()->getChildren()) {
        if (child->getName() == TurnsResultDialog::kLineName)
            lines.push_back(child);
    }
    EXPECT_EQ(lines.size(), 4u);
    for (const char* name : {"Ana", "Ben", "Cleo", "Dan"})
        EXPECT_TRUE(shows(shown, name)) << name;
    EXPECT_TRUE(shows(shown, "Gold paw"));
    // Nothing was spent or paid.
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), energy);
    EXPECT_EQ(CoinsManager::getInstance()->getCoins(), coins);

    // Play again: the same players, a new deal, every count back at zero.
    testsupport::tap(testsupport::findByTag(shown, TurnsResultDialog::kPlayAgainButton));
    testsupport::advance(2.f);
    ASSERT_NE(board->getTurnPlay(), nullptr);
    EXPECT_EQ(board->getTurnPlay()->turns().current(), 0);
    EXPECT_EQ(board->getCardsLeft(), 30);
    EXPECT_EQ(board->getTurnPlay()->turns().players()[0].pairs, 0);
}

TEST_F(TurnsTest, EveryBoardAndVariantPlaysToTheEnd) {
    for (int boardSize = 1; boardSize <= 3; ++boardSize) {
        for (int difficulty = 1; difficulty <= 3; ++difficulty) {
            GameDialog* board = openTurns(boardSize, difficulty, people(2));
            ASSERT_NE(board, nullptr);
            int tried = 0, safety = 0;
            while (!result() && safety++ < 200)
                playPersonTurn(board, tried);
            testsupport::advance(2.f);
            TurnsResultDialog* shown = result();
            ASSERT_NE(shown, nullptr) << boardSize << " " << difficulty;
            const auto& players = shown->getTurns().players();
            EXPECT_EQ(players[0].pairs + players[1].pairs, boardGridFor(boardSize).pairs())
                << boardSize << " " << difficulty;
            shown->removeFromParent();
            board->removeFromParent();
            testsupport::advance(0.2f);
        }
    }
}

TEST_F(TurnsTest, TheComputerThinksThenTurnsItsCardsOneAfterTheOther) {
    for (int strength = 1; strength <= kOpponentStrengths; ++strength) {
        std::vector<TurnPlayer> players = people(1);
        TurnPlayer computer;
        computer.computer = strength;
        computer.pet = strength == 3 ? 3 : strength - 1;
        computer.colour = 3;
        players.push_back(computer);
        GameDialog* board = openTurns(3, 1, players);
        ASSERT_NE(board, nullptr);
        TurnPlay* play = board->getTurnPlay();
        ASSERT_NE(play, nullptr);
        int safety = 0;
        bool sawThinking = false, sawOneCardUp = false, ignoredTap = false;
        while (!result() && safety++ < 400) {
            if (play->acceptsTouch()) {
                // The person misses once in three, else finds a pair.
                int tried = safety;
                playPersonTurn(board, tried);
                continue;
            }
            // The computer's turn: it shows it is thinking and ignores the person's taps.
            if (play->isThinking() && testsupport::findByName(play, TurnPlay::kThinkingName))
                sawThinking = true;
            int tag = -1;
            for (int card : board->getCardTags()) {
                if (tag < 0 && board->getCard(card) &&
                    board->getRules().stateOf(card) == FlipState::FaceDown)
                    tag = card;
            }
            if (!ignoredTap && tag >= 0) {
                tapCard(board, tag);
                // A touch turns a card at once; the computer moves only when time passes.
                EXPECT_EQ(board->getRules().stateOf(tag), FlipState::FaceDown);
                ignoredTap = true;
            }
            testsupport::advance(0.1f);
            if (board->getOpenCards().size() == 1 && board->getCardsUp() == 1)
                sawOneCardUp = true;
        }
        testsupport::advance(2.f);
        TurnsResultDialog* shown = result();
        ASSERT_NE(shown, nullptr) << "strength " << strength;
        const auto& seats = shown->getTurns().players();
        EXPECT_EQ(seats[0].pairs + seats[1].pairs, 15);
        EXPECT_GT(seats[1].pairs + seats[1].misses, 0) << "the computer played";
        EXPECT_TRUE(sawThinking) << strength;
        EXPECT_TRUE(sawOneCardUp) << strength;
        EXPECT_TRUE(ignoredTap) << strength;
        const std::string name = TurnPlay::displayName(seats[1]);
        EXPECT_TRUE(shows(shown, name)) << name;
        shown->removeFromParent();
        board->removeFromParent();
        testsupport::advance(0.2f);
    }
}

TEST_F(TurnsTest, TheKeyboardAndAControllerPassedRoundPlayTheTurns) {
    GameDialog* board = openTurns(1, 1, people(2));
    ASSERT_NE(board, nullptr);
    TurnPlay* play = board->getTurnPlay();
    ASSERT_NE(play, nullptr);
    // Ana on the keyboard: the first key shows the focus on a card, Return turns it, an arrow and
    // Return turn the next one; the two differ or match, and the turn follows the rules.
    testsupport::pressKey(SDLK_RIGHT);
    testsupport::pressKey(SDLK_RETURN);
    testsupport::advance(0.4f);
    EXPECT_EQ(board->getOpenCards().size(), 1u);
    testsupport::pressKey(SDLK_RIGHT);
    testsupport::pressKey(SDLK_RETURN);
    testsupport::advance(1.5f);
    const int afterKeys = play->turns().current();
    EXPECT_EQ(play->turns().players()[0].pairs + play->turns().players()[0].misses, 1);
    // The controller, handed on: the D-pad and A turn two more cards.
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_A);
    testsupport::advance(0.4f);
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_A);
    testsupport::advance(1.5f);
    const TurnPlayer& mover = play->turns().players()[static_cast<std::size_t>(afterKeys)];
    EXPECT_GE(mover.pairs + mover.misses, 1);
    int tried = 0;
    for (const TurnPlayer& player : play->turns().players())
        tried += player.pairs + player.misses;
    EXPECT_EQ(tried, 2);
}

TEST_F(TurnsTest, TheMenuChoiceCyclesAndIsKept) {
    std::vector<int> seen;
    int choice = loadPlayersChoice();
    EXPECT_EQ(choice, PlayersChoice::Solo);
    for (int i = 0; i < 8; ++i) {
        choice = nextPlayersChoiceAfter(choice);
        seen.push_back(choice);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 0, 2}));
    savePlayersChoice(6);
    EXPECT_EQ(loadPlayersChoice(), 6);
    EXPECT_EQ(playersChoiceText(6), "Against Cat");
    EXPECT_EQ(playersChoiceText(3), "3 players");
    const std::vector<TurnPlayer> against = turnPlayersFor(6);
    ASSERT_EQ(against.size(), 2u);
    EXPECT_EQ(against[1].computer, 2);
    EXPECT_EQ(against[0].name, "Player 1");
    saveTurnPlayerName(1, "Mia");
    const std::vector<TurnPlayer> three = turnPlayersFor(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].name, "Mia");
    EXPECT_TRUE(turnPlayersFor(PlayersChoice::Solo).empty());
    // Each strength shows its own animal (set icons: 0 dog, 1 cat, 3 bird), the person the bunny.
    const int pets[][2] = {{PlayersChoice::FirstAgainst, 0},
                           {PlayersChoice::FirstAgainst + 1, 1},
                           {PlayersChoice::FirstAgainst + 2, 3}};
    for (const auto& [strength, pet] : pets) {
        const std::vector<TurnPlayer> two = turnPlayersFor(strength);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_EQ(two[0].pet, 2) << strength;
        EXPECT_EQ(two[1].pet, pet) << strength;
    }
    // A long name is kept cut at a whole character: 30 two-byte letters keep 16.
    std::string longName;
    for (int i = 0; i < 30; ++i)
        longName += "\xc3\xa9";
    saveTurnPlayerName(2, longName);
    EXPECT_EQ(turnPlayerName(2), longName.substr(0, 32));
    saveTurnPlayerName(2, "Z" + longName);  // an odd byte count: the cut is still whole letters
    EXPECT_EQ(turnPlayerName(2), "Z" + longName.substr(0, 30));
    savePlayersChoice(42);
    EXPECT_EQ(loadPlayersChoice(), PlayersChoice::Solo);
}

// The picture and colour buttons in the bar, in seat order.
std::vector<engine::Node*> lookButtons(TurnPlay* play, int tag) {
    std::vector<engine::Node*> found;
    if (engine::Node* bar = testsupport::findByName(play, TurnPlay::kBarName)) {
        for (engine::Node* child : bar->getChildren()) {
            if (child->getTag() == tag)
                found.push_back(child);
        }
    }
    return found;
}

TEST_F(TurnsTest, PeopleChooseTheirPictureAndColourBeforeTheFirstCard) {
    GameDialog* board = openTurns(1, 1, people(2));
    ASSERT_NE(board, nullptr);
    TurnPlay* play = board->getTurnPlay();
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isChoosingLooks());
    ASSERT_EQ(lookButtons(play, TurnPlay::kPetButton).size(), 2u);
    ASSERT_EQ(lookButtons(play, TurnPlay::kColourButton).size(), 2u);

    // Ana (dog, first colour) presses her picture: Ben has the cat, so she gets the bunny.
    testsupport::tap(lookButtons(play, TurnPlay::kPetButton)[0]);
    testsupport::advance(0.1f);
    EXPECT_EQ(play->turns().players()[0].pet, 2);
    testsupport::tap(lookButtons(play, TurnPlay::kColourButton)[0]);
    testsupport::advance(0.1f);
    EXPECT_EQ(play->turns().players()[0].colour, 2);  // the second colour is Ben's
    // Ben goes round the pictures: every one but Ana's comes up, then his own again.
    std::vector<int> seen;
    for (int i = 0; i < TurnRules::kPets - 1; ++i) {
        testsupport::tap(lookButtons(play, TurnPlay::kPetButton)[1]);
        testsupport::advance(0.1f);
        seen.push_back(play->turns().players()[1].pet);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1}));

    // Kept for the next game, and never shared: against the Cat the person's cat moves on.
    std::vector<TurnPlayer> kept = turnPlayersFor(2);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pet, 2);
    EXPECT_EQ(kept[0].colour, 2);
    EXPECT_EQ(kept[1].pet, 1);
    saveTurnPlayerLook(0, 1, 3);
    kept = turnPlayersFor(PlayersChoice::FirstAgainst + 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].pet, 1);
    EXPECT_NE(kept[0].pet, 1);
    EXPECT_NE(kept[0].colour, kept[1].colour);

    // The first card is up: the looks stay as they are for this game.
    tapCard(board, firstCardLeft(board));
    testsupport::advance(0.1f);
    EXPECT_FALSE(play->isChoosingLooks());
    EXPECT_TRUE(lookButtons(play, TurnPlay::kPetButton).empty());
    EXPECT_EQ(play->turns().players()[0].pet, 2);
    board->removeFromParent();
    testsupport::advance(0.2f);

    // Against the computer only the person has the buttons.
    board = openTurns(1, 1, turnPlayersFor(PlayersChoice::Last));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(lookButtons(board->getTurnPlay(), TurnPlay::kPetButton).size(), 1u);
}

// The name pop-up over the board, once it has slid in; null while none is up.
TurnNameDialog* namePopUp(engine::Node* holder) {
    return dynamic_cast<TurnNameDialog*>(testsupport::findByTag(holder, DialogTag::TurnNameDialog));
}

// The text of a person's name in the bar: the label under their name button.
std::string chipName(TurnPlay* play, int seat) {
    const std::vector<engine::Node*> buttons = lookButtons(play, TurnPlay::kNameButton);
    engine::Node* bar = testsupport::findByName(play, TurnPlay::kBarName);
    if (seat >= static_cast<int>(buttons.size()) || !bar)
        return "";
    // The name starts at the lower left of its button, the chip's upper half.
    const engine::Vec2 at = testsupport::worldBox(buttons[static_cast<std::size_t>(seat)]).origin +
                            engine::Vec2(2.f, 2.f);
    for (engine::Node* child : bar->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (label && testsupport::worldBox(label).containsPoint(at))
            return label->getString();
    }
    return "";
}

TEST_F(TurnsTest, PeopleTypeTheirNamesBeforeTheFirstCard) {
    GameDialog* board = openTurns(1, 1, turnPlayersFor(3));
    ASSERT_NE(board, nullptr);
    TurnPlay* play = board->getTurnPlay();
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(lookButtons(play, TurnPlay::kNameButton).size(), 3u);
    EXPECT_EQ(chipName(play, 1), "Player 2");

    // The second person taps their name: the pop-up holds it; they type a new one in place.
    testsupport::tap(lookButtons(play, TurnPlay::kNameButton)[1]);
    testsupport::advance(1.f);
    TurnNameDialog* popUp = namePopUp(holder());
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getTyped(), "Player 2");
    EXPECT_TRUE(shows(popUp, "Player's name"));
    for (int i = 0; i < 8; ++i)
        testsupport::pressKey(SDLK_BACKSPACE);
    EXPECT_EQ(popUp->getTyped(), "");
    // A space is typed as text: its key presses no button of the pop-up, even with the focus
    // ring on one.
    testsupport::pressKey(SDLK_TAB);
    testsupport::pressKey(SDLK_TAB);
    testsupport::pressKey(SDLK_SPACE);
    testsupport::advance(0.5f);
    ASSERT_EQ(namePopUp(holder()), popUp);
    testsupport::typeText(" ");
    for (const char* letter : {"Z", "o", "\xc3\xab", "x"})
        testsupport::typeText(letter);
    testsupport::pressKey(SDLK_BACKSPACE);  // takes the x
    testsupport::typeText(" ");
    EXPECT_EQ(popUp->getTyped(), " Zo\xc3\xab ");
    testsupport::pressKey(SDLK_RETURN);
    testsupport::advance(1.f);
    EXPECT_EQ(namePopUp(holder()), nullptr);
    // Trimmed, shown on the chip at once, in the rules and kept.
    EXPECT_EQ(chipName(play, 1), "Zo\xc3\xab");
    EXPECT_EQ(play->turns().players()[1].name, "Zo\xc3\xab");
    EXPECT_EQ(turnPlayerName(1), "Zo\xc3\xab");

    // The first person, whose turn it is, renames with "OK": the turn is announced by the new name.
    testsupport::tap(lookButtons(play, TurnPlay::kNameButton)[0]);
    testsupport::advance(1.f);
    popUp = namePopUp(holder());
    ASSERT_NE(popUp, nullptr);
    for (int i = 0; i < 8; ++i)
        testsupport::pressKey(SDLK_BACKSPACE);
    testsupport::typeText("\xc5\x81ukasz the very long-named");  // cut at 16 characters
    EXPECT_EQ(popUp->getTyped(), "\xc5\x81ukasz the very ");
    testsupport::tap(testsupport::findByTag(popUp, TurnNameDialog::kOkButton));
    testsupport::advance(0.3f);
    EXPECT_EQ(turnPlayerName(0), "\xc5\x81ukasz the very");
    engine::Node* announced = testsupport::findByName(play, TurnPlay::kAnnouncementName);
    ASSERT_NE(announced, nullptr);
    EXPECT_TRUE(shows(announced, "\xc5\x81ukasz the very"));
    testsupport::advance(1.f);

    // Escape and "Cancel" keep the old name, whatever was typed.
    for (const bool escape : {true, false}) {
        testsupport::tap(lookButtons(play, TurnPlay::kNameButton)[1]);
        testsupport::advance(1.f);
        popUp = namePopUp(holder());
        ASSERT_NE(popUp, nullptr) << escape;
        testsupport::typeText("Q");
        if (escape)
            testsupport::pressKey(SDLK_ESCAPE);
        else
            testsupport::tap(testsupport::findByTag(popUp, TurnNameDialog::kCancelButton));
        testsupport::advance(1.f);
        EXPECT_EQ(namePopUp(holder()), nullptr) << escape;
        EXPECT_EQ(chipName(play, 1), "Zo\xc3\xab") << escape;
        EXPECT_EQ(turnPlayerName(1), "Zo\xc3\xab") << escape;
    }

    // An empty name goes back to "Player n".
    testsupport::tap(lookButtons(play, TurnPlay::kNameButton)[2]);
    testsupport::advance(1.f);
    ASSERT_NE(namePopUp(holder()), nullptr);
    saveTurnPlayerName(2, "Cleo");  // kept before: the pop-up still started from "Player 3"
    for (int i = 0; i < 8; ++i)
        testsupport::pressKey(SDLK_BACKSPACE);
    testsupport::typeText("   ");
    testsupport::pressKey(SDLK_RETURN);
    testsupport::advance(1.f);
    EXPECT_EQ(turnPlayerName(2), "Player 3");
    EXPECT_EQ(chipName(play, 2), "Player 3");

    // The board takes touches again; with the first card the names are plain text.
    tapCard(board, firstCardLeft(board));
    testsupport::advance(0.1f);
    EXPECT_FALSE(play->isChoosingLooks());
    EXPECT_TRUE(lookButtons(play, TurnPlay::kNameButton).empty());
    // Kept for the next game.
    const std::vector<TurnPlayer> next = turnPlayersFor(3);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[0].name, "\xc5\x81ukasz the very");
    EXPECT_EQ(next[1].name, "Zo\xc3\xab");
    board->removeFromParent();
    testsupport::advance(0.2f);

    // Against the computer only the person's name is a button.
    board = openTurns(1, 1, turnPlayersFor(PlayersChoice::Last));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(lookButtons(board->getTurnPlay(), TurnPlay::kNameButton).size(), 1u);
}

TEST(TurnNames, AreTrimmedAndCutAfterSixteenCharacters) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"Zo\xc3\xab", "Zo\xc3\xab"},
        {"  \xc5\x81ukasz\t ", "\xc5\x81ukasz"},       // spaces and tabs around go
        {"Mia  Rose", "Mia  Rose"},                    // inside they stay
        {"", ""},                                      // nothing: "Player n" again
        {"   ", ""},                                   // only spaces: the same
        {"abcdefghijklmnop", "abcdefghijklmnop"},      // 16 characters stay
        {"abcdefghijklmnopq", "abcdefghijklmnop"},     // the 17th goes
        {"abcdefghijklmno pq", "abcdefghijklmno"},     // a cut before a space trims it too
        {"   abcdefghijklmnopq", "abcdefghijklmnop"},  // spaces in front do not count
        // Characters, not bytes: 17 two-byte and three-byte letters keep 16 (32 and 48 bytes).
        {"\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6"
         "\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6",
         "\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6"
         "\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6"},
        {"\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab"
         "\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab"
         "\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab",
         "\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab"
         "\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab"
         "\xe7\x8c\xab\xe7\x8c\xab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tidyTurnPlayerName(c.typed), c.kept) << c.typed;
}

TEST_F(TurnsTest, PicturesOfFourPlayersTheComputerThinkingAndTheRanking) {
    GameDialog* board = openTurns(3, 1, people(4));
    ASSERT_NE(board, nullptr);
    const char* dir = std::getenv("PAWPAIRS_TURN_SHOTS");
    const std::string folder = dir ? std::string(dir) + "/" : writableDir();
    // Before the first card: each person's picture and colour buttons.
    testsupport::advance(1.5f);
    auto shot = testsupport::drawOffscreen(scene());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->savePNG(folder + "turns_choosing_looks.png"));
    matchOnePair(board);
    missOnce(board);
    testsupport::advance(0.3f);
    shot = testsupport::drawOffscreen(scene());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->savePNG(folder + "turns_four_players.png"));
    board->removeFromParent();
    testsupport::advance(0.2f);

    std::vector<TurnPlayer> players = people(1);
    TurnPlayer owl;
    owl.computer = 3;
    owl.pet = 3;
    owl.colour = 3;
    players.push_back(owl);
    board = openTurns(3, 1, players);
    ASSERT_NE(board, nullptr);
    missOnce(board);
    testsupport::advance(0.8f);  // the missed pair has turned back; the computer still thinks
    ASSERT_TRUE(board->getTurnPlay()->isThinking());
    shot = testsupport::drawOffscreen(scene());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->savePNG(folder + "opponent_thinking.png"));
    board->removeFromParent();
    testsupport::advance(0.2f);

    // Four players to the end of a small board: the ranking.
    board = openTurns(1, 1, people(4));
    ASSERT_NE(board, nullptr);
    int tried = 0, safety = 0;
    while (!result() && safety++ < 100)
        playPersonTurn(board, tried);
    testsupport::advance(2.f);
    ASSERT_NE(result(), nullptr);
    shot = testsupport::drawOffscreen(scene());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->savePNG(folder + "turns_result.png"));
}

}  // namespace
