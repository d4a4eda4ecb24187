// pawpairs_server: the game backend.
//   pawpairs_server --config FILE [--server FILE] [--port N] [--console-port N] [--data-dir DIR]
//   pawpairs_server admin --config FILE [--server FILE] [--data-dir DIR] COMMAND ...
// FILE after --config is the build's settings file (keys, API URL, app id); the --server file
// holds where to listen and where the data lives.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "framework/BuildSettings.h"
#include "server/core/AdminCommand.h"
#include "server/core/ApplicationRecord.h"
#include "server/core/BackendApi.h"
#include "server/core/BackendKeys.h"
#include "server/core/Backup.h"
#include "server/core/HttpServer.h"
#include "server/core/MetricsPage.h"
#include "server/core/RequestTarget.h"
#include "server/core/SandboxIdentityVerifier.h"
#include "server/core/ServerSettings.h"
#include "server/core/StorageFactory.h"
#include "server/core/TlsServerContext.h"
#include "server/core/WebOrigin.h"
#include "server/core/console/Console.h"
#include "server/core/console/ConsoleServer.h"

namespace {

struct Options {
    bool admin = false;
    std::string configPath;
    std::string serverPath;
    std::string dataDir;
    std::string webOrigin;
    int port = -1;
    // -1 cannot serve as the "not given" mark here, because it is a value the user may pass to
    // turn the console off.
    int consolePort = -2;  // -2: as the settings say
    std::vector<std::string> adminArgs;
};

void printUsage() {
    std::fprintf(stderr,
                 "usage: pawpairs_server --config FILE [--server FILE] [--port N] "
                 "[--console-port N] [--data-dir DIR] [--web-origin ORIGIN]\n%s",
                 server::adminUsage());
}

bool parseOptions(int argc, char** argv, Options& options) {
    int i = 1;
    if (i < argc && std::string(argv[i]) == "admin") {
        options.admin = true;
        ++i;
    }
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--config" && hasValue) {
            options.configPath = argv[++i];
        } else if (arg == "--server" && hasValue) {
            options.serverPath = argv[++i];
        } else if (arg == "--data-dir" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--web-origin" && hasValue && !options.admin) {
            options.webOrigin = argv[++i];
            if (!server::isWebOrigin(options.webOrigin))
                return false;
        } else if (arg == "--port" && hasValue && !options.admin) {
            if (!server::parseDecimalInt(argv[++i], options.port) || options.port < 0 ||
                options.port > 65535)
                return false;
        } else if (arg == "--console-port" && hasValue && !options.admin) {
            if (!server::parseDecimalInt(argv[++i], options.consolePort) ||
                options.consolePort < -1 || options.consolePort > 65535)
                return false;
        } else if (options.admin && arg.rfind("--", 0) != 0) {
            options.adminArgs.assign(argv + i, argv + argc);
            break;
        } else {
            return false;
        }
    }
    return !options.configPath.empty() && (!options.admin || !options.adminArgs.empty());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        printUsage();
        return 2;
    }

    BuildSettings build;
    std::string error;
    if (!readBuildSettingsFile(options.configPath, build, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    server::BackendKeys keys;
    if (!server::makeBackendKeys(build, keys, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    server::ServerSettings settings;
    if (!options.serverPath.empty() &&
        !server::readServerSettingsFile(options.serverPath, settings, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!options.dataDir.empty())
        settings.dataDir = options.dataDir;
    if (options.port >= 0)
        settings.port = options.port;
    if (!options.webOrigin.empty())
        settings.webOrigin = options.webOrigin;
    if (options.consolePort >= -1)
        settings.consolePort = options.consolePort;

    // Backups read the data as it stands, without opening it as a backend would (which could
    // upgrade it); a restore writes into data no backend uses.
    if (options.admin && (options.adminArgs[0] == "backup" || options.adminArgs[0] == "restore"))
        return server::runBackupCommand(settings, options.adminArgs, std::cout, std::cerr);

    std::unique_ptr<server::Storage> storage = server::openStorage(settings, error);
    if (!storage) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (options.admin)
        return server::runAdminCommand(*storage, keys.storeType, options.adminArgs, std::cout,
                                       std::cerr);

    server::Logger log(settings.logLevel, settings.logFormat);
    std::string warning;
    if (!server::checkConsoleExposure(settings, error, warning)) {
        log.error(error);
        return 1;
    }
    if (!warning.empty())
        log.warn(warning);
    // A console certificate that cannot serve stops the start here, before anything listens.
    const bool consoleTls =
        settings.consolePort >= 0 && !settings.consoleCertificateChainFile.empty();
    std::shared_ptr<boost::asio::ssl::context> consoleTlsContext;
    if (consoleTls) {
        consoleTlsContext = server::loadTlsServerContext(settings.consoleCertificateChainFile,
                                                         settings.consolePrivateKeyFile, error);
        if (!consoleTlsContext) {
            log.error(error);
            return 1;
        }
    }
    if (!server::ensureApplicationRecord(*storage)) {
        log.error("cannot create the application record");
        return 1;
    }

    // SIGINT and SIGTERM are taken by sigwait below; blocked before any thread starts, so that
    // every thread inherits the mask and none is interrupted.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Every connection is a file descriptor: take the hard limit, and keep the cap below it.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    server::HttpLimits limits = server::backendHttpLimits(settings.workerThreads);
    limits.maxConnections = static_cast<size_t>(settings.maxConnections);
    limits.maxConnectionsPerAddress = static_cast<size_t>(settings.maxConnectionsPerAddress);
    limits.maxBodyBytesInFlight = static_cast<size_t>(settings.bodyMegabytesInFlight) * 1024 * 1024;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur > 128)
        limits.maxConnections = std::min<size_t>(limits.maxConnections, files.rlim_cur - 128);

    server::BackendApi api(keys, *storage, log);
    api.setUserCreateLimit(settings.userCreatesPerMinute);
    api.setAcceptUntimedPlayerCalls(settings.acceptUntimedPlayerCalls);
    if (!settings.sandboxGameServicePublicKey.empty()) {
        auto verifier = server::SandboxIdentityVerifier::create(
            settings.sandboxGameServicePublicKey, settings.sandboxGameServiceGameId, error);
        if (!verifier) {
            log.error("server settings: " + error);
            return 1;
        }
        api.setIdentityVerifier(std::move(verifier));
    } else {
        log.warn("no game service is set up: game-service ids cannot be bound");
    }
    server::HttpServer http(api, log, limits, settings.clientAddressHeader, settings.webOrigin);
    if (http.bind(settings.listenAddress, settings.port) < 0) {
        log.error("cannot listen on " + settings.listenAddress + ":" +
                  std::to_string(settings.port));
        return 1;
    }
    // The console is bound before the game's port answers, so a start that cannot serve it
    // fails before anyone sees the backend up.
    server::ConsoleOptions consoleOptions;
    consoleOptions.storeType = keys.storeType;
    consoleOptions.resourceRoot = server::resolveResourceRoot(settings);
    consoleOptions.hostNames =
        server::consoleHostNames(settings.consoleAddress, settings.consoleHostName);
    consoleOptions.secureCookie = settings.consoleBehindTlsProxy || consoleTls;
    consoleOptions.metricsToken = settings.metricsToken;
    consoleOptions.metrics = [&api, &http, &storage] {
        return server::metricsPage(api.counters(), http, *storage);
    };
    server::Console console(*storage, api.metrics(), log, consoleOptions);
    server::ConsoleServer consoleServer(console, log);
    if (consoleTls)
        consoleServer.serveTls(consoleTlsContext);
    if (settings.consolePort >= 0 &&
        consoleServer.bind(settings.consoleAddress, settings.consolePort) < 0) {
        log.error("cannot serve the console on " + settings.consoleAddress + ":" +
                  std::to_string(settings.consolePort));
        return 1;
    }
    if (!http.start() || (settings.consolePort >= 0 && !consoleServer.start())) {
        log.error("the HTTP server did not start");
        return 1;
    }
    log.info(std::string("listening on http://") + settings.listenAddress + ":" +
             std::to_string(http.port()) + " with " +
             (settings.postgresConnection.empty() ? "SQLite" : "PostgreSQL") + " storage");
    if (settings.consolePort >= 0) {
        log.info(std::string("console on ") + (consoleTls ? "https://" : "http://") +
                 settings.consoleAddress + ":" + std::to_string(consoleServer.port()) + "/");
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    // Graceful stop: no new connections, the requests under way answered (their writes
    // committed) for up to the stop timeout; the storage then checkpoints as it closes.
    log.info("stopping");
    consoleServer.stop();
    http.drain(std::chrono::seconds(settings.stopTimeoutSeconds));
    storage.reset();
    log.info("stopped");
    return 0;
}
