#include "server/core/EventHttpServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/core/WorkerPool.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// How long and how much a closing connection may still send before it is closed, so that the
// last answer is read before the close resets the connection.
constexpr std::chrono::seconds kLingerTime{1};
constexpr size_t kLingerBytes = 1024 * 1024;

HttpResponse plainRefusal(int status) {
    HttpResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.body = status == 503 ? "server busy\n" : "request refused\n";
    return response;
}

// What a graceful stop needs of a connection, whichever stream it speaks.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
public:
    virtual ~SessionBase() = default;
    // Closes the connection when it waits for a request of which no byte has come; one in the
    // middle of a request is answered first (and then closed).
    virtual void closeIfIdle() = 0;
};

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

}  // namespace

struct EventHttpServer::Impl {
    Impl(HttpHandler h, HttpRefusal r, HttpLimits l, Logger& lg)
        : handler(std::move(h)), refusal(std::move(r)), limits(l), log(lg) {
        if (!refusal)
            refusal = plainRefusal;
    }

    void accept();
    // Runs the socket loop until the server stops. An exception thrown by any read or write
    // ends only the connection it belongs to (its session is released as the exception
    // passes), never the thread: the loop is entered again.
    void runSockets() {
        while (true) {
            try {
                ioc.run();
                return;
            } catch (const std::exception& e) {
                log.error(std::string("connection ended by an exception: ") + e.what());
            } catch (...) {
                log.error("connection ended by an exception");
            }
        }
    }
    HttpResponse refuse(int status) const {
        try {
            return refusal(status);
        } catch (...) {
            return plainRefusal(status);
        }
    }

    // Counts one more connection (or request in progress) of `address`; false, counting
    // nothing, when the address already holds its limit.
    bool takeAddress(const std::string& address) {
        std::lock_guard<std::mutex> lock(addressMutex);
        size_t& held = perAddress[address];
        if (held >= limits.maxConnectionsPerAddress) {
            if (held == 0)
                perAddress.erase(address);
            return false;
        }
        ++held;
        return true;
    }
    void releaseAddress(const std::string& address) {
        std::lock_guard<std::mutex> lock(addressMutex);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second == 0)
            perAddress.erase(it);
    }
    // Reserves room for a body of `bytes` among the bodies in flight; false when it would pass
    // the cap.
    bool reserveBody(size_t bytes) {
        size_t held = bodyBytes.load();
        do {
            if (bytes > limits.maxBodyBytesInFlight - std::min(held, limits.maxBodyBytesInFlight))
                return false;
        } while (!bodyBytes.compare_exchange_weak(held, held + bytes));
        return true;
    }

    HttpHandler handler;
    HttpRefusal refusal;
    HttpLimits limits;
    Logger& log;
    std::atomic<size_t> connections{0};
    std::atomic<uint64_t> refusedConnections{0};  // metrics: over the cap
    std::atomic<size_t> bodyBytes{0};
    std::mutex addressMutex;
    std::unordered_map<std::string, size_t> perAddress;
    std::atomic<bool> running{false};
    // A graceful stop is under way: no new connections, none kept alive, idle ones closed.
    std::atomic<bool> draining{false};
    std::mutex sessionsMutex;
    std::unordered_set<SessionBase*> sessions;  // every live session, for a graceful stop
    // Set: every connection speaks TLS with this certificate and key.
    std::shared_ptr<net::ssl::context> tls;
    int port = -1;
    // Destroyed in reverse order: the workers first (their queued requests release their
    // connections), then the sockets, then the context they belong to.
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    net::steady_timer acceptRetry{ioc};
    std::optional<WorkerPool> workers;
    std::vector<std::thread> threads;
};

namespace {

// One connection over a plain or a TLS stream. Deadlines, limits and closes act on the TCP
// stream underneath, so they hold the same over TLS.
template <class Stream>
class Session : public SessionBase {
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

public:
    // `tls`: the server's TLS context for a TLS stream, nothing for a plain one.
    template <class... TlsContext>
    Session(tcp::socket&& socket, EventHttpServer::Impl& server, TlsContext&... tls)
        : _server(server),
          _stream(std::move(socket), tls...),
          // The read buffer holds at most the header limit: a chunked body's trailer must be
          // whole in it before it is parsed, so this also bounds the trailer. Bodies stream
          // through it.
          _buffer(server.limits.maxHeaderBytes) {
        std::lock_guard<std::mutex> lock(_server.sessionsMutex);
        _server.sessions.insert(this);
    }
    ~Session() {
        {
            std::lock_guard<std::mutex> lock(_server.sessionsMutex);
            _server.sessions.erase(this);
        }
        releaseRequest();
        if (!_connectionAddress.empty())
            _server.releaseAddress(_connectionAddress);
        _server.connections.fetch_sub(1);
    }

