#pragma once

// Builds the URLs of backend calls, signs them and validates response bodies.

#include <rapidjson/document.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "framework/BackendSigning.h"

// What the game keeps of a backend call until its answer: the call itself, so that it can be
// sent once more, and the hash prefix its answer must be signed with (the request hash, then
// ":" and the time for a timed call), so that an answer to any other request is not taken.
struct ZUNSentRequest {
    std::string tag;
    std::string path;
    std::vector<std::string> params;
    std::string postData;
    std::string playerSecret;
    std::string answerPrefix;
    bool resent = false;
};

class ZUNApiService {
public:
    static ZUNApiService* getInstance();
    // The build's settings a call is signed with (BackendSigning.h).
    static BackendKeys keys();
    void initApi() {}

    void setPath(const std::string& path) { _path = path; }
    void setPostData(const std::string& postData) { _postData = postData; }
    void setParams(const std::vector<std::string>& params) { _params = params; }

    // base URL + "/" + API key + "/" + app id + "/" + path, then "/" + each parameter
    // percent-encoded. Remembers the URL for getZunHash.
    std::string buildUrl();
    // HMAC-SHA1 under the app secret key of the last URL followed by the post data, as 40
    // lower-case hex digits. Empties the post data.
    std::string getZunHash();
    // The same keyed hash of any text (responses are checked with it).
    std::string getZunHashForData(const std::string& data) const;
    // The player's own signature of the call at `time` (Unix seconds): the time, ":" and the
    // HMAC-SHA1 (40 lower-case hex digits) under the player's secret of "t=" + time + "\n"
    // followed by the last URL and postData. The backend refuses a time far from its clock.
    std::string getPlayerHash(const std::string& secret, const std::string& postData,
                              int64_t time) const;
    // Unix seconds by the backend's clock as far as the game knows it: the device's clock
    // moved by the difference the backend last reported.
    int64_t backendTime() const;
    void setBackendTime(int64_t serverTime);

    // Backend calls sent and not answered yet, oldest first.
    std::deque<ZUNSentRequest>& sentRequests() { return _sent; }
    // Parses body into doc: 1 when it is not a JSON object with an integer "error" (or is
    // nested deeper than kMaxJsonDepth), otherwise the value of "error" (0 for success).
    int checkResponseData(const std::string& body, rapidjson::Document& doc) const;

    const std::string& getUrl() const { return _url; }

private:
    ZUNApiService() = default;
    static ZUNApiService* _api;

    std::vector<std::string> _params;
    std::string _path;
    std::string _postData;
    std::string _url;
    int64_t _clockOffset = 0;
    std::deque<ZUNSentRequest> _sent;
};
