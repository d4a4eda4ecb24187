#pragma once

// The game booted offline up to the main menu, and helpers that open one of the settings-side
// dialogs in the main scene's holder the way the main menu does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelloWorld.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/ui/WebView.h"
#include "tests/support/GameApp.h"

namespace screenstest {

class ScreensFixture : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        testsupport::advance(0.2f);
        platform().respond("_net_check_urlloading", -117);
        testsupport::advance(1.5f);
        // The loading screen hands over to the main menu; these dialogs open over it.
        testsupport::advance(1.5f);
        // The menu checks the network too: offline as well.
        platform().respond("_net_check_urlmain", -117);
        testsupport::advance(0.5f);
        platform().clearCalls();
        audio().clearCalls();
        engine::ui::WebView::setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::ui::WebView::setUrlOpener(nullptr);
        GameFixture::TearDown();
    }

    // Addresses handed to the browser by web views.
    std::vector<std::string> opened;

    // Creates the dialog as a child of the holder, shows it as a pop-up from above and lets
    // its build and show transition finish.
    template <typename T>
    T* open(int tag, float settle = 1.5f) {
        T* dialog = T::create(mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), tag);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        dialog->setStates(DialogState::Show, DialogState::Show);
        dialog->setPositions(DialogPosition::Above, DialogPosition::Origin);
        dialog->run();
        testsupport::advance(settle);
        return dialog;
    }

    Dialog* dialogInHolder(int tag) const {
        return dynamic_cast<Dialog*>(holder()->getChildByTag(tag));
    }

    static bool inputOn() {
        return engine::Director::getInstance()->getEventDispatcher()->isEnabled();
    }

    std::vector<std::string> effectPaths() {
        std::vector<std::string> paths;
        for (const auto& call : audio().callsOf(engine::AudioCall::Op::PlayEffect))
            paths.push_back(call.path);
        return paths;
    }
};

}  // namespace screenstest
