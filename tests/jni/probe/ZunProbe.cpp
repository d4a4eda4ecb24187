// Native half of the JVM boundary tests (class ZunProbe): delegates that record what reaches
// them, the game's outgoing calls run from Java's side, and a JNI environment that counts string
// reads, to see which entry points touch their strings.

#include <jni.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/jni/JniSupport.h"
#include "framework/PlatformSide.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunConfig.h"

using engine::JniSupport;

namespace {

// Two lowercase digits per byte, high half first: the two bytes of "é", C3 A9, become "c3a9". The
// delegates pass C strings, which convert to std::string on the way in, so they must not be null
// and the hex stops at the first zero byte. An empty string gives an empty result.
std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and index
    // outside the digit table.
    for (unsigned char c : bytes) {
        // For 0xC3, 195 >> 4 is 12, giving 'c', and 195 & 15 is 3, giving '3'.
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Implements the five delegate interfaces; each call becomes one line, with the bytes of its
// strings in hex, and whether it came on the thread that made the recorder.
class Recorder final : public ZUNNetworkDelegate,
                       public ZUNFileDelegate,
                       public ZUNStoreDelegate,
                       public ZUNGameServiceDelegate,
                       public ZUNGuiDelegate {
public:
    // State 1 on the creating thread is recorded as "onNetworkStateChange 1 main"; add puts on the
    // last word.
    void onNetworkStateChange(int state) override {
        add("onNetworkStateChange " + std::to_string(state));
    }
    // Strings are in hex so that spaces or non-ASCII text in a body can't blur the fields. An
    // empty string still keeps its place, as two spaces in a row, so a reader must split on single
    // spaces rather than on runs of them.
    void onNetworkRequestResponse(const char* tag, int code, const char* body, const char* headers,
                                  const char* hashPrefix) override {
        add("onNetworkRequestResponse " + hexOf(tag) + " " + std::to_string(code) + " " +
            hexOf(body) + " " + hexOf(headers) + " " + hexOf(hashPrefix));
    }
    void onNetworkRequestProgress(const char* tag, int a, int b) override {
        add("onNetworkRequestProgress " + hexOf(tag) + " " + std::to_string(a) + " " +
            std::to_string(b));
    }
    // The name comes first, then the code in decimal, then the data: "x", 0, "ab" gives
    // "onUnzipFileResponse 78 0 6162" before the thread word.
    void onUnzipFileResponse(const char* name, int code, const char* data) override {
        add("onUnzipFileResponse " + hexOf(name) + " " + std::to_string(code) + " " + hexOf(data));
    }
    void onUnzipFileProgress(const char* name, int a, int b) override {
        add("onUnzipFileProgress " + hexOf(name) + " " + std::to_string(a) + " " +
            std::to_string(b));
    }
    // Negative codes keep their sign, so -131 appears as "-131" between the two hex fields.
    void onStoreResponse(const char* name, int code, const char* data) override {
        add("onStoreResponse " + hexOf(name) + " " + std::to_string(code) + " " + hexOf(data));
    }
    void onGameServiceResponse(const char* name, int code, const char* data) override {
        add("onGameServiceResponse " + hexOf(name) + " " + std::to_string(code) + " " +
            hexOf(data));
    }
    void onDialogButtonClick(const char* tag, int buttonIndex, const char* text) override {
        add("onDialogButtonClick " + hexOf(tag) + " " + std::to_string(buttonIndex) + " " +
            hexOf(text));
    }

    // Each cast picks a different base subobject, and with several bases their addresses differ,
    // so the handle has to be made from the interface that the receiving entry point expects.
    // Kinds 0 to 3 are network, file, store and game service; any other number gives the dialog
    // interface.
    ZUNDelegateHandle handle(int kind) {
        switch (kind) {
            case 0:
                return zunHandle(static_cast<ZUNNetworkDelegate*>(this));
            case 1:
                return zunHandle(static_cast<ZUNFileDelegate*>(this));
            case 2:
                return zunHandle(static_cast<ZUNStoreDelegate*>(this));
            case 3:
                return zunHandle(static_cast<ZUNGameServiceDelegate*>(this));
            default:
                return zunHandle(static_cast<ZUNGuiDelegate*>(this));
        }
    }

    // Hands over the lines gathered so far and leaves the list empty, so a second call returns
    // only what arrived in between. The returned vector is built before the lock is released, so a
    // callback on another thread lands wholly in this batch or in the next.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(_mutex);
        return std::move(_calls);
    }

private:
    // The thread is compared before locking, since _owner doesn't change after construction; the
    // lock covers only the shared list. Lines stand in the order in which their callers got the
    // lock.
    void add(std::string line) {
        line += std::this_thread::get_id() == _owner ? " main" : " other";
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back(std::move(line));
    }

    // Set when the object is built, so "main" in a line means the thread that ran newRecorder,
    // whichever that was.
    std::thread::id _owner = std::this_thread::get_id();
    std::mutex _mutex;
    std::vector<std::string> _calls;
};

// Undoes the cast in newRecorder. An id of 0 becomes a null pointer, which countStringReads
// accepts as "no recorder" but handle and takeCalls don't check for.
Recorder* recorderFrom(jlong id) {
    return reinterpret_cast<Recorder*>(static_cast<std::intptr_t>(id));
}

// ---- A JNI environment that counts string reads and releases ------------------------------

JNIEnv* g_realEnv = nullptr;
// The counters are plain ints without a lock, as the entry points are called one after another on
// a single thread. countStringReads sets them to zero at its start, so counts don't add up across
// runs.
int g_reads = 0;
int g_releases = 0;
// Kept apart from the reads because length and region calls have no matching release; mixed in,
// they would upset the comparison of reads with releases.
int g_other = 0;

// Counts, then forwards with g_realEnv instead of the env it was given: that one is the counting
// copy, while the machine's functions expect the env it handed to this thread. The other wrappers
// do the same, so they work only while countStringReads has g_realEnv set.
const jchar* JNICALL countedGetStringChars(JNIEnv*, jstring s, jboolean* copy) {
    ++g_reads;
    return g_realEnv->GetStringChars(s, copy);
}
void JNICALL countedReleaseStringChars(JNIEnv*, jstring s, const jchar* chars) {
    ++g_releases;
    g_realEnv->ReleaseStringChars(s, chars);
}
const char* JNICALL countedGetStringUTFChars(JNIEnv*, jstring s, jboolean* copy) {
    ++g_reads;
    return g_realEnv->GetStringUTFChars(s, copy);
}
void JNICALL countedReleaseStringUTFChars(JNIEnv*, jstring s, const char* chars) {
    ++g_releases;
    g_realEnv->ReleaseStringUTFChars(s, chars);
}
// Counted as a read like the other two getters, so an entry point can't reach the characters this
// way unnoticed.
const jchar* JNICALL countedGetStringCritical(JNIEnv*, jstring s, jboolean* copy) {
    ++g_reads;
    return g_realEnv->GetStringCritical(s, copy);
}
void JNICALL countedReleaseStringCritical(JNIEnv*, jstring s, const jchar* chars) {
    ++g_releases;
    g_realEnv->ReleaseStringCritical(s, chars);
}
jsize JNICALL countedGetStringLength(JNIEnv*, jstring s) {
    ++g_other;
    return g_realEnv->GetStringLength(s);
}
// A region call copies into the caller's buffer, so nothing is left to release.
void JNICALL countedGetStringRegion(JNIEnv*, jstring s, jsize start, jsize len, jchar* buf) {
    ++g_other;
    g_realEnv->GetStringRegion(s, start, len, buf);
}
void JNICALL countedGetStringUTFRegion(JNIEnv*, jstring s, jsize start, jsize len, char* buf) {
    ++g_other;
    g_realEnv->GetStringUTFRegion(s, start, len, buf);
}

}  // namespace

