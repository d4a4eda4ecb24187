/*
 * Lets native code on any attached or attachable thread reach static Java methods. initialize
 * stores the virtual machine and, through an anchor class, the class loader of the application;
 * getStaticMethodInfo then takes the environment from getEnv, the class from findClass and the
 * method id, and hands all three to the caller. This state is process-wide and written without a
 * lock, so initialize has to finish before other threads call in. Failed lookups clear the Java
 * exception they raised, because most JNI calls must not run with one pending.
 */
#include "engine/platform/jni/JniSupport.h"

#include <pthread.h>

#include <cstdio>
#include <string>

#include "engine/platform/jni/Utf16Text.h"

namespace engine {

namespace {

JavaVM* g_vm = nullptr;
jobject g_classLoader = nullptr;  // global reference
jmethodID g_loadClass = nullptr;
pthread_key_t g_detachKey;
pthread_once_t g_detachKeyOnce = PTHREAD_ONCE_INIT;

// Runs when a thread that this support attached ends.
void detachThread(void*) {
    if (g_vm)
        g_vm->DetachCurrentThread();
}

// Run through pthread_once, so a second initialize creates no second key. pthread calls
// detachThread only for threads whose value under the key is not null, which is why getEnv stores
// env there.
void makeDetachKey() {
    pthread_key_create(&g_detachKey, detachThread);
}

jclass findClass(JNIEnv* env, const char* classPath) {
    jclass found = env->FindClass(classPath);
    if (found)
        return found;
    env->ExceptionClear();
    if (!g_classLoader || !g_loadClass)
        return nullptr;
    // loadClass wants the dotted binary name where FindClass takes slashes: "com/company/app/Main"
    // becomes "com.company.app.Main".
    std::string dotted = classPath;
    for (char& c : dotted) {
        if (c == '/')
            c = '.';
    }
    jstring name = JniSupport::newString(env, dotted);
    if (!name)
        return nullptr;
    auto loaded = static_cast<jclass>(env->CallObjectMethod(g_classLoader, g_loadClass, name));
    env->DeleteLocalRef(name);
    // DeleteLocalRef is among the few calls allowed while an exception is pending, so the name can
    // go before this check.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return loaded;
}

}  // namespace

bool JniSupport::initialize(JavaVM* vm, JNIEnv* env, const char* anchorClassPath) {
    g_vm = vm;
    pthread_once(&g_detachKeyOnce, makeDetachKey);
    jclass anchor = env->FindClass(anchorClassPath);
    if (!anchor) {
        env->ExceptionClear();
        std::fprintf(stderr,
                     "JNI: the class %s cannot be found by the class loader that loads this "
                     "library; no call of the game could reach it\n",
                     anchorClassPath);
        return false;
    }
    // The anchor is itself a java.lang.Class object, so its class is where getClassLoader is
    // declared.
    jclass classClass = env->GetObjectClass(anchor);
    jmethodID getClassLoader =
        env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = getClassLoader ? env->CallObjectMethod(anchor, getClassLoader) : nullptr;
    if (env->ExceptionCheck())
        env->ExceptionClear();
    if (loader) {
        jclass loaderClass = env->GetObjectClass(loader);
        g_loadClass =
            env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        if (g_classLoader)
            env->DeleteGlobalRef(g_classLoader);
        // A local reference ends with this native call and belongs to one thread; the global one
        // stays valid for findClass on other threads.
        g_classLoader = env->NewGlobalRef(loader);
        env->DeleteLocalRef(loaderClass);
        env->DeleteLocalRef(loader);
    }
    if (env->ExceptionCheck())
        env->ExceptionClear();
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(anchor);
    return true;
}

JavaVM* JniSupport::getJavaVM() {
    return g_vm;
}

JNIEnv* JniSupport::getEnv() {
    if (!g_vm)
        return nullptr;
    JNIEnv* env = nullptr;
    jint state = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread that was already attached leaves here without a value under the key, so its end
    // does not trigger a detach from this code.
    if (state == JNI_OK)
        return env;
    if (state != JNI_EDETACHED)
        return nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return nullptr;
    // Detach when the thread ends, so the machine does not wait for it at shutdown.
    pthread_setspecific(g_detachKey, env);
    return env;
}

bool JniSupport::getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                     const char* methodName, const char* signature) {
    info = {};
    JNIEnv* env = getEnv();
    if (!env)
        return false;
    jclass classId = findClass(env, classPath);
    if (!classId)
        return false;
    jmethodID methodId = env->GetStaticMethodID(classId, methodName, signature);
    if (!methodId) {
        env->ExceptionClear();
        env->DeleteLocalRef(classId);
        return false;
    }
    // Filled only once everything was found; after a failure the caller sees the null fields set
    // at the top.
    info.env = env;
    info.classId = classId;
    info.methodId = methodId;
    return true;
}

jstring JniSupport::newString(JNIEnv* env, const std::string& utf8) {
    std::u16string utf16 = utf16FromUtf8(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // The length counts 16-bit units, not characters: U+1F600 is four bytes in UTF-8 and two units
    // here.
    jstring made = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                  static_cast<jsize>(utf16.size()));
    if (!made)
        env->ExceptionClear();
    return made;
}

std::string JniSupport::toString(JNIEnv* env, jstring text) {
    if (!text)
        return {};
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    std::string out =
        utf8FromUtf16(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(length));
    // The characters are borrowed from Java, so they are given back only after the conversion has
    // copied them.
    env->ReleaseStringChars(text, chars);
    return out;
}

bool JniSupport::clearException(JNIEnv* env) {
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

}  // namespace engine
