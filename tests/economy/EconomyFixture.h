#pragma once

// A fresh player's record in a temporary directory for economy tests: the dev settings give the
// record its key, every task bit starts clear, the tables start empty and the server time unknown.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "content/GameData.h"
#include "economy/UserProgressManager.h"
#include "framework/ZUNUserData.h"
#include "framework/ZunConfig.h"
#include "tests/support/Harness.h"

namespace economytest {

class EconomyFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string error;
        ASSERT_TRUE(ZunConfig::getInstance()->loadSettingsFile(
            PAWPAIRS_SOURCE_DIR "config/dev.json", error))
            << error;
        ZUNUserData::getInstance()->reload();
        ZUNUserData::getInstance()->resetLeaderBoard();
        UserProgressManager* p = UserProgressManager::getInstance();
        for (int bit = 0; bit < UserProgressManager::kCount; ++bit)
            p->setTaskCompleted(bit, false);
        GameData::resetData();
        GameData::runningTime = -1;
    }

    void TearDown() override {
        GameData::resetData();
        GameData::runningTime = -1;
        ZUNUserData::getInstance()->resetLeaderBoard();
        EngineFixture::TearDown();
    }

    // Simulates a restart: the record is read back from its file and the bits from the record.
    static void restart() {
        UserProgressManager* p = UserProgressManager::getInstance();
        for (int bit = 0; bit < UserProgressManager::kCount; ++bit)
            p->setTaskCompleted(bit, false);
        ZUNUserData::getInstance()->reload();
        p->readBitSet();
    }

    // One table row of text cells, as the CSV reader makes them.
    static engine::ValueVector row(std::initializer_list<const char*> cells) {
        engine::ValueVector out;
        for (const char* cell : cells)
            out.emplace_back(cell);
        return out;
    }
};

}  // namespace economytest
