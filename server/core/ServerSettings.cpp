/*
 * Turns a JSON text into checked ServerSettings, judges whether the console may listen where it is
 * told to, and finds the data and resource folders. Parsing fills a local copy that starts from
 * the struct's defaults and hands it over after the last check, so a refused text leaves the
 * caller's settings as they were. The file reader loads the bytes and passes them to the parser.
 * The parser runs neither the exposure check nor the folder lookups, so a caller has to run them
 * on the finished settings. The functions share no state, but the folder lookups also read the
 * process environment.
 */
#include "server/core/ServerSettings.h"

#include "server/core/WebOrigin.h"

#include <boost/asio/ip/address.hpp>

#include <rapidjson/document.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace server {

namespace {

// Returns false so that a check can end with return fail(...). It is given the member's name and
// the accepted form but not the value, which keeps a password or token out of the message.
bool fail(std::string& error, const char* name, const char* form) {
    error = std::string("server settings: \"") + name + "\" must be " + form;
    return false;
}

// An absent member counts as success and leaves out alone, so the default already in it stands. A
// JSON null is present but no string, and is refused.
bool readOptionalString(const rapidjson::Value& root, const char* name, std::string& out,
                        std::string& error) {
    auto it = root.FindMember(name);
    if (it == root.MemberEnd())
        return true;
    if (!it->value.IsString())
        return fail(error, name, "a string");
    // The length is passed along so that a string holding an escaped zero character is kept whole
    // instead of ending there.
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// The accepted characters leave out the slash, so the name cannot lead out of the folder it is
// joined to. For example pawpairs.sqlite3 passes, while ../a fails at its third character.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

bool parseServerSettings(const std::string& json, ServerSettings& out, std::string& error) {
    // The iterative flag used below keeps open arrays and objects on the heap, so deep nesting
    // costs memory rather than call stack.
    rapidjson::Document doc;
    // rapidjson takes a zero byte for the end of the text. Without this test, whatever follows one
    // after a complete object would be ignored instead of refused.
    if (json.find('\0') != std::string::npos) {
        error = "server settings: not a JSON object";
        return false;
    }
    // Comments (// and /* */) are allowed, so that a packaged settings file can explain itself.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseCommentsFlag>(json.data(),
                                                                              json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "server settings: not a JSON object";
        return false;
    }
    ServerSettings s;
    std::string level;
    std::string format;
    // The chain stops at the first member of a wrong type, so one error is reported at a time.
    // Names that are not asked for are not noticed: a misspelt member leaves its default in force.
    if (!readOptionalString(doc, "listenAddress", s.listenAddress, error) ||
        !readOptionalString(doc, "dataDir", s.dataDir, error) ||
        !readOptionalString(doc, "databaseFile", s.databaseFile, error) ||
        !readOptionalString(doc, "postgresConnection", s.postgresConnection, error) ||
        !readOptionalString(doc, "logLevel", level, error) ||
        !readOptionalString(doc, "logFormat", format, error) ||
        !readOptionalString(doc, "clientAddressHeader", s.clientAddressHeader, error) ||
        !readOptionalString(doc, "webOrigin", s.webOrigin, error) ||
        !readOptionalString(doc, "consoleAddress", s.consoleAddress, error) ||
        !readOptionalString(doc, "consoleHostName", s.consoleHostName, error) ||
        !readOptionalString(doc, "consoleCertificateChainFile", s.consoleCertificateChainFile,
                            error) ||
        !readOptionalString(doc, "consolePrivateKeyFile", s.consolePrivateKeyFile, error) ||
        !readOptionalString(doc, "resourceRoot", s.resourceRoot, error) ||
        !readOptionalString(doc, "sandboxGameServicePublicKey", s.sandboxGameServicePublicKey,
                            error) ||
        !readOptionalString(doc, "sandboxGameServiceGameId", s.sandboxGameServiceGameId, error) ||
        !readOptionalString(doc, "metricsToken", s.metricsToken, error)) {
        return false;
    }
    if (!s.webOrigin.empty() && !isWebOrigin(s.webOrigin))
        return fail(error, "webOrigin", "an origin such as https://host or http://host:port");
    auto untimed = doc.FindMember("acceptUntimedPlayerCalls");
    if (untimed != doc.MemberEnd()) {
        if (!untimed->value.IsBool())
            return fail(error, "acceptUntimedPlayerCalls", "true or false");
        s.acceptUntimedPlayerCalls = untimed->value.GetBool();
    }
    auto port = doc.FindMember("port");
    if (port != doc.MemberEnd()) {
        // IsInt has to come first, since GetInt may be called only on a value that holds an int.
        // It also turns away 8765.0 and numbers beyond 32 bits.
        if (!port->value.IsInt() || port->value.GetInt() < 0 || port->value.GetInt() > 65535)
            return fail(error, "port", "an integer from 0 to 65535");
        s.port = port->value.GetInt();
    }
    // Reads a whole number from 1 to max, so 0 cannot be used to switch one of these limits off.
    // For stopTimeoutSeconds 3600 passes, and 3601 is refused with "an integer from 1 to 3600".
    // The parameter out hides the function's own out in here.
    auto readCount = [&](const char* name, int& out, int max) {
        auto it = doc.FindMember(name);
        if (it == doc.MemberEnd())
            return true;
        if (!it->value.IsInt() || it->value.GetInt() < 1 || it->value.GetInt() > max)
            return fail(error, name, ("an integer from 1 to " + std::to_string(max)).c_str());
        out = it->value.GetInt();
        return true;
    };
    if (!readCount("workerThreads", s.workerThreads, 256) ||
        !readCount("maxConnections", s.maxConnections, 1000000) ||
        !readCount("maxConnectionsPerAddress", s.maxConnectionsPerAddress, 1000000) ||
        !readCount("bodyMegabytesInFlight", s.bodyMegabytesInFlight, 65536) ||
        !readCount("userCreatesPerMinute", s.userCreatesPerMinute, 1000000) ||
        !readCount("stopTimeoutSeconds", s.stopTimeoutSeconds, 3600))
        return false;
    auto proxy = doc.FindMember("consoleBehindTlsProxy");
    if (proxy != doc.MemberEnd()) {
        if (!proxy->value.IsBool())
            return fail(error, "consoleBehindTlsProxy", "true or false");
        s.consoleBehindTlsProxy = proxy->value.GetBool();
    }
    auto consolePort = doc.FindMember("consolePort");
    if (consolePort != doc.MemberEnd()) {
        if (!consolePort->value.IsInt() || consolePort->value.GetInt() < -1 ||
            consolePort->value.GetInt() > 65535)
            return fail(error, "consolePort", "an integer from -1 (off) to 65535");
        s.consolePort = consolePort->value.GetInt();
    }
    if (s.consoleAddress.empty())
        return fail(error, "consoleAddress", "a host address");
    if (s.consoleCertificateChainFile.empty() != s.consolePrivateKeyFile.empty())
        return fail(error, "consoleCertificateChainFile",
                    "given together with \"consolePrivateKeyFile\" (or neither)");
    if (s.listenAddress.empty())
        return fail(error, "listenAddress", "a host address");
    if (!isPlainFileName(s.databaseFile))
        return fail(error, "databaseFile", "a plain file name");
    if (!level.empty() && !parseLogLevel(level, s.logLevel))
        return fail(error, "logLevel", "one of debug, info, warn, error, off");
    if (!format.empty() && !parseLogFormat(format, s.logFormat))
        return fail(error, "logFormat", "json or text");
    out = s;
    error.clear();
    return true;
}

// The cases are tried in a fixed order: console off, loopback, own certificate, declared proxy.
// The first that fits decides, so with a certificate set consoleBehindTlsProxy is not looked at.
bool checkConsoleExposure(const ServerSettings& settings, std::string& error,
                          std::string& warning) {
    error.clear();
    warning.clear();
    if (settings.consolePort < 0)
        return true;
    boost::system::error_code ec;
    // Only a literal address is understood. No name is looked up, so "localhost" ends in the error
    // below.
    auto address = boost::asio::ip::make_address(settings.consoleAddress, ec);
    if (ec) {
        error = "consoleAddress: not an IP address";
        return false;
    }
    if (address.is_loopback())
        return true;
    if (!settings.consoleCertificateChainFile.empty()) {
        warning = "the console listens on " + settings.consoleAddress +
                  ", reachable from other machines over HTTPS";
        return true;
    }
    if (!settings.consoleBehindTlsProxy) {
        error = "consoleAddress " + settings.consoleAddress +
                " is reachable from other machines, but the console speaks plain HTTP: keep it on "
                "127.0.0.1 (reach it through an SSH tunnel), give it a certificate "
                "(\"consoleCertificateChainFile\" and \"consolePrivateKeyFile\"), or put a TLS "
                "proxy in front and set \"consoleBehindTlsProxy\": true";
        return false;
    }
    warning = "the console listens on " + settings.consoleAddress +
              ", reachable from other machines: only the TLS proxy in front of it may reach it";
    return true;
}

bool readServerSettingsFile(const std::string& path, ServerSettings& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "server settings: cannot read " + path;
        return false;
    }
    // An empty file leaves the text empty, and the parser then refuses it as not a JSON object.
    std::ostringstream text;
    text << in.rdbuf();
    return parseServerSettings(text.str(), out, error);
}

std::string resolveDataDir(const ServerSettings& settings) {
    if (!settings.dataDir.empty())
        return settings.dataDir;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative path is passed over and HOME is tried instead. With XDG_DATA_HOME set to
    // /srv/data the result is /srv/data/pawpairs-server; the folder is neither created nor looked
    // for here.
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/pawpairs-server";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/pawpairs-server";
    return {};
}

std::string resolveResourceRoot(const ServerSettings& settings) {
    if (!settings.resourceRoot.empty())
        return settings.resourceRoot;
    const char* env = std::getenv("PAWPAIRS_RESOURCES");
    if (env != nullptr && env[0] != '\0')
        return env;
#ifdef PAWPAIRS_RESOURCE_ROOT
    // The build's folder comes last, after the setting and the environment variable. Builds
    // without it return an empty string.
    return PAWPAIRS_RESOURCE_ROOT;
#else
    return {};
#endif
}

}  // namespace server
