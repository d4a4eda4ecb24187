/*
 * Forwards a plain C++ call to a C-linkage function.
 */
#include "PageLibrary.h"

// C linkage keeps this name unmangled for the linker.
extern "C" void pawpairs_include_audio_helpers();

void includePageAudioHelpers() {
    pawpairs_include_audio_helpers();
}
