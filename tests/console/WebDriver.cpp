/*
 * Launches a driver process on a free loopback port, opens one browser session through it and
 * turns each page action into an HTTP request with a JSON body. The settings made before start are
 * kept as JSON fragments, which start splices into the session's capabilities. After that the page
 * methods go through command under the session's path and read the reply's value member. A request
 * that fails comes back from command as an empty object, so results fall back to empty text,
 * "null" or false instead of an exception. The destructor takes everything down again: session,
 * process, profile folder.
 */
#include "WebDriver.h"

#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "framework/ZunCipher.h"
#include "server/core/Json.h"

extern char** environ;

namespace consoletest {

namespace {

// The member under which a reply carries an element's id; find reads it, and click, type and text
// put the id into their paths.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// A variable that is set but empty counts as unset, so both cases give the fallback.
std::string fromEnv(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

std::string chromium() {
    return fromEnv("PAWPAIRS_CHROMIUM", "/usr/bin/chromium");
}

std::string chromedriver() {
    return fromEnv("PAWPAIRS_CHROMEDRIVER", "/usr/bin/chromedriver");
}

// Makes a JSON string literal, quotes included, so that text with quotes or backslashes can be
// spliced into a request body: a"b becomes "a\"b". StringRef only borrows the characters, which is
// enough because the value is written out before text can go away.
std::string quoted(const std::string& text) {
    rapidjson::Value value(rapidjson::StringRef(text.data(), text.size()));
    return server::writeJson(value);
}

}  // namespace

// The zeroed port field asks the system to choose a port, and getsockname then tells which one.
// Closing the socket releases it for the caller's own server; nothing reserves it afterwards. A
// failed bind gives 0, which start treats as an error.
int WebDriver::freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::string WebDriver::missing() {
    for (const std::string& path : {chromium(), chromedriver()}) {
        if (access(path.c_str(), X_OK) != 0)
            return path;
    }
    return {};
}

WebDriver::WebDriver() = default;

// The order matters: the session is ended while the driver still answers, the driver is then
// stopped and reaped, and only after that is the profile removed, when the driver is no longer
// running. The checks let it run after a start that failed halfway.
WebDriver::~WebDriver() {
    if (!_session.empty() && _client)
        _client->Delete(("/session/" + _session).c_str());
    if (_driver > 0) {
        kill(_driver, SIGTERM);
        int status = 0;
        waitpid(_driver, &status, 0);
    }
    std::error_code ignored;
    if (!_profile.empty())
        std::filesystem::remove_all(_profile, ignored);
}

bool WebDriver::start(std::string& error) {
    _port = freePort();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pawpairs-chromium-XXXXXX").string();
    if (_port == 0 || mkdtemp(pattern.data()) == nullptr) {
        error = "no free port or temporary folder";
        return false;
    }
    // Set only once mkdtemp has made the folder and filled in the X's, so the destructor never
    // removes a path that was not created here.
    _profile = pattern;
    std::string driver = chromedriver();
    std::vector<std::string> args = {driver, "--port=" + std::to_string(_port), "--silent"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must stay unchanged until posix_spawn
    // has returned. The list ends with a null pointer, as exec-style calls require.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_driver, driver.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        _driver = -1;
        error = "cannot start " + driver;
        return false;
    }
    _client = std::make_unique<httplib::Client>("127.0.0.1", _port);
    _client->set_read_timeout(60, 0);
    bool ready = false;
    // The driver needs a moment to listen, and until then the requests simply fail. A hundred
    // tries with 100 ms between them give it about ten seconds.
    for (int i = 0; i < 100 && !ready; ++i) {
        auto status = _client->Get("/status");
        ready = status && status->status == 200 &&
                status->body.find("\"ready\":true") != std::string::npos;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ready) {
        error = "chromedriver did not answer";
        return false;
    }

    std::string flags =
        "\"--headless\",\"--disable-gpu\",\"--disable-quic\",\"--no-first-run\","
        "\"--disable-background-networking\",\"--disable-component-update\","
        "\"--disable-sync\",\"--user-data-dir=" +
        _profile + "\"";
    // A phone's size comes from the emulated device metrics, so the window size is set only for a
    // desktop page.
    if (_mobileEmulation.empty())
        flags += ",\"--window-size=1280,900\"";
    // Each added flag already starts with its comma, so the text can be appended as it is.
    flags += _extraFlags;
    // Chromium's sandbox cannot start as root; everyone else keeps it.
    if (geteuid() == 0)
        flags += ",\"--no-sandbox\"";
    std::string capabilities =
        "{\"capabilities\":{\"alwaysMatch\":{\"browserName\":\"chrome\","
        "\"goog:loggingPrefs\":{\"browser\":\"ALL\"},"
        "\"goog:chromeOptions\":{\"binary\":" +
        quoted(chromium()) + ",\"args\":[" + flags + "]" + _mobileEmulation + "}}}}";
    rapidjson::Document answer = command("POST", "/session", capabilities);
    // A refused session also answers with a value object, but one without a sessionId; the whole
    // reply then becomes the error message.
    if (!answer.IsObject() || !answer.HasMember("value") || !answer["value"].IsObject() ||
        !answer["value"].HasMember("sessionId")) {
        error = "no browser session: " + (answer.IsObject() ? server::writeJson(answer) : "");
        return false;
    }
    _session = answer["value"]["sessionId"].GetString();
    return true;
}

// Sends one request and returns the parsed reply. The HTTP status is not looked at, since the
// driver describes its errors in the JSON body. No connection or unreadable JSON gives an empty
// object, so callers may ask HasMember at once. It needs the client that start creates.
rapidjson::Document WebDriver::command(const std::string& method, const std::string& path,
                                       const std::string& body) {
    httplib::Result result = method == "GET" ? _client->Get(path.c_str())
                             : method == "DELETE"
                                 ? _client->Delete(path.c_str())
                                 : _client->Post(path.c_str(), body, "application/json");
    rapidjson::Document doc;
    if (result)
        doc.Parse(result->body.c_str());
    if (!result || doc.HasParseError())
        doc.SetObject();
    return doc;
}

// The fragment starts with a comma because start places it right after the args list in the
// browser options. A second call replaces the first, while addBrowserFlag adds to what is there.
void WebDriver::emulatePhone(int width, int height, double deviceScale) {
    _mobileEmulation =
        ",\"mobileEmulation\":{\"deviceMetrics\":{\"width\":" + std::to_string(width) +
        ",\"height\":" + std::to_string(height) + ",\"pixelRatio\":" + std::to_string(deviceScale) +
        ",\"touch\":true}}";
}

namespace {
// Coordinates are cut to whole pixels, so 12.9 becomes 12; ms is how long the move takes.
std::string pointerMove(double x, double y, int ms) {
    return "{\"type\":\"pointerMove\",\"duration\":" + std::to_string(ms) +
           ",\"x\":" + std::to_string(static_cast<int>(x)) +
           ",\"y\":" + std::to_string(static_cast<int>(y)) + ",\"origin\":\"viewport\"}";
}
std::string touchActions(const std::string& steps) {
    return "{\"actions\":[{\"type\":\"pointer\",\"id\":\"finger\",\"parameters\":{"
           "\"pointerType\":\"touch\"},\"actions\":[" +
           steps + "]}]}";
}
}  // namespace

void WebDriver::addBrowserFlag(const std::string& flag) {
    _extraFlags += "," + quoted(flag);
}

bool WebDriver::grantPermission(const std::string& name) {
    rapidjson::Document answer =
        command("POST", "/session/" + _session + "/permissions",
                "{\"descriptor\":{\"name\":" + quoted(name) + "},\"state\":\"granted\"}");
    // Success is a value of null; an error puts an object there.
    return answer.HasMember("value") && answer["value"].IsNull();
}

void WebDriver::tap(double x, double y) {
    command("POST", "/session/" + _session + "/actions",
            touchActions(pointerMove(x, y, 0) +
                         ",{\"type\":\"pointerDown\",\"button\":0},{\"type\":\"pause\","
                         "\"duration\":60},{\"type\":\"pointerUp\",\"button\":0}"));
    // The driver keeps pointer state between requests; releasing it lets the next gesture start
    // afresh.
    command("DELETE", "/session/" + _session + "/actions");
}

void WebDriver::swipe(double fromX, double fromY, double toX, double toY) {
    std::string steps = pointerMove(fromX, fromY, 0) + ",{\"type\":\"pointerDown\",\"button\":0}";
    // Eight moves of 40 ms make a drag of 320 ms. From x 100 to 300 they stop at 125, 150 and so
    // on, and the eighth lands exactly on 300.
    for (int i = 1; i <= 8; ++i)
        steps +=
            "," + pointerMove(fromX + (toX - fromX) * i / 8, fromY + (toY - fromY) * i / 8, 40);
    steps += ",{\"type\":\"pointerUp\",\"button\":0}";
    command("POST", "/session/" + _session + "/actions", touchActions(steps));
    command("DELETE", "/session/" + _session + "/actions");
}

std::string WebDriver::browserLog() {
    rapidjson::Document answer =
        command("POST", "/session/" + _session + "/se/log", "{\"type\":\"browser\"}");
    std::string lines;
    if (answer.HasMember("value") && answer["value"].IsArray()) {
        for (const auto& entry : answer["value"].GetArray()) {
            if (entry.IsObject() && entry.HasMember("message") && entry["message"].IsString())
                lines += std::string(entry["message"].GetString()) + "\n";
        }
    }
    return lines;
}

void WebDriver::refresh() {
    command("POST", "/session/" + _session + "/refresh");
}

void WebDriver::open(const std::string& url) {
    command("POST", "/session/" + _session + "/url", "{\"url\":" + quoted(url) + "}");
}

std::string WebDriver::find(const std::string& css) {
    rapidjson::Document answer =
        command("POST", "/session/" + _session + "/element",
                "{\"using\":\"css selector\",\"value\":" + quoted(css) + "}");
    if (!answer.HasMember("value") || !answer["value"].IsObject() ||
        !answer["value"].HasMember(kElementKey))
        return {};
    return answer["value"][kElementKey].GetString();
}

// The reply is not looked at, so callers wait for the element before the click and for its effect
// after it.
void WebDriver::click(const std::string& css) {
    command("POST", "/session/" + _session + "/element/" + find(css) + "/click");
}

void WebDriver::type(const std::string& css, const std::string& text) {
    std::string element = find(css);
    // Sent keys are added to what the field holds, so it is emptied first.
    command("POST", "/session/" + _session + "/element/" + element + "/clear");
    command("POST", "/session/" + _session + "/element/" + element + "/value",
            "{\"text\":" + quoted(text) + "}");
}

std::string WebDriver::text(const std::string& css) {
    rapidjson::Document answer =
        command("GET", "/session/" + _session + "/element/" + find(css) + "/text");
    return answer.HasMember("value") && answer["value"].IsString() ? answer["value"].GetString()
                                                                   : std::string();
}

// argsJson must be the text of a JSON array, which the script sees as arguments. The result is
// JSON as well, so a string comes back with its quotes.
std::string WebDriver::run(const std::string& script, const std::string& argsJson) {
    rapidjson::Document answer =
        command("POST", "/session/" + _session + "/execute/sync",
                "{\"script\":" + quoted(script) + ",\"args\":" + argsJson + "}");
    return answer.HasMember("value") ? server::writeJson(answer["value"]) : "null";
}

std::string WebDriver::runAsync(const std::string& script) {
    rapidjson::Document answer = command("POST", "/session/" + _session + "/execute/async",
                                         "{\"script\":" + quoted(script) + ",\"args\":[]}");
    return answer.HasMember("value") ? server::writeJson(answer["value"]) : "null";
}

bool WebDriver::waitFor(const std::string& condition) {
    for (int i = 0; i < 100; ++i) {
        // The condition must be an expression, as it is wrapped in !!( ); an element found counts
        // as true and null as false. A script that throws does not give the text true either, so
        // it is simply tried again.
        if (run("return !!(" + condition + ");") == "true")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string WebDriver::currentUrl() {
    rapidjson::Document answer = command("GET", "/session/" + _session + "/url");
    return answer.HasMember("value") && answer["value"].IsString() ? answer["value"].GetString()
                                                                   : std::string();
}

bool WebDriver::screenshot(const std::string& pngPath, bool wholePage) {
    // Chromium's own command for a picture beyond the window, through the driver.
    rapidjson::Document answer =
        command("POST", "/session/" + _session + "/goog/cdp/execute",
                "{\"cmd\":\"Page.captureScreenshot\",\"params\":{\"format\":\"png\","
                "\"captureBeyondViewport\":" +
                    std::string(wholePage ? "true" : "false") + "}}");
    if (answer.HasMember("value") && answer["value"].IsObject() &&
        answer["value"].HasMember("data")) {
        std::string png;
        if (!Base64Decode(answer["value"]["data"].GetString(), png))
            return false;
        std::ofstream out(pngPath, std::ios::binary);
        out << png;
        return static_cast<bool>(out);
    }
    // Reached when the first command gave no picture data; the standard request takes only the
    // window, whatever wholePage says.
    answer = command("GET", "/session/" + _session + "/screenshot");
    std::string png;
    if (!answer.HasMember("value") || !answer["value"].IsString() ||
        !Base64Decode(answer["value"].GetString(), png))
        return false;
    std::ofstream out(pngPath, std::ios::binary);
    out << png;
    return static_cast<bool>(out);
}

}  // namespace consoletest
