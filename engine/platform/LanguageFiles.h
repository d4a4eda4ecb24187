#pragma once

// Some languages' font files are not in the browser's package (they are large and only players
// of those languages need them): the page fetches them when such a language is chosen. Elsewhere
// every file is packaged, so every language is ready at once.

#include <functional>
#include <string>

namespace engine {

struct LanguageFiles {
    // Called on the main thread with true when the files are there, false when they could not
    // be fetched.
    using Done = std::function<void(bool ready)>;

    // True when the language's files are there (always outside the browser).
    static bool ready(const std::string& iso);
    // Calls done(true) at once when the files are there, else fetches them and calls done when
    // they came or the fetch failed (each file is asked for once until it fails).
    static void fetch(const std::string& iso, Done done);
};

}  // namespace engine
