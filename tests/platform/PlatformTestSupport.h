#pragma once

// Pieces shared by the platform tests: a delegate that records every callback (deriving from
// the five interfaces in the main scene's order, so a handle taken from the wrong sub-object
// would misroute), frame pumping until a condition holds, and a fixture with a desktop
// platform side writing into the test's temporary directory.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Director.h"
#include "framework/ZUNInterface.h"
#include "platform/desktop/DesktopPlatformSide.h"
#include "tests/support/Harness.h"

namespace platformtest {

struct Callback {
    std::string slot;  // the delegate operation
    std::vector<std::string> texts;
    std::vector<int> numbers;
    std::thread::id thread;
};

class RecordingDelegate : public ZUNNetworkDelegate,
                          public ZUNGuiDelegate,
                          public ZUNFileDelegate,
                          public ZUNStoreDelegate,
                          public ZUNGameServiceDelegate {
public:
    virtual ~RecordingDelegate() = default;

    void onNetworkStateChange(int state) override { add("onNetworkStateChange", {}, {state}); }
    void onNetworkRequestResponse(const char* tag, int code, const char* body, const char* headers,
                                  const char* hashPrefix) override {
        add("onNetworkRequestResponse", {tag, body, headers, hashPrefix}, {code});
    }
    void onNetworkRequestProgress(const char* tag, int a, int b) override {
        add("onNetworkRequestProgress", {tag}, {a, b});
    }
    void onDialogButtonClick(const char* tag, int buttonIndex, const char* text) override {
        add("onDialogButtonClick", {tag, text}, {buttonIndex});
    }
    void onUnzipFileResponse(const char* name, int code, const char* data) override {
        add("onUnzipFileResponse", {name, data}, {code});
    }
    void onUnzipFileProgress(const char* name, int a, int b) override {
        add("onUnzipFileProgress", {name}, {a, b});
    }
    void onStoreResponse(const char* name, int code, const char* data) override {
        add("onStoreResponse", {name, data}, {code});
    }
    void onGameServiceResponse(const char* name, int code, const char* data) override {
        add("onGameServiceResponse", {name, data}, {code});
    }

    std::vector<Callback> of(const std::string& slot) const {
        std::vector<Callback> out;
        for (const Callback& c : calls) {
            if (c.slot == slot)
                out.push_back(c);
        }
        return out;
    }
    int count(const std::string& slot) const { return static_cast<int>(of(slot).size()); }

    std::vector<Callback> calls;

private:
    void add(const char* slot, std::vector<std::string> texts, std::vector<int> numbers) {
        calls.push_back({slot, std::move(texts), std::move(numbers), std::this_thread::get_id()});
    }
};

// Runs frames (with short sleeps, so worker threads get on) until done() or the time is up.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs frames for a while (to show that nothing more arrives).
inline void pumpFor(double seconds) {
    pumpUntil([] { return false; }, seconds);
}

class DesktopFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        testsupport::EngineFixture::SetUp();
        options.writablePath = writableDir();
        options.log = [this](const std::string& line) { logLines.push_back(line); };
    }
    void TearDown() override {
        side.reset();
        testsupport::EngineFixture::TearDown();
    }
    DesktopPlatformSide& make() {
        side = std::make_unique<DesktopPlatformSide>(options);
        PlatformSide::install(side.get());
        return *side;
    }
    bool logMentions(const std::string& text) const {
        for (const std::string& l : logLines) {
            if (l.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    DesktopPlatformOptions options;
    std::vector<std::string> logLines;
    std::unique_ptr<DesktopPlatformSide> side;
};

}  // namespace platformtest
