#pragma once

// Result codes of network answers. 0 and -503 are what the game reads as success and
// maintenance; the others are this platform side's own failures (every one counts as a failed
// request to the game).
namespace HttpCodes {

inline constexpr int kOk = 0;                 // HTTP 2xx
inline constexpr int kMaintenance = -503;     // HTTP 503
inline constexpr int kHttpStatus = -115;      // any other HTTP status (3xx, 4xx, other 5xx)
inline constexpr int kHostNotFound = -116;    // the host name could not be resolved
inline constexpr int kConnectFailed = -117;   // no connection (refused, unreachable)
inline constexpr int kTimedOut = -118;        // connect or total time limit passed
inline constexpr int kTransferFailed = -119;  // any other transfer failure (TLS, send, receive,
                                              // answer larger than the limit)
inline constexpr int kBadRequest = -120;      // refused before sending: not an http or https
                                              // URL, or a malformed header or content type

}  // namespace HttpCodes
