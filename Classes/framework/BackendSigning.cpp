/*
 * Builds the URL of a call first and then signs that exact text together with the post data, so
 * the URL must be sent unchanged or the hashes no longer fit it.
 */
#include "framework/BackendSigning.h"

#include "framework/ZunCipher.h"

std::string backendUrl(const BackendKeys& keys, const std::string& path,
                       const std::vector<std::string>& params) {
    std::string url = keys.apiUrl;
    url.append("/").append(keys.apiKey);
    url.append("/").append(std::to_string(keys.appId));
    url.append("/").append(path);
    // Only the parameters are encoded; path goes in as it is, so its own slashes still separate
    // segments.
    for (const auto& param : params)
        url.append("/").append(UriEncode(param));
    return url;
}

std::string signedHash(const std::string& key, const std::string& url,
                       const std::string& postData) {
    return hmac(key, url + postData);
}

std::string timedPlayerHash(const std::string& secret, const std::string& url,
                            const std::string& postData, int64_t time) {
    // The same digits serve as prefix and as signed text: time 1700 gives "1700:" and a hash over
    // "t=1700", a line break, the URL and the post data.
    const std::string t = std::to_string(time);
    return t + ":" + hmac(secret, "t=" + t + "\n" + url + postData);
}

SignedCall signBackendCall(const BackendKeys& keys, const std::string& path,
                           const std::vector<std::string>& params, const std::string& postData,
                           const std::string& playerSecret, int64_t time) {
    SignedCall call;
    call.url = backendUrl(keys, path, params);
    call.hash = signedHash(keys.appSecretKey, call.url, postData);
    if (!playerSecret.empty()) {
        call.playerHash = time > 0 ? timedPlayerHash(playerSecret, call.url, postData, time)
                                   : signedHash(playerSecret, call.url, postData);
    }
    return call;
}
