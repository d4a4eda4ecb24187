/*
 * Checks both directions of the bridge between the game and the platform. Calls made through
 * ZUNInterface must arrive at the installed PlatformSide with their arguments intact, and answers
 * sent through ZUNCallbacks must reach the right delegate. FakePlatformSide records the outgoing
 * calls and RecordingDelegate the incoming ones, so the tests compare recorded texts and numbers.
 * Delegates cross the bridge as numeric handles, a separate one for each interface, with 0
 * standing for no delegate. The installed platform side and the stored settings are shared by the
 * whole process, so a fake must not stay installed after its test.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/PlatformSide.h"
#include "framework/ZUNCallbacks.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunConfig.h"
#include "tests/framework/TestSettings.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/FakePlatformSide.h"

using platformtest::RecordingDelegate;
using testsupport::FakePlatformSide;

namespace {

// A page that faults on any access: a callback that reads a string placed there crashes.
class UnreadablePage {
public:
    // Memory is mapped in whole pages, so the size comes from the system. PROT_NONE forbids
    // reading as well as writing, which turns a single stray read into a crash.
    UnreadablePage() {
        _size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        _page = mmap(nullptr, _size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~UnreadablePage() { munmap(_page, _size); }
    // The pointer is not null, so a callback's null check can't hide a read. It is valid only
    // while this object lives.
    const char* text() const { return static_cast<const char*>(_page); }

private:
    void* _page = nullptr;
    std::size_t _size = 0;
};

TEST(ZUNInterfaceDefaults, WithoutPlatformSideEveryOperationReturnsItsDefault) {
    // This is a precondition: with a platform side installed, the calls below would reach it and
    // no longer show the defaults.
    ASSERT_EQ(PlatformSide::installed(), nullptr);
    EXPECT_EQ(ZUNInterface::isSigned(), 0);
    EXPECT_EQ(ZUNInterface::getPlayerId(), "");
    EXPECT_EQ(ZUNInterface::getPlayerName(), "");
    EXPECT_FALSE(ZUNInterface::deleteFile("a.txt"));
    // The void operations do nothing (and do not crash).
    RecordingDelegate d;
    ZUNInterface::setNetworkDelegate(&d);
    ZUNInterface::showDialog("t", "title", "m", "OK", &d);
    ZUNInterface::request("t", "http://x/", "", "", "", "", 0);
    ZUNInterface::logEvent("e", "{}", 1.f);
    ZUNInterface::openUrl("https://example.org/");
    ZUNInterface::buy("x");
    // With no platform side, a request or dialog ends silently. The delegate gets no failure
    // answer either, so game code can't count on a callback here.
    EXPECT_TRUE(d.calls.empty());
}

// The fake keeps strings and numbers in separate lists, each in parameter order. The url, headers
// and body are all different, so a swap of two arguments would show up in the comparison. The
// header text is a temporary that lives until the whole call expression ends, long enough for the
// pointer taken from it.
TEST(ZUNInterfaceForwarding, RequestArrivesWithItsArgumentsInOrder) {
    FakePlatformSide fake;
    ZUNInterface::request("_user_data_sync", "http://h/v3/k/3/user/data/set/1",
                          ZUNRequest::hashHeader(std::string(40, 'a')).c_str(), "", "{\"a\":1}",
                          ZUNRequest::kJsonContentType, ZUNRequest::kOptionBackend);
    const testsupport::PlatformCall* call = fake.lastCall("request");
    // Stops the test here when nothing was recorded, since the next checks dereference the
    // pointer.
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->texts,
              (std::vector<std::string>{"_user_data_sync", "http://h/v3/k/3/user/data/set/1",
                                        "X-Zun-hash@" + std::string(40, 'a'), "", "{\"a\":1}",
                                        "|application/json; charset=utf-8|"}));
    // The braces make a list with the single element 0, not an empty list: the backend option must
    // travel as the number 0.
    EXPECT_EQ(call->numbers, std::vector<double>{0});
    EXPECT_EQ(ZUNRequest::kOptionReachability, 8);
}

// Null is handled in two ways. A request with null in every string is still forwarded, with six
// empty texts, while openUrl with null is dropped before it reaches the platform.
TEST(ZUNInterfaceForwarding, NullStringsPassAsEmptyAndNullUrlMakesNoCall) {
    FakePlatformSide fake;
    ZUNInterface::request(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8);
    ASSERT_NE(fake.lastCall("request"), nullptr);
    EXPECT_EQ(fake.lastCall("request")->texts, std::vector<std::string>(6, ""));
    ZUNInterface::openUrl(nullptr);
    EXPECT_EQ(fake.countOf("openUrl"), 0);
    ZUNInterface::openUrl("https://example.org/a?b=1");
    ASSERT_EQ(fake.countOf("openUrl"), 1);
    EXPECT_EQ(fake.lastCall("openUrl")->texts[0], "https://example.org/a?b=1");
}

TEST(ZUNInterfaceForwarding, EachInterfaceHasItsOwnHandleLeadingBackToIt) {
    FakePlatformSide fake;
    RecordingDelegate d;
    // One object implements all five interfaces here. Four are registered through setters, while
    // the dialog's delegate travels with the showDialog call itself and its handle is taken from
    // the recorded call.
    ZUNInterface::setNetworkDelegate(&d);
    ZUNInterface::setFileDelegate(&d);
    ZUNInterface::setStoreDelegate(&d);
    ZUNInterface::setGameServiceDelegate(&d);
    ZUNInterface::showDialog("tag", "Title", "Message", "Yes,No", &d);
    const ZUNDelegateHandle gui = fake.lastCall("showDialog")->delegate;
    const std::vector<ZUNDelegateHandle> handles = {fake.networkDelegate(), fake.fileDelegate(),
                                                    fake.storeDelegate(),
                                                    fake.gameServiceDelegate(), gui};
    // Compares each of the ten pairs once. A handle must also differ from 0, or the callbacks
    // would treat a live delegate as none.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_NE(handles[i], 0);
        for (std::size_t j = i + 1; j < handles.size(); ++j)
            EXPECT_NE(handles[i], handles[j]);
    }
    // The sub-objects differ from the object's own address, so these tell them apart.
    EXPECT_EQ(zunDelegateFrom<ZUNNetworkDelegate>(fake.networkDelegate()),
              static_cast<ZUNNetworkDelegate*>(&d));
    // The expected side is cast to the interface first, because each interface is a separate part
    // of the object with its own address. A lookup that returned the wrong part would fail here
    // even though the object is the right one.
    EXPECT_EQ(zunDelegateFrom<ZUNFileDelegate>(fake.fileDelegate()),
              static_cast<ZUNFileDelegate*>(&d));
    EXPECT_EQ(zunDelegateFrom<ZUNStoreDelegate>(fake.storeDelegate()),
              static_cast<ZUNStoreDelegate*>(&d));
    EXPECT_EQ(zunDelegateFrom<ZUNGameServiceDelegate>(fake.gameServiceDelegate()),
              static_cast<ZUNGameServiceDelegate*>(&d));
    EXPECT_EQ(zunDelegateFrom<ZUNGuiDelegate>(gui), static_cast<ZUNGuiDelegate*>(&d));

    // Clearing a delegate passes handle 0 on to the platform side, so later answers sent with it
    // are ignored.
    ZUNInterface::setNetworkDelegate(nullptr);
    EXPECT_EQ(fake.networkDelegate(), 0);
}

// Answers for a delegate that has gone, or sent with the handle of another interface, reach
// nothing; a delegate made later never takes over a gone one's handle.
TEST(ZUNCallbacksForwarding, AnswersForAGoneDelegateOrAnotherInterfaceAreDropped) {
    // Held by pointer so that the delegate can be destroyed in the middle of the test while its
    // handles are still in use.
    auto gone = std::make_unique<RecordingDelegate>();
    const ZUNDelegateHandle net = zunHandle(static_cast<ZUNNetworkDelegate*>(gone.get()));
    const ZUNDelegateHandle gui = zunHandle(static_cast<ZUNGuiDelegate*>(gone.get()));
    const ZUNDelegateHandle file = zunHandle(static_cast<ZUNFileDelegate*>(gone.get()));
    const ZUNDelegateHandle store = zunHandle(static_cast<ZUNStoreDelegate*>(gone.get()));
    const ZUNDelegateHandle gs = zunHandle(static_cast<ZUNGameServiceDelegate*>(gone.get()));
    // Counted after the five handles were made and compared as a difference, so other delegates
    // that may still be registered don't disturb the check. Destroying the object must remove all
    // five entries by itself.
    const std::size_t liveBefore = ZUNDelegateRegistry::size();
    gone.reset();
    EXPECT_EQ(ZUNDelegateRegistry::size(), liveBefore - 5);
    // Created only after the first delegate has gone, so it would receive the old answers if
    // handles were given out again.
    RecordingDelegate later;
    // Sends one answer through each of the eight callbacks. The parameters are, in order, the
    // handles used for network, dialog, file, store and game service answers, so callers can mix
    // them up on purpose.
    auto sendAll = [](ZUNDelegateHandle n, ZUNDelegateHandle g, ZUNDelegateHandle f,
                      ZUNDelegateHandle s, ZUNDelegateHandle v) {
        ZUNCallbacks::onNetworkStateChange(3, n);
        ZUNCallbacks::onNetworkRequestResponse("tag", 0, "body", "{}", "pre", n);
        ZUNCallbacks::onNetworkRequestProgress("tag", 4, 5, n);
        ZUNCallbacks::onDialogButtonClick("_rate_app", 1, "", g);
        ZUNCallbacks::onUnzipFileResponse("z.zip", 0, "{}", f);
        ZUNCallbacks::onUnzipFileProgress("z.zip", 6, 7, f);
        ZUNCallbacks::onStoreResponse("s", -136, "{}", s);
        ZUNCallbacks::onGameServiceResponse("g", -141, "", v);
    };
    sendAll(net, gui, file, store, gs);
    EXPECT_TRUE(later.calls.empty());

    // The later delegate's own handles, each given to the wrong interface's callback.
    const ZUNDelegateHandle laterNet = zunHandle(static_cast<ZUNNetworkDelegate*>(&later));
    const ZUNDelegateHandle laterGui = zunHandle(static_cast<ZUNGuiDelegate*>(&later));
    const ZUNDelegateHandle laterFile = zunHandle(static_cast<ZUNFileDelegate*>(&later));
    const ZUNDelegateHandle laterStore = zunHandle(static_cast<ZUNStoreDelegate*>(&later));
    const ZUNDelegateHandle laterGs = zunHandle(static_cast<ZUNGameServiceDelegate*>(&later));
    // Each handle is moved one place along: network callbacks get the dialog handle, dialog
    // callbacks the file handle, and so on until the game service gets the network one. All of
    // these are live, so the answers can be dropped only because the interface doesn't match.
    sendAll(laterGui, laterFile, laterStore, laterGs, laterNet);
    EXPECT_TRUE(later.calls.empty());
    // The counter-check: with the handles in their right places, the same eight answers all
    // arrive. Without it, the empty results above could also come from callbacks that never
    // deliver anything.
    sendAll(laterNet, laterGui, laterFile, laterStore, laterGs);
    EXPECT_EQ(later.calls.size(), 8u);
}

TEST(ZUNInterfaceForwarding, DialogClickReachesTheDelegateGivenWithTheDialog) {
    FakePlatformSide fake;
    RecordingDelegate d;
    ZUNInterface::showDialog("_store_open", "Title", "Message", "Yes,No", &d);
    EXPECT_EQ(fake.lastCall("showDialog")->texts,
              (std::vector<std::string>{"_store_open", "Title", "Message", "Yes,No"}));
    // The fake finds the open dialog by its tag and answers with button 1, using the handle
    // recorded with the dialog. This covers the full way out and back.
    ASSERT_TRUE(fake.clickDialog("_store_open", 1));
    // The count must hold before calls[0] is read.
    ASSERT_EQ(d.count("onDialogButtonClick"), 1);
    EXPECT_EQ(d.calls[0].texts[0], "_store_open");
    EXPECT_EQ(d.calls[0].numbers[0], 1);
}

// The shorter forms must not fill in defaults for what they leave out: without a value the number
// list is empty, rather than holding a 0 that would look like a real measurement.
TEST(ZUNInterfaceForwarding, LogEventFormsKeepTheirArguments) {
    FakePlatformSide fake;
    ZUNInterface::logEvent("A");
    ZUNInterface::logEvent("B", 0.1f);
    ZUNInterface::logEvent("C", "{\"setId\":3}");
    ZUNInterface::logEvent("D", "{\"from\":\"shop\"}", 800.f);
    auto events = fake.callsTo("logEvent");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].texts, std::vector<std::string>{"A"});
    EXPECT_TRUE(events[0].numbers.empty());
    // The float is widened, so the double equals the float exactly.
    EXPECT_EQ(events[1].numbers, std::vector<double>{static_cast<double>(0.1f)});
    EXPECT_EQ(events[2].texts, (std::vector<std::string>{"C", "{\"setId\":3}"}));
    EXPECT_TRUE(events[2].numbers.empty());
    // 800 is exact as a float, so it can be compared with a plain double.
    EXPECT_EQ(events[3].numbers, std::vector<double>{800.0});
}

TEST(ZUNInterfaceForwarding, IsSignedKeepsOnlyTheLowEightBits) {
    FakePlatformSide fake;
    struct Case {
        int platform;
        int expected;
    };
    // 0x101 is 257, whose low byte is 1, and 0x200 is 512, whose low byte is 0, so a nonzero
    // platform answer can still read as not signed in. The 2 comes back as 2, which shows that the
    // result is not reduced to 0 or 1.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{0x101, 1}, Case{0x200, 0}}) {
        fake.setSigned(c.platform);
        EXPECT_EQ(ZUNInterface::isSigned(), c.expected) << c.platform;
    }
    fake.setPlayer("p1", "Ann");
    EXPECT_EQ(ZUNInterface::getPlayerId(), "p1");
    EXPECT_EQ(ZUNInterface::getPlayerName(), "Ann");
}

TEST(ZUNInterfaceForwarding, DeleteFileIsTrueOnlyForOne) {
    FakePlatformSide fake;
    // The platform answers with a number, and just 1 counts as success. A plain conversion to bool
    // would also accept 2 and -1.
    for (int result : {1, 0, 2, -1}) {
        fake.setDeleteResult(result);
        EXPECT_EQ(ZUNInterface::deleteFile("x"), result == 1) << result;
    }
    EXPECT_EQ(fake.lastCall("deleteFile")->texts[0], "x");
}

TEST(ZUNInterfaceForwarding, StoreAndGameServiceOperationsAreRecorded) {
    FakePlatformSide fake;
    ZUNInterface::signIn(true);
    ZUNInterface::fetchProductInformation();
    ZUNInterface::buy("com.pawpairs.coins1");
    ZUNInterface::unzipFile("pack.zip");
    // The numbers 1, 2 and 3 differ so that a changed order would show. The null delegate must be
    // recorded as handle 0.
    ZUNInterface::showEditDialog("e", "T", "M", "OK", "text", 1, 2, 3, nullptr);
    EXPECT_EQ(fake.lastCall("signIn")->numbers, std::vector<double>{1});
    EXPECT_EQ(fake.countOf("fetchProductInformation"), 1);
    EXPECT_EQ(fake.lastCall("buy")->texts[0], "com.pawpairs.coins1");
    EXPECT_EQ(fake.lastCall("unzipFile")->texts[0], "pack.zip");
    EXPECT_EQ(fake.lastCall("showEditDialog")->numbers, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(fake.lastCall("showEditDialog")->delegate, 0);
}

// Every callback with handle 0 returns without reading a string: the strings point at a page
// that faults on any read.
TEST(ZUNCallbacksForwarding, ZeroHandleDoesNothingAndReadsNoString) {
    // Must outlive the calls below, which all receive pointers into it.
    UnreadablePage page;
    const char* bad = page.text();
    ZUNCallbacks::onDialogButtonClick(bad, 1, bad, 0);
    ZUNCallbacks::onNetworkStateChange(1, 0);
    ZUNCallbacks::onNetworkRequestResponse(bad, 0, bad, bad, bad, 0);
    ZUNCallbacks::onNetworkRequestProgress(bad, 1, 2, 0);
    ZUNCallbacks::onUnzipFileResponse(bad, 0, bad, 0);
    ZUNCallbacks::onUnzipFileProgress(bad, 1, 2, 0);
    ZUNCallbacks::onGameServiceResponse(bad, -141, bad, 0);
    ZUNCallbacks::onStoreResponse(bad, -131, bad, 0);
    // There is nothing to compare: reaching this line is the result, since reading one of the
    // strings would have ended the process.
    SUCCEED();
}

TEST(ZUNCallbacksForwarding, EachCallbackReachesItsSlotWithItsValues) {
    RecordingDelegate d;
    // Five handles for one delegate, so all answers land in a single list and their order can be
    // checked too.
    ZUNDelegateHandle net = zunHandle(static_cast<ZUNNetworkDelegate*>(&d));
    ZUNDelegateHandle gui = zunHandle(static_cast<ZUNGuiDelegate*>(&d));
    ZUNDelegateHandle file = zunHandle(static_cast<ZUNFileDelegate*>(&d));
    ZUNDelegateHandle store = zunHandle(static_cast<ZUNStoreDelegate*>(&d));
    ZUNDelegateHandle gs = zunHandle(static_cast<ZUNGameServiceDelegate*>(&d));

    ZUNCallbacks::onNetworkStateChange(3, net);
    ZUNCallbacks::onNetworkRequestResponse("tag", -503, "body", "{\"h\":\"v\"}", "pre", net);
    ZUNCallbacks::onNetworkRequestProgress("tag", 4, 5, net);
    ZUNCallbacks::onDialogButtonClick("_net_error", 1, "txt", gui);
    ZUNCallbacks::onUnzipFileResponse("z.zip", -110, "{}", file);
    ZUNCallbacks::onUnzipFileProgress("z.zip", 6, 7, file);
    ZUNCallbacks::onStoreResponse("s", -136, "{\"identifier\":\"x\"}", store);
    ZUNCallbacks::onGameServiceResponse("g", -141, "", gs);

    // The loop below indexes both lists up to eight, so the test must stop here if an answer is
    // missing.
    ASSERT_EQ(d.calls.size(), 8u);
    // What a slot should have recorded: its strings and its numbers, each in parameter order and
    // without the handle. The response sent as "tag", -503, "body", headers, "pre" thus becomes
    // four texts and the single number -503.
    struct Expect {
        const char* slot;
        std::vector<std::string> texts;
        std::vector<int> numbers;
    };
    const Expect expected[] = {
        {"onNetworkStateChange", {}, {3}},
        {"onNetworkRequestResponse", {"tag", "body", "{\"h\":\"v\"}", "pre"}, {-503}},
        {"onNetworkRequestProgress", {"tag"}, {4, 5}},
        {"onDialogButtonClick", {"_net_error", "txt"}, {1}},
        {"onUnzipFileResponse", {"z.zip", "{}"}, {-110}},
        {"onUnzipFileProgress", {"z.zip"}, {6, 7}},
        {"onStoreResponse", {"s", "{\"identifier\":\"x\"}"}, {-136}},
        {"onGameServiceResponse", {"g", ""}, {-141}},
    };
    // The table follows the order of the calls above, so matching by index also proves that
    // answers are delivered in the order they were sent.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(d.calls[i].slot, expected[i].slot);
        EXPECT_EQ(d.calls[i].texts, expected[i].texts) << expected[i].slot;
        EXPECT_EQ(d.calls[i].numbers, expected[i].numbers) << expected[i].slot;
    }
}

TEST(ZUNCallbacksForwarding, NullStringsArriveAsEmptyText) {
    RecordingDelegate d;
    // With a live handle the strings are read, and each null must become empty text before the
    // delegate sees it.
    ZUNCallbacks::onNetworkRequestResponse(nullptr, 0, nullptr, nullptr, nullptr,
                                           zunHandle(static_cast<ZUNNetworkDelegate*>(&d)));
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].texts, std::vector<std::string>(4, ""));
}

TEST(ZUNCallbacksAppConfig, StoresTheSettingsAndAnswersTheirJsonWithoutKeys) {
    BuildSettings settings = testsettings::makeSettings();
    // One call does two things: it stores the settings in the shared ZunConfig, which keeps them
    // after this test, and returns them as JSON.
    std::string json = ZUNCallbacks::getAppConfig(settings);
    EXPECT_EQ(ZunConfig::getInstance()->getApiUrl(), settings.apiUrl);
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    // Must hold before members are looked up, as rapidjson requires an object for access by name.
    // The JSON is printed on failure.
    ASSERT_TRUE(doc.IsObject()) << json;
    EXPECT_EQ(std::string(doc["apiUrl"].GetString()), settings.apiUrl);
    EXPECT_EQ(doc["appId"].GetInt(), 3);
    // Searches the raw text instead of looking up members, so a key is noticed under whatever name
    // it might appear.
    for (const std::string& secret :
         {settings.localKey, settings.appSecretKey, settings.apiKey, settings.xorKey})
        EXPECT_EQ(json.find(secret), std::string::npos) << json;
}

}  // namespace
