#pragma once

// Raw sockets for the transport tests: each case sends exactly the bytes it needs and reads the
// answer as it arrives.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace servertest {

// A plain TCP connection to the test server with a receive timeout.
class RawConnection {
public:
    explicit RawConnection(int port, int receiveTimeoutMs = 5000, const char* from = nullptr) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (from != nullptr) {
            // A loopback address of its own, e.g. "127.0.0.2": another sender to the server.
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() {
        if (_fd >= 0)
            ::close(_fd);
    }
    bool connected() const { return _connected; }
    int fd() const { return _fd; }

    // True once `in` holds a whole answer: its header and its Content-Length body.
    static bool responseComplete(const std::string& in) {
        size_t end = in.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        size_t at = in.find("Content-Length: ");
        size_t length = at == std::string::npos ? 0 : std::stoul(in.substr(at + 16));
        return in.size() >= end + 4 + length;
    }

    // False once the peer has closed or reset the connection.
    bool sendAll(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads until the header and the Content-Length body have arrived, the peer closes, or the
    // receive timeout passes; what arrived.
    std::string readResponse() {
        std::string in;
        char chunk[4096];
        while (!responseComplete(in)) {
            ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return in;
            in.append(chunk, static_cast<size_t>(n));
        }
        return in;
    }

    // True when the peer closes within the receive timeout (reads end or fail).
    bool closedByPeer() {
        char chunk[4096];
        while (true) {
            ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (n < 0)
                return false;
        }
    }

private:
    int _fd = -1;
    bool _connected = false;
};

inline int statusOf(const std::string& response) {
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12)
        return 0;
    return std::stoi(response.substr(9, 3));
}

inline std::string bodyOf(const std::string& response) {
    size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

inline std::string headerOf(const std::string& response, const std::string& name) {
    size_t at = response.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    at += name.size() + 4;
    return response.substr(at, response.find("\r\n", at) - at);
}

}  // namespace servertest
