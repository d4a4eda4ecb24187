/*
 * Carries answers from the platform side back to the game's delegates. Each callback turns its
 * handle into the delegate type it needs, drops the answer when that yields no target, and
 * otherwise forwards the values with null strings replaced by empty ones. getAppConfig goes the
 * other way: it loads the build settings into ZunConfig and hands the resulting configuration back
 * as JSON.
 */
#include "framework/ZUNCallbacks.h"

#include "framework/ZunConfig.h"

namespace {

// Delegates take these values as strings, and building a std::string from a null pointer is
// undefined, so null becomes "" here. A delegate therefore cannot tell a missing value from an
// empty one.
const char* text(const char* s) {
    return s ? s : "";
}

}  // namespace

namespace ZUNCallbacks {

void onDialogButtonClick(const char* tag, int buttonIndex, const char* textValue,
                         ZUNDelegateHandle delegate) {
    auto* target = zunDelegateFrom<ZUNGuiDelegate>(delegate);
    if (!target)
        return;
    target->onDialogButtonClick(text(tag), buttonIndex, text(textValue));
}

void onNetworkStateChange(int state, ZUNDelegateHandle delegate) {
    // The type named here must match the kind of delegate the handle was made for, because the
    // handle itself is passed around untyped.
    auto* target = zunDelegateFrom<ZUNNetworkDelegate>(delegate);
    if (!target)
        return;
    target->onNetworkStateChange(state);
}

void onNetworkRequestResponse(const char* tag, int code, const char* body, const char* headers,
                              const char* hashPrefix, ZUNDelegateHandle delegate) {
    auto* target = zunDelegateFrom<ZUNNetworkDelegate>(delegate);
    if (!target)
        return;
    target->onNetworkRequestResponse(text(tag), code, text(body), text(headers), text(hashPrefix));
}

void onNetworkRequestProgress(const char* tag, int a, int b, ZUNDelegateHandle delegate) {
    auto* target = zunDelegateFrom<ZUNNetworkDelegate>(delegate);
    if (!target)
        return;
    target->onNetworkRequestProgress(text(tag), a, b);
}

void onUnzipFileResponse(const char* name, int code, const char* data, ZUNDelegateHandle delegate) {
    auto* target = zunDelegateFrom<ZUNFileDelegate>(delegate);
    if (!target)
        return;
    target->onUnzipFileResponse(text(name), code, text(data));
}

void onUnzipFileProgress(const char* name, int a, int b, ZUNDelegateHandle delegate) {
    auto* target = zunDelegateFrom<ZUNFileDelegate>(delegate);
    if (!target)
        return;
    target->onUnzipFileProgress(text(name), a, b);
}

void onGameServiceResponse(const char* name, int code, const char* data,
                           ZUNDelegateHandle delegate) {
    auto* target = zunDelegateFrom<ZUNGameServiceDelegate>(delegate);
    if (!target)
        return;
    target->onGameServiceResponse(text(name), code, text(data));
}

void onStoreResponse(const char* name, int code, const char* data, ZUNDelegateHandle delegate) {
    auto* target = zunDelegateFrom<ZUNStoreDelegate>(delegate);
    if (!target)
        return;
    target->onStoreResponse(text(name), code, text(data));
}

// The keys are set before the JSON is written, so the text reflects these settings. The change
// stays in the shared ZunConfig and so also affects the URLs and hashes that ZUNApiService builds
// afterwards.
std::string getAppConfig(const BuildSettings& settings) {
    ZunConfig* config = ZunConfig::getInstance();
    config->setKeys(settings);
    return config->getConfigAsJson();
}

}  // namespace ZUNCallbacks
