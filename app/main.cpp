/*
 * Reads the command line, sets up the desktop services and runs either the game or the engine
 * demo, in a window or as a screenshot run. The order in main matters: the settings path comes
 * first, then the platform side that needs it, the URL opener and audio backend, and last the
 * delegates and the application. These objects are locals of main, so they live until the run has
 * returned. The exit code is that of the run, or 2 for a bad command line.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "FirstScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/scene/Scene.h"
#include "engine/ui/WebView.h"
#include "framework/BuildSettings.h"
#include "framework/ConfigFolder.h"
#include "platform/desktop/DesktopPlatformSide.h"

namespace {

// An empty screenshot name means a windowed run, which uses only the size and the demo flag.
struct Options {
    std::string screenshot;
    bool demo = false;
    float after = 0.f;
    int width = 1080;
    int height = 1920;
    // Key presses a screenshot run plays: SDL key code at a second of virtual time.
    std::vector<std::pair<float, int>> keys;
};

void usage() {
    std::fprintf(
        stderr,
        "usage: pawpairs [--screenshot FILE.png --after SECONDS] [--size WxH] [--demo]\n"
        "                [--key NAME@SECONDS ...] [--gs-fail | --gs-cancel] [--gs-name NAME]\n"
        "  without --screenshot the game opens in a window\n"
        "  --demo shows the engine's demonstration scene instead of the game\n"
        "  --key presses a key (SDL name: Tab, Return, Escape, Down...) at that\n"
        "        second of a screenshot run\n"
        "  --gs-fail, --gs-cancel make the desktop game service fail or cancel sign-in\n"
        "  --gs-name sets the player name of the desktop game service (kept)\n"
        "  PAWPAIRS_CONFIG names the settings file (default: the installed settings.json, else\n"
        "  config/dev.json)\n");
}

bool parseSize(const std::string& text, int& w, int& h) {
    char x = 0;
    int a = 0, b = 0;
    if (std::sscanf(text.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X'))
        return false;
    if (a < 16 || b < 16 || a > 8192 || b > 8192)
        return false;
    // Written only once all checks have passed, so a rejected size leaves the defaults alone.
    w = a;
    h = b;
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so that the loop does not read it as an
        // option. It fails when nothing follows.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty())
                return false;
        } else if (arg == "--after") {
            if (!value(v))
                return false;
            char* end = nullptr;
            o.after = std::strtof(v.c_str(), &end);
            // The whole text must be one number from 0 to 3600. The negated comparison also
            // rejects NaN, for which >= is false.
            if (end == v.c_str() || *end || !(o.after >= 0.f) || o.after > 3600.f)
                return false;
        } else if (arg == "--size") {
            if (!value(v) || !parseSize(v, o.width, o.height))
                return false;
        } else if (arg == "--key") {
            const size_t at = value(v) ? v.rfind('@') : std::string::npos;
            if (at == std::string::npos)
                return false;
            const SDL_Keycode key = SDL_GetKeyFromName(v.substr(0, at).c_str());
            char* end = nullptr;
            const float when = std::strtof(v.c_str() + at + 1, &end);
            if (key == SDLK_UNKNOWN || !end || *end || !(when >= 0.f))
                return false;
            o.keys.emplace_back(when, static_cast<int>(key));
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--gs-fail" || arg == "--gs-cancel") {
            // Read by the desktop platform side.
        } else if (arg == "--gs-name" && i + 1 < argc) {
            // Skips the name so that it is not taken for an option. Without a name the condition
            // above fails and parse returns false.
            ++i;  // read by the desktop platform side
        } else {
            return false;
        }
    }
    return true;
}

// Starts the first scene once the view exists.
class FirstSceneDelegate : public engine::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        engine::Scene* scene = createFirstScene();
        if (!scene)
            return false;
        engine::Director::getInstance()->runWithScene(scene);
        return true;
    }
};

// The desktop platform side with the build's keys kept out of the analytics log.
DesktopPlatformOptions platformOptions(int argc, char** argv, const std::string& settingsPath) {
    DesktopPlatformOptions options;
    applyDesktopPlatformArguments(argc, argv, options);
    BuildSettings settings;
    std::string error;
    if (readBuildSettingsFile(settingsPath, settings, error)) {
        options.secretTexts = {settings.localKey, settings.appSecretKey, settings.apiKey,
                               settings.xorKey};
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    const std::string settingsPath = buildSettingsPath();
    DesktopPlatformSide platform(platformOptions(argc, argv, settingsPath));
    PlatformSide::install(&platform);
    // The lambda holds platform by reference, so platform has to outlive each call of the opener.
    engine::ui::WebView::setUrlOpener([&platform](const std::string& url) {
        platform.openUrl(url);
        return true;
    });
    engine::AudioEngine::setBackend(engine::createDesktopAudioBackend());

    FirstSceneDelegate demo;
    AppDelegate game(settingsPath);
    // Both delegates are built but only one is used. The cast gives the two branches a common
    // type, since pointers to the two classes do not convert to each other.
    engine::ApplicationDelegate* delegate =
        options.demo ? static_cast<engine::ApplicationDelegate*>(&demo) : &game;
    engine::DesktopApplication app(delegate);
    if (!options.screenshot.empty()) {
        app.setScriptedKeys(options.keys);
        int code =
            app.runScreenshot(options.screenshot, options.after, options.width, options.height);
        // Audio is shut down while the platform side and the application still exist; the windowed
        // path below does the same.
        engine::AudioEngine::end();
        return code;
    }
    int code = app.runWindowed("Paw Pairs", options.width, options.height);
    engine::AudioEngine::end();
    return code;
}
