#pragma once

// Carries the game's requests from the fake platform side to an in-process backend and the
// answers back, at the moments and in the order a test chooses: a request is taken up by the
// backend when the test says (process) and its answer reaches the game when the test says
// (deliver), so answers can be delayed, reordered or replaced (a 503 or no answer at all).
// Reachability checks are answered as reachable at once.

#include <string>
#include <vector>

#include "server/core/BackendApi.h"
#include "tests/support/FakePlatformSide.h"

namespace synctest {

struct RelayedCall {
    std::string tag;
    server::ApiRequest request;
    bool processed = false;
    bool delivered = false;
    server::ApiResponse response;
};

class BackendRelay {
public:
    BackendRelay(server::BackendApi& api, testsupport::FakePlatformSide& platform)
        : _api(api), _platform(platform) {}

    // Takes up the requests the game made since the last look (answering reachability checks);
    // returns the indices of the calls not delivered yet.
    std::vector<size_t> collect() {
        const std::vector<testsupport::PlatformCall> requests = _platform.callsTo("request");
        for (; _seen < requests.size(); ++_seen) {
            const testsupport::PlatformCall& call = requests[_seen];
            const std::string& tag = call.texts[0];
            if (tag.find("_net_check_url") != std::string::npos) {
                _platform.deliverResponse(tag, 0, "", "{}");
                continue;
            }
            RelayedCall relayed;
            relayed.tag = tag;
            const std::string& url = call.texts[1];
            relayed.request.target = url.substr(url.find("/v3"));
            relayed.request.hash = afterAt(call.texts[2]);
            relayed.request.playerHash = afterAt(call.texts[3]);
            relayed.request.body = call.texts[4];
            relayed.request.method = relayed.request.body.empty() ? "GET" : "POST";
            relayed.request.clientAddress = "127.0.0.1";
            _calls.push_back(relayed);
        }
        return waiting();
    }
    // A relay that takes over from another: the calls made before it are not its own.
    void skipCallsMadeSoFar() { _seen = _platform.callsTo("request").size(); }
    std::vector<size_t> waiting() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < _calls.size(); ++i) {
            if (!_calls[i].delivered)
                out.push_back(i);
        }
        return out;
    }
    // The waiting calls of one tag, oldest first.
    std::vector<size_t> waitingFor(const std::string& tag) const {
        std::vector<size_t> out;
        for (size_t i : waiting()) {
            if (_calls[i].tag == tag)
                out.push_back(i);
        }
        return out;
    }
    RelayedCall& call(size_t i) { return _calls.at(i); }

    // The backend handles the call now; its answer waits.
    void process(size_t i) {
        RelayedCall& c = _calls.at(i);
        if (c.processed)
            return;
        c.response = _api.handle(c.request);
        c.processed = true;
    }
    // Hands the call's answer to the game (the backend handles it first if it has not yet),
    // with the codes the platform side gives: 0 for 2xx, -503 for 503, -115 for other statuses.
    void deliver(size_t i) {
        process(i);
        RelayedCall& c = _calls.at(i);
        if (c.delivered)
            return;
        c.delivered = true;
        const int code = c.response.status >= 200 && c.response.status < 300 ? 0
                         : c.response.status == 503                          ? -503
                                                                             : -115;
        const std::string headers = "{\"X-Zun-Hash\":\"" + c.response.hash +
                                    "\",\"X-Zun-Hash-Prefix\":\"" + c.response.hashPrefix + "\"}";
        _platform.deliverResponse(c.tag, code, c.response.body, headers, c.response.hashPrefix);
    }
    // Answers the call with a failure of the platform's own instead of the backend's answer.
    void fail(size_t i, int code, const std::string& body = "") {
        RelayedCall& c = _calls.at(i);
        c.delivered = true;
        _platform.deliverResponse(c.tag, code, body, "{}", "");
    }
    // Drops the call: it is never answered.
    void drop(size_t i) { _calls.at(i).delivered = true; }

    // Processes and delivers every waiting call in order, and the ones they lead to, until
    // nothing waits (at most `rounds` rounds).
    void deliverAll(int rounds = 20) {
        for (int r = 0; r < rounds; ++r) {
            const std::vector<size_t> now = collect();
            if (now.empty())
                return;
            for (size_t i : now)
                deliver(i);
        }
    }

private:
    static std::string afterAt(const std::string& header) {
        const size_t at = header.find('@');
        return at == std::string::npos ? std::string() : header.substr(at + 1);
    }

    server::BackendApi& _api;
    testsupport::FakePlatformSide& _platform;
    size_t _seen = 0;
    std::vector<RelayedCall> _calls;
};

}  // namespace synctest
