// Functions of the page that the game's C++ code calls (emscripten --js-library).
mergeInto(LibraryManager.library, {
  // Browsers start sound only after the player's first touch, click or key: SDL's audio calls
  // emscripten's helper that resumes its audio context then. Calling this once makes the
  // helper (and the dynCall SDL's audio callback uses) part of the page.
  pawpairs_include_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  pawpairs_include_audio_helpers: function () {},
});
