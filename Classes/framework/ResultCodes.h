#pragma once

// Result codes the platform side reports to the game (ZUNInterface's callbacks) and the game
// passes on in its notifications: 0 is success, -503 the backend's maintenance, every other
// negative code a failure or an outcome named here. The desktop platform side, the phone's Java
// class and the game all use these values; the Java class repeats them (a test compares).
namespace ResultCode {
constexpr int Ok = 0;
constexpr int Maintenance = -503;  // HTTP 503 from the backend

// Files and archives.
constexpr int FileNotFound = -110;
constexpr int FileRefusedPath = -111;    // the path leaves the writable directory
constexpr int FileUnreadable = -112;     // not a readable zip archive
constexpr int FileExtractFailed = -121;  // an entry was unsafe, too large or not writable

// The network check (the game's own notification codes).
constexpr int NetCheckSucceeded = -113;
constexpr int NetCheckFailed = -114;

// Network requests.
constexpr int HttpStatus = -115;      // any other HTTP status (3xx, 4xx, other 5xx)
constexpr int HostNotFound = -116;    // the host name could not be resolved
constexpr int ConnectFailed = -117;   // no connection (refused, unreachable)
constexpr int TimedOut = -118;        // connect or total time limit passed
constexpr int TransferFailed = -119;  // any other transfer failure (TLS, send, receive, an
                                      // answer larger than the limit)
constexpr int BadRequest = -120;      // refused before sending: not an http or https URL, or a
                                      // malformed header or content type

// The store.
constexpr int StoreUnavailable = -130;  // no product information
constexpr int StoreProducts = -131;     // data: {"products": [{"title","price","identifier"}]}
constexpr int PurchasesDisabled = -135;
constexpr int Purchased = -136;       // data: {"identifier": "..."}
constexpr int PurchaseFailed = -137;  // cancelled or unknown product
constexpr int StoreFailed = -139;
// Further ends of a transaction that the game only passes on to the store screen.
constexpr int OtherTransaction = -138;
constexpr int OtherTransactionToo = -140;

// The game service.
constexpr int SignedIn = -141;
constexpr int SignInFailed = -142;
constexpr int SignInCancelled = -143;

// The leaderboard (the game's own notification codes).
constexpr int LeaderboardFilled = -145;
constexpr int LeaderboardEmpty = -146;
}  // namespace ResultCode
