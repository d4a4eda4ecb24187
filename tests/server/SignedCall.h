#pragma once

// A signed call of the game's API over any HTTP client, safe to use from several threads at
// once (it signs with the keys directly, not through the game's shared signing service).

#include <httplib.h>
#include <rapidjson/document.h>

#include <string>

#include "framework/ZunCipher.h"
#include "server/core/BackendKeys.h"

namespace servertest {

// rest: what follows the app id, e.g. "user/data/get/7/0". The player's hash is made with
// playerSecret. The parsed answer; a null document when there was none or it was not a 200.
inline rapidjson::Document signedCall(httplib::Client& client, const server::BackendKeys& keys,
                                      const std::string& playerSecret, const std::string& rest,
                                      const std::string& body = {}) {
    std::string path = "/" + keys.apiKey + "/3/" + rest;
    std::string text = keys.signedBaseUrl + path + body;
    httplib::Headers headers{{"X-Zun-Hash", hmac(keys.secretKey, text)},
                             {"X-Zun-Player-Hash", hmac(playerSecret, text)}};
    auto res = body.empty()
                   ? client.Get(("/v3" + path).c_str(), headers)
                   : client.Post(("/v3" + path).c_str(), headers, body, "application/json");
    rapidjson::Document doc;
    if (res && res->status == 200)
        doc.Parse(res->body.c_str());
    return doc;
}

}  // namespace servertest
