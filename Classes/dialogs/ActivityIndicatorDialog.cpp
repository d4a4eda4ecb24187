/*
 * Builds its content in steps, one per updateme call, while the show and hide handlers switch
 * dialog input. Touch goes off both before and after the show transition, and only the Hide state
 * turns it on again.
 */
#include "dialogs/ActivityIndicatorDialog.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Sprite.h"
#include "gfxextensions/ZunNode.h"

namespace {
constexpr float kBoneScale = 1.25f;
constexpr float kTurnDuration = 3.f;
}  // namespace

ActivityIndicatorDialog* ActivityIndicatorDialog::create(engine::Ref* target,
                                                         DialogCallback callback, int tag) {
    return finishCreate(new ActivityIndicatorDialog(), target, callback, tag);
}

void ActivityIndicatorDialog::onEnter() {
    Dialog::onEnter();
    scheduleContentBuild();
}

// The step counter goes up by one per call. Steps 0 and 3 only let a call pass, and the default
// branch returns before the increment, so the counter stops there.
void ActivityIndicatorDialog::updateme(float) {
    switch (_buildStep) {
        case 0:
            break;
        case 1:
            backgroudColorFade(true, kShadeOpacity);
            break;
        case 2:
            if (engine::Sprite* bone = engine::Sprite::create("images/bone.png")) {
                bone->setScale(kBoneScale);
                addChild(bone, 1, kBoneTag);
                ZunNode::setPositionRelative(bone, 0.5f, 0.7f);
                // Each turn ends at the angle it began with, so the repeats join without a jump:
                // 360 degrees in 3 seconds, or 120 per second.
                bone->runAction(
                    engine::RepeatForever::create(engine::RotateBy::create(kTurnDuration, 360.f)));
            }
            break;
        case 3:
            break;
        default:
            finishContentBuild();
            return;
    }
    ++_buildStep;
}

void ActivityIndicatorDialog::preShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show)
        setDialogTouchEnabled(false, 0.f);
}

void ActivityIndicatorDialog::postShowHideHandler(DialogState::Type state) {
    if (state == DialogState::Show || state == DialogState::Unhide)
        setDialogTouchEnabled(false, 0.f);  // input stays off while the indicator is visible
    else if (state == DialogState::Hide)
        setDialogTouchEnabled(true, 0.f);
}
