#pragma once

// The game booted offline up to its main menu, with helpers to open the shop, the profile and
// the messages and to read what they show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelloWorld.h"
#include "content/GameData.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNUserData.h"
#include "tests/support/GameApp.h"
#include "widgets/ScrollPage.h"

namespace onlinetest {

inline std::string okBody(const std::string& dataJson) {
    return "{\"error\":0,\"data\":" + dataJson + "}";
}

inline std::string signedHeaders(const std::string& prefix, const std::string& body) {
    return "{\"X-Zun-Hash\":\"" + ZUNApiService::getInstance()->getZunHashForData(prefix + body) +
           "\"}";
}

class OnlineScreensTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameData::storeDoc.SetObject();  // no products until the platform store answers
        boot();
        testsupport::advance(0.2f);
        platform().respond("_net_check_urlloading", -117);
        testsupport::advance(3.f);
        platform().clearCalls();
    }

    // A backend user, so that leaderboard requests go out.
    void givePlayer() {
        ZUNUserData* user = ZUNUserData::getInstance();
        user->setIntForKey("uid", 5, false);
        user->setIntForKey("version", 3, false);
        user->save();
    }

    // Creates the dialog as the main menu does, lets it build and show.
    template <typename T>
    T* open(int tag, int page = 0) {
        T* dialog = dynamic_cast<T*>(holder()->getChildByTag(tag));
        if (!dialog)
            dialog = T::create(mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), tag);
        if (!dialog)
            return nullptr;
        if (page)
            dialog->setShowContent(page);
        dialog->setStates(DialogState::Show, DialogState::Show);
        dialog->setPositions(DialogPosition::Right, DialogPosition::Origin);
        dialog->run();
        testsupport::advance(1.5f);
        return dialog;
    }

    // The rows of a page's list, bottom-most first as they were added.
    static std::vector<engine::Node*> rowsOf(engine::Node* container) {
        auto* page = dynamic_cast<ScrollPage*>(container->getChildByTag(NodeTag::ScrollPage));
        if (!page)
            return {};
        engine::Node* block = page->getChildByName("content");
        return block ? block->getChildren() : std::vector<engine::Node*>{};
    }

    // The texts of a row's labels in the order they were added.
    static std::vector<std::string> labelsOf(const engine::Node* row) {
        std::vector<std::string> texts;
        for (const engine::Node* child : row->getChildren()) {
            if (auto* label = dynamic_cast<const engine::Label*>(child))
                texts.push_back(label->getString());
        }
        return texts;
    }

    static std::vector<engine::Node*> allWithTag(engine::Node* root, int tag) {
        std::vector<engine::Node*> found;
        collect(root, tag, found);
        return found;
    }

private:
    static void collect(engine::Node* node, int tag, std::vector<engine::Node*>& found) {
        if (node->getTag() == tag)
            found.push_back(node);
        for (engine::Node* child : node->getChildren())
            collect(child, tag, found);
    }
};

}  // namespace onlinetest
