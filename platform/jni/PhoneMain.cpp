// The entry point SDL calls on a phone once its activity is up (SDL_main, looked up by name in
// the game's library): the game with the JNI platform side, SDL's audio, and the packaged
// content, in SDL's window and frame loop. "--screenshot FILE --after SECONDS" renders off
// screen instead, so the library can be run where no phone is.

#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AppDelegate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/platform/DesktopApplication.h"
#include "platform/jni/JniPlatformSide.h"
#include "platform/jni/PhoneSettings.h"

extern "C" JNIEXPORT int SDL_main(int argc, char* argv[]) {
    std::string screenshot;
    float after = 0.f;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        char* end = nullptr;
        bool ok = *value != '\0';
        if (ok && arg == "--screenshot") {
            screenshot = value;
        } else if (ok && arg == "--after") {
            after = std::strtof(value, &end);
            ok = *end == '\0' && after >= 0.f;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "Paw Pairs: bad argument %s %s\n", arg.c_str(), value);
            return 2;
        }
    }
    installJniPlatformSide();
    engine::AudioEngine::setBackend(engine::createDesktopAudioBackend());
    AppDelegate game(phoneSettingsName());
    int code = 0;
    {
        engine::DesktopApplication app(&game);
        code = screenshot.empty() ? app.runWindowed("Paw Pairs", 1080, 1920)
                                  : app.runScreenshot(screenshot, after, 1080, 1920);
    }
    engine::AudioEngine::end();
    return code;
}
