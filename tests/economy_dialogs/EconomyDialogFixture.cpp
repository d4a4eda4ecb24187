/*
 * Boots the game for each dialog test, answers its network check so that it runs offline, and
 * records the notifications posted from then on. Recording starts, and the platform and audio logs
 * are emptied, only after the boot, so tests see just what their own dialog causes. The helpers
 * turn those logs into names, counts, sound ids and analytics events, and inspect or render the
 * scene. Tear-down removes the listener before the game goes away.
 */
#include "EconomyDialogFixture.h"

#include "content/SndProcessor.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "economy/UserProgressManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneShot.h"

void EconomyDialogFixture::SetUp() {
    GameFixture::SetUp();
    // The task bits live in a process-wide object and a fresh record has none to read: clear
    // what an earlier test left.
    for (int bit = 0; bit < UserProgressManager::kCount; ++bit)
        UserProgressManager::getInstance()->setTaskCompleted(bit, false);
    boot();
    testsupport::advance(0.2f);
    // The request must already be pending for an answer to be accepted, hence the short advance
    // after boot.
    ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
    // The build, the show transition and its hand-over, which reads the task bits.
    testsupport::advance(3.f);
    // The listener captures this fixture, so it must not outlive it. The cast relies on every
    // event sent under this name being a Notification.
    _listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kNotificationEvent, [this](engine::EventCustom* event) {
            auto* n = static_cast<Notification*>(event);
            _posted.push_back({n->code, n->name});
        });
    platform().clearCalls();
    audio().clearCalls();
}

void EconomyDialogFixture::TearDown() {
    // The listener is still null when set-up stopped at its assertion.
    if (_listener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    _listener = nullptr;
    GameFixture::TearDown();
}

std::vector<std::string> EconomyDialogFixture::postedNames() const {
    std::vector<std::string> names;
    for (const Posted& p : _posted)
        names.push_back(p.name);
    return names;
}

int EconomyDialogFixture::countPosted(const std::string& name) const {
    int count = 0;
    for (const Posted& p : _posted)
        count += p.name == name ? 1 : 0;
    return count;
}

// The audio log holds paths, not ids, so each path is compared with the one built for every id
// from 55001 to 55022. Other sounds are left out, and a repeated sound appears once for each time
// it was played.
std::vector<int> EconomyDialogFixture::playedSounds() {
    std::vector<int> ids;
    for (const engine::AudioCall& call : audio().callsOf(engine::AudioCall::Op::PlayEffect)) {
        for (int id = 55001; id <= 55022; ++id)
            if (call.path == "sounds/" + getSndName(id) + ".ogg")
                ids.push_back(id);
    }
    return ids;
}

std::vector<testsupport::PlatformCall> EconomyDialogFixture::events(const std::string& name) {
    std::vector<testsupport::PlatformCall> found;
    // The first text of a logEvent call is the event name, so a test finds the parameters from
    // texts[1] on.
    for (const testsupport::PlatformCall& call : platform().calls())
        if (call.operation == "logEvent" && !call.texts.empty() && call.texts[0] == name)
            found.push_back(call);
    return found;
}

bool EconomyDialogFixture::showsText(engine::Node* root, const std::string& text) {
    for (const std::string& line : testsupport::visibleTexts(root))
        if (line == text)
            return true;
    return false;
}

bool EconomyDialogFixture::renderTo(const std::string& path) {
    // Without an offscreen renderer there is nothing to save, which also counts as failure.
    auto renderer = testsupport::drawOffscreen(scene());
    if (!renderer)
        return false;
    return renderer->savePNG(path);
}
