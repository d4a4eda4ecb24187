// The native methods of the Java class com.company.zuninterface.ZUNInterface: the platform
// side's answers, each forwarded to the delegate whose handle comes last. A handle of 0 returns
// before any string is read; strings are read as UTF-8 and stay valid until the delegate returns.
// Loading the library installs the JNI platform side for the game's outgoing calls.

#include <jni.h>

#include <cstdio>
#include <string>

#include "engine/platform/jni/JniSupport.h"
#include "framework/SettingsFile.h"
#include "framework/ZUNCallbacks.h"
#include "framework/ZunConfig.h"
#include "platform/jni/JniPlatformSide.h"
#include "platform/jni/PhoneSettings.h"

using engine::JniText;

extern "C" {

// The Java VM calls this once when it loads the library, before Java can use the native methods
// below.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        return JNI_ERR;
    // Without the class the game's calls would all vanish: refuse to load (System.load throws).
    if (!engine::JniSupport::initialize(vm, env, kZunInterfaceClassPath))
        return JNI_ERR;
    // Comes after initialize has succeeded, because the installed side finds its Java methods
    // through JniSupport.
    installJniPlatformSide();
    // Tells the VM which JNI version the library needs, the same one asked of GetEnv above.
    return JNI_VERSION_1_6;
}

// Gives Java the configuration as JSON, reading the settings file afresh at each call. If the file
// cannot be read, the reason goes to standard error and the JSON comes from the ZunConfig instance
// instead, so Java gets a string on both paths.
JNIEXPORT jstring JNICALL Java_com_company_zuninterface_ZUNInterface_getAppConfig(JNIEnv* env,
                                                                                  jclass) {
    BuildSettings settings;
    std::string error;
    std::string json;
    if (readSettingsFile(phoneSettingsName(), settings, error)) {
        json = ZUNCallbacks::getAppConfig(settings);
    } else {
        std::fprintf(stderr, "Paw Pairs: cannot read the settings file: %s\n", error.c_str());
        json = ZunConfig::getInstance()->getConfigAsJson();
    }
    return engine::JniSupport::newString(env, json);
}

// The VM finds this function by its name, built from the Java package, class and method, so
// renaming either side alone makes the Java call throw UnsatisfiedLinkError. The parameters must
// also keep the order of the Java declaration, since the name does not encode their types.
JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onDialogButtonClick(
    JNIEnv* env, jclass, jstring tag, jint buttonIndex, jstring text, jlong delegate) {
    if (delegate == 0)
        return;
    // The texts are released when this function ends, so a delegate that wants to keep one must
    // copy it rather than store the pointer.
    JniText tagText(env, tag), valueText(env, text);
    ZUNCallbacks::onDialogButtonClick(tagText.c_str(), buttonIndex, valueText.c_str(), delegate);
}

// Carries no string, so the JNI environment is not needed and the state goes on as it came.
JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onNetworkStateChange(
    JNIEnv*, jclass, jint state, jlong delegate) {
    if (delegate == 0)
        return;
    ZUNCallbacks::onNetworkStateChange(state, delegate);
}

JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onNetworkRequestResponse(
    JNIEnv* env, jclass, jstring tag, jint code, jstring body, jstring headers, jstring hashPrefix,
    jlong delegate) {
    if (delegate == 0)
        return;
    // All four texts are held at once, so a large body stays in memory next to its headers until
    // the delegate has returned.
    JniText tagText(env, tag), bodyText(env, body), headersText(env, headers),
        prefixText(env, hashPrefix);
    ZUNCallbacks::onNetworkRequestResponse(tagText.c_str(), code, bodyText.c_str(),
                                           headersText.c_str(), prefixText.c_str(), delegate);
}

// Only the tag is converted; the two counts are passed on unchanged and in the same order.
JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onNetworkRequestProgress(
    JNIEnv* env, jclass, jstring tag, jint a, jint b, jlong delegate) {
    if (delegate == 0)
        return;
    JniText tagText(env, tag);
    ZUNCallbacks::onNetworkRequestProgress(tagText.c_str(), a, b, delegate);
}

JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onUnzipFileResponse(
    JNIEnv* env, jclass, jstring name, jint code, jstring data, jlong delegate) {
    if (delegate == 0)
        return;
    JniText nameText(env, name), dataText(env, data);
    ZUNCallbacks::onUnzipFileResponse(nameText.c_str(), code, dataText.c_str(), delegate);
}

JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onUnzipFileProgress(
    JNIEnv* env, jclass, jstring name, jint a, jint b, jlong delegate) {
    if (delegate == 0)
        return;
    JniText nameText(env, name);
    ZUNCallbacks::onUnzipFileProgress(nameText.c_str(), a, b, delegate);
}

// Same shape as onUnzipFileResponse and onStoreResponse, a name, a code and a data text. The
// callback chosen here is what tells the three apart, so the handle must belong to a delegate of
// the matching kind.
JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onGameServiceResponse(
    JNIEnv* env, jclass, jstring name, jint code, jstring data, jlong delegate) {
    if (delegate == 0)
        return;
    JniText nameText(env, name), dataText(env, data);
    ZUNCallbacks::onGameServiceResponse(nameText.c_str(), code, dataText.c_str(), delegate);
}

JNIEXPORT void JNICALL Java_com_company_zuninterface_ZUNInterface_onStoreResponse(
    JNIEnv* env, jclass, jstring name, jint code, jstring data, jlong delegate) {
    if (delegate == 0)
        return;
    JniText nameText(env, name), dataText(env, data);
    ZUNCallbacks::onStoreResponse(nameText.c_str(), code, dataText.c_str(), delegate);
}

}  // extern "C"
