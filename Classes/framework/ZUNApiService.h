#pragma once

// Builds the URLs of backend calls, signs them and validates response bodies.

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "framework/BackendSigning.h"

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
    // The player's own signature of the call: HMAC-SHA1 under the player's secret of the last
    // URL followed by postData, as 40 lower-case hex digits.
    std::string getPlayerHash(const std::string& secret, const std::string& postData) const;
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
};
