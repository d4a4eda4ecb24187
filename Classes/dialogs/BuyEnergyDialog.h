#pragma once

#include "dialogs/Dialog.h"

// The pop-up that sells one or ten energy for coins; without enough coins its buttons lead to
// the store's coin packs instead.
class BuyEnergyDialog : public Dialog {
public:
    static BuyEnergyDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // Refreshes the buttons' titles and affordability and the coin and energy counters.
    void updateButtonsAndCounters(bool animate);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    int getPriceOne() const { return _priceOne; }
    int getPriceTen() const { return _priceTen; }

protected:
    bool init() override;

private:
    void buy(engine::Node* button, int amount, int price);
    void openCoinStore();
    // What the purchase gave and cost, shown on its row (0: one energy, 1: ten).
    void showPurchase(int row, int amount, int price);
    void playPurchaseEffect();

    int _priceOne = 0;
    int _priceTen = 0;
};
