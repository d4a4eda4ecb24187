#pragma once

#include "framework/ResultCodes.h"

// Names and codes of the in-process notifications. Every notification travels as one custom
// event named kNotificationEvent; its own name is a member of the event.
constexpr const char* kNotificationEvent = "_notification";

namespace NotificationName {
constexpr const char* ServerTime = "_server_time";
constexpr const char* AppDataSync = "_app_data_sync";
constexpr const char* ServerMaintenance = "_server_maintenance";
constexpr const char* NewReleaseIsAvailable = "_new_release_is_available";
constexpr const char* AppNeedRestart = "_app_need_restart";
// The player chose another language: every screen that is up shows its texts in it at once.
constexpr const char* LanguageChanged = "_language_changed";
constexpr const char* UserCreate = "_user_create";
constexpr const char* UserBind = "_user_bind";
// The backend's nonce for a bind (the silent form adds "_silent").
constexpr const char* UserBindNonce = "_user_bind_nonce";
// The alert that another device holds the player's account.
constexpr const char* AccountInUseElsewhere = "_account_elsewhere";
constexpr const char* UserDataGet = "_user_data_get";
constexpr const char* UserDataSync = "_user_data_sync";
constexpr const char* Leaderboard = "_leaderboard";
// A record's call sent without telling the player answers under its name + this suffix.
constexpr const char* SilentSuffix = "_silent";
// A network check's notification is this prefix followed by the check's suffix.
constexpr const char* NetCheckUrl = "_net_check_url";
constexpr const char* NetCheckLoading = "_net_check_urlloading";
constexpr const char* NetCheckMain = "_net_check_urlmain";
constexpr const char* NetCheckStore = "_net_check_urlstore";
constexpr const char* NetCheckStore2 = "_net_check_urlstore2";
constexpr const char* NetError = "_net_error";
constexpr const char* FileError = "_file_error";
constexpr const char* NetWarning = "_net_warning";
constexpr const char* FileWarning = "_file_warning";
constexpr const char* StoreOpen = "_store_open";
constexpr const char* StoreTransaction = "_store_transaction";
// Game-service responses; a sign-in (-141) carries the player id as its data.
constexpr const char* GameService = "X";
constexpr const char* ForceSync = "_force_sync";
constexpr const char* SetUnlocked = "_set_unlocked";
constexpr const char* ThemeChanged = "_theme_changed";
constexpr const char* RateApp = "_rate_app";
// Backend answers of the daily board, passed on with the answer's text as their data.
constexpr const char* DailyGet = "_daily_get";
constexpr const char* DailySubmit = "_daily_submit";
constexpr const char* DailyLeaderboard = "_daily_leaderboard";
// Backend answers of friend challenges, passed on with the answer's text as their data.
constexpr const char* ChallengeCreate = "_challenge_create";
constexpr const char* ChallengeGet = "_challenge_get";
constexpr const char* ChallengeSubmit = "_challenge_submit";
}  // namespace NotificationName

namespace NotificationCode {
// Alert buttons acknowledged.
constexpr int ErrorAcknowledged = 0;
constexpr int WarningAcknowledged = 1;
// An operation has finished.
constexpr int Finished = 2;
// "_server_time" when no time was available.
constexpr int NoServerTime = -1;
// Network check outcome.
constexpr int NetCheckSucceeded = ResultCode::NetCheckSucceeded;
constexpr int NetCheckFailed = ResultCode::NetCheckFailed;
// "_leaderboard": a non-empty list arrived, or none did.
constexpr int LeaderboardFilled = ResultCode::LeaderboardFilled;
constexpr int LeaderboardEmpty = ResultCode::LeaderboardEmpty;
}  // namespace NotificationCode
