// What the page can ask the running game, for the browser tests and the load benchmark: which
// screens are open, the player's counters, and where a node or a card is shown on the canvas
// (in canvas pixels). Read-only: nothing here changes the game. Answers are JSON texts that stay
// valid until the next call.

#include <emscripten.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "framework/ZUNUserData.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

std::string& answerText() {
    static std::string text;
    return text;
}

const char* answer(const rapidjson::StringBuffer& buffer) {
    answerText() = buffer.GetString();
    return answerText().c_str();
}

engine::Node* findTag(engine::Node* node, int tag) {
    if (!node)
        return nullptr;
    if (node->getTag() == tag)
        return node;
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = findTag(child, tag))
            return found;
    }
    return nullptr;
}

bool shown(const engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

engine::Node* dialogHolder() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? findTag(scene, 9999) : nullptr;
}

// The node's box in canvas pixels (origin top-left) and whether it is shown.
void writeBox(Writer& w, const engine::Node* node) {
    auto* renderer =
        dynamic_cast<engine::SdlRenderer*>(engine::Director::getInstance()->getRenderer());
    const engine::Size s = node->getContentSize();
    engine::Vec2 a = node->convertToWorldSpace(engine::Vec2::ZERO);
    engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(s.width, s.height));
    if (renderer) {
        a = renderer->worldToOutput(a);
        b = renderer->worldToOutput(b);
    }
    w.Key("x");
    w.Double(std::min(a.x, b.x));
    w.Key("y");
    w.Double(std::min(a.y, b.y));
    w.Key("w");
    w.Double(std::abs(b.x - a.x));
    w.Key("h");
    w.Double(std::abs(b.y - a.y));
    w.Key("shown");
    w.Bool(shown(node));
}

}  // namespace

extern "C" {

// {"dialogs": [tags], "input": bool, "coins", "energy", "trophies", "uid" (the backend's
// player, 0 before one is known), "language", "stars"}
EMSCRIPTEN_KEEPALIVE const char* pawpairs_page_state() {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("dialogs");
    w.StartArray();
    engine::Node* holder = dialogHolder();
    if (holder) {
        for (engine::Node* child : holder->getChildren())
            w.Int(child->getTag());
    }
    w.EndArray();
    w.Key("input");
    w.Bool(engine::Director::getInstance()->getEventDispatcher()->isEnabled());
    CoinsManager* coins = CoinsManager::getInstance();
    w.Key("coins");
    w.Int(coins->getCoins());
    w.Key("energy");
    w.Int(coins->getEnergy());
    w.Key("trophies");
    w.Int(coins->getTrophies());
    w.Key("uid");
    w.Int(ZUNUserData::getInstance()->getIntForKey("uid", 0));
    w.Key("language");
    w.Int(ZUNUserData::getInstance()->getIntForKey("_user_data_language", 0));
    auto* result =
        holder ? dynamic_cast<WinDialog*>(holder->getChildByTag(DialogTag::WinDialog)) : nullptr;
    w.Key("stars");
    w.Int(result ? result->getStarsShown() : -1);
    w.EndObject();
    return answer(buffer);
}

// The first node of the running scene with the tag: {"found": bool, x, y, w, h, shown}.
EMSCRIPTEN_KEEPALIVE const char* pawpairs_node_box(int tag) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    engine::Node* node = findTag(engine::Director::getInstance()->getRunningScene(), tag);
    w.Key("found");
    w.Bool(node != nullptr);
    if (node)
        writeBox(w, node);
    w.EndObject();
    return answer(buffer);
}

// An item of the main menu's list of sets (list 0) or of modes (list 1) by its name.
EMSCRIPTEN_KEEPALIVE const char* pawpairs_menu_item(int list, const char* name) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    engine::Node* holder = dialogHolder();
    auto* menu =
        holder ? dynamic_cast<MainDialog*>(holder->getChildByTag(DialogTag::MainDialog)) : nullptr;
    engine::Node* panel =
        menu ? (list == 0 ? menu->getSetsPanel() : menu->getModesPanel()) : nullptr;
    auto* page =
        panel ? dynamic_cast<engine::ui::ScrollView*>(panel->getChildByTag(NodeTag::ScrollPage))
              : nullptr;
    engine::Node* block = page ? page->getChildByName("content") : nullptr;
    engine::Node* item = nullptr;
    if (block && name) {
        for (engine::Node* node : block->getChildren()) {
            if (node->getName() == name)
                item = node;
        }
    }
    w.Key("found");
    w.Bool(item != nullptr);
    if (item) {
        writeBox(w, item);
        w.Key("list");
        w.StartObject();
        writeBox(w, page);
        w.EndObject();
    }
    w.EndObject();
    return answer(buffer);
}

// The texts of the labels shown under the node with the tag (the running scene for 0).
EMSCRIPTEN_KEEPALIVE const char* pawpairs_texts(int tag) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartArray();
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    engine::Node* root = tag == 0 ? scene : findTag(scene, tag);
    std::vector<engine::Node*> pending;
    if (root && shown(root))
        pending.push_back(root);
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        if (auto* label = dynamic_cast<engine::Label*>(node))
            w.String(label->getString().c_str());
        for (engine::Node* child : node->getChildren()) {
            if (child->isVisible())
                pending.push_back(child);
        }
    }
    w.EndArray();
    return answer(buffer);
}

// The cards on the board: [{"tag", "face", x, y, w, h, shown}], empty without a board.
EMSCRIPTEN_KEEPALIVE const char* pawpairs_board() {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartArray();
    engine::Node* holder = dialogHolder();
    auto* board =
        holder ? dynamic_cast<GameDialog*>(holder->getChildByTag(DialogTag::GameDialog)) : nullptr;
    if (board) {
        const auto& faces = board->getCardFaces();
        for (int tag : board->getCardTags()) {
            engine::Node* card = board->getCard(tag);
            const size_t index = static_cast<size_t>(tag - 1000);
            if (!card || index >= faces.size())
                continue;
            w.StartObject();
            w.Key("tag");
            w.Int(tag);
            w.Key("face");
            w.String(faces[index].c_str());
            writeBox(w, card);
            w.EndObject();
        }
    }
    w.EndArray();
    return answer(buffer);
}

}  // extern "C"
