#pragma once

// Opens http and https links with the desktop's opener (xdg-open), started with posix_spawnp
// and an argument vector, never through a shell, so the URL always arrives as one argument.
// Anything else is refused; log lines never show a URL's query string.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class LinkOpener {
public:
    using Log = std::function<void(const std::string&)>;

    LinkOpener(std::string program, Log log) : _program(std::move(program)), _log(std::move(log)) {}
    ~LinkOpener();

    // True when the opener was started.
    bool open(const std::string& url);
    // Waits for every opener started so far (tests; the game only reaps finished ones).
    void waitForAll();

private:
    void reapFinished();

    std::string _program;
    Log _log;
    std::vector<pid_t> _children;
};
