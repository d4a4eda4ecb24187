#include "framework/ZUNCallbacks.h"

#include "framework/ZunConfig.h"

namespace {

const char* text(const char* s) {
    return s ? s : "";
}

}  // namespace

namespace ZUNCallbacks {

void onDialogButtonClick(const char* tag, int buttonIndex, const char* textValue,
                         ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNGuiDelegate>(delegate)->onDialogButtonClick(text(tag), buttonIndex,
                                                                   text(textValue));
}

void onNetworkStateChange(int state, ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNNetworkDelegate>(delegate)->onNetworkStateChange(state);
}

void onNetworkRequestResponse(const char* tag, int code, const char* body, const char* headers,
                              const char* hashPrefix, ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNNetworkDelegate>(delegate)->onNetworkRequestResponse(
        text(tag), code, text(body), text(headers), text(hashPrefix));
}

void onNetworkRequestProgress(const char* tag, int a, int b, ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNNetworkDelegate>(delegate)->onNetworkRequestProgress(text(tag), a, b);
}

void onUnzipFileResponse(const char* name, int code, const char* data, ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNFileDelegate>(delegate)->onUnzipFileResponse(text(name), code, text(data));
}

void onUnzipFileProgress(const char* name, int a, int b, ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNFileDelegate>(delegate)->onUnzipFileProgress(text(name), a, b);
}

void onGameServiceResponse(const char* name, int code, const char* data,
                           ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNGameServiceDelegate>(delegate)->onGameServiceResponse(text(name), code,
                                                                             text(data));
}

void onStoreResponse(const char* name, int code, const char* data, ZUNDelegateHandle delegate) {
    if (delegate == 0)
        return;
    zunDelegateFrom<ZUNStoreDelegate>(delegate)->onStoreResponse(text(name), code, text(data));
}

std::string getAppConfig(const BuildSettings& settings) {
    ZunConfig* config = ZunConfig::getInstance();
    config->setKeys(settings);
    return config->getConfigAsJson();
}

}  // namespace ZUNCallbacks
