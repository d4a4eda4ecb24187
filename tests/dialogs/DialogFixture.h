#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/Harness.h"

namespace dialogtest {

inline double now() {
    return engine::Director::getInstance()->getTotalTime();
}

inline bool inputEnabled() {
    return engine::Director::getInstance()->getEventDispatcher()->isEnabled();
}

// Stands in for the main scene's layer: the target of every dialog, with a button callback.
class TestTarget : public engine::Layer {
public:
    static TestTarget* create() {
        auto* target = new TestTarget();
        target->init();
        target->autorelease();
        return target;
    }
    void onDialogButton(engine::Ref* sender) { senders.push_back(sender); }
    std::vector<engine::Ref*> senders;
};

// A dialog with a content build of `buildSteps` steps that records what the base calls.
// Like the real screens it gives input back 0.1 s after a Show or Unhide transition and after
// being activated again.
class TestDialog : public Dialog {
public:
    static TestDialog* create(engine::Ref* target, DialogCallback callback, int tag) {
        return finishCreate(new TestDialog(), target, callback, tag);
    }

    void onEnter() override {
        Dialog::onEnter();
        scheduleContentBuild();
    }
    void onExit() override {
        record("exit");
        Dialog::onExit();
    }
    void updateme(float dt) override {
        buildTimes.push_back(now());
        buildDeltas.push_back(dt);
        if (_buildStep + 1 >= buildSteps)
            finishContentBuild();
        else
            ++_buildStep;
    }
    void preShowHideHandler(DialogState::Type state) override {
        preStates.push_back(state);
        preTimes.push_back(now());
        record("pre " + std::to_string(state));
    }
    void postShowHideHandler(DialogState::Type state) override {
        postStates.push_back(state);
        postTimes.push_back(now());
        record("post " + std::to_string(state));
        if (state == DialogState::Show || state == DialogState::Unhide ||
            state == DialogState::Activate)
            setDialogTouchEnabled(true, 0.1f);
    }
    void onNotification(engine::EventCustom*) override {}

    // Exposed for the tests of the protected parts.
    using Dialog::addCustomListener;
    using Dialog::finishContentBuild;

    void record(const std::string& what) {
        if (log)
            log->push_back(std::to_string(getTag()) + " " + what);
    }

    std::vector<std::string>* log = nullptr;
    int buildSteps = 3;
    std::vector<double> buildTimes;
    std::vector<float> buildDeltas;
    std::vector<int> preStates, postStates;
    std::vector<double> preTimes, postTimes;
};

// A running scene holding a target layer (tag 101) with a dialog holder (tag 9999) in it, and
// layout values for a 1080 x 1920 screen.
class DialogFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ZunNode::initWithVisibleRect(engine::Rect(0.f, 0.f, 1080.f, 1920.f));
        ZunNode::initWithSafeRect(engine::Rect(0.f, 0.f, 1080.f, 1920.f), 1.f, 1.f);
        scene = runScene();
        target = TestTarget::create();
        scene->addChild(target, 0, NodeTag::MainLayer);
        holder = engine::Layer::create();
        target->addChild(holder, NodeTag::DialogHolder, NodeTag::DialogHolder);
    }

    DialogCallback callback() const { return dialogCallback(&TestTarget::onDialogButton); }

    TestDialog* makeDialog(int tag, int steps = 3) {
        TestDialog* dialog = TestDialog::create(target, callback(), tag);
        if (dialog) {
            dialog->log = &log;
            dialog->buildSteps = steps;
        }
        return dialog;
    }

    // A dialog whose content build has completed.
    TestDialog* makeBuiltDialog(int tag) {
        TestDialog* dialog = makeDialog(tag, 1);
        testsupport::advance(0.06f);
        EXPECT_EQ(dialog->getBuildStep(), -1);
        return dialog;
    }

    // Steps frames until pred holds (at most `limit` seconds); the seconds stepped.
    static float secondsUntil(const std::function<bool()>& pred, float limit = 3.f) {
        int frames = 0;
        while (!pred() && frames * testsupport::kFrame < limit) {
            testsupport::advanceFrames(1);
            ++frames;
        }
        return frames * testsupport::kFrame;
    }

    int indexInHolder(const engine::Node* node) const {
        const auto& children = holder->getChildren();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == node)
                return static_cast<int>(i);
        }
        return -1;
    }

    engine::Scene* scene = nullptr;
    TestTarget* target = nullptr;
    engine::Layer* holder = nullptr;
    std::vector<std::string> log;
};

}  // namespace dialogtest
