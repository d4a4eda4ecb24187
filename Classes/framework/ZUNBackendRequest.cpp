#include "framework/ZUNBackendRequest.h"

#include "framework/BackendSigning.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNInterface.h"

std::string sendBackendRequest(const std::string& tag, const std::string& path,
                               const std::vector<std::string>& params, const std::string& postData,
                               const std::string& playerSecret) {
    // Signed without touching the API service's fields, so a call built elsewhere is not
    // disturbed.
    const SignedCall call =
        signBackendCall(ZUNApiService::keys(), path, params, postData, playerSecret);
    const std::string& url = call.url;
    const std::string& hash = call.hash;
    const std::string playerHeader =
        call.playerHash.empty() ? std::string() : ZUNRequest::playerHashHeader(call.playerHash);
    const std::string header = ZUNRequest::hashHeader(hash);
    const char* contentType = postData.empty() ? "" : ZUNRequest::kJsonContentType;
    ZUNInterface::request(tag.c_str(), url.c_str(), header.c_str(), playerHeader.c_str(),
                          postData.c_str(), contentType, ZUNRequest::kOptionBackend);
    return hash;
}
