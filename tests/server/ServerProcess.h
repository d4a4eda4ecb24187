#pragma once

// The real pawpairs_server executable run as a separate process, the way an operator runs it:
// its settings file written from JSON text, its log (standard error) kept in a file, its game
// port read from the log once it listens.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

// Starts the server executable with args, the descriptor fd (1 or 2; standard output and
// error when 1) appended to outputFile when one is given. False when it could not start.
inline bool spawnServer(const std::vector<std::string>& args, int fd, const std::string& outputFile,
                        pid_t& pid) {
    std::vector<std::string> all{PAWPAIRS_SERVER_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, fd, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd == 1)
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

// Runs the server executable with args; its exit code (-1 when it could not run or was
// killed). Standard output and error go to outputFile when given.
inline int runServerCommand(const std::vector<std::string>& args,
                            const std::string& outputFile = {}) {
    pid_t pid = 0;
    if (!spawnServer(args, 1, outputFile, pid))
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServerProcess {
public:
    // dir: a private folder for its settings and log; settingsJson: the server settings.
    ServerProcess(const std::string& dir, const std::string& settingsJson) : _dir(dir) {
        std::ofstream(settingsPath()) << settingsJson;
    }
    ~ServerProcess() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }

    std::string settingsPath() const { return _dir + "/server.json"; }
    std::string logPath() const { return _dir + "/server.log"; }
    // The command-line arguments that select this process's settings.
    std::vector<std::string> settingsArgs() const {
        return {"--config", std::string(PAWPAIRS_SOURCE_DIR) + "config/dev.json", "--server",
                settingsPath()};
    }

    // Starts it and waits (up to 20 s) until it listens; its game port, or 0.
    int start() {
        std::vector<std::string> args = settingsArgs();
        args.insert(args.end(), {"--port", "0", "--console-port", "-1"});
        if (!spawnServer(args, 2, logPath(), _pid))
            return 0;
        const std::string marker = "listening on http://127.0.0.1:";
        for (int i = 0; i < 2000; ++i) {
            std::string log = readWholeFile(logPath());
            size_t at = log.find(marker);
            if (at != std::string::npos)
                return _port = std::atoi(log.c_str() + at + marker.size());
            if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = 0;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // Sends the signal and waits (up to 30 s) for the process to end; its exit code, or -1
    // when it was killed or did not end.
    int stop(int signal = SIGTERM) {
        if (_pid <= 0)
            return -1;
        kill(_pid, signal);
        for (int i = 0; i < 3000; ++i) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    int port() const { return _port; }

private:
    std::string _dir;
    pid_t _pid = 0;
    int _port = 0;
};

}  // namespace servertest
