#include "framework/ZUNApplicationData.h"

#include "dialogs/NotificationNames.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunConfig.h"

ZUNApplicationData* ZUNApplicationData::_appData = nullptr;

namespace {
// The platform side's option for a bare reachability check.
constexpr int kReachabilityOption = 8;
}  // namespace

ZUNApplicationData* ZUNApplicationData::getInstance() {
    if (!_appData)
        _appData = new ZUNApplicationData();
    return _appData;
}

int ZUNApplicationData::checkApiStatus(const std::string& suffix) {
    const std::string tag = std::string(NotificationName::NetCheckUrl) + suffix;
    const std::string url = ZunConfig::getInstance()->getApiUrl() + "/hello";
    ZUNInterface::request(tag.c_str(), url.c_str(), "", "", "", "", kReachabilityOption);
    return 0;
}

int ZUNApplicationData::getOption(const std::string&) const {
    return -1;
}
