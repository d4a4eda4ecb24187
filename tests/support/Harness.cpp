/*
 * Drives the engine without a window or renderer, so a test can step time, inject input and
 * inspect the node tree. The fixture resets the engine's shared state before and after each test,
 * and time moves only when a helper runs the director's main loop. Touches go straight to the
 * event dispatcher, while keys, text, controller buttons and dropped files are built as SDL events
 * and handed to the engine's handlers. Held touches live in one list shared by the touch helpers,
 * which links a move or an end to its beginning by id.
 */
#include "tests/support/Harness.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/RandomHelper.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileDrop.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"

namespace testsupport {

using engine::Director;
using engine::EventTouch;
using engine::Node;
using engine::Touch;
using engine::Vec2;

namespace {

// One static view serves all tests. SetUp assigns a new value into it, so the pointer held by the
// director keeps a valid address.
engine::GLView& testView() {
    static engine::GLView view(engine::Size(1080.f, 1920.f));
    return view;
}

// Touches being held, by id, so that moves report the previous location.
std::vector<Touch>& activeTouches() {
    static std::vector<Touch> touches;
    return touches;
}

// Finds the held touch with this id, or starts one at the point. The reference is good only until
// the list next grows or shrinks.
Touch& touchFor(int id, const Vec2& point) {
    for (Touch& t : activeTouches()) {
        if (t.getID() == id)
            return t;
    }
    activeTouches().emplace_back(id, point);
    return activeTouches().back();
}

void send(EventTouch::EventCode code, const Vec2& point, int id) {
    Touch& touch = touchFor(id, point);
    if (code != EventTouch::EventCode::BEGAN)
        touch.moveTo(point);
    // The event points to this copy, because the held touch may be erased below. An ended or
    // cancelled touch leaves the list before dispatch, so the id is free again even if a handler
    // sends another touch.
    Touch copy = touch;
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        auto& list = activeTouches();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->getID() == id) {
                list.erase(it);
                break;
            }
        }
    }
    EventTouch event(code, &copy);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

void EngineFixture::SetUp() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/pawpairs-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    // A failed assertion returns from SetUp here, before a null path could be used.
    ASSERT_NE(dir, nullptr);
    _writableDir = std::string(dir) + "/";
    engine::FileUtils::getInstance()->setWritablePath(_writableDir);
    engine::UserDefault::resetForTests(_writableDir);
    // The three generators keep separate states, so each needs its own seed for a run to be
    // repeatable.
    engine::RandomHelper::seed(12345);
    std::srand(12345);
    srand48(12345);
    activeTouches().clear();
    // The size is assigned before the director gets the view, so the director sees this test's
    // dimensions from the start.
    testView() = engine::GLView(_viewSize);
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(&testView());
    director->setRenderer(nullptr);
}

void EngineFixture::TearDown() {
    Director::getInstance()->reset();
    activeTouches().clear();
    engine::FileUtils::getInstance()->setWritablePath("");
    engine::UserDefault::resetForTests("");
    // With an error code argument remove_all reports failure instead of throwing, so a leftover
    // directory does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(_writableDir, ignored);
}

engine::Scene* EngineFixture::runScene() {
    engine::Scene* scene = engine::Scene::create();
    Director::getInstance()->runWithScene(scene);
    advanceFrames(1);
    return scene;
}

void advance(float seconds, float frame) {
    Director* director = Director::getInstance();
    // Count whole frames first so that rounding never adds or drops a frame.
    const int whole = static_cast<int>(seconds / frame + 1e-4f);
    for (int i = 0; i < whole; ++i)
        director->mainLoop(frame);
    // For 0.025 s at 1/60 s, one whole frame runs and a step of about 0.0083 s follows. The small
    // tolerance above counts a quotient like 59.99999 as 60; the remainder is then about zero or
    // slightly negative and adds no step.
    const float rest = seconds - whole * frame;
    if (rest > 1e-6f)
        director->mainLoop(rest);
}

void advanceFrames(int frames, float frame) {
    for (int i = 0; i < frames; ++i)
        Director::getInstance()->mainLoop(frame);
}

void touchBegin(const Vec2& point, int id) {
    send(EventTouch::EventCode::BEGAN, point, id);
}
void touchMove(const Vec2& point, int id) {
    send(EventTouch::EventCode::MOVED, point, id);
}
void touchEnd(const Vec2& point, int id) {
    send(EventTouch::EventCode::ENDED, point, id);
}
void touchCancel(const Vec2& point, int id) {
    send(EventTouch::EventCode::CANCELLED, point, id);
}

