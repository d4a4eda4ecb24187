#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Geometry.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace testsupport {

constexpr float kFrame = 1.f / 60.f;

// A clean engine for one test: a fresh director state, a 1080 x 1920 view (or the size a
// fixture sets in its constructor), a temporary writable directory (removed afterwards), a fixed
// random seed and an empty key-value store.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The view's size; called before SetUp (a landscape screen, say).
    void setViewSize(const engine::Size& size) { _viewSize = size; }

    // Makes a scene, runs it and steps one frame so that it has entered.
    engine::Scene* runScene();
    const std::string& writableDir() const { return _writableDir; }

private:
    std::string _writableDir;
    engine::Size _viewSize{1080.f, 1920.f};
};

// Steps the director in exact frames of kFrame (the last step takes the remainder).
void advance(float seconds, float frame = kFrame);
// Steps whole frames.
void advanceFrames(int frames, float frame = kFrame);

// Touch injection in world coordinates. Every touch gets a new id unless one is given.
void touchBegin(const engine::Vec2& point, int id = 1);
void touchMove(const engine::Vec2& point, int id = 1);
void touchEnd(const engine::Vec2& point, int id = 1);
void touchCancel(const engine::Vec2& point, int id = 1);
void tap(const engine::Vec2& point);
// Taps the centre of a node's bounding box in world space.
void tap(const engine::Node* node);
// Presses at from, moves in `steps` even steps to to, and releases there.
void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 5);
engine::Vec2 worldCenter(const engine::Node* node);
// The node's content rectangle in world space (for nodes that are not rotated).
engine::Rect worldBox(const engine::Node* node);

// Key and game-controller input as SDL delivers it (SDL_KEYDOWN with the key code and
// modifiers, SDL_CONTROLLERBUTTONDOWN with an SDL_GameControllerButton), through the same
// translation the desktop loop uses. Only presses are sent; releases do nothing in the game.
void pressKey(int sdlKeycode, int sdlModifiers = 0);
// Typed text as SDL's text input delivers it (for a text entry in the running scene).
void typeText(const std::string& text);
void pressControllerButton(int sdlControllerButton);
// A file dropped on the window (SDL_DROPFILE), through the desktop loop's handling.
void dropFile(const std::string& path);

// Follows child tags from root: {30012, 20001} is root->getChildByTag(30012)->getChildByTag(20001).
engine::Node* findByTagPath(engine::Node* root, const std::vector<int>& tags);
// Depth-first search for the first node with the tag or name, root included.
engine::Node* findByTag(engine::Node* root, int tag);
engine::Node* findByName(engine::Node* root, const std::string& name);

// One line per node, indented by depth: description, tag, name, position, visibility.
std::string dumpTree(const engine::Node* root);
// The descriptions of every visible node whose description holds text (labels), in draw order.
std::vector<std::string> visibleTexts(const engine::Node* root);

}  // namespace testsupport
