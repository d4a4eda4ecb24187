/*
 * Carries the game's platform operations over to static methods of one Java class. An operation
 * builds a JavaCall on the stack from the Java method's name and signature, asks found(), and
 * passes its arguments converted to JNI types. When the JavaCall goes out of scope it clears a
 * leftover exception and frees the local references, so a result must be read while it still
 * lives. Operations with a result check for an exception before they use it. Where a delegate
 * handle is passed, it crosses as a Java long.
 */
#include "platform/jni/JniPlatformSide.h"

#include <vector>

#include "engine/platform/jni/JniSupport.h"
#include "framework/ZUNCallbacks.h"
#include "framework/ZUNInterface.h"

using engine::JniMethodInfo;
using engine::JniSupport;

namespace {

// One call into Java: the method found, the Java strings made for its arguments, and the
// clean-up of every local reference when the call is over.
class JavaCall {
public:
    // Members are initialised in the order of their declaration, so _method must stay declared
    // before _found: the lookup that gives _found its value writes into _method.
    JavaCall(const char* methodName, const char* signature)
        : _found(JniSupport::getStaticMethodInfo(_method, kZunInterfaceClassPath, methodName,
                                                 signature)) {}
    // The clean-up runs only for a method that was found. Callers make strings only after found()
    // is true, so on the other path _refs is empty.
    ~JavaCall() {
        if (!_found)
            return;
        // The void operations make no check of their own, so an exception they left is cleared
        // here. Left pending, it would make most JNI calls that follow on this thread illegal.
        JniSupport::clearException(_method.env);
        // Java frees local references only when a native method returns to it. A long-running
        // native loop may not return for the whole session, so without this each call would leave
        // references behind until the table is full.
        for (jobject ref : _refs)
            _method.env->DeleteLocalRef(ref);
        _method.env->DeleteLocalRef(_method.classId);
    }
    // A copy would hold the same local references, and the second destructor would delete them
    // again.
    JavaCall(const JavaCall&) = delete;
    JavaCall& operator=(const JavaCall&) = delete;

    bool found() const { return _found; }
    JNIEnv* env() const { return _method.env; }
    jclass classId() const { return _method.classId; }
    jmethodID method() const { return _method.methodId; }

    // Makes a Java string for an argument and notes it in _refs, so it lives through the call and
    // is deleted by the destructor. It may be used several times in one argument list: the order
    // in which the compiler evaluates them changes only the order in _refs.
    jstring string(const std::string& text) {
        jstring made = JniSupport::newString(_method.env, text);
        _refs.push_back(made);
        return made;
    }

    // A returned Java string as UTF-8 ("" for null, and "" when the method threw: the result is
    // then no string to read); its local reference is deleted.
    std::string takeString(jobject returned) {
        // The check both reports and clears the exception, and comes before the cast because the
        // result of a call that threw has no meaning.
        if (JniSupport::clearException(_method.env)) {
            if (returned)
                _method.env->DeleteLocalRef(returned);
            return {};
        }
        auto text = static_cast<jstring>(returned);
        // The text is copied into a C++ string first, so it no longer depends on the reference
        // deleted next.
        std::string out = JniSupport::toString(_method.env, text);
        if (text)
            _method.env->DeleteLocalRef(text);
        return out;
    }

private:
    // Filled by the lookup in the constructor; env, class and method id are to be used only when
    // _found is true.
    JniMethodInfo _method;
    bool _found;
    // The strings made by string(), owned here until the destructor deletes them. The class
    // reference is not among them and is deleted separately.
    std::vector<jobject> _refs;
};

// The shared path of the four delegate setters: "(J)V" is a method that takes one long and returns
// nothing. The handle is only a number to Java, which passes such numbers back as the last
// argument of the native methods.
void callWithHandle(const char* methodName, ZUNDelegateHandle delegate) {
    JavaCall call(methodName, "(J)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(),
                                         static_cast<jlong>(delegate));
}

}  // namespace

void JniPlatformSide::setNetworkDelegate(ZUNDelegateHandle delegate) {
    callWithHandle("setNetworkDelegate", delegate);
}

void JniPlatformSide::setFileDelegate(ZUNDelegateHandle delegate) {
    callWithHandle("setFileDelegate", delegate);
}

void JniPlatformSide::setStoreDelegate(ZUNDelegateHandle delegate) {
    callWithHandle("setStoreDelegate", delegate);
}

void JniPlatformSide::setGameServiceDelegate(ZUNDelegateHandle delegate) {
    callWithHandle("setGameServiceDelegate", delegate);
}

void JniPlatformSide::signIn(bool interactive) {
    JavaCall call("signIn", "(Z)V");
    // The arguments go through C varargs, where nothing converts them to the types in the
    // signature. Each number is therefore cast to the exact JNI type: a handle passed as a 32-bit
    // int where the signature says J would be misread.
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(),
                                         static_cast<jboolean>(interactive ? JNI_TRUE : JNI_FALSE));
}

int JniPlatformSide::isSigned() {
    JavaCall call("isSigned", "()I");
    if (!call.found())
        return 0;
    // The value is stored before the exception check, since the check must follow the call; if the
    // method threw, the stored number is dropped and 0 is returned.
    int state = call.env()->CallStaticIntMethod(call.classId(), call.method());
    return JniSupport::clearException(call.env()) ? 0 : state;
}

std::string JniPlatformSide::getPlayerId() {
    JavaCall call("getPlayerId", "()Ljava/lang/String;");
    if (!call.found())
        return {};
    // The object goes straight into takeString, which checks for an exception and deletes the
    // reference; it is not in _refs, so the destructor does not delete it a second time.
    return call.takeString(call.env()->CallStaticObjectMethod(call.classId(), call.method()));
}

