#pragma once

// The operator's web console, independent of the HTTP server that carries it: pages and their
// assets, sign-in, and a JSON interface under /api/ for the application record, messages,
// players, the leaderboard, the live view of the game's requests and the audit log.
//
// Safety: every page and call but sign-in needs a session (an HttpOnly, SameSite=Strict cookie);
// every change (POST) also needs the session's CSRF token in the "X-CSRF-Token" header; only
// requests for this machine's own names are served (ConsoleOptions::hostNames); wrong
// passwords are slowed down per operator name and client address; every change goes through
// OperatorActions and so into the audit log.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/core/Logger.h"
#include "server/core/RequestMetrics.h"
#include "server/core/Storage.h"
#include "server/core/console/ConsoleHttp.h"
#include "server/core/console/ConsoleSessions.h"
#include "server/core/console/PictureCatalog.h"
#include "server/core/console/SignInThrottle.h"

namespace server {

constexpr const char* kSessionCookie = "pawpairs_console";
constexpr const char* kCsrfHeader = "x-csrf-token";

struct ConsoleOptions {
    int storeType = 1;         // the store type whose links messages carry by default
    std::string resourceRoot;  // the game's packaged resources, for message pictures
    // The hosts (lower case, IPv6 addresses in brackets, no port) the console may be reached
    // by: requests naming any other host are refused, so no foreign site can reach the console
    // through a name of its own that resolves to this machine (consoleHostNames gives them).
    std::vector<std::string> hostNames = {"localhost", "127.0.0.1"};
    // Behind a TLS proxy: the session cookie is sent only over HTTPS.
    bool secureCookie = false;
    // The backend's metrics in the Prometheus text format for GET /metrics (no sign-in: a
    // scraper has none; the console's address and Host check still hold). Unset: not served.
    std::function<std::string()> metrics;
    // When set, /metrics needs "Authorization: Bearer <metricsToken>".
    std::string metricsToken;
};

class Console {
public:
    Console(Storage& storage, const RequestMetrics& metrics, Logger& log, ConsoleOptions options);

    ConsoleResponse handle(const ConsoleRequest& request);

    // The clock in seconds since the epoch (tests set their own).
    void setClock(std::function<int64_t()> clock) { _clock = std::move(clock); }

private:
    struct Call {
        const ConsoleRequest& request;
        const ConsoleSession& session;
    };

    ConsoleResponse page(const ConsoleRequest& request);
    ConsoleResponse signIn(const ConsoleRequest& request);
    ConsoleResponse api(const Call& call);
    ConsoleResponse change(const Call& call);
    ConsoleResponse picture(const std::string& file);

    ConsoleResponse session(const Call& call);
    ConsoleResponse application();
    ConsoleResponse pictures();
    ConsoleResponse findPlayer(const Call& call);
    ConsoleResponse playerVersion(const Call& call);
    ConsoleResponse leaderboard(const Call& call);
    ConsoleResponse live();
    ConsoleResponse audit(const Call& call);

    Storage& _storage;
    const RequestMetrics& _metrics;
    Logger& _log;
    ConsoleOptions _options;
    PictureCatalog _pictures;
    ConsoleSessions _sessions;
    SignInThrottle _throttle;
    std::mutex _signInMutex;  // one password check at a time
    std::function<int64_t()> _clock;
};

}  // namespace server