    std::string remoteAddress() {
        beast::error_code ignored;
        auto peer = transport().socket().remote_endpoint(ignored);
        return ignored ? std::string() : peer.address().to_string();
    }

    // The address this connection is counted under, released with the session.
    void countUnder(std::string address) { _connectionAddress = std::move(address); }

    void closeIfIdle() override {
        net::post(_stream.get_executor(), [self = self()] {
            if (self->idle())
                self->close();
        });
    }

    // Serves requests until the peer closes, a deadline passes or a request is refused.
    // A sender over its own connection limit is answered and closed at once, without the
    // linger: it must not hold connections (and the global cap) while it ignores the answer.
    // Over TLS such a connection is closed before the handshake, which would cost the server
    // more than the refusal is worth; the others first complete a handshake within the request
    // deadline (no thread waits for it).
    void run(bool overCap, bool overAddressLimit) {
        net::dispatch(_stream.get_executor(), [self = self(), overCap, overAddressLimit] {
            self->_closeAtOnce = overAddressLimit;
            if constexpr (kTls) {
                if (overCap || overAddressLimit)
                    self->close();
                else
                    self->handshake();
            } else if (overCap || overAddressLimit) {
                self->refuseAndClose(503);
            } else {
                self->readHeader();
            }
        });
    }

private:
    std::shared_ptr<Session> self() {
        return std::static_pointer_cast<Session>(shared_from_this());
    }
    beast::tcp_stream& transport() { return beast::get_lowest_layer(_stream); }

    // A peer that does not speak TLS (plain HTTP included) or does not finish in time is
    // closed without an answer.
    void handshake() {
        transport().expires_after(_server.limits.requestDeadline);
        _stream.async_handshake(net::ssl::stream_base::server,
                                [self = self()](beast::error_code ec) {
                                    if (ec)
                                        self->close();
                                    else
                                        self->readHeader();
                                });
    }

    bool idle() const {
        return _waitingForRequest && _buffer.size() == 0 && (!_parser || !_parser->got_some());
    }

    void readHeader() {
        _parser.emplace();
        _waitingForRequest = true;
        if (_server.draining && idle()) {
            close();
            return;
        }
        _parser->header_limit(static_cast<std::uint32_t>(_server.limits.maxHeaderBytes));
        _parser->body_limit(_server.limits.maxBodyBytes);
        // One deadline for the wait, the header and the body: a sender that trickles bytes
        // gains no time with each one.
        transport().expires_after(_server.limits.requestDeadline);
        http::async_read_header(
            _stream, _buffer, *_parser,
            [self = self()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        _waitingForRequest = false;
        if (ec) {
            onReadError(ec);
            return;
        }
        if (tooManyFields()) {
            refuseAndClose(431);
            return;
        }
        if (!admitRequest()) {
            refuseAndClose(503);
            return;
        }
        if (beast::iequals(_parser->get()[http::field::expect], "100-continue")) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(_stream, net::buffer(kContinue, sizeof kContinue - 1),
                             [self = self()](beast::error_code e, size_t) {
                                 if (e)
                                     self->close();
                                 else
                                     self->readBody();
                             });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(_stream, _buffer, *_parser,
                         [self = self()](beast::error_code ec, size_t) { self->onBody(ec); });
    }

    // Behind a balancer, counts the request under its sender; and reserves room for its body
    // before any of it is read. False when either is over its limit.
    bool admitRequest() {
        const auto& fields = _parser->get();
        const std::string& header = _server.limits.clientAddressHeader;
        if (!header.empty()) {
            beast::string_view value = fields[header];
            std::string address =
                senderAddress(std::string_view(value.data(), value.size()), remoteAddress());
            if (!_server.takeAddress(address))
                return false;
            _requestAddress = std::move(address);
        }
        size_t body = 0;
        if (_parser->chunked())
            body = _server.limits.maxBodyBytes;
        else if (auto length = _parser->content_length())
            body =
                static_cast<size_t>(std::min<std::uint64_t>(*length, _server.limits.maxBodyBytes));
        if (body > 0 && !_server.reserveBody(body))
            return false;
        _bodyReserved = body;
        return true;
    }

    // Ends what admitRequest counted, once the answer is sent or the connection ends.
    void releaseRequest() {
        if (_bodyReserved > 0) {
            _server.bodyBytes.fetch_sub(_bodyReserved);
            _bodyReserved = 0;
        }
        if (!_requestAddress.empty()) {
            _server.releaseAddress(_requestAddress);
            _requestAddress.clear();
        }
    }

    // Header and trailer fields together are held to the header count limit.
    bool tooManyFields() const {
        const auto& fields = _parser->get();
        size_t count = 0;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            ++count;
        return count > _server.limits.maxHeaderCount;
    }

    void onReadError(beast::error_code ec) {
        // The limit errors share a category with the parse errors, so they must be tested before
        // the general case that answers 400.
        if (ec == http::error::body_limit) {
            refuseAndClose(413);
        } else if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            refuseAndClose(431);
        } else if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
                   ec != http::error::end_of_stream && ec != http::error::partial_message) {
            // A request that does not parse. Timeouts and closed connections get no answer:
            // the stream has already closed the socket.
            refuseAndClose(400);
        } else {
            close();
        }
    }

