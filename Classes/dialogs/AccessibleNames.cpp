/*
 * Finds a spoken or hover name for a picture-only button by searching a small table from button
 * tag to text id. The text is looked up on each call, so it follows the current language.
 */
#include "dialogs/AccessibleNames.h"

#include <utility>

#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "engine/ui/Button.h"

namespace {

// Button tag -> text id of what it does.
constexpr std::pair<int, int> kNames[] = {
    {ButtonTag::Gift, TextId::GiftButtonName},
    {ButtonTag::Achievements, TextId::AchievementsButtonName},
    {ButtonTag::Messages, TextId::MessagesButtonName},
    {ButtonTag::Settings, TextId::SettingsButtonName},
    {ButtonTag::Profile, TextId::ProfileButtonName},
    {ButtonTag::GameServiceSignIn, TextId::GameServiceButtonName},
    {ButtonTag::EnergyPlus, TextId::EnergyButtonName},
    {ButtonTag::CoinsPlus, TextId::GetCoins},
    {ButtonTag::Store, TextId::PayPage},
    {ButtonTag::Pause, TextId::PauseButtonName},
    {ButtonTag::Close, TextId::CloseButtonName},
    {ButtonTag::BackToMenu, TextId::Back},
    {ButtonTag::TurnPet, TextId::ChangePetName},
    {ButtonTag::TurnColour, TextId::ChangeColourName},
    {ButtonTag::TurnName, TextId::PlayerNameTitle},
};

}  // namespace

std::string accessibleNameOf(const engine::ui::Button* button) {
    // A null button or one with its own caption gets no name; the caption already says what it
    // does.
    if (!button || !button->getTitleText().empty())
        return "";
    // The first matching tag wins, so a second entry for the same tag would have no effect.
    for (const auto& [tag, text] : kNames) {
        if (button->getTag() == tag)
            return Translation::text(text);
    }
    return "";
}