// The exported entry points under test, as the Java machine would call them.
extern "C" {
// These names have C linkage and carry no argument types, so the linker can't notice a signature
// that differs from the definition; the lists here must be kept in step by hand. The last jlong of
// each is the delegate handle.
void Java_com_company_zuninterface_ZUNInterface_onDialogButtonClick(JNIEnv*, jclass, jstring, jint,
                                                                    jstring, jlong);
void Java_com_company_zuninterface_ZUNInterface_onNetworkStateChange(JNIEnv*, jclass, jint, jlong);
void Java_com_company_zuninterface_ZUNInterface_onNetworkRequestResponse(JNIEnv*, jclass, jstring,
                                                                         jint, jstring, jstring,
                                                                         jstring, jlong);
void Java_com_company_zuninterface_ZUNInterface_onNetworkRequestProgress(JNIEnv*, jclass, jstring,
                                                                         jint, jint, jlong);
void Java_com_company_zuninterface_ZUNInterface_onUnzipFileResponse(JNIEnv*, jclass, jstring, jint,
                                                                    jstring, jlong);
void Java_com_company_zuninterface_ZUNInterface_onUnzipFileProgress(JNIEnv*, jclass, jstring, jint,
                                                                    jint, jlong);
void Java_com_company_zuninterface_ZUNInterface_onGameServiceResponse(JNIEnv*, jclass, jstring,
                                                                      jint, jstring, jlong);
void Java_com_company_zuninterface_ZUNInterface_onStoreResponse(JNIEnv*, jclass, jstring, jint,
                                                                jstring, jlong);
}

