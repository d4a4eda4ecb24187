#pragma once

#include "dialogs/Dialog.h"

// The pop-up about one locked card set: its price and a buy button when the player can afford
// it, otherwise the missing coins and a button to the store's coin packs. The opener sets the
// set, the form and where it was opened from before run().
class OpenSetDialog : public Dialog {
public:
    static OpenSetDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void setSetId(int setId) { _setId = setId; }
    void setCannotAfford(bool cannotAfford) { _cannotAfford = cannotAfford; }
    void setFromStore(bool fromStore) { _fromStore = fromStore; }
    int getSetId() const { return _setId; }
    bool getCannotAfford() const { return _cannotAfford; }
    bool getFromStore() const { return _fromStore; }

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    void buySet();
    // Sizes and places the coin pile in the room left between the note and the text above it.
    void fitPileBetweenTexts(engine::Node* panel);
    void openCoinStore();

    bool _cannotAfford = false;
    int _setId = 0;
    bool _fromStore = false;
};