// No frame runs between press and release, so scheduled work does not advance during a tap.
void tap(const Vec2& point) {
    touchBegin(point);
    touchEnd(point);
}

Vec2 worldCenter(const Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2.f, size.height / 2.f));
}

engine::Rect worldBox(const Node* node) {
    const engine::Size s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(s.width, s.height));
    // A mirrored node swaps its corners, so the smaller coordinates become the origin. Corners
    // (300,50) and (100,150) give origin (100,50) and size 200 by 100.
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                        std::abs(b.y - a.y));
}

void tap(const Node* node) {
    tap(worldCenter(node));
}

void drag(const Vec2& from, const Vec2& to, int steps) {
    touchBegin(from);
    for (int i = 1; i <= steps; ++i) {
        // From (0,0) to (100,0) in 5 steps the moves land at x = 20, 40, 60, 80 and 100. With zero
        // steps the loop is skipped, so there is no division by zero and only press and release
        // are sent.
        float f = static_cast<float>(i) / steps;
        touchMove(from + (to - from) * f);
    }
    touchEnd(to);
}

// An empty path returns root itself; a null root or a missing child on the way gives nullptr.
Node* findByTagPath(Node* root, const std::vector<int>& tags) {
    Node* node = root;
    for (int tag : tags) {
        if (!node)
            return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

// A node is tested before its children, and hidden nodes are searched too.
Node* findByTag(Node* root, int tag) {
    if (!root)
        return nullptr;
    if (root->getTag() == tag)
        return root;
    for (Node* child : root->getChildren()) {
        if (Node* found = findByTag(child, tag))
            return found;
    }
    return nullptr;
}

Node* findByName(Node* root, const std::string& name) {
    if (!root)
        return nullptr;
    if (root->getName() == name)
        return root;
    for (Node* child : root->getChildren()) {
        if (Node* found = findByName(child, name))
            return found;
    }
    return nullptr;
}

namespace {
// Hidden nodes are marked but still printed with their children, unlike in textsInto.
void dumpInto(const Node* node, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node->describe();
    if (node->getTag() != engine::kInvalidTag)
        out << " tag=" << node->getTag();
    if (!node->getName().empty())
        out << " name=" << node->getName();
    char pos[64];
    std::snprintf(pos, sizeof pos, " pos=(%.1f,%.1f)", node->getPositionX(), node->getPositionY());
    out << pos;
    if (!node->isVisible())
        out << " hidden";
    out << "\n";
    for (const Node* child : node->getChildren())
        dumpInto(child, depth + 1, out);
}

void textsInto(const Node* node, std::vector<std::string>& out) {
    // A hidden node hides its whole subtree, even children whose own flag is visible.
    if (!node->isVisible())
        return;
    std::string d = node->describe();
    auto quote = d.find('"');
    if (quote != std::string::npos) {
        // Searching from the back keeps quotes inside the text: a description ending in "say "hi""
        // yields say "hi". A single quote mark makes both positions equal and adds nothing.
        auto end = d.rfind('"');
        if (end > quote)
            out.push_back(d.substr(quote + 1, end - quote - 1));
    }
    for (const Node* child : node->getChildren())
        textsInto(child, out);
}
}  // namespace

std::string dumpTree(const Node* root) {
    std::ostringstream out;
    if (root)
        dumpInto(root, 0, out);
    return out.str();
}

std::vector<std::string> visibleTexts(const Node* root) {
    std::vector<std::string> out;
    if (root)
        textsInto(root, out);
    return out;
}

// Calls the handler directly instead of using SDL's event queue, so the key has been handled when
// this returns.
void pressKey(int sdlKeycode, int sdlModifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sdlKeycode;
    event.key.keysym.mod = static_cast<Uint16>(sdlModifiers);
    engine::SdlInput().handleEvent(event);
}

void typeText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event holds a fixed-size buffer, so longer text is cut to fit with its terminating null;
    // send long text in several calls.
    SDL_strlcpy(event.text.text, text.c_str(), sizeof event.text.text);
    engine::SdlInput().handleEvent(event);
}

void dropFile(const std::string& path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(path.c_str());  // freed by the handler, as SDL's own copy is
    engine::dispatchFileDrop(event);
}

void pressControllerButton(int sdlControllerButton) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.state = SDL_PRESSED;
    event.cbutton.button = static_cast<Uint8>(sdlControllerButton);
    engine::SdlInput().handleEvent(event);
}

}  // namespace testsupport
