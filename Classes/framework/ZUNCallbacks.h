#pragma once

// The platform side's answers, forwarded to the delegates. These are what the exported entry
// points of a phone build call after reading their Java strings, and what the desktop platform
// side calls on the main thread. The strings are valid only during the call; a null string is
// passed on as empty text. A handle of 0, of a delegate that has gone or of another interface
// finds no live delegate in the registry: the call returns at once without reading any string.
// Main thread only.

#include <string>

#include "framework/BuildSettings.h"
#include "framework/ZUNInterface.h"

namespace ZUNCallbacks {

void onDialogButtonClick(const char* tag, int buttonIndex, const char* text,
                         ZUNDelegateHandle delegate);
void onNetworkStateChange(int state, ZUNDelegateHandle delegate);
void onNetworkRequestResponse(const char* tag, int code, const char* body, const char* headers,
                              const char* hashPrefix, ZUNDelegateHandle delegate);
void onNetworkRequestProgress(const char* tag, int a, int b, ZUNDelegateHandle delegate);
void onUnzipFileResponse(const char* name, int code, const char* data, ZUNDelegateHandle delegate);
void onUnzipFileProgress(const char* name, int a, int b, ZUNDelegateHandle delegate);
void onGameServiceResponse(const char* name, int code, const char* data,
                           ZUNDelegateHandle delegate);
void onStoreResponse(const char* name, int code, const char* data, ZUNDelegateHandle delegate);

// The platform side asks for the configuration: stores the build's settings in ZunConfig (the
// same values the application stored at start) and returns its configuration JSON, which holds
// no key.
std::string getAppConfig(const BuildSettings& settings);

}  // namespace ZUNCallbacks
