#pragma once

// The page's own JavaScript functions (page-library.js) the game calls.

// Makes emscripten's audio helpers, which SDL's browser audio calls by name, part of the page.
void includePageAudioHelpers();
