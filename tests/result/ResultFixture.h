#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelloWorld.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "dialogs/Notification.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "framework/NotificationNames.h"
#include "tests/support/GameApp.h"

namespace resulttest {

// A stand-in for a screen under the pop-ups: records the states it was shown with.
class RecordingDialog : public Dialog {
public:
    static RecordingDialog* create(engine::Ref* target, int tag) {
        return finishCreate(new RecordingDialog(), target, nullptr, tag);
    }
    void onEnter() override {
        Dialog::onEnter();
        if (_buildStep != -1)
            scheduleContentBuild();
    }
    void updateme(float) override { finishContentBuild(); }
    void postShowHideHandler(DialogState::Type state) override { posts.push_back(state); }
    void preShowHideHandler(DialogState::Type state) override { pres.push_back(state); }
    void onNotification(engine::EventCustom*) override {}

    std::vector<DialogState::Type> posts;
    std::vector<DialogState::Type> pres;

private:
    RecordingDialog() = default;
};

// The game booted offline with its sheets loaded; the loading screen stays underneath.
class ResultFixture : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        testsupport::advance(0.2f);
        platform().respond("_net_check_urlloading", -117);
        testsupport::advance(2.5f);
        _listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            kNotificationEvent, [this](engine::EventCustom* e) {
                notifications.push_back(static_cast<Notification*>(e)->name);
            });
    }
    void TearDown() override {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        GameFixture::TearDown();
    }
    engine::Ref* target() const { return mainLayer(); }
    DialogCallback callback() const { return dialogCallback(&HelloWorld::processDialogCalls); }

    // The main menu in the holder (the loading screen may already have opened it), or a
    // stand-in under its tag.
    Dialog* menuDialog() {
        if (auto* menu = dynamic_cast<Dialog*>(holder()->getChildByTag(DialogTag::MainDialog)))
            return menu;
        return RecordingDialog::create(target(), DialogTag::MainDialog);
    }

    std::vector<std::string> notifications;

private:
    engine::EventListener* _listener = nullptr;
};

}  // namespace resulttest