extern "C" {

// The Java side owns the result and must give it back to deleteRecorder. Call it on the thread
// that should count as "main" in the recorded lines.
JNIEXPORT jlong JNICALL Java_ZunProbe_newRecorder(JNIEnv*, jclass) {
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(new Recorder()));
}

// An id of 0 does nothing, as deleting a null pointer is allowed. Any other id must not be used
// again afterwards.
JNIEXPORT void JNICALL Java_ZunProbe_deleteRecorder(JNIEnv*, jclass, jlong id) {
    delete recorderFrom(id);
}

JNIEXPORT jlong JNICALL Java_ZunProbe_handle(JNIEnv*, jclass, jlong id, jint kind) {
    return recorderFrom(id)->handle(kind);
}

// Empties the recorder as it reads, so each line is returned once, oldest first; with no calls the
// array has length 0.
JNIEXPORT jobjectArray JNICALL Java_ZunProbe_takeCalls(JNIEnv* env, jclass, jlong id) {
    std::vector<std::string> calls = recorderFrom(id)->take();
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(calls.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        jstring line = JniSupport::newString(env, calls[i]);
        env->SetObjectArrayElement(out, static_cast<jsize>(i), line);
        // The array keeps the string alive by itself. Without this, every line would hold a local
        // reference until the method returns, and a long list could exceed the room for them.
        env->DeleteLocalRef(line);
    }
    env->DeleteLocalRef(stringClass);
    return out;
}

// Every outgoing operation of the game once, with fixed arguments; returns what the returning
// ones gave.
JNIEXPORT jstring JNICALL Java_ZunProbe_runOutgoing(JNIEnv* env, jclass, jlong id) {
    // The same object serves as all four standing delegates; the dialog and picture calls below
    // take it as an argument instead.
    Recorder* recorder = recorderFrom(id);
    ZUNInterface::setNetworkDelegate(recorder);
    ZUNInterface::setFileDelegate(recorder);
    ZUNInterface::setStoreDelegate(recorder);
    ZUNInterface::setGameServiceDelegate(recorder);
    ZUNInterface::signIn(true);
    int signedState = ZUNInterface::isSigned();
    std::string playerId = ZUNInterface::getPlayerId();
    std::string playerName = ZUNInterface::getPlayerName();
    // The null case goes through the same call as the real address after it.
    ZUNInterface::openUrl(nullptr);
    ZUNInterface::openUrl("https://example.org/a?b=c");
    // The text mixes two-byte, three-byte and four-byte UTF-8 characters. The dog is the telling
    // one: JNI's own modified UTF-8 writes it as two three-byte halves, so a conversion that
    // confuses the two forms damages it.
    ZUNInterface::showDialog("_rate_app", "Rate", "Žluťoučký kůň 你好 🐶", "Later,Rate", recorder);
    ZUNInterface::showEditDialog("_edit", "T", "M", "OK", "text", 1, 2, 3, recorder);
    ZUNInterface::pickPictures("my_pets_add", "Choose 🐶", 15, recorder);
    ZUNInterface::logEvent("plain");
    // 0.1f has no exact binary value while 800.5f below has one, so a change of precision on the
    // way to Java shows in the first and not in the second.
    ZUNInterface::logEvent("valued", 0.1f);
    ZUNInterface::logEvent("NameViewedContent", "{\"a\":1}");
    ZUNInterface::logEvent("NameSpentCredits", "{\"setId\":3}", 800.5f);
    ZUNInterface::request("_user_data_sync", "http://127.0.0.1:9/v3/x", "X-Zun-hash@abc", "",
                          "{\"k\":\"🐶\"}", "|application/json; charset=utf-8|", 0);
    ZUNInterface::unzipFile("a.zip");
    bool deletedX = ZUNInterface::deleteFile("x");
    bool deletedY = ZUNInterface::deleteFile("y");
    ZUNInterface::fetchProductInformation();
    ZUNInterface::buy("coins_500");
    // Built after the last outgoing call, so "pending" tells whether any of them left a Java
    // exception behind. The "|" marks separate the fields, and signedState is printed as a number.
    std::string results = "isSigned=" + std::to_string(signedState) + "|playerId=" + playerId +
                          "|playerName=" + playerName +
                          "|deleteX=" + (deletedX ? "true" : "false") +
                          "|deleteY=" + (deletedY ? "true" : "false") +
                          "|pending=" + (env->ExceptionCheck() ? "yes" : "no");
    return JniSupport::newString(env, results);
}

