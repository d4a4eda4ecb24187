#include "platform/desktop/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstring>

#include "platform/desktop/HttpRequestArguments.h"

extern char** environ;

LinkOpener::~LinkOpener() {
    reapFinished();
}

bool LinkOpener::open(const std::string& url) {
    reapFinished();
    if (!isWebUrl(url)) {
        _log("link refused (only http and https are opened): " + urlForLog(url));
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The browser opens the link in a new tab that cannot reach back into the game's page.
    // (With "noopener" the browser hands back no window, so there is nothing to check.)
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
#endif
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(_program.c_str()));
    argv.push_back(const_cast<char*>(url.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, _program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        _log("link: cannot start " + _program + " (" + std::strerror(rc) + ")");
        return false;
    }
    _children.push_back(pid);
    return true;
}

void LinkOpener::waitForAll() {
    for (pid_t pid : _children) {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    _children.clear();
}

void LinkOpener::reapFinished() {
    std::vector<pid_t> running;
    for (pid_t pid : _children) {
        int status = 0;
        pid_t rc = waitpid(pid, &status, WNOHANG);
        // Zero means still running; exited children and failed waits are dropped from the list.
        if (rc == 0)
            running.push_back(pid);
    }
    _children.swap(running);
}
