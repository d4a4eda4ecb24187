#pragma once

// The backend's own settings file (config/server-dev.json for development): where it listens,
// where its data lives and how much it logs. A PostgreSQL connection string, when set, selects
// PostgreSQL instead of the SQLite file; it may hold a password and is never logged.

#include <string>

#include "server/core/Logger.h"

namespace server {

struct ServerSettings {
    std::string listenAddress = "127.0.0.1";
    int port = 8765;
    // Folder for the SQLite file; empty means $XDG_DATA_HOME/pawpairs-server, else
    // ~/.local/share/pawpairs-server.
    std::string dataDir;
    std::string databaseFile = "pawpairs.sqlite3";  // a plain file name inside dataDir
    std::string postgresConnection;                 // empty: SQLite
    LogLevel logLevel = LogLevel::Info;
    LogFormat logFormat = LogFormat::Json;  // one JSON object a line, or the plain text lines
    // On SIGTERM or SIGINT, how long the requests under way may take to be answered.
    int stopTimeoutSeconds = 10;
    int workerThreads = 16;      // request handlers at once, each with its own database connection
    int maxConnections = 10000;  // open connections; more are answered 503
    // Connections one address may hold (behind a balancer: requests one sender may have in
    // progress); more are answered 503.
    int maxConnectionsPerAddress = 64;
    // Megabytes of request bodies being read and handled at once; a request whose body would
    // pass it is answered 503 before its body is read.
    int bodyMegabytesInFlight = 64;
    // Behind a load balancer: the header it puts the sender's address in ("X-Forwarded-For").
    // Empty: the connecting address is the sender's.
    std::string clientAddressHeader;
    // The origin of the game's web page when it is served from elsewhere ("https://host[:port]"):
    // the one origin answered with CORS headers. Empty: no cross-origin access.
    std::string webOrigin;
    int userCreatesPerMinute = 10;  // new users one address may create per minute
    // Player calls signed without a time (games from before timed signatures) are served while
    // this is true; false refuses them, so that no captured call of a player replays.
    bool acceptUntimedPlayerCalls = true;
    // The desktop's sandbox game service: its Ed25519 public key (64 hex digits) and the game's
    // id there. Empty key: no identity token is accepted, so no game-service id can be bound.
    std::string sandboxGameServicePublicKey;
    std::string sandboxGameServiceGameId;
    // The operator's web console on an address and port of its own (0 picks a free port, -1
    // turns the console off). Loopback by default: it is meant for the operator's machine or an
    // SSH tunnel, never for the open network.
    std::string consoleAddress = "127.0.0.1";
    int consolePort = 8766;
    // With both set, the console speaks only HTTPS with this certificate chain (the server's
    // certificate first, then its issuers) and unencrypted private key, PEM files; neither set:
    // plain HTTP.
    std::string consoleCertificateChainFile;
    std::string consolePrivateKeyFile;
    // A console on plain HTTP at an address other than loopback is refused unless a TLS proxy
    // (nginx, HAProxy, ...) in front of it serves the operators ("consoleBehindTlsProxy").
    bool consoleBehindTlsProxy = false;
    // The host name operators reach the console by (through the proxy); requests naming other
    // hosts than it, "localhost" and the addresses the console listens on are refused.
    std::string consoleHostName;
    // The game's packaged resources (the folder holding d1 ... d5), for the pictures a message
    // may show; empty: PAWPAIRS_RESOURCES, else the build's Resources folder.
    std::string resourceRoot;
    // When set, GET /metrics on the console's port needs "Authorization: Bearer <token>" (what
    // Prometheus sends with its bearer token setting). Never logged.
    std::string metricsToken;
};

// Parses the settings text; members that are absent keep their defaults. False with a message
// naming the member at fault (never its value).
bool parseServerSettings(const std::string& json, ServerSettings& out, std::string& error);
bool readServerSettingsFile(const std::string& path, ServerSettings& out, std::string& error);

// False with a message when the console would be reachable beyond this machine without TLS of
// its own or in front; `warning` is set when it is reachable beyond this machine at all.
bool checkConsoleExposure(const ServerSettings& settings, std::string& error, std::string& warning);

// The data folder: dataDir when set, otherwise the user's writable data folder as above. Empty
// when neither XDG_DATA_HOME nor HOME is set.
std::string resolveDataDir(const ServerSettings& settings);

// The resource folder as described at resourceRoot.
std::string resolveResourceRoot(const ServerSettings& settings);

}  // namespace server
