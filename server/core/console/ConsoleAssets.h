#pragma once

// The console's pages, style sheet and scripts, embedded in the server when it is built from the
// files of server/console/.

#include <string_view>

namespace server {

struct ConsoleAsset {
    std::string_view contentType;
    std::string_view body;
};

// The asset named by its file name with a leading "/" ("/console.css"); null when none.
const ConsoleAsset* findConsoleAsset(std::string_view name);

}  // namespace server
