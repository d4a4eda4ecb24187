#include "engine/platform/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

void BrowserStorage::persist() {
    // FS.syncfs(false) writes every changed file of the mount in one IndexedDB transaction.
    EM_ASM({
        var state = Module.pawpairsSync || (Module.pawpairsSync = {running : false, again : false});
        function run() {
            state.running = true;
            FS.syncfs(
                false, function(error) {
                    state.running = false;
                    if (error)
                        console.error("pawpairs: saving to IndexedDB failed: " + error);
                    if (state.again) {
                        state.again = false;
                        run();
                    } else {
                        Module.pawpairsSaved = (Module.pawpairsSaved || 0) + 1;
                    }
                });
        }
        if (state.running)
            state.again = true;
        else
            run();
    });
}

bool BrowserStorage::isPersisted(const std::string& path) {
    return path.rfind(kWritableFolder, 0) == 0;
}

#else

void BrowserStorage::persist() {}

bool BrowserStorage::isPersisted(const std::string&) {
    return false;
}

#endif

}  // namespace engine
