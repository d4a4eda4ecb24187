#pragma once

#include <functional>
#include <string>
#include <vector>

#include "HelloWorld.h"
#include "dialogs/Dialog.h"
#include "tests/support/GameApp.h"

namespace engine {
class EventListenerCustom;
}  // namespace engine

// The game booted offline to a ready loading screen, with every "_notification" recorded, and
// helpers to open a dialog the way the main menu does and to render the screen to a PNG.
class EconomyDialogFixture : public testsupport::GameFixture {
protected:
    struct Posted {
        int code;
        std::string name;
    };

    void SetUp() override;
    void TearDown() override;

    // Creates the dialog in the holder, shows it and lets the build and the show transition end.
    // before sets the opener's members ahead of run().
    template <typename T>
    T* open(int tag, bool popUp = true, const std::function<void(T*)>& before = nullptr) {
        T* dialog = T::create(mainLayer(), nullptr, tag);
        if (!dialog)
            return nullptr;
        if (before)
            before(dialog);
        dialog->setStates(DialogState::Show, DialogState::Show);
        dialog->setPositions(popUp ? DialogPosition::Above : DialogPosition::Right,
                             DialogPosition::Origin);
        dialog->run();
        testsupport::advance(2.f);
        return dialog;
    }

    // The names of the recorded notifications, in order.
    std::vector<std::string> postedNames() const;
    int countPosted(const std::string& name) const;
    // The ids of the effects played since set-up, in order.
    std::vector<int> playedSounds();
    // The platform's analytics calls with this event name.
    std::vector<testsupport::PlatformCall> events(const std::string& name);
    // Whether some visible label under root shows exactly this text.
    static bool showsText(engine::Node* root, const std::string& text);

    // Renders the running scene in software to the PNG; false when it could not be written.
    bool renderTo(const std::string& path);

    std::vector<Posted> _posted;

private:
    engine::EventListenerCustom* _listener = nullptr;
};
