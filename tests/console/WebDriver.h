#pragma once

// A headless Chromium driven through chromedriver's WebDriver HTTP interface, with no browser
// download: Debian's /usr/bin/chromium and /usr/bin/chromedriver (or PAWPAIRS_CHROMIUM and
// PAWPAIRS_CHROMEDRIVER). Each instance has a fresh profile folder and its own driver port.

#include <httplib.h>
#include <rapidjson/document.h>
#include <sys/types.h>

#include <memory>
#include <string>

namespace consoletest {

class WebDriver {
public:
    // A loopback port nobody listens on right now (for the driver, or a server that must know
    // its address before it starts).
    static int freePort();
    // Empty when Chromium and its driver are both found; otherwise what is missing.
    static std::string missing();

    WebDriver();
    ~WebDriver();
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    // Before start: the page as a phone shows it, width x height CSS pixels at the device
    // scale, with touch input.
    void emulatePhone(int width, int height, double deviceScale);
    // Before start: one more command-line flag for the browser (for example its autoplay rule).
    void addBrowserFlag(const std::string& flag);
    // Starts the driver and a browser session; false with a message.
    bool start(std::string& error);
    // A finger's tap at a point of the page (CSS pixels), as touch events.
    void tap(double x, double y);
    // A finger dragged from one point to another in steps.
    void swipe(double fromX, double fromY, double toX, double toY);
    // The page's console lines since the last call.
    std::string browserLog();
    // Grants the page's origin a permission (for example "clipboard-read"); false when refused.
    bool grantPermission(const std::string& name);
    // Reloads the page.
    void refresh();

    void open(const std::string& url);
    // The element matching the CSS selector; empty when none.
    std::string find(const std::string& css);
    void click(const std::string& css);
    void type(const std::string& css, const std::string& text);  // clears the field first
    std::string text(const std::string& css);
    // Runs a script in the page; its result as compact JSON text ("null" on failure).
    std::string run(const std::string& script, const std::string& argsJson = "[]");
    // Runs an asynchronous script whose last argument is the callback.
    std::string runAsync(const std::string& script);
    // Polls a script until it returns true (up to about ten seconds).
    bool waitFor(const std::string& condition);
    std::string currentUrl();
    // The whole page (or only the window) as a PNG file.
    bool screenshot(const std::string& pngPath, bool wholePage = true);

private:
    rapidjson::Document command(const std::string& method, const std::string& path,
                                const std::string& body = "{}");

    pid_t _driver = -1;
    int _port = 0;
    std::string _profile;
    std::string _session;
    std::string _mobileEmulation;  // chromeOptions member, empty for a desktop window
    std::string _extraFlags;       // ",\"--flag\"" for each added flag
    std::unique_ptr<httplib::Client> _client;
};

}  // namespace consoletest
