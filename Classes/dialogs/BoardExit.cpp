/*
 * Both dialogs are looked up by tag and skipped when absent, so this works with either one
 * missing; each gets its states and positions before run() starts the move, the board first.
 */
#include "dialogs/BoardExit.h"

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"

void closeBoardForMenu(const Dialog* from) {
    if (auto* board = dynamic_cast<Dialog*>(from->getDialogByTag(DialogTag::GameDialog))) {
        board->setStates(DialogState::Idle, DialogState::Close);
        board->setPositions(DialogPosition::Current, DialogPosition::Right);
        board->run();
    }
    if (auto* menu = dynamic_cast<Dialog*>(from->getDialogByTag(DialogTag::MainDialog))) {
        menu->setStates(DialogState::Unhide, DialogState::Show);
        menu->setPositions(DialogPosition::Current, DialogPosition::Current);
        menu->run();
    }
}
