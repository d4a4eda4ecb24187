/*
 * Shows a single explaining picture in a panel, built one step per update. The panel is made first
 * because the close button, the header and the picture all go into it. A tap on the close button
 * sends the dialog away upwards.
 */
#include "dialogs/LeagueLevelsDialog.h"

#include "content/SndProcessor.h"
#include "dialogs/DialogTags.h"
#include "dialogs/PopUpParts.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "widgets/UiButton.h"

namespace {}  // namespace

LeagueLevelsDialog* LeagueLevelsDialog::create(engine::Ref* target, DialogCallback callback,
                                               int tag) {
    return finishCreatePopUp(new LeagueLevelsDialog(), target, callback, tag);
}

void LeagueLevelsDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

void LeagueLevelsDialog::updateme(float) {
    switch (_buildStep) {
        // These two steps add nothing and only let an update pass.
        case 0:
        case 3:
            break;
        case 1: {
            _panel = PopUpParts::addCentredPanel(this,
                                                 PopUpParts::createPanel("dialogbg2", 0.92f, 0.7f));
            break;
        }
        case 2:
            PopUpParts::addPlainCloseButton(_panel, touchHandler());
            break;
        case 4:
            PopUpParts::showHeaderLater(_panel, "images/leaguelevelsheader.png");
            break;
        case 5:
            if (_panel) {
                // The build is finished below even when the picture or the panel could not be
                // made.
                if (engine::Sprite* picture = engine::Sprite::create("images/leaguelevels.png")) {
                    _panel->addChild(picture);
                    ZunNode::setPositionRelative(picture, 0.5f, 0.46f);
                }
            }
            finishContentBuild();
            return;
        // Reached by step values outside the build; returning here keeps parts from being added
        // again.
        default:
            return;
    }
    ++_buildStep;
}

void LeagueLevelsDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(true, 0.1f);
}

void LeagueLevelsDialog::touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    engine::Node* node = endedTouchNode(sender, type);
    // Touches that endedTouchNode filters out arrive as null, and nodes other than the close
    // button are ignored.
    if (!node || node->getTag() != kCloseButton)
        return;
    SndProcessor::getInstance()->playClick();
    // States and positions describe the transition and are therefore set before run starts it.
    setStates(DialogState::Close, DialogState::Close);
    setPositions(DialogPosition::Current, DialogPosition::Above);
    run();
}
