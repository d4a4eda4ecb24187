#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HelloWorld.h"
#include "content/SndProcessor.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/FlipState.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"

// Boots the game offline, loads the interface sheets and opens a board of the given set and mode
// in the holder, as the main menu does; the board is shown and takes touches on return.
class BoardFixture : public testsupport::GameFixture {
protected:
    void startOffline() {
        boot();
        testsupport::advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        testsupport::advance(2.5f);
        // The board is tested on its own: the loading screen and the menu it hands over to go.
        holder()->removeAllChildren();
        testsupport::advance(0.1f);
    }

    GameDialog* openBoard(int setId, int boardSize, int difficulty, long seed = 7) {
        srand48(seed);
        auto* board = GameDialog::create(
            mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), DialogTag::GameDialog);
        if (!board)
            return nullptr;
        board->setGameSettings(setId, boardSize, difficulty, 1);
        board->setStates(DialogState::Show, DialogState::Show);
        board->setPositions(DialogPosition::Right, DialogPosition::Origin);
        board->run();
        testsupport::advance(1.2f);
        return board;
    }

    static int stateOf(engine::Node* card) {
        auto* flip = card ? dynamic_cast<FlipState*>(card->getUserObject()) : nullptr;
        return flip ? flip->state : -1;
    }

    // The first card (by tag) whose face equals that of `tag`, other than `tag` itself.
    static int partnerOf(const GameDialog* board, int tag) {
        return testsupport::partnerCardOf(board, tag);
    }

    // A card still on the board with a different face from `tag`.
    static int strangerOf(const GameDialog* board, int tag) {
        const auto& faces = board->getCardFaces();
        for (int other : board->getCardTags()) {
            if (board->getCard(other) &&
                faces[static_cast<size_t>(other - 1000)] != faces[static_cast<size_t>(tag - 1000)])
                return other;
        }
        return -1;
    }

    // The first card still on the board in tag order, skipping `except`.
    static int firstCardLeft(const GameDialog* board, int except = -1) {
        for (int tag : board->getCardTags()) {
            if (tag != except && board->getCard(tag))
                return tag;
        }
        return -1;
    }

    static void tapCard(GameDialog* board, int tag) {
        engine::Node* card = board->getCard(tag);
        ASSERT_NE(card, nullptr) << tag;
        testsupport::tap(card);
    }

    // Turns up a matching pair and lets it disappear. The second card is touched once any swap
    // started by the first has ended.
    void matchOnePair(GameDialog* board) {
        const int a = firstCardLeft(board);
        const int b = partnerOf(board, a);
        tapCard(board, a);
        testsupport::advance(0.6f);
        tapCard(board, b);
        testsupport::advance(1.1f);
    }

    // Turns up an unequal pair and lets it turn back.
    void missOnce(GameDialog* board) {
        const int a = firstCardLeft(board);
        const int b = strangerOf(board, a);
        tapCard(board, a);
        testsupport::advance(0.6f);
        tapCard(board, b);
        testsupport::advance(1.1f);
    }

    size_t effectsPlayed(int soundId) {
        const std::string path = "sounds/" + getSndName(soundId) + ".ogg";
        size_t n = 0;
        for (const auto& call : audio().callsOf(engine::AudioCall::Op::PlayEffect))
            n += call.path == path ? 1 : 0;
        return n;
    }
};
