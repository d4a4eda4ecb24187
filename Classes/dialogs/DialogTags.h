#pragma once

#include "framework/NodeTags.h"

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
constexpr int ChallengeCodeDialog = 30065;    // the code of a challenge just made
constexpr int ChallengeEntryDialog = 30066;   // the main menu's pop-up to enter a code
constexpr int ChallengeResultDialog = 30067;  // the result of a challenge's game
constexpr int TurnsResultDialog = 30060;      // the ranking after turns on one device
constexpr int HowToPlayDialog = 30080;
constexpr int PhotoCropDialog = 30070;
constexpr int PhotoEditDialog = 30071;
}  // namespace DialogTag

// Pages of dialogs with several pages: a caller chooses one with setShowContent before it runs
// the dialog; the page's container carries the same tag.
namespace PageTag {
constexpr int StorePayPage = 25008;     // the shop's products for money
constexpr int StoreCoinsPage = 250009;  // the shop's card sets for coins
constexpr int AchievementList = 25010;
constexpr int MessageList = 25020;
constexpr int ProfileStats = 25021;
constexpr int ProfileLeaderboard = 25022;
constexpr int ProfileProgress = 25060;
}  // namespace PageTag

// Button tags: every widget tag a dialog's touch handler tells apart. A tag may serve two
// buttons of different dialogs (the same value, two names); within one dialog each is one.
namespace ButtonTag {
// A sender that only plays the click.
constexpr int PlainClick = 20001;
constexpr int Pause = 20002;         // the board's pause button
constexpr int SettingsBack = 20003;  // settings: back from the credits page
constexpr int LanguageBack = 20004;  // settings: back from the language page
// The text button that closes the dialog and shows the main menu again.
constexpr int BackToMenu = 20005;
constexpr int AccessibilityBack = 20006;  // settings: back from the accessibility page
constexpr int Settings = 20030;           // main menu: settings
constexpr int Music = 20031;              // settings: music on and off
constexpr int Sound = 20033;              // settings: sound on and off
constexpr int Language = 20035;           // settings: the language page
constexpr int Accessibility = 20037;      // settings: the accessibility page
constexpr int Continue = 20203;           // pause: back to the game
constexpr int Close = 20208;              // the circular close button
constexpr int Store = 20213;              // main menu: the shop
constexpr int StoreRetry = 20213;         // shop: try the store again
constexpr int Profile = 20214;            // main menu: profile and leaderboard
// The game-service sign-in button; the main scene's dialog callback starts the sign-in.
constexpr int GameServiceSignIn = 20215;
constexpr int Gift = 20216;               // main menu: the daily gift
constexpr int CoinsPlus = 20217;          // main menu: the "+" of the coins, the shop's pay page
constexpr int BuyProduct = 20217;         // shop: buy a product of the pay page
constexpr int BuySet = 20218;             // shop: buy a card set
constexpr int CoinsPage = 20219;          // shop header: the card sets page
constexpr int PayPage = 20220;            // shop header: the pay page
constexpr int GetCoins = 20220;           // open-set pop-up: to the shop's pay page
constexpr int Credits = 20221;            // settings: the credits page
constexpr int PlayAgain = 20222;          // pause and result: a new game of the same set and mode
constexpr int Achievements = 20223;       // main menu: achievements
constexpr int Messages = 20224;           // main menu: messages
constexpr int Stats = 20225;              // profile header: statistics
constexpr int Leaderboard = 20226;        // profile header: leaderboard
constexpr int BuySetNow = 20227;          // open-set pop-up: buy the set
constexpr int EnergyPlus = 20228;         // main menu: the "+" of the energy
constexpr int ProfileRetry = 20230;       // profile: try the leaderboard again
constexpr int StoreOfflineRetry = 20231;  // shop: try again after no connection
constexpr int Daily = 20240;              // main menu: the daily board
constexpr int Share = 20241;              // daily result: share the result
constexpr int ResultPage = 20260;         // result: the score page
constexpr int MemoryPage = 20261;         // result: the memory page
constexpr int ChallengeFriend = 20280;    // result: make a challenge of the game
constexpr int EnterCode = 20281;          // main menu: enter a challenge's code
constexpr int CodeDelete = 20282;         // code pad: take the last character away
constexpr int CodePlay = 20283;           // code pad: play the code's board
constexpr int CodeKey = 20284;            // code pad: a character key (its pad holds 22)
constexpr int Players = 20270;            // main menu: alone, players taking turns, or the computer
constexpr int TurnPet = 20271;            // turns: a person's next picture
constexpr int TurnColour = 20272;         // turns: a person's next colour
constexpr int Progress = 20300;           // profile header: progress over time
constexpr int ProgressBoardSize = 20301;  // profile progress: board sizes 1 to 3 (to 20303)
constexpr int SetItem = 21001;            // main menu: a card set of the list
constexpr int ModeItem = 21002;           // main menu: a mode of the list
constexpr int BackItem = 21003;           // main menu: back from the modes to the sets
constexpr int ClaimReward = 21001;        // achievements: take a reward
constexpr int MessageAction = 21001;      // messages: the action of a message
constexpr int BuyOneEnergy = 21001;       // buy energy: one
constexpr int BuyTenEnergy = 21003;       // buy energy: ten
constexpr int GiftDay1 = 21001;   // daily gift: the first of the three days (then 21002, 21003)
constexpr int TakeGift = 21004;   // daily gift: take it
constexpr int Rate = 21010;       // settings: rate the game
constexpr int HowToPlay = 20310;  // main menu and pause: how the game is played

// "My pets": placing a photo's square and the editing screen.
constexpr int SavePhoto = 20290;     // placing a photo's square: store it
constexpr int CancelPhoto = 20291;   // placing a photo's square: leave it out
constexpr int EditPhotos = 20292;    // main menu, "My pets" boards: the editing screen
constexpr int AddPhotos = 20293;     // editing screen: ask the platform for pictures
constexpr int RemovePhoto = 20294;   // editing screen: remove the chosen photo
constexpr int ReplacePhoto = 20295;  // editing screen: replace the chosen photo
constexpr int MoveEarlier = 20296;   // editing screen: the chosen photo one place earlier
constexpr int MoveLater = 20297;     // editing screen: the chosen photo one place later
constexpr int PhotoItem = 20298;     // editing screen: a photo of the set (choose it)
}  // namespace ButtonTag
