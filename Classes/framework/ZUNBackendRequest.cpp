#include "framework/ZUNBackendRequest.h"

#include <rapidjson/document.h>

#include "framework/BackendSigning.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunJson.h"

namespace {

// Error codes of backend answers the game acts on.
constexpr int kBadPlayerSignature = -403;
constexpr int kClockOff = -425;
constexpr int kUnknownUser = -404;

// Sends the call and returns the hash prefix its answer must carry.
std::string send(const ZUNSentRequest& call) {
    ZUNApiService* api = ZUNApiService::getInstance();
    // Signed without touching the API service's fields, so a call built elsewhere is not
    // disturbed; a call about a player is timed by the backend's clock as the game knows it.
    const SignedCall signedCall = signBackendCall(ZUNApiService::keys(), call.path, call.params,
                                                  call.postData, call.playerSecret,
                                                  api->backendTime());
    const std::string& url = signedCall.url;
    const std::string& playerHash = signedCall.playerHash;
    const std::string& hash = signedCall.hash;
    // The answer to a timed call is signed over the request hash and the call's time.
    ZUNSentRequest sent = call;
    sent.answerPrefix =
        playerHash.empty() ? hash : hash + ":" + playerHash.substr(0, playerHash.find(':'));
    const std::string answerPrefix = sent.answerPrefix;
    api->sentRequests().push_back(std::move(sent));
    const std::string header = ZUNRequest::hashHeader(hash);
    const std::string playerHeader =
        playerHash.empty() ? std::string() : ZUNRequest::playerHashHeader(playerHash);
    const char* contentType = call.postData.empty() ? "" : ZUNRequest::kJsonContentType;
    ZUNInterface::request(call.tag.c_str(), url.c_str(), header.c_str(), playerHeader.c_str(),
                          call.postData.c_str(), contentType, ZUNRequest::kOptionBackend);
    return answerPrefix;
}

// The "X-Zun-Hash" member of the headers object; empty when there is none.
std::string answerHash(const std::string& headers) {
    rapidjson::Document doc;
    if (!parseJson(headers, doc) || !doc.IsObject())
        return {};
    auto it = doc.FindMember("X-Zun-Hash");
    return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

}  // namespace

std::string sendBackendRequest(const std::string& tag, const std::string& path,
                               const std::vector<std::string>& params, const std::string& postData,
                               const std::string& playerSecret) {
    return send({tag, path, params, postData, playerSecret, {}, false});
}

ZUNAnswer checkBackendAnswer(const std::string& tag, int code, const std::string& body,
                             const std::string& headers, const std::string& hashPrefix) {
    ZUNApiService* api = ZUNApiService::getInstance();
    std::deque<ZUNSentRequest>& sent = api->sentRequests();
    auto call = sent.end();
    auto oldest = sent.end();
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        if (it->tag != tag)
            continue;
        if (oldest == sent.end())
            oldest = it;
        if (!hashPrefix.empty() && it->answerPrefix == hashPrefix) {
            call = it;
            break;
        }
    }
    const bool verified = call != sent.end() &&
                          api->getZunHashForData(call->answerPrefix + body) == answerHash(headers);
    if (!verified) {
        // Nothing proves which call this answers: a failure ends the oldest one of its tag.
        if (code != 0 && oldest != sent.end())
            sent.erase(oldest);
        return code == 0 ? ZUNAnswer::Rejected : ZUNAnswer::Accepted;
    }
    ZUNSentRequest answered = std::move(*call);
    sent.erase(call);
    if (code == 0)
        return ZUNAnswer::Accepted;
    rapidjson::Document doc;
    const int error = api->checkResponseData(body, doc);
    if (error == kClockOff && !answered.resent) {
        auto data = doc.FindMember("data");
        if (data != doc.MemberEnd() && data->value.IsObject() && data->value.HasMember("time") &&
            data->value["time"].IsInt64() && data->value["time"].GetInt64() > 0) {
            api->setBackendTime(data->value["time"].GetInt64());
            answered.resent = true;
            send(answered);
            return ZUNAnswer::Resent;
        }
    }
    if (error == kUnknownUser)
        return ZUNAnswer::UnknownPlayer;
    return error == kBadPlayerSignature ? ZUNAnswer::PlayerRefused : ZUNAnswer::Accepted;
}
