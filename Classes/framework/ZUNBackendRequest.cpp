#include "framework/ZUNBackendRequest.h"

#include "framework/ZUNApiService.h"
#include "framework/ZUNInterface.h"

std::string sendBackendRequest(const std::string& tag, const std::string& path,
                               const std::vector<std::string>& params, const std::string& postData,
                               const std::string& playerSecret) {
    ZUNApiService* api = ZUNApiService::getInstance();
    api->setPath(path);
    api->setParams(params);
    // The post data is set before the URL and hash, so that the hash covers it.
    api->setPostData(postData);
    const std::string url = api->buildUrl();
    const std::string playerHeader =
        playerSecret.empty()
            ? std::string()
            : ZUNRequest::playerHashHeader(api->getPlayerHash(playerSecret, postData));
    const std::string hash = api->getZunHash();
    const std::string header = ZUNRequest::hashHeader(hash);
    const char* contentType = postData.empty() ? "" : ZUNRequest::kJsonContentType;
    ZUNInterface::request(tag.c_str(), url.c_str(), header.c_str(), playerHeader.c_str(),
                          postData.c_str(), contentType, ZUNRequest::kOptionBackend);
    return hash;
}
