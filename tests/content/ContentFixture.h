/*
 * Points the shared FileUtils singleton at a folder under the writable directory for the length of
 * a test, then puts the old root and search paths back. Tests fill that folder through
 * writeResource and thin it out through removeResource, both taking names relative to _root.
 */
#pragma once

// A clean engine with the test settings applied and an empty temporary resource root, so a test
// decides every packaged file it reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "framework/ZunConfig.h"
#include "tests/framework/TestSettings.h"
#include "tests/support/Harness.h"

namespace contenttest {

class ContentFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* files = engine::FileUtils::getInstance();
        _savedRoot = files->getResourceRoot();
        _savedPaths = files->getSearchPaths();
        // The trailing slash is needed because resource names are appended directly.
        _root = writableDir() + "resources/";
        std::filesystem::create_directories(_root);
        files->setResourceRoot(_root);
        files->setSearchPaths({});
        ZunConfig::getInstance()->setKeys(testsettings::makeSettings());
    }

    void TearDown() override {
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(_savedRoot);
        files->setSearchPaths(_savedPaths);
        EngineFixture::TearDown();
    }

    // Creates the folders in the name and replaces an existing file. Binary mode and the explicit
    // length keep line endings and zero bytes as given.
    void writeResource(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = _root + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void removeResource(const std::string& name) { std::filesystem::remove(_root + name); }

    std::string _root;

private:
    std::string _savedRoot;
    std::vector<std::string> _savedPaths;
};

}  // namespace contenttest
