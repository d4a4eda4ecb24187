#pragma once

#include <string>

namespace engine {

// The system clipboard (through SDL; needs the video subsystem, which every window and
// off-screen run starts).
class Clipboard {
public:
    // Puts UTF-8 text on the clipboard; false when there is no clipboard to write to.
    static bool setText(const std::string& text);
    // The clipboard's text; empty when there is none.
    static std::string getText();
};

}  // namespace engine
