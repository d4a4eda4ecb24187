// The game in a web page. The page's start-up script has mounted the saves folder over
// IndexedDB and read it back, and put the site's settings file at /config/settings.json (the
// packaged development settings are the fallback); the packaged resources sit under /Resources/.

#include <cstdio>
#include <string>

#include <emscripten.h>

#include "AppDelegate.h"
#include "PageLibrary.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/platform/BrowserStorage.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/WebView.h"
#include "framework/BuildSettings.h"
#include "framework/ConfigFolder.h"
#include "platform/desktop/DesktopPlatformSide.h"

namespace {

constexpr const char* kSiteSettings = "/config/settings.json";

// The site's settings when the page found them, else the packaged development file.
std::string settingsPath() {
    if (engine::FileUtils::getInstance()->isFileExist(kSiteSettings))
        return kSiteSettings;
    return buildSettingsPath();
}

}  // namespace

int main() {
    engine::FileUtils::getInstance()->setWritablePath(engine::BrowserStorage::kWritableFolder);
    const std::string settings = settingsPath();

    // Kept for the page's life: main returns into the browser without destroying them.
    static DesktopPlatformOptions options;
    BuildSettings keys;
    std::string error;
    if (readBuildSettingsFile(settings, keys, error))
        options.secretTexts = {keys.localKey, keys.appSecretKey, keys.apiKey, keys.xorKey};
    else
        std::fprintf(stderr, "Paw Pairs: %s\n", error.c_str());
    static DesktopPlatformSide platform(options);
    PlatformSide::install(&platform);
    engine::ui::WebView::setUrlOpener([](const std::string& url) {
        platform.openUrl(url);
        return true;
    });
    includePageAudioHelpers();
    engine::AudioEngine::setBackend(engine::createDesktopAudioBackend());

    static AppDelegate game(settings);
    static engine::DesktopApplication app(&game);
    return app.runInBrowser("Paw Pairs") ? 0 : 1;
}
