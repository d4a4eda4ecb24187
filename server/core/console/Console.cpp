/*
 * Answers the HTTP requests of the operator's console. handle() is the way in: it checks the host
 * name, looks up the session from the cookie and routes to the metrics, sign-in, the JSON calls,
 * the pages or the pictures. signIn() creates the session and hands out its CSRF token, which
 * api() demands for a POST before change() turns the JSON body into an operator action on the
 * storage. GET calls read the storage, the metrics or the picture catalog and write JSON through
 * the small helpers at the top. Sessions, the sign-in throttle and the catalog are shared by all
 * requests.
 */
#include "server/core/console/Console.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>
#include <fstream>
#include <sstream>

#include "server/core/ApplicationRecord.h"
#include "server/core/ConstantTime.h"
#include "server/core/Json.h"
#include "server/core/MetricsText.h"
#include "server/core/OperatorActions.h"
#include "server/core/OperatorPassword.h"
#include "server/core/RequestTarget.h"
#include "server/core/UserRecord.h"
#include "server/core/console/ConsoleAssets.h"

namespace server {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr size_t kMaxNameBytes = 40;
constexpr size_t kMaxOptionNameBytes = 64;
constexpr int kLeaderboardTop = 10;
constexpr int kLeaderboardWindow = 5;
// findPlayer() and playerVersion() read the same depth of history, so a version listed by the one
// can be opened through the other as long as it is kept.
constexpr int kHistoryShown = kKeptUserVersions;

// The length is passed along, so a NUL byte inside the text is written as an escape instead of
// ending the string early.
void text(Writer& w, const std::string& s) {
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
}

void member(Writer& w, const char* key, const std::string& s) {
    w.Key(key);
    text(w, s);
}

// The argument's type picks the overload and with it the JSON form. A size_t fits none of the
// three better than the others, so it has to be cast before the call, as leaderboard() does with
// its ranks.
void number(Writer& w, const char* key, int value) {
    w.Key(key);
    w.Int(value);
}

void number(Writer& w, const char* key, int64_t value) {
    w.Key(key);
    w.Int64(value);
}

// The value must be finite: for NaN or infinity the writer puts out no number, which would leave
// the key without a value and the JSON broken.
void number(Writer& w, const char* key, double value) {
    w.Key(key);
    w.Double(value);
}

void flag(Writer& w, const char* key, bool value) {
    w.Key(key);
    w.Bool(value);
}

ConsoleResponse json(int status, const rapidjson::StringBuffer& buffer) {
    ConsoleResponse r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    r.body.assign(buffer.GetString(), buffer.GetSize());
    return r;
}

// The body is {"error": message}. The writer escapes the message, so text taken from a request can
// be part of it.
ConsoleResponse failure(int status, const std::string& message) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    member(w, "error", message);
    w.EndObject();
    return json(status, buffer);
}

// 303 makes the browser fetch the new place with GET, whatever the method of the first request
// was.
ConsoleResponse redirect(const std::string& to) {
    ConsoleResponse r;
    r.status = 303;
    r.headers.emplace_back("Location", to);
    return r;
}

// An action that did not succeed is answered with 400 whatever the cause; its own error text is
// what tells the operator more.
ConsoleResponse outcomeResponse(const ActionOutcome& outcome) {
    if (!outcome.ok)
        return failure(400, outcome.error);
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    member(w, "summary", outcome.summary);
    number(w, "version", outcome.version);
    w.EndObject();
    return json(200, buffer);
}

// `doc` must be a JSON object, since FindMember may not be called on anything else. A missing
// member and one that is not a string both give an empty text, so callers cannot tell them from a
// text left empty.
std::string textField(const rapidjson::Value& doc, const char* name) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsString())
        return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// Takes a JSON integer or its decimal text, as a form field delivers it: 5 and "5" both give 5,
// while 5.5 is refused. A missing member leaves `out` as it was, which change() uses to keep
// defaults for messages.
bool intField(const rapidjson::Value& doc, const char* name, int& out) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd())
        return false;
    if (it->value.IsInt()) {
        out = it->value.GetInt();
        return true;
    }
    return it->value.IsString() && parseDecimalInt(it->value.GetString(), out);
}

