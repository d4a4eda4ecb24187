#pragma once

#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "framework/ZUNInterface.h"

namespace engine {
class Node;
}  // namespace engine

// The shop: a coin page where card sets are bought with coins and a pay page where coin and
// energy packs are bought through the platform store. The header carries the back button, the
// two page buttons and live counters of coins and energy.
class StoreDialog : public Dialog, public ZUNGuiDelegate {
public:
    static constexpr int kCoinsPage = PageTag::StoreCoinsPage;
    static constexpr int kPayPage = PageTag::StorePayPage;

    static StoreDialog* create(engine::Ref* target, DialogCallback callback, int tag) {
        return finishCreate(new StoreDialog(), target, callback, tag);
    }

    // Page to show once built (kCoinsPage or kPayPage).
    void setShowContent(int page) { _showContent = page; }
    // Sets the page and shows it at once.
    void showContent(int page);
    // Shows the page named by the show-content value and hides the other; nothing before both
    // pages exist or for an unknown value.
    void swapToContent();
    int getShowContent() const { return _showContent; }

    void refreshCoinsStore();
    void refreshPayStore();
    // The pay page without products while the backend cannot be reached: says so, offers a retry.
    void showPayPageOffline();

    void onEnter() override;
    void updateme(float dt) override;
    void preShowHideHandler(DialogState::Type) override {}
    void postShowHideHandler(DialogState::Type state) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    void onNotification(engine::EventCustom* event) override;
    void onDialogButtonClick(const char*, int, const char*) override {}

    engine::Node* getCoinsContent() const { return _coinsContent; }
    engine::Node* getPayContent() const { return _payContent; }

    // A price in coins with a space before every third digit from the right: "12 000".
    static std::string formatPrice(const std::string& digits);

protected:
    StoreDialog() = default;

private:
    void addCounterBox(engine::Node* header, int tag, float widthFraction, const std::string& icon);
    void buySet(engine::Node* button);
    // A set was bought in its pop-up: the list and the coin counter follow.
    void setBought();
    void finishTransaction();
    void animateCounters(bool withSound);
    void nativeAlert(int messageTextId);

    engine::Node* _coinsContent = nullptr;
    engine::Node* _payContent = nullptr;
    int _showContent = kCoinsPage;
};
