#pragma once

// Shared pieces of the configuration tests: test-only settings (never the development file's
// keys) and a fixture that points the engine's file access at a fresh temporary resource root.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "framework/BuildSettings.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"

namespace testsettings {

inline BuildSettings makeSettings() {
    BuildSettings s;
    s.features = 117760;
    s.localKey = "1f2e3d4c5b6a7980";
    s.appSecretKey = "00112233445566778899aabbccddeeff";
    s.apiUrl = "http://127.0.0.1:8765/v3";
    s.apiKey = "0123456789abcdef0123456789abcdef";
    s.releaseVersion = "1.2";
    s.socialAppId = "123456789012345";
    s.workDir = "mydir";
    s.storeType = 1;
    s.appId = 3;
    s.appVersion = 1;
    s.conversionId = "987654321";
    s.conversionLabel = "abcDEF0123456789xyz";
    s.conversionValue = 1;
    s.xorKey = "0102030405060708";
    return s;
}

// localKey XOR xorKey and appSecretKey XOR xorKey of makeSettings, worked out by hand.
inline const char* kWorkingLocalKeyHex = "1e2c3e485e6c7e88";
inline const char* kWorkingSecretHex = "011321374153617f899ba9bfc9dbe9f7";

// The stored form of a packaged file: zero-padded, DES-ECB under the working local key.
inline std::string encryptForPackage(const std::string& plain) {
    return des(hexToString(kWorkingLocalKeyHex), plain, 1, DesModeEcb, "", DesPadZero);
}

// Gives each test an empty resource root (so no real packaged file is found) and restores the
// engine's file access and the configuration afterwards.
class ResourceRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        _savedRoot = files->getResourceRoot();
        _savedPaths = files->getSearchPaths();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pawpairs-cfg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        std::filesystem::create_directories(_root / "docs");
        files->setResourceRoot(_root.string());
        files->setSearchPaths({});
    }

    void TearDown() override {
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(_savedRoot);
        files->setSearchPaths(_savedPaths);
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }

    void writeResource(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = _root / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Applies the test settings (which also reloads the product table from this root).
    void applySettings(const BuildSettings& s = makeSettings()) {
        ZunConfig::getInstance()->setKeys(s);
    }

    std::filesystem::path _root;

private:
    std::string _savedRoot;
    std::vector<std::string> _savedPaths;
};

}  // namespace testsettings
