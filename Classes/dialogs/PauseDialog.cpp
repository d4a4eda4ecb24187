/*
 * Builds a pop-up with four stacked buttons and a close button over the game board, and turns each
 * tap into state changes for the board and for itself. onEnter schedules the build, and updateme
 * adds the panel first and then what lies on it. touchEvent finds the board by its tag, tells it
 * whether to reset, and closes this pop-up; only how-to-play leaves it open. closeForGameEnd is
 * the way out that needs no tap.
 */
#include "dialogs/PauseDialog.h"

#include "content/SndProcessor.h"
#include "content/TextIds.h"
#include "content/ThemeConfig.h"
#include "content/Translation.h"
#include "dialogs/BoardExit.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/HowToPlayDialog.h"
#include "dialogs/PopUpParts.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {
// Four buttons one above the other: the panel is taller than a three-button pop-up's.
constexpr float kPanelHeight = 0.66f;
// Button centres as fractions of the panel's height, from the top: continue, menu, restart, how to
// play. They lie 0.17 apart, and the indices are used directly in updateme.
constexpr float kButtonY[] = {0.68f, 0.51f, 0.34f, 0.17f};
}  // namespace

PauseDialog* PauseDialog::create(engine::Ref* target, DialogCallback callback, int tag) {
    return finishCreatePopUp(new PauseDialog(), target, callback, tag);
}

void PauseDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// Adds nothing when the panel or the button could not be made. The tag is all touchEvent has to
// tell the buttons apart, as they share one look and one handler.
void PauseDialog::addTextButton(int tag, int textId, float fy) {
    if (!_panel)
        return;
    WobleButton* button = createUiButton(
        "btnbg3off", "btnbg3off", "", engine::ui::TextureResType::PLIST, touchHandler(), tag,
        Translation::text(textId), "fonts/button.fnt", 32.f * ZunNode::getPtmScale());
    if (!button)
        return;
    button->setContentSize(
        engine::Size(0.8f * _panel->getContentSize().width, ZunNode::getWidthSafe(0.14f)));
    _panel->addChild(button, 1);
    ZunNode::setPositionRelative(button, 0.5f, fy);
}

void PauseDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1: {
            // Kept as a member because the later steps, addTextButton and getPanel use it; it
            // stays null until this step.
            _panel = PopUpParts::addCentredPanel(
                this,
                PopUpParts::createPanel(ThemeConfig::getInstance()->getBg1(), 0.92f, kPanelHeight));
            break;
        }
        case 2:
            PopUpParts::addPlainCloseButton(_panel, touchHandler());
            break;
        case 3:
            addTextButton(kContinueButton, TextId::Continue, kButtonY[0]);
            break;
        case 4:
            addTextButton(kMenuButton, TextId::Menu, kButtonY[1]);
            break;
        case 5:
            addTextButton(kRestartButton, TextId::Restart, kButtonY[2]);
            addTextButton(kHowToPlayButton, TextId::HowToPlay, kButtonY[3]);
            break;
        case 6:
            PopUpParts::showHeaderLater(_panel, "images/pauseheader.png");
            finishContentBuild();
            return;
        default:
            return;
    }
    ++_buildStep;
}

void PauseDialog::postShowHideHandler(DialogState::Type state) {
    // Activate: the how-to-play page over it has closed.
    if (state == DialogState::Show || state == DialogState::Unhide ||
        state == DialogState::Activate)
        setDialogTouchEnabled(true, 0.1f);
}

void PauseDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    if (!node)
        return;
    const int tag = node->getTag();
    if (tag == kHowToPlayButton) {
        SndProcessor::getInstance()->playClick();
        // This pop-up stays open underneath and changes no state here. Its touches come back
        // through the Activate case of postShowHideHandler.
        HowToPlayDialog::openOver(this);
        return;
    }
    if (tag != kContinueButton && tag != kRestartButton && tag != kCloseButton &&
        tag != kMenuButton)
        return;

    // Stays null when no board is found. The branches for continue, restart and close test for
    // that, and the pop-up still closes.
    auto* board = dynamic_cast<Dialog*>(getDialogByTag(DialogTag::GameDialog));
    auto* game = dynamic_cast<GameDialog*>(board);
    SndProcessor::getInstance()->playClick();

    if (tag == kContinueButton || tag == kRestartButton) {
        if (game) {
            game->setStates(DialogState::Unhide, DialogState::Show);
            game->setPositions(DialogPosition::Current, DialogPosition::Current);
            // The flag is the only difference between continue and restart. It has to be set
            // before run(), which sets the board going.
            game->setNeedReset(tag == kRestartButton);
            game->run();
        }
        setStates(DialogState::Close, DialogState::Close);
        setPositions(DialogPosition::Current, DialogPosition::Right);
        run();
        return;
    }
    if (tag == kCloseButton) {
        // Only clears a reset asked for earlier. Unlike continue, this branch does not run the
        // board itself.
        if (game)
            game->setNeedReset(false);
        setStates(DialogState::Close, DialogState::Close);
        setPositions(DialogPosition::Current, DialogPosition::Above);
        run();
        return;
    }
    // Back to the menu: the game is abandoned; the board slides out and is removed, and its own
    // post-activate list brings the menu back.
    _postActivateTags.clear();
    // With the post-activate list empty, closing this pop-up does not wake the board, which is
    // itself about to leave.
    setPreDeactivateTags(DialogTag::GameDialog);
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Right);
    run();
    closeBoardForMenu(this);
}

// Stopping the actions first ends a slide that is still under way, which could otherwise go on
// beside the close. Both positions are Current, so the pop-up goes without sliding.
void PauseDialog::closeForGameEnd() {
    stopAllActions();
    _postActivateTags.clear();
    _preDeactivateTags.clear();
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Current);
    run();
}
