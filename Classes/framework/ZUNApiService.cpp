#include "framework/ZUNApiService.h"

#include <ctime>

#include "framework/BackendSigning.h"

#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"
#include "framework/ZunJson.h"

ZUNApiService* ZUNApiService::_api = nullptr;

ZUNApiService* ZUNApiService::getInstance() {
    if (_api == nullptr)
        _api = new ZUNApiService();
    return _api;
}

BackendKeys ZUNApiService::keys() {
    ZunConfig* config = ZunConfig::getInstance();
    return {config->getApiUrl(), config->getApiKey(), config->getAppId(),
            config->getAppSecretKey()};
}

std::string ZUNApiService::buildUrl() {
    _url = backendUrl(keys(), _path, _params);
    return _url;
}

std::string ZUNApiService::getZunHash() {
    std::string hash = signedHash(ZunConfig::getInstance()->getAppSecretKey(), _url, _postData);
    _postData.clear();
    return hash;
}

std::string ZUNApiService::getZunHashForData(const std::string& data) const {
    return hmac(ZunConfig::getInstance()->getAppSecretKey(), data);
}

std::string ZUNApiService::getPlayerHash(const std::string& secret, const std::string& postData,
                                         int64_t time) const {
    return timedPlayerHash(secret, _url, postData, time);
}

int64_t ZUNApiService::backendTime() const {
    return static_cast<int64_t>(std::time(nullptr)) + _clockOffset;
}

void ZUNApiService::setBackendTime(int64_t serverTime) {
    _clockOffset = serverTime - static_cast<int64_t>(std::time(nullptr));
}

int ZUNApiService::checkResponseData(const std::string& body, rapidjson::Document& doc) const {
    // JSON text never holds a raw zero byte; the parser would take one for the end of the text
    // and accept whatever follows.
    if (body.find('\0') != std::string::npos) {
        doc.SetNull();
        return 1;
    }
    // Nesting beyond the limit is refused before parsing, so copying or writing the answer
    // later can never exhaust the stack.
    if (!parseJson(body, doc) || !doc.IsObject())
        return 1;
    auto error = doc.FindMember("error");
    if (error == doc.MemberEnd() || !error->value.IsInt())
        return 1;
    return error->value.GetInt();
}
