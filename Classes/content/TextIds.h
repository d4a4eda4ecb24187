#pragma once

// Text ids of the translation files: line n of "translation/<code>.dsv" is text n. Every text a
// screen shows is named here once; screens pass these names to Translation::text.
namespace TextId {
constexpr int Loading = 0;            // waiting text
constexpr int Ok = 2;                 // the OK button of every native alert
constexpr int Continue = 8;           // pause: back to the game
constexpr int LoadingPercent = 12;    // loading caption with one integer placeholder
constexpr int Music = 15;             // settings
constexpr int Sound = 16;             // settings
constexpr int Credits = 17;           // settings
constexpr int Back = 18;              // settings pages
constexpr int Unlock = 19;            // open-set pop-up, affordable
constexpr int BuyEnergy = 20;         // buy-energy pop-up
constexpr int Menu = 21;              // back to the main menu
constexpr int Restart = 22;           // pause
constexpr int PlayAgain = 23;         // result
constexpr int TryAgain = 24;          // retry after a failure
constexpr int SignIn = 26;            // sign-in pop-up
constexpr int SignInExplained = 29;   // sign-in pop-up, not signed in
constexpr int SignedIn = 32;          // sign-in pop-up, signed in
constexpr int ErrorTitle = 34;        // native alerts of errors
constexpr int MaintenanceTitle = 35;  // maintenance alert
constexpr int SigningIn = 38;         // sign-in pop-up, waiting
constexpr int FileNotFound = 40;      // file error alert
constexpr int FileUnreadable = 41;    // file error alert
constexpr int FileNotSaved = 42;      // file error alert
constexpr int StoreUnavailable = 43;
constexpr int PurchasesOff = 46;
constexpr int PurchaseFailed = 47;
constexpr int NoConnection = 48;
constexpr int NoMessages = 49;
constexpr int Maintenance = 50;  // maintenance alert message
constexpr int NewRelease = 51;   // new release alert message
constexpr int TakeGift = 52;
constexpr int GiftExplained = 53;
constexpr int BuySet = 55;       // shop, an affordable set
constexpr int PayPage = 56;      // shop header
constexpr int CoinsPage = 57;    // shop header
constexpr int Stats = 58;        // profile header
constexpr int Leaderboard = 59;  // profile header
constexpr int Wins = 60;         // profile statistics
constexpr int Losses = 61;       // profile statistics
constexpr int Draws = 62;        // profile statistics
constexpr int Games = 63;        // profile statistics
constexpr int You = 64;          // the player's own leaderboard row
constexpr int UnlockExplained = 65;
constexpr int EarnCoins = 66;                  // open-set pop-up, cannot afford
constexpr int GetCoins = 67;                   // coins are short
constexpr int CoinsMissing = 68;               // open-set pop-up, cannot afford
constexpr int Price = 69;                      // open-set pop-up, affordable
constexpr int NeedEnergy = 70;                 // buy-energy title
constexpr int Claim = 71;                      // achievements
constexpr int Completed = 72;                  // achievements
constexpr int Score = 73;                      // result tally
constexpr int ExtraBonus = 74;                 // result tally
constexpr int TimeBonus = 75;                  // result tally
constexpr int Total = 76;                      // result tally
constexpr int OpenAction = 77;                 // messages: action "b" 1
constexpr int PlayAction = 78;                 // messages: action "b" 2
constexpr int MoreAction = 79;                 // messages: any other action
constexpr int RateNow = 80;                    // rate alert, the button that rates
constexpr int Later = 82;                      // rate alert
constexpr int RateQuestion = 83;               // rate alert message
constexpr int RateGame = 84;                   // settings
constexpr int Daily = 100;                     // the daily board: button, title, caption
constexpr int Share = 101;                     // daily result
constexpr int Copied = 102;                    // daily result: the text was copied
constexpr int Place = 103;                     // daily result: the player's place
constexpr int DailyPractice = 104;             // daily result of a later try
constexpr int Streak = 105;                    // daily result
constexpr int NotRanked = 106;                 // daily result
constexpr int Sending = 107;                   // daily result
constexpr int Practice = 108;                  // the board's caption of a later daily try
constexpr int Accessibility = 109;             // settings
constexpr int FirstAccessibilitySwitch = 110;  // settings: four switches, 110 to 113
constexpr int QuitQuestion = 114;
constexpr int Stay = 115;
constexpr int Quit = 116;
constexpr int Relaxed = 117;              // the relaxed clock in place of seconds
constexpr int MovesCaption = 118;         // under the board's misses allowed
constexpr int ClockCaption = 119;         // under the board's clock
constexpr int Refused = 120;              // daily result the backend refused
constexpr int CoinsLeft = 121;            // open-set pop-up, one text placeholder
constexpr int FirstMissesForStars = 122;  // result: misses for 1, 2 and 3 stars (122 to 124)
constexpr int TimeRanOut = 125;           // result: no star for time
constexpr int RelaxedNoTimeStar = 126;    // result: no star for time with the relaxed clock
constexpr int AllStars = 127;             // result: every star earned
// What a picture-only button does, under the pointer and the focus ring.
constexpr int GiftButtonName = 128;
constexpr int AchievementsButtonName = 129;
constexpr int MessagesButtonName = 130;
constexpr int SettingsButtonName = 131;
constexpr int ProfileButtonName = 132;
constexpr int GameServiceButtonName = 133;
constexpr int EnergyButtonName = 134;
constexpr int PauseButtonName = 135;
constexpr int CloseButtonName = 136;
// The result's memory page.
constexpr int ResultTab = 170;
constexpr int MemoryTab = 171;
constexpr int MemoryGrade = 172;
constexpr int MemorySlips = 173;       // "%d" memory slips
constexpr int FirstSightMisses = 174;  // "%d" first-sight misses
constexpr int MemoryGradeRule = 175;   // how the grade is made, in one sentence
// The player's own photo set ("My pets"): why a photo was refused, the refusal alert's title,
// the settings' line that photos stay on the device, a board still short of photos ("%d more
// photos") and how to add photos.
constexpr int PhotoSetFull = 200;
constexpr int PhotoIsFolder = 201;
constexpr int PhotoUnreadable = 202;
constexpr int PhotoFileTooLarge = 203;
constexpr int PhotoNotAPicture = 204;
constexpr int PhotoCorrupt = 205;
constexpr int PhotoTooManyPixels = 206;
constexpr int PhotoDuplicate = 207;
constexpr int PhotoStoreFailed = 208;
constexpr int PhotoRefusedTitle = 209;
constexpr int PhotosNeverUploaded = 210;
constexpr int PhotosNeeded = 211;
constexpr int DropPhotosHint = 212;
// Friend challenges: the result's button, the menu's button and the code pad's title, the code's
// pop-up, the invitation copied with the code ("%s" the code), what is going on, the refusals,
// the board's caption and the challenge result's notes.
constexpr int ChallengeFriend = 230;
constexpr int EnterCode = 231;
constexpr int YourChallengeCode = 232;
constexpr int CodeCopied = 233;
constexpr int ChallengeInvitation = 234;
constexpr int MakingChallenge = 235;
constexpr int CodeUnknown = 236;
constexpr int CodeMalformed = 237;
constexpr int CodeExpired = 238;
constexpr int TooManyCodes = 239;
constexpr int FriendChallenge = 240;
constexpr int FirstGameCounts = 241;
constexpr int ChallengeNotMade = 242;
constexpr int ResultNotAccepted = 243;
constexpr int LookingUpCode = 244;
constexpr int ChallengePlace = 245;  // "%d" place "of %d" results
constexpr int ChallengeServerTrouble = 246;  // the backend failed: try again later
}  // namespace TextId
