#pragma once

// Every dialog is a child of the main scene's dialog holder under the tag of its class; callers
// look for that child first and create the dialog only when it is missing.
namespace DialogTag {
constexpr int PauseDialog = 30012;
constexpr int SettingsDialog = 30013;
constexpr int GameDialog = 30019;
constexpr int WinDialog = 30020;
constexpr int LoadingDialog = 30022;
constexpr int GameServiceSignInDialog = 30024;
constexpr int WebViewDialog = 30032;
constexpr int MainDialog = 30036;
constexpr int StoreDialog = 30037;
constexpr int ActivityIndicatorDialog = 30038;
constexpr int GiftDialog = 30039;
constexpr int ProfileDialog = 30040;
constexpr int OpenSetDialog = 30041;
constexpr int AchievementDialog = 30042;
constexpr int MessageDialog = 30043;
constexpr int BuyEnergyDialog = 30044;
constexpr int LeagueLevelsDialog = 30045;
constexpr int DailyResultDialog = 30046;
}  // namespace DialogTag

// Node tags shared between the main scene and the dialogs.
namespace NodeTag {
constexpr int Scene = 100;
constexpr int MainLayer = 101;
// The holder of every dialog inside the main scene's layer; also its z-order there.
constexpr int DialogHolder = 9999;
// The dimming shade of a pop-up, a child of the holder.
constexpr int PopUpShade = -100;
constexpr int DialogBackground = 30001;
constexpr int DialogTopLayer = 30002;
// A dialog's main panel: the node carrying its frame picture and its buttons.
constexpr int DialogPanel = 30009;
constexpr int ScrollPage = 30010;
// The keyboard and controller focus, a child of the main scene's layer above the holder.
constexpr int FocusNavigator = 9998;
}  // namespace NodeTag

// Button tags with the same meaning in several dialogs.
namespace ButtonTag {
// The text button that closes the dialog and shows the main menu again.
constexpr int BackToMenu = 20005;
// The circular close button.
constexpr int Close = 20208;
// The game-service sign-in button; the main scene's dialog callback starts the sign-in.
constexpr int GameServiceSignIn = 20215;
}  // namespace ButtonTag