std::string JniPlatformSide::getPlayerName() {
    JavaCall call("getPlayerName", "()Ljava/lang/String;");
    if (!call.found())
        return {};
    return call.takeString(call.env()->CallStaticObjectMethod(call.classId(), call.method()));
}

void JniPlatformSide::requestIdentityToken(const std::string& nonce) {
    JavaCall call("requestIdentityToken", "(Ljava/lang/String;)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(nonce));
}

void JniPlatformSide::openUrl(const std::string& url) {
    JavaCall call("openUrl", "(Ljava/lang/String;)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(url));
}

void JniPlatformSide::showDialog(const std::string& tag, const std::string& title,
                                 const std::string& message, const std::string& buttons,
                                 ZUNDelegateHandle delegate) {
    // The signature must match the argument list one for one: four strings, then J for the handle.
    // A mismatch with the Java declaration makes the lookup fail, and the dialog is then silently
    // not shown.
    JavaCall call("showDialog",
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(tag),
                                         call.string(title), call.string(message),
                                         call.string(buttons), static_cast<jlong>(delegate));
}

void JniPlatformSide::showEditDialog(const std::string& tag, const std::string& title,
                                     const std::string& message, const std::string& buttons,
                                     const std::string& text, int a, int b, int c,
                                     ZUNDelegateHandle delegate) {
    // Five strings, then III for a, b and c, then J for the handle. The three numbers are passed
    // on unchanged.
    JavaCall call("showEditDialog",
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                  "Ljava/lang/String;IIIJ)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(
            call.classId(), call.method(), call.string(tag), call.string(title),
            call.string(message), call.string(buttons), call.string(text), static_cast<jint>(a),
            static_cast<jint>(b), static_cast<jint>(c), static_cast<jlong>(delegate));
}

// The host's chooser answers later through ZUNInterface.answerPictures (Java), which hands the
// paths to the dialog callback. A host class without the method has no chooser: that is
// answered at once, so the screen that asked is not left waiting.
void JniPlatformSide::pickPictures(const std::string& tag, const std::string& title, int maxCount,
                                   ZUNDelegateHandle delegate) {
    // When the method is not found, the callback runs inside this function, before it returns,
    // with the caller's own tag and handle. A caller must therefore be ready for the answer before
    // it calls.
    JavaCall call("pickPictures", "(Ljava/lang/String;Ljava/lang/String;IJ)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(tag),
                                         call.string(title), static_cast<jint>(maxCount),
                                         static_cast<jlong>(delegate));
    else
        ZUNCallbacks::onDialogButtonClick(tag.c_str(), ZUNPictures::kUnavailable, "", delegate);
}

// The four overloads share one Java name and differ only in the signature, which picks the Java
// overload. If Java lacks one of them, only the events of that shape are dropped.
void JniPlatformSide::logEvent(const std::string& name) {
    JavaCall call("logEvent", "(Ljava/lang/String;)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(name));
}

void JniPlatformSide::logEvent(const std::string& name, double value) {
    JavaCall call("logEvent", "(Ljava/lang/String;D)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(name),
                                         static_cast<jdouble>(value));
}

void JniPlatformSide::logEvent(const std::string& name, const std::string& params) {
    JavaCall call("logEvent", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(name),
                                         call.string(params));
}

void JniPlatformSide::logEvent(const std::string& name, const std::string& params, double value) {
    JavaCall call("logEvent", "(Ljava/lang/String;Ljava/lang/String;D)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(name),
                                         call.string(params), static_cast<jdouble>(value));
}

// Six strings and an int, with no handle among them, unlike showDialog. Nothing is returned, so
// the caller learns nothing here about whether the request was started.
void JniPlatformSide::request(const std::string& tag, const std::string& url,
                              const std::string& headers, const std::string& extra,
                              const std::string& postData, const std::string& contentType,
                              int option) {
    JavaCall call("request",
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                  "Ljava/lang/String;Ljava/lang/String;I)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(tag),
                                         call.string(url), call.string(headers), call.string(extra),
                                         call.string(postData), call.string(contentType),
                                         static_cast<jint>(option));
}

void JniPlatformSide::unzipFile(const std::string& path) {
    JavaCall call("unzipFile", "(Ljava/lang/String;)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(path));
}

int JniPlatformSide::deleteFile(const std::string& path) {
    JavaCall call("deleteFile", "(Ljava/lang/String;)Z");
    if (!call.found())
        return 0;
    // Java's boolean becomes 1 or 0 in the int result. A 0 can therefore mean not deleted, method
    // not found or exception thrown.
    jboolean deleted =
        call.env()->CallStaticBooleanMethod(call.classId(), call.method(), call.string(path));
    return JniSupport::clearException(call.env()) ? 0 : deleted;
}

void JniPlatformSide::fetchProductInformation() {
    JavaCall call("fetchProductInformation", "()V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method());
}

void JniPlatformSide::buy(const std::string& identifier) {
    JavaCall call("buy", "(Ljava/lang/String;)V");
    if (call.found())
        call.env()->CallStaticVoidMethod(call.classId(), call.method(), call.string(identifier));
}

void installJniPlatformSide() {
    // Created at the first call and kept until the process ends, so the pointer given to install
    // stays valid. Later calls hand over the same address, which matters because both loading the
    // library and SDL_main call this function.
    static JniPlatformSide side;
    PlatformSide::install(&side);
}
