#pragma once

// The engine's support for calling into Java: the process's virtual machine, the calling
// thread's environment (attached when needed and detached when the thread ends), static method
// lookup by class path, name and signature, and strings both ways as standard UTF-8.
//
// Classes are found through the class loader of the class named at start, so that threads
// attached from native code (whose own lookup sees only system classes) find the application's
// classes too.

#include <jni.h>

#include <string>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classId = nullptr;  // a local reference: the caller deletes it
    jmethodID methodId = nullptr;
};

class JniSupport {
public:
    // Called once from JNI_OnLoad on the loading thread. anchorClassPath is a class of the
    // application, in slash form ("com/company/app/Main"); its class loader finds the others.
    // False (with a line on standard error) when the anchor class cannot be found.
    static bool initialize(JavaVM* vm, JNIEnv* env, const char* anchorClassPath);
    static JavaVM* getJavaVM();

    // The calling thread's environment, attaching the thread when it is not attached yet;
    // nullptr before initialize or when attaching fails.
    static JNIEnv* getEnv();

    // Finds a static method. On failure returns false with no Java exception pending and no
    // reference left over.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                    const char* methodName, const char* signature);

    // A new local Java string holding the UTF-8 text; nullptr when Java cannot make it.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    // The Java string as UTF-8; "" for a null reference.
    static std::string toString(JNIEnv* env, jstring text);

    // Clears an exception a Java call left pending, after printing it to the platform log, so
    // that the next call does not run with one pending. True when there was one.
    static bool clearException(JNIEnv* env);
};

// A Java string read as UTF-8 for the length of a scope; c_str() is never null.
class JniText {
public:
    JniText(JNIEnv* env, jstring text) : _text(JniSupport::toString(env, text)) {}
    const char* c_str() const { return _text.c_str(); }

private:
    std::string _text;
};

}  // namespace engine
