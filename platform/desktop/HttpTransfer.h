#pragma once

// One HTTP exchange with libcurl, run on a worker thread.

#include <atomic>
#include <functional>
#include <string>

#include "platform/desktop/HttpRequestArguments.h"

struct HttpTimeouts {
    long connectMs = 5000;
    long totalMs = 15000;
    long reachabilityTotalMs = 5000;  // total limit of a reachability check
};

struct HttpAnswer {
    int code = 0;            // see HttpCodes
    long status = 0;         // HTTP status, 0 when no answer arrived
    std::string body;        // the answer's body (also for HTTP failures)
    std::string headers;     // JSON object of strings, names in canonical case
    std::string hashPrefix;  // header "X-Zun-Hash-Prefix", empty when absent
    std::string error;       // why it failed, for the log; never holds the URL's query
};

// The largest answer body accepted; a larger one fails with HttpCodes::kTransferFailed.
inline constexpr std::size_t kMaxAnswerBytes = 16u * 1024u * 1024u;

// Performs the request. Returns early (as a transfer failure) once cancel becomes true.
HttpAnswer performHttpTransfer(const HttpRequestPlan& plan, const HttpTimeouts& timeouts,
                               const std::atomic<bool>& cancel);

// The browser build's transfer: starts the request and returns; `done` gets the answer on the
// page's thread once it has arrived.
void startBrowserHttpTransfer(const HttpRequestPlan& plan, const HttpTimeouts& timeouts,
                              std::function<void(HttpAnswer)> done);
