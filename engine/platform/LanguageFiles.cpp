#include "engine/platform/LanguageFiles.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

// The page's start-up script keeps the lists and fetches (Module.pawpairsLanguageFiles).
extern "C" EMSCRIPTEN_KEEPALIVE void pawpairs_language_files_done(LanguageFiles::Done* done,
                                                                  int ready) {
    (*done)(ready != 0);
    delete done;
}

bool LanguageFiles::ready(const std::string& iso) {
    return EM_ASM_INT({ return Module.pawpairsLanguageFiles.ready(UTF8ToString($0)) ? 1 : 0; },
                      iso.c_str()) != 0;
}

void LanguageFiles::fetch(const std::string& iso, Done done) {
    if (ready(iso)) {
        done(true);
        return;
    }
    // The callback travels through the page as a pointer and is deleted when it has run.
    auto* pending = new Done(std::move(done));
    EM_ASM(
        {
            Module.pawpairsLanguageFiles.fetch(UTF8ToString($0))
                .then(
                    function() { return 1; },
                    function(error) {
                        console.error("pawpairs: " + error);
                        return 0;
                    })
                .then(function(ready) { Module._pawpairs_language_files_done($1, ready); });
        },
        iso.c_str(), pending);
}

#else

bool LanguageFiles::ready(const std::string&) {
    return true;
}

void LanguageFiles::fetch(const std::string&, Done done) {
    done(true);
}

#endif

}  // namespace engine