    void onBody(beast::error_code ec) {
        if (ec) {
            onReadError(ec);
            return;
        }
        if (tooManyFields()) {
            refuseAndClose(431);
            return;
        }
        auto message = _parser->release();
        _parser.reset();
        auto request = std::make_shared<HttpRequest>();
        request->method = std::string(message.method_string());
        request->target = std::string(message.target());
        for (const auto& field : message)
            request->headers.emplace_back(std::string(field.name_string()),
                                          std::string(field.value()));
        request->body = std::move(message.body());
        request->peerAddress = remoteAddress();
        _keepAlive = message.keep_alive();
        _version = message.version();

        _server.workers->post([self = self(), request] {
            HttpResponse response;
            try {
                response = self->_server.handler(*request);
            } catch (...) {
                self->_server.log.error("request handler failed with an exception");
                response = self->_server.refuse(500);
            }
            net::post(self->_stream.get_executor(),
                      [self, response = std::move(response)]() mutable {
                          self->write(std::move(response), self->_keepAlive);
                      });
        });
    }

    void write(HttpResponse&& answer, bool keepAlive) {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(_version);
        response->result(static_cast<unsigned>(answer.status));
        for (auto& [name, value] : answer.headers)
            response->insert(name, value);
        response->body() = std::move(answer.body);
        response->keep_alive(keepAlive && !_server.draining);
        response->prepare_payload();
        transport().expires_after(_server.limits.writeDeadline);
        http::async_write(_stream, *response,
                          [self = self(), response](beast::error_code ec, size_t) {
                              self->releaseRequest();
                              if (ec)
                                  self->close();
                              else if (response->keep_alive())
                                  self->readHeader();
                              else if (self->_closeAtOnce)
                                  self->closeAtOnce();
                              else
                                  self->lingerAndClose();
                          });
    }

    // Answers with the server's refusal and closes: after a refused request the rest of the
    // stream cannot be trusted to start a new one.
    void refuseAndClose(int status) {
        _parser.reset();
        write(_server.refuse(status), false);
    }

    // Over TLS, the close is announced (close_notify) and the peer's answer awaited for the
    // linger time.
    void lingerAndClose() {
        if constexpr (kTls) {
            transport().expires_after(kLingerTime);
            _stream.async_shutdown([self = self()](beast::error_code) { self->close(); });
        } else {
            beast::error_code ignored;
            _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            _stream.expires_after(kLingerTime);
            drain();
        }
    }

    // Discards what the peer still sends until it closes or the linger time or bytes end.
    void drain() {
        _stream.async_read_some(net::buffer(_drainBuffer),
                                [self = self()](beast::error_code ec, size_t n) {
                                    self->_drained += n;
                                    if (ec || self->_drained > kLingerBytes)
                                        self->close();
                                    else
                                        self->drain();
                                });
    }

    // Closes after discarding what has already arrived, so that the close sends the answer's
    // end rather than a reset that could overtake it.
    void closeAtOnce() {
        beast::error_code ec;
        auto& socket = transport().socket();
        socket.shutdown(tcp::socket::shutdown_send, ec);
        for (size_t n = socket.available(ec); !ec && n > 0; n = socket.available(ec))
            socket.read_some(net::buffer(_drainBuffer, std::min(n, sizeof _drainBuffer)), ec);
        close();
    }

    void close() {
        beast::error_code ignored;
        transport().socket().close(ignored);
    }

    EventHttpServer::Impl& _server;
    Stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    bool _keepAlive = false;
    bool _waitingForRequest = false;  // reading the header of a next request
    unsigned _version = 11;
    char _drainBuffer[4096];
    size_t _drained = 0;
    std::string _connectionAddress;  // empty: not counted per address
    std::string _requestAddress;     // the sender of the request in progress, behind a balancer
    size_t _bodyReserved = 0;
    bool _closeAtOnce = false;
};

}  // namespace