// Just the JSON value true counts. The text "true", the number 1 and a missing member all read as
// false.
bool boolField(const rapidjson::Value& doc, const char* name) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// The loop variable is unsigned so that the bytes of UTF-8 letters (0x80 and up) pass; as signed
// values they would be below 0x20 and be refused. Tabs and line breaks are refused, and an empty
// text passes.
bool isPrintable(const std::string& s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool isOptionName(const std::string& name) {
    if (name.empty() || name.size() > kMaxOptionNameBytes)
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

// Strips spaces and tabs but leaves line breaks. For "  a b " the first kept position is 2 and the
// last is 4, so 4 - 2 + 1 = 3 characters remain: "a b". Once a first character is found, the
// search for the last cannot fail.
std::string trim(const std::string& s) {
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A blank text gives no parts at all, not one empty part, so an option list can be emptied. "a,,b"
// gives three parts with an empty one in the middle, while the comma at the end of "a,b," adds
// none, because getline finds nothing after it.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> parts;
    if (trim(s).empty())
        return parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(trim(part));
    return parts;
}

// The JSON text of an option value given as text of a declared type; false with a message when
// the text is not of that type.
bool optionJson(const std::string& type, const std::string& value, std::string& out,
                std::string& error) {
    // The value is built in this buffer and copied to `out` at the very end, so a refused value
    // leaves `out` untouched, even when a list fails at its last part.
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    int number = 0;
    if (type == "number") {
        if (!parseDecimalInt(trim(value), number)) {
            error = "a number option takes a whole number";
            return false;
        }
        w.Int(number);
    } else if (type == "text") {
        text(w, value);
    } else if (type == "numbers") {
        w.StartArray();
        for (const std::string& part : splitCommas(value)) {
            if (!parseDecimalInt(part, number)) {
                error = "a list of numbers takes whole numbers separated by commas";
                return false;
            }
            w.Int(number);
        }
        w.EndArray();
    } else if (type == "texts") {
        w.StartArray();
        for (const std::string& part : splitCommas(value))
            text(w, part);
        w.EndArray();
    } else if (type == "switch") {
        // Compared without trimming, so " true" is refused. Anything but the two exact words must
        // fail here, or it would be stored as false.
        if (value != "true" && value != "false") {
            error = "a switch is true or false";
            return false;
        }
        w.Bool(value == "true");
    } else if (type == "json") {
        rapidjson::Document parsed;
        parsed.Parse<rapidjson::kParseValidateEncodingFlag>(value.data(), value.size());
        // The parser takes a NUL as the end of its input, so text behind one would go unnoticed;
        // the search for it refuses such a value.
        if (parsed.HasParseError() || value.find('\0') != std::string::npos ||
            jsonNestingDepth(value) > 16) {
            error = "a JSON option takes a JSON value";
            return false;
        }
        // Writes the parsed value rather than the given text, so the spaces and line breaks
        // between its parts are gone: { "a": 1 } becomes {"a":1}.
        parsed.Accept(w);
    } else {
        error = "unknown option type";
        return false;
    }
    out.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

bool isWebLink(const std::string& url) {
    return (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) && url.size() > 8 &&
           isPrintable(url) && url.find(' ') == std::string::npos;
}

// Progress value `index` of a stored record; 0 when absent.
int progressValue(const rapidjson::Value& record, int index) {
    // `record` must be an object and `index` not negative. Index 21 needs an array of at least 22
    // values. A value that is not an integer also reads as 0, so a 0 in the answer does not prove
    // that the record holds one.
    auto it = record.FindMember("_user_progress_values");
    if (it == record.MemberEnd() || !it->value.IsArray() ||
        it->value.Size() <= static_cast<rapidjson::SizeType>(index) ||
        !it->value[static_cast<rapidjson::SizeType>(index)].IsInt())
        return 0;
    return it->value[static_cast<rapidjson::SizeType>(index)].GetInt();
}

void rankedUser(Writer& w, const RankedUser& u, int64_t rank) {
    w.StartObject();
    number(w, "rank", rank);
    number(w, "uid", u.uid);
    member(w, "name", u.name);
    number(w, "trophies", u.trophies);
    number(w, "gamesPlayed", u.gamesPlayed);
    w.EndObject();
}

// The policy allows scripts, styles and images from the console's own address alone and no inline
// ones, so a page that needs a script must load it as a file. The headers are appended, not
// replaced: a handler that set one of them itself would send it twice.
void addSecurityHeaders(ConsoleResponse& r) {
    r.headers.emplace_back("Cache-Control", "no-store");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("X-Frame-Options", "DENY");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    r.headers.emplace_back("Content-Security-Policy",
                           "default-src 'none'; script-src 'self'; style-src 'self'; "
                           "img-src 'self'; connect-src 'self'; form-action 'self'; "
                           "base-uri 'none'; frame-ancestors 'none'");
}

// The host of a "Host" header without its port, in lower case.
std::string hostOf(const std::string& header) {
    // An IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:8080" gives
    // "[::1]", and "Console:8080" gives "console". With a '[' but no ']', npos + 1 wraps to 0 and
    // the host comes out empty, which handle() refuses.
    std::string host = !header.empty() && header[0] == '['
                           ? header.substr(0, header.find(']') + 1)
                           : header.substr(0, header.find(':'));
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

}  // namespace

// _pictures is loaded from _options, which has been filled by then; this needs _options to be
// declared ahead of _pictures in the class, as members are initialised in the order of their
// declaration. The catalog is loaded once, while picture() reads the image itself on each request.
// The clock counts whole seconds.
Console::Console(Storage& storage, const RequestMetrics& metrics, Logger& log,
                 ConsoleOptions options)
    : _storage(storage),
      _metrics(metrics),
      _log(log),
      _options(std::move(options)),
      _pictures(loadPictureCatalog(_options.resourceRoot)),
      _clock([] { return static_cast<int64_t>(std::time(nullptr)); }) {}

// The order of the branches decides who may see what: those above the `!session` test work without
// a session or check it themselves, those below can rely on one. A new route has to be placed with
// that in mind.
ConsoleResponse Console::handle(const ConsoleRequest& request) {
    ConsoleResponse response;
    const std::string& path = request.path;
    int64_t now = _clock();
    std::optional<ConsoleSession> session = _sessions.find(request.cookie(kSessionCookie), now);
    std::string host = hostOf(request.header("host"));

    // A page under a foreign name that resolves to this server sends that name as its host, so it
    // is stopped before any route. hostOf() gives lower case and the comparison is exact, so the
    // configured names must be in lower case too.
    if (host.empty() || std::find(_options.hostNames.begin(), _options.hostNames.end(), host) ==
                            _options.hostNames.end()) {
        response = failure(421, "This console answers only to its own address.");
    } else if (path == "/metrics" && _options.metrics) {
        // The metrics stand ahead of the session checks because a collecting program has no
        // cookie; it shows the bearer token instead. With an empty metricsToken no token is asked
        // for. Without a metrics callback the path falls through and is treated like any unknown
        // page.
        if (request.method != "GET") {
            response = failure(405, "Method not allowed.");
        } else if (!_options.metricsToken.empty() &&
                   !constantTimeEquals("Bearer " + _options.metricsToken,
                                       request.header("authorization"))) {
            response = failure(401, "The metrics need their bearer token.");
        } else {
            response.headers.emplace_back("Content-Type", kMetricsContentType);
            response.body = _options.metrics();
        }
    } else if (request.method == "POST" && path == "/api/signin") {
        // This must come before the general "/api/" branch, which would answer 401 to everybody
        // who is not signed in yet.
        response = signIn(request);
    } else if (path.rfind("/api/", 0) == 0) {
        // A script gets a plain 401 here. The redirect used for pages would make it receive the
        // HTML of the sign-in page in place of JSON.
        if (!session)
            response = failure(401, "Not signed in.");
        else
            response = api(Call{request, *session});
    } else if (request.method != "GET") {
        response = failure(405, "Method not allowed.");
    } else if (path.rfind("/assets/", 0) == 0) {
        // Assets are served without a session, so that the sign-in page can load its styles and
        // scripts.
        response = page(request);
    } else if (path == "/signin") {
        response = session ? redirect("/application") : page(request);
    } else if (!session) {
        // "/signin" is settled in the branch above; if it came down to here, a browser without a
        // session would be redirected to it again and again.
        response = redirect("/signin");
    } else if (path == "/") {
        response = redirect("/application");
    } else if (path.rfind("/pictures/", 0) == 0) {
        response = picture(path.substr(std::string("/pictures/").size()));
    } else {
        response = page(request);
    }
    // Done once after all branches, so that refusals and redirects carry these headers as well.
    addSecurityHeaders(response);
    return response;
}

ConsoleResponse Console::page(const ConsoleRequest& request) {
    const std::string& path = request.path;
    // Cutting 7 characters keeps the second slash: "/assets/x.js" becomes "/x.js", the form in
    // which assets are looked up. The pages other than sign-in share one HTML file.
    std::string file = path.rfind("/assets/", 0) == 0 ? path.substr(7)
                       : path == "/signin"            ? "/signin.html"
                                                      : "/console.html";
    const ConsoleAsset* asset = findConsoleAsset(file);
    // Since the lookup above falls back to "/console.html" for any other path, this list is what
    // makes an unknown path a 404. A new page has to be added here.
    bool knownPage = path == "/signin" || path == "/application" || path == "/messages" ||
                     path == "/players" || path == "/leaderboard" || path == "/live" ||
                     path == "/audit" || path.rfind("/assets/", 0) == 0;
    if (asset == nullptr || !knownPage)
        return failure(404, "No such page.");
    ConsoleResponse r;
    r.headers.emplace_back("Content-Type", asset->contentType);
    r.body.assign(asset->body);
    return r;
}

ConsoleResponse Console::picture(const std::string& file) {
    // The name comes from the URL and is joined to the folder as it stands, so the catalog has to
    // approve it first. A file that has gone since the catalog was loaded ends in the second 404.
    if (!_pictures.servesFile(file))
        return failure(404, "No such picture.");
    std::ifstream in(_pictures.folder + file, std::ios::binary);
    if (!in)
        return failure(404, "No such picture.");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ConsoleResponse r;
    r.headers.emplace_back("Content-Type", "image/png");
    r.body = bytes.str();
    return r;
}

ConsoleResponse Console::signIn(const ConsoleRequest& request) {
    rapidjson::Document body;
    if (!parseJsonObject(request.body, body, true))
        return failure(400, "Sign-in needs a name and a password.");
    // The name is trimmed but the password is not, since spaces may belong to it. One password is
    // shared by all operators; the name is what the person claims to be and serves as a label in
    // the session and the logs, so control characters that could break up a log line are refused
    // below.
    std::string name = trim(textField(body, "name"));
    std::string password = textField(body, "password");
    if (name.empty() || name.size() > kMaxNameBytes || !isPrintable(name))
        return failure(400, "Give your name (up to 40 characters): it goes into the audit log.");

    // One check at a time, so parallel guesses cannot slip past the count.
    std::lock_guard<std::mutex> lock(_signInMutex);
    // Read after the lock is taken, so a request that queued behind others is judged by the
    // present time and not by the time it arrived.
    int64_t now = _clock();
    auto tooMany = [](int wait) {
        rapidjson::StringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        member(w, "error",
               "Too many wrong passwords. Try again in " + std::to_string(wait) + " seconds.");
        number(w, "retryAfter", wait);
        w.EndObject();
        ConsoleResponse r = json(429, buffer);
        r.headers.emplace_back("Retry-After", std::to_string(wait));
        return r;
    };
    // Comes before the password check, so during the wait even the right password is refused and
    // tells the sender nothing.
    if (int wait = _throttle.waitSeconds(name, request.peer, now); wait > 0)
        return tooMany(wait);

    std::string stored;
    StorageStatus status = _storage.readOperatorPassword(stored);
    if (status == StorageStatus::NotFound)
        return failure(409,
                       "No operator password is set. Set one with: scripts/server admin "
                       "set-password");
    if (status != StorageStatus::Ok)
        return failure(500, "Cannot read the operator password.");
    if (!verifyPassword(password, stored)) {
        _throttle.recordFailure(name, request.peer, now);
        _log.warn("console: wrong password from " + request.peer);
        // Asked again after the failure was recorded: the attempt that uses up the last try gets
        // the 429 with its wait at once, instead of a 401 that invites another.
        if (int wait = _throttle.waitSeconds(name, request.peer, now); wait > 0)
            return tooMany(wait);
        return failure(401, "Wrong password.");
    }
    _throttle.recordSuccess(name, request.peer);
    std::string token = _sessions.create(name, now);
    if (token.empty())
        return failure(500, "Cannot start a session.");
    _log.info("console: " + name + " signed in from " + request.peer);
    // create() returns just the cookie token, so the new session is looked up to get the CSRF
    // token that goes with it.
    std::optional<ConsoleSession> session = _sessions.find(token, now);
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    member(w, "operator", name);
    member(w, "csrf", session ? session->csrfToken : std::string());
    w.EndObject();
    ConsoleResponse r = json(200, buffer);
    // HttpOnly hides the session token from scripts, which is why the CSRF token travels in the
    // body, where the page's script can read it and send it back. The cookie has no lifetime of
    // its own. Secure is optional because a browser does not return such a cookie over plain HTTP.
    r.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" + token +
                                             "; Path=/; HttpOnly; SameSite=Strict" +
                                             (_options.secureCookie ? "; Secure" : ""));
    return r;
}

ConsoleResponse Console::api(const Call& call) {
    const ConsoleRequest& request = call.request;
    if (request.method == "POST") {
        // A change must prove it comes from the console's own page: the session's CSRF token,
        // which another site cannot read, and no foreign origin.
        std::string origin = request.header("origin");
        const std::string host = request.header("host");
        if (!origin.empty() && origin != "http://" + host && origin != "https://" + host)
            return failure(403, "Change refused: it comes from another site.");
        if (!constantTimeEquals(call.session.csrfToken, request.header(kCsrfHeader)))
            return failure(403, "Change refused: missing or wrong CSRF token.");
        return change(call);
    }
    // GET calls skip both checks above, so a call by which an operator changes something belongs
    // in change().
    if (request.method != "GET")
        return failure(405, "Method not allowed.");
    const std::string& path = request.path;
    if (path == "/api/session")
        return session(call);
    if (path == "/api/application")
        return application();
    if (path == "/api/pictures")
        return pictures();
    if (path == "/api/players/find")
        return findPlayer(call);
    if (path == "/api/players/version")
        return playerVersion(call);
    if (path == "/api/leaderboard")
        return leaderboard(call);
    if (path == "/api/live")
        return live();
    if (path == "/api/audit")
        return audit(call);
    return failure(404, "No such call.");
}

ConsoleResponse Console::change(const Call& call) {
    const std::string& path = call.request.path;
    Operator who{call.session.operatorName, call.request.peer};
    if (path == "/api/signout") {
        // The session is removed on the server too, so a copy of the cookie is of no use
        // afterwards. Signing out stands before the body is parsed and therefore needs none.
        _sessions.remove(call.request.cookie(kSessionCookie));
        ConsoleResponse r = failure(200, "");
        // Max-Age=0 makes the browser delete the cookie. Name and path must equal those set in
        // signIn(), or the browser would keep the old one.
        r.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) +
                                                 "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        return r;
    }
    rapidjson::Document body;
    if (!parseJsonObject(call.request.body, body, true))
        return failure(400, "The change is not a JSON object.");
    // An empty reason passes the check here and goes on to the action as it is.
    std::string reason = trim(textField(body, "reason"));
    if (!isPrintable(reason))
        return failure(400, "The reason holds control characters.");

    if (path == "/api/application/option") {
        std::string name = textField(body, "name");
        if (!isOptionName(name))
            return failure(400, "An option name is letters, digits and _ (up to 64).");
        std::string value, error;
        if (!optionJson(textField(body, "type"), textField(body, "value"), value, error))
            return failure(400, error);
        return outcomeResponse(setOption(_storage, who, name, value, reason));
    }
    // The name is handed on without the isOptionName() test, which is made for setting an option.
    if (path == "/api/application/option/remove")
        return outcomeResponse(removeOption(_storage, who, textField(body, "name"), reason));
    if (path == "/api/application/maintenance")
        return outcomeResponse(setMaintenance(_storage, who, boolField(body, "on"), reason));
    if (path == "/api/application/release") {
        int storeType = 0;
        if (!intField(body, "storeType", storeType) || storeType < 0)
            return failure(400, "A release needs a store type.");
        return outcomeResponse(
            setRelease(_storage, who, storeType, trim(textField(body, "version")), reason));
    }
    if (path == "/api/messages/add" || path == "/api/messages/edit") {
        MessageFields fields;
        fields.title = trim(textField(body, "title"));
        fields.text = trim(textField(body, "text"));
        fields.image = textField(body, "image");
        fields.url = trim(textField(body, "url"));
        fields.external = boolField(body, "external");
        fields.hidden = boolField(body, "hidden");
        // The default must be set before intField() runs: a body without "storeType" then keeps
        // the console's own store type. "button" likewise keeps the default of MessageFields.
        fields.storeType = _options.storeType;
        intField(body, "button", fields.button);
        intField(body, "storeType", fields.storeType);
        bool editing = path == "/api/messages/edit";
        if (editing && !intField(body, "id", fields.id))
            return failure(400, "Which message? The id is missing.");
        // When the catalog holds no pictures there is nothing to compare with, so any name is let
        // through; otherwise no message with a picture could be saved.
        if (!fields.image.empty() && !_pictures.pictures.empty() && !_pictures.find(fields.image))
            return failure(400, "Unknown picture: choose one of the packaged pictures.");
        if (!fields.url.empty() && !isWebLink(fields.url))
            return failure(400, "A link must start with http:// or https://.");
        return outcomeResponse(editing ? editMessage(_storage, who, fields, reason)
                                       : addMessage(_storage, who, fields, reason));
    }
    if (path == "/api/messages/remove") {
        int id = 0;
        if (!intField(body, "id", id))
            return failure(400, "Which message? The id is missing.");
        return outcomeResponse(removeMessage(_storage, who, id, reason));
    }
    if (path == "/api/players/coins") {
        int uid = 0, coins = 0;
        if (!intField(body, "uid", uid) || !intField(body, "coins", coins))
            return failure(400, "A change of coins needs the player's uid and the new coins.");
        return outcomeResponse(setPlayerCoins(_storage, who, uid, coins, reason));
    }
    return failure(404, "No such change.");
}

// Lets a reloaded page get its CSRF token again, since the answer to the sign-in is gone by then
// and the cookie cannot be read by a script.
ConsoleResponse Console::session(const Call& call) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    member(w, "operator", call.session.operatorName);
    member(w, "csrf", call.session.csrfToken);
    number(w, "storeType", _options.storeType);
    w.EndObject();
    return json(200, buffer);
}

