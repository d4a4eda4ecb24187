#include "dialogs/AccessibleNames.h"

#include <utility>

#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/MainDialog.h"
#include "engine/ui/Button.h"

namespace {

constexpr int kPauseButton = 20002;

// Button tag -> text id of what it does.
constexpr std::pair<int, int> kNames[] = {
    {MainDialog::kGiftButton, 128},
    {MainDialog::kAchievementsButton, 129},
    {MainDialog::kMessagesButton, 130},
    {MainDialog::kSettingsButton, 131},
    {MainDialog::kProfileButton, 132},
    {MainDialog::kGameServiceButton, 133},
    {MainDialog::kEnergyPlusButton, 134},
    {MainDialog::kCoinsPlusButton, 67},
    {MainDialog::kStoreButton, 56},
    {kPauseButton, 135},
    {ButtonTag::Close, 136},
    {ButtonTag::BackToMenu, 18},
};

}  // namespace

std::string accessibleNameOf(const engine::ui::Button* button) {
    if (!button || !button->getTitleText().empty())
        return "";
    for (const auto& [tag, text] : kNames) {
        if (button->getTag() == tag)
            return Translation::text(text);
    }
    return "";
}
