#pragma once

// Pieces shared by the sync tests: backend answers signed the way the backend signs them, a
// recorder of every notification (it listens before anyone else, so a listener that removes the
// others cannot hide one from it), and a fixture with the development settings, both records
// read from the test's own writable directory and the fake platform side.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "dialogs/Notification.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "framework/Pref.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunConfig.h"
#include "tests/support/FakePlatformSide.h"
#include "tests/support/Harness.h"

namespace synctest {

// A successful backend body with this "data" JSON.
inline std::string okBody(const std::string& dataJson) {
    return "{\"error\":0,\"data\":" + dataJson + "}";
}

// The headers JSON of an answer signed over prefix + body.
inline std::string signedHeaders(const std::string& prefix, const std::string& body) {
    return "{\"X-Zun-Hash\":\"" + ZUNApiService::getInstance()->getZunHashForData(prefix + body) +
           "\"}";
}

struct Seen {
    std::string name;
    int code = 0;
    std::string data;
};

class NotificationRecorder {
public:
    void start() {
        _listener =
            engine::EventListenerCustom::create(kNotificationEvent, [this](engine::EventCustom* e) {
                auto* n = static_cast<Notification*>(e);
                auto it = n->values.find("data");
                seen.push_back({n->name, n->code,
                                it == n->values.end() ? std::string() : it->second.asString()});
            });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            _listener, -1);
    }
    void stop() {
        if (_listener)
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener = nullptr;
    }
    std::vector<Seen> named(const std::string& name) const {
        std::vector<Seen> out;
        for (const Seen& s : seen) {
            if (s.name == name)
                out.push_back(s);
        }
        return out;
    }
    // "name:code" of every notification, in order.
    std::vector<std::string> list() const {
        std::vector<std::string> out;
        for (const Seen& s : seen)
            out.push_back(s.name + ":" + std::to_string(s.code));
        return out;
    }
    void clear() { seen.clear(); }

    std::vector<Seen> seen;

private:
    engine::EventListenerCustom* _listener = nullptr;
};

// The records without the game around them: answers go straight to the record objects.
class RecordFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string error;
        ASSERT_TRUE(ZunConfig::getInstance()->loadSettingsFile(
            PAWPAIRS_SOURCE_DIR "config/dev.json", error))
            << error;
        platform = std::make_unique<testsupport::FakePlatformSide>();
        ZUNUserData::getInstance()->reload();
        ZUNApplicationData::getInstance()->reload();
        recorder.start();
    }
    void TearDown() override {
        recorder.stop();
        platform.reset();
        EngineFixture::TearDown();
    }

    ZUNUserData* user() { return ZUNUserData::getInstance(); }
    ZUNApplicationData* app() { return ZUNApplicationData::getInstance(); }
    // The last request made, which must exist.
    const testsupport::PlatformCall& lastRequest() {
        const testsupport::PlatformCall* call = platform->lastCall("request");
        EXPECT_NE(call, nullptr);
        static const testsupport::PlatformCall none;
        return call ? *call : none;
    }

    std::unique_ptr<testsupport::FakePlatformSide> platform;
    NotificationRecorder recorder;
};

}  // namespace synctest