// Calls each of the eight callback entry points once with the recorder's handles (0 for none)
// and one string for every string argument, through an environment that counts string access;
// returns "reads releases other", other being length and region reads.
JNIEXPORT jstring JNICALL Java_ZunProbe_countStringReads(JNIEnv* env, jclass, jlong recorder,
                                                         jstring text) {
    // A copy of the machine's function table, with only the string functions replaced, so the real
    // env stays untouched for everyone else. Both the table and the env built on it are locals:
    // nothing may keep the pointer after this method returns.
    JNINativeInterface_ table = *env->functions;
    table.GetStringChars = countedGetStringChars;
    table.ReleaseStringChars = countedReleaseStringChars;
    table.GetStringUTFChars = countedGetStringUTFChars;
    table.ReleaseStringUTFChars = countedReleaseStringUTFChars;
    table.GetStringCritical = countedGetStringCritical;
    table.ReleaseStringCritical = countedReleaseStringCritical;
    table.GetStringLength = countedGetStringLength;
    table.GetStringRegion = countedGetStringRegion;
    table.GetStringUTFRegion = countedGetStringUTFRegion;
    JNIEnv counting;
    counting.functions = &table;
    // Must be set before the first entry point runs, since every wrapper forwards through it.
    g_realEnv = env;
    g_reads = 0;
    g_releases = 0;
    g_other = 0;

    Recorder* r = recorderFrom(recorder);
    // Without a recorder every handle is 0, so the same calls show what the entry points read when
    // there is no delegate to tell.
    auto h = [&](int kind) { return r ? r->handle(kind) : 0; };
    // Together the eight calls pass 14 string arguments: 2 here, none for the state change, 4 for
    // the response, 1 for each progress call and 2 for each of the other three. Reading each one
    // once and releasing it would give a result that starts with "14 14".
    Java_com_company_zuninterface_ZUNInterface_onDialogButtonClick(&counting, nullptr, text, 1,
                                                                   text, h(4));
    Java_com_company_zuninterface_ZUNInterface_onNetworkStateChange(&counting, nullptr, 1, h(0));
    Java_com_company_zuninterface_ZUNInterface_onNetworkRequestResponse(&counting, nullptr, text, 0,
                                                                        text, text, text, h(0));
    Java_com_company_zuninterface_ZUNInterface_onNetworkRequestProgress(&counting, nullptr, text, 1,
                                                                        2, h(0));
    Java_com_company_zuninterface_ZUNInterface_onUnzipFileResponse(&counting, nullptr, text, 0,
                                                                   text, h(1));
    Java_com_company_zuninterface_ZUNInterface_onUnzipFileProgress(&counting, nullptr, text, 1, 2,
                                                                   h(1));
    Java_com_company_zuninterface_ZUNInterface_onGameServiceResponse(&counting, nullptr, text, -141,
                                                                     text, h(3));
    Java_com_company_zuninterface_ZUNInterface_onStoreResponse(&counting, nullptr, text, -131, text,
                                                               h(2));
    // The result string is made with the real env, so building it adds nothing to the counts.
    g_realEnv = nullptr;
    return JniSupport::newString(env, std::to_string(g_reads) + " " + std::to_string(g_releases) +
                                          " " + std::to_string(g_other));
}

// One native alert for the recorder, as the game shows it.
JNIEXPORT void JNICALL Java_ZunProbe_showDialog(JNIEnv* env, jclass, jstring tag, jstring buttons,
                                                jlong id) {
    // The converted strings are temporaries that last until the call returns, so their pointers
    // are good only during it. An id of 0 passes a null delegate.
    ZUNInterface::showDialog(JniSupport::toString(env, tag).c_str(), "Title", "Message",
                             JniSupport::toString(env, buttons).c_str(), recorderFrom(id));
}

JNIEXPORT void JNICALL Java_ZunProbe_pickPictures(JNIEnv* env, jclass, jstring tag, jint maxCount,
                                                  jlong id) {
    ZUNInterface::pickPictures(JniSupport::toString(env, tag).c_str(), "Choose", maxCount,
                               recorderFrom(id));
}

// Whether loading the game's library installed a platform side.
JNIEXPORT jboolean JNICALL Java_ZunProbe_platformInstalled(JNIEnv*, jclass) {
    return PlatformSide::installed() ? JNI_TRUE : JNI_FALSE;
}

// The configuration the game holds now, as ZunConfig gives it.
JNIEXPORT jstring JNICALL Java_ZunProbe_configJson(JNIEnv* env, jclass) {
    return JniSupport::newString(env, ZunConfig::getInstance()->getConfigAsJson());
}

// The UTF-8 bytes of a Java string as the engine's support reads it, in hex.
JNIEXPORT jstring JNICALL Java_ZunProbe_utf8Hex(JNIEnv* env, jclass, jstring text) {
    // The hex is plain ASCII, so the trip back to Java can't alter it and hide a wrong conversion.
    // The dog emoji should read "f09f90b6" in standard UTF-8, against "eda0bdedb0b6" in JNI's
    // modified form.
    return JniSupport::newString(env, hexOf(JniSupport::toString(env, text)));
}

}  // extern "C"
