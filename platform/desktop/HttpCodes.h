#pragma once

#include "framework/ResultCodes.h"

// Result codes of network answers. 0 and -503 are what the game reads as success and
// maintenance; the others are this platform side's own failures (every one counts as a failed
// request to the game).
namespace HttpCodes {

inline constexpr int kOk = ResultCode::Ok;
inline constexpr int kMaintenance = ResultCode::Maintenance;
inline constexpr int kHttpStatus = ResultCode::HttpStatus;
inline constexpr int kHostNotFound = ResultCode::HostNotFound;
inline constexpr int kConnectFailed = ResultCode::ConnectFailed;
inline constexpr int kTimedOut = ResultCode::TimedOut;
inline constexpr int kTransferFailed = ResultCode::TransferFailed;
inline constexpr int kBadRequest = ResultCode::BadRequest;

}  // namespace HttpCodes