ConsoleResponse Console::application() {
    rapidjson::Document record;
    // The order matters: the record is read only once ensureApplicationRecord() has succeeded.
    // Either failure gives the same 500.
    if (!ensureApplicationRecord(_storage) || !readApplicationRecord(_storage, record))
        return failure(500, "Cannot read the application record.");
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("record");
    record.Accept(w);
    number(w, "storeType", _options.storeType);
    w.EndObject();
    return json(200, buffer);
}

ConsoleResponse Console::pictures() {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("pictures");
    w.StartArray();
    for (const Picture& p : _pictures.pictures) {
        w.StartObject();
        member(w, "name", p.name);
        flag(w, "frame", p.frame);
        member(w, "url", "/pictures/" + p.file);
        // Position, size and rotation are sent for a frame only, so the page has to look at
        // "frame" before it uses them.
        if (p.frame) {
            number(w, "x", p.x);
            number(w, "y", p.y);
            number(w, "width", p.width);
            number(w, "height", p.height);
            flag(w, "rotated", p.rotated);
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return json(200, buffer);
}

ConsoleResponse Console::findPlayer(const Call& call) {
    const auto& query = call.request.query;
    int uid = 0;
    auto byUid = query.find("uid");
    auto byGameService = query.find("gs");
    // A uid wins when both are given. An empty one, as a form sends for a blank field, counts as
    // not given, so the game-service id is tried next. Both ways end with a uid, and the rest is
    // common to them.
    if (byUid != query.end() && !byUid->second.empty()) {
        if (!parseDecimalInt(trim(byUid->second), uid) || uid <= 0)
            return failure(400, "A uid is a positive whole number.");
    } else if (byGameService != query.end() && !byGameService->second.empty()) {
        StorageStatus status = _storage.findBinding("gs", trim(byGameService->second), uid);
        if (status == StorageStatus::NotFound)
            return failure(404, "No player is bound to that game-service id.");
        if (status != StorageStatus::Ok)
            return failure(500, "Cannot read the bindings.");
    } else {
        return failure(400, "Give a uid or a game-service id.");
    }
    StoredUser user;
    StorageStatus status = _storage.readUser(uid, user);
    if (status == StorageStatus::NotFound)
        return failure(404, "No player with uid " + std::to_string(uid) + ".");
    if (status != StorageStatus::Ok)
        return failure(500, "Cannot read the player.");
    std::vector<UserVersion> history;
    if (_storage.readUserHistory(uid, kHistoryShown, history) != StorageStatus::Ok)
        return failure(500, "Cannot read the player's history.");

    // A stored text that does not parse is shown as an empty record with zeros instead of an
    // error, so the operator still sees the version and the history of that player.
    rapidjson::Document record;
    if (!parseJsonObject(user.record, record, false))
        record.SetObject();
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    number(w, "uid", uid);
    number(w, "version", user.version);
    member(w, "gsId", textField(record, "_gs_id"));
    member(w, "gsName", textField(record, "_gs_name"));
    // Tells a player who really has 0 coins from a record without any progress, for which
    // progressValue() gives 0 as well.
    flag(w, "hasProgress", record.HasMember("_user_progress_values"));
    number(w, "coins", progressValue(record, kCoinsIndex));
    number(w, "trophies", progressValue(record, kTrophiesIndex));
    number(w, "energy", progressValue(record, kEnergyIndex));
    number(w, "gamesPlayed", progressValue(record, kGamesPlayedIndex));
    w.Key("record");
    record.Accept(w);
    w.Key("history");
    w.StartArray();
    // Each older version is sent as a summary; its full record is fetched through playerVersion()
    // when it is wanted.
    for (const UserVersion& v : history) {
        rapidjson::Document old;
        if (!parseJsonObject(v.record, old, false))
            old.SetObject();
        w.StartObject();
        number(w, "version", v.version);
        number(w, "storedAt", v.storedAt);
        number(w, "coins", progressValue(old, kCoinsIndex));
        number(w, "trophies", progressValue(old, kTrophiesIndex));
        number(w, "energy", progressValue(old, kEnergyIndex));
        number(w, "gamesPlayed", progressValue(old, kGamesPlayedIndex));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return json(200, buffer);
}

ConsoleResponse Console::playerVersion(const Call& call) {
    const auto& query = call.request.query;
    int uid = 0, version = 0;
    auto u = query.find("uid");
    auto v = query.find("version");
    if (u == query.end() || v == query.end() || !parseDecimalInt(u->second, uid) ||
        !parseDecimalInt(v->second, version))
        return failure(400, "Give the uid and the version.");
    std::vector<UserVersion> history;
    if (_storage.readUserHistory(uid, kHistoryShown, history) != StorageStatus::Ok)
        return failure(500, "Cannot read the player's history.");
    // The whole kept history is read and searched for the one version, so a version that has
    // dropped out of it ends in the 404 below, even if it once existed.
    for (const UserVersion& old : history) {
        if (old.version != version)
            continue;
        rapidjson::Document record;
        if (!parseJsonObject(old.record, record, false))
            record.SetObject();
        rapidjson::StringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        number(w, "version", old.version);
        number(w, "storedAt", old.storedAt);
        w.Key("record");
        record.Accept(w);
        w.EndObject();
        return json(200, buffer);
    }
    return failure(404, "That version is not kept.");
}

ConsoleResponse Console::leaderboard(const Call& call) {
    // Asks for the top alone: uid 0 with the largest possible values stands for no real player,
    // and a window of 0 requests no neighbours.
    RankQuery topQuery;
    topQuery.uid = 0;
    topQuery.trophies = INT_MAX;
    topQuery.gamesPlayed = INT_MAX;
    topQuery.topCount = kLeaderboardTop;
    topQuery.windowCount = 0;
    RankResult top;
    if (_storage.rank(topQuery, top) != StorageStatus::Ok)
        return failure(500, "Cannot read the ranking.");

    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("top");
    w.StartArray();
    for (size_t i = 0; i < top.top.size(); ++i)
        rankedUser(w, top.top[i], static_cast<int64_t>(i) + 1);
    w.EndArray();

    auto u = call.request.query.find("uid");
    if (u != call.request.query.end() && !u->second.empty()) {
        int uid = 0;
        // The top list is already in the buffer at this point, but nothing has been sent, so an
        // early return simply drops the unfinished JSON.
        if (!parseDecimalInt(trim(u->second), uid) || uid <= 0)
            return failure(400, "A uid is a positive whole number.");
        StoredUser user;
        StorageStatus status = _storage.readUser(uid, user);
        if (status == StorageStatus::NotFound)
            return failure(404, "No player with uid " + std::to_string(uid) + ".");
        if (status != StorageStatus::Ok)
            return failure(500, "Cannot read the player.");
        UserColumns columns;
        std::string reason;
        // The stored record goes through the same function as an upload, so name, trophies and
        // games played are taken from it by the same rules. Of the result just these columns are
        // used, and nothing is written back.
        prepareUserUpload(user.record, columns, reason);
        RankQuery query;
        query.uid = uid;
        query.trophies = columns.trophies;
        query.gamesPlayed = columns.gamesPlayed;
        query.topCount = 0;
        query.windowCount = kLeaderboardWindow;
        RankResult around;
        if (_storage.rank(query, around) != StorageStatus::Ok)
            return failure(500, "Cannot read the ranking.");
        // `above` holds the nearest players ahead, best first, and aboveCount counts all who are
        // ahead. With aboveCount 41 and 5 rows, first is 41 - 5 + 1 = 37: the rows get ranks 37 to
        // 41, the player 42, and those below start at 41 + 2 = 43. Near the top, with 2 ahead and
        // 2 rows, first is 1.
        int64_t first = around.aboveCount - static_cast<int64_t>(around.above.size()) + 1;
        w.Key("around");
        w.StartArray();
        for (size_t i = 0; i < around.above.size(); ++i)
            rankedUser(w, around.above[i], first + static_cast<int64_t>(i));
        RankedUser self{uid, columns.name, columns.trophies, columns.gamesPlayed};
        rankedUser(w, self, around.aboveCount + 1);
        for (size_t i = 0; i < around.below.size(); ++i)
            rankedUser(w, around.below[i], around.aboveCount + 2 + static_cast<int64_t>(i));
        w.EndArray();
        number(w, "player", uid);
    }
    w.EndObject();
    return json(200, buffer);
}

ConsoleResponse Console::live() {
    // The minute's p99Ms is a figure of its own: it cannot be worked out from the values of the
    // single seconds listed below it.
    RequestMetrics::Minute minute = _metrics.lastMinute(_clock());
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    number(w, "requests", minute.requests);
    number(w, "errors", minute.errors);
    number(w, "requestsPerSecond", minute.requestsPerSecond);
    number(w, "p99Ms", minute.p99Ms);
    w.Key("seconds");
    w.StartArray();
    for (const auto& s : minute.seconds) {
        w.StartObject();
        number(w, "time", s.time);
        number(w, "requests", s.requests);
        number(w, "errors", s.errors);
        number(w, "p99Ms", s.p99Ms);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return json(200, buffer);
}

ConsoleResponse Console::audit(const Call& call) {
    // Applies when no limit is given. One that is present must parse and lie within 1 to 1000,
    // which bounds the size of the answer; 0 or 1001 is refused rather than adjusted.
    int limit = 100;
    auto it = call.request.query.find("limit");
    if (it != call.request.query.end() &&
        (!parseDecimalInt(it->second, limit) || limit < 1 || limit > 1000))
        return failure(400, "The limit is 1 to 1000.");
    std::vector<AuditEntry> entries;
    if (_storage.readAudit(limit, entries) != StorageStatus::Ok)
        return failure(500, "Cannot read the audit log.");
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("entries");
    w.StartArray();
    // The entries go out in the order in which the storage returned them; nothing is sorted here.
    for (const AuditEntry& e : entries) {
        w.StartObject();
        number(w, "id", e.id);
        number(w, "time", e.time);
        member(w, "operator", e.operatorName);
        member(w, "action", e.action);
        member(w, "detail", e.detail);
        member(w, "reason", e.reason);
        member(w, "peer", e.peer);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return json(200, buffer);
}

}  // namespace server
