#pragma once

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/Harness.h"

// A running scene on a 1080 x 1920 screen with the packaged art of "d4", the interface sheet
// loaded and the layout values the game sets for that screen.
class WidgetFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(PAWPAIRS_SOURCE_DIR "Resources/");
        files->setSearchPaths({"d4"});
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "sheets/gui_sheet.plist"))
            << "the packaged resources are missing: build them with scripts/assets";
        ZunNode::initWithVisibleRect(engine::Rect(0.f, 0.f, 1080.f, 1920.f));
        ZunNode::initWithSafeRect(engine::Rect(0.f, 0.f, 960.f, 1440.f), 1.6875f, 0.703125f);
        scene = runScene();
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::FileUtils::getInstance()->setResourceRoot("");
        EngineFixture::TearDown();
    }

    engine::Scene* scene = nullptr;
};