void EventHttpServer::Impl::accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor.is_open())
            return;
        if (ec) {
            // Out of file descriptors or similar: wait a moment instead of spinning.
            log.warn("accept failed: " + ec.message());
            acceptRetry.expires_after(std::chrono::milliseconds(50));
            acceptRetry.async_wait([this](beast::error_code e) {
                if (!e)
                    accept();
            });
            return;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        bool overCap = connections.fetch_add(1) >= limits.maxConnections;
        auto serve = [&](auto session) {
            // Directly connected senders are limited per connection; behind a balancer, per
            // request (admitRequest), since the balancer's connections carry everyone's.
            bool overAddressLimit = false;
            if (!overCap && limits.clientAddressHeader.empty()) {
                auto peer = session->remoteAddress();
                if (takeAddress(peer))
                    session->countUnder(peer);
                else
                    overAddressLimit = true;
            }
            if (overCap || overAddressLimit)
                refusedConnections.fetch_add(1);  // metrics
            session->run(overCap, overAddressLimit);
        };
        if (tls)
            serve(std::make_shared<Session<TlsStream>>(std::move(socket), *this, *tls));
        else
            serve(std::make_shared<Session<PlainStream>>(std::move(socket), *this));
        accept();
    });
}

EventHttpServer::EventHttpServer(HttpHandler handler, HttpRefusal refusal, HttpLimits limits,
                                 Logger& log)
    : _impl(std::make_unique<Impl>(std::move(handler), std::move(refusal), limits, log)) {}

EventHttpServer::~EventHttpServer() {
    stop();
}

// Opens, configures, binds and listens in that order, skipping the remaining steps after a
// failure, and returns the port or -1. The address must be a numeric IP, since names are not
// resolved. With port 0 the system chooses, which is why the number is read back from the socket.
int EventHttpServer::bind(const std::string& address, int port) {
    beast::error_code ec;
    auto ip = net::ip::make_address(address, ec);
    if (ec || port < 0 || port > 65535)
        return -1;
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = _impl->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        acceptor.close(ec);
        return -1;
    }
    _impl->port = acceptor.local_endpoint(ec).port();
    return ec ? -1 : _impl->port;
}

bool EventHttpServer::serveTls(std::shared_ptr<net::ssl::context> context) {
    if (_impl->running || !context)
        return false;
    _impl->tls = std::move(context);
    return true;
}

bool EventHttpServer::start() {
    Impl& s = *_impl;
    if (!s.acceptor.is_open() || s.running.exchange(true))
        return false;
    s.workers.emplace(s.limits.workerThreads);
    s.accept();
    for (int i = 0; i < std::max(1, s.limits.ioThreads); ++i)
        s.threads.emplace_back([&s] { s.runSockets(); });
    return true;
}

void EventHttpServer::stop() {
    Impl& s = *_impl;
    // Makes a repeated stop, such as the destructor's after an explicit one, do nothing.
    if (!s.running.exchange(false))
        return;
    net::post(s.ioc, [&s] {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        s.acceptRetry.cancel();
    });
    s.ioc.stop();
    // The network threads end before the workers are joined, so no session can queue another
    // request by then. stop must not be called from one of these threads, which would have to join
    // itself.
    for (auto& thread : s.threads)
        thread.join();
    s.threads.clear();
    // Requests already in a handler finish; their answers are dropped with the connections.
    s.workers->join();
}

void EventHttpServer::drain(std::chrono::milliseconds timeout) {
    Impl& s = *_impl;
    if (!s.running)
        return;
    s.draining = true;
    // Without the acceptor the threads would end as soon as no socket waits, while answers of
    // requests under way still have to be written.
    auto keepRunning = net::make_work_guard(s.ioc);
    net::post(s.ioc, [&s] {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        s.acceptRetry.cancel();
    });
    std::vector<std::shared_ptr<SessionBase>> live;
    {
        std::lock_guard<std::mutex> lock(s.sessionsMutex);
        for (SessionBase* session : s.sessions) {
            // Null for a session already ending, or not yet owned by its first handler (which
            // then finds the server draining itself).
            if (auto owned = session->weak_from_this().lock())
                live.push_back(std::move(owned));
        }
    }
    // Outside the lock: the last reference may go here, and a session's end takes the lock.
    for (auto& session : live)
        session->closeIfIdle();
    live.clear();
    auto until = std::chrono::steady_clock::now() + timeout;
    while (s.connections.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop();
}

uint64_t EventHttpServer::refusedConnections() const {
    return _impl->refusedConnections.load();
}

int EventHttpServer::port() const {
    return _impl->port;
}

size_t EventHttpServer::openConnections() const {
    return _impl->connections.load();
}

}  // namespace server
