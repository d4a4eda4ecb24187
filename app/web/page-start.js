// Runs in the page before the game starts (emscripten --pre-js).
// - the saves folder /pawpairs is mounted over IndexedDB and read back before main() runs;
// - the site's settings file (settings.json beside the page) is put at /config/settings.json;
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/pawpairs");
  FS.mount(IDBFS, {}, "/pawpairs");
  addRunDependency("pawpairs-saves");
  FS.syncfs(true, function (error) {
    if (error) console.error("pawpairs: cannot read the saved games: " + error);
    removeRunDependency("pawpairs-saves");
  });

  addRunDependency("pawpairs-settings");
  fetch("settings.json", { cache: "no-store" })
    .then(function (r) { return r.ok ? r.arrayBuffer() : null; })
    .then(function (bytes) {
      if (bytes) FS.writeFile("/config/settings.json", new Uint8Array(bytes));
    })
    .catch(function () {})
    .then(function () { removeRunDependency("pawpairs-settings"); });
});

// The page's questions to the game (tests, benchmark): JSON answers, boxes in canvas pixels
// turned into page (CSS) pixels.
Module["pawpairsFrameCount"] = function () { return Module["pawpairsFrames"] || 0; };
(function count() { Module["pawpairsFrames"] = (Module["pawpairsFrames"] || 0) + 1; requestAnimationFrame(count); })();
Module["pawpairs"] = {
  toPage: function (box) {
    var canvas = Module["canvas"];
    var r = canvas.getBoundingClientRect();
    var sx = r.width / canvas.width, sy = r.height / canvas.height;
    if (box && box.w !== undefined) {
      box.cx = r.left + (box.x + box.w / 2) * sx;
      box.cy = r.top + (box.y + box.h / 2) * sy;
    }
    return box;
  },
  state: function () { return JSON.parse(UTF8ToString(Module["_pawpairs_page_state"]())); },
  node: function (tag) { return this.toPage(JSON.parse(UTF8ToString(Module["_pawpairs_node_box"](tag)))); },
  menuItem: function (list, name) {
    var text = Module["ccall"]("pawpairs_menu_item", "number", ["number", "string"], [list, name]);
    var item = JSON.parse(UTF8ToString(text));
    if (item.found) { this.toPage(item); this.toPage(item.list); }
    return item;
  },
  board: function () {
    var self = this;
    return JSON.parse(UTF8ToString(Module["_pawpairs_board"]())).map(function (c) { return self.toPage(c); });
  },
  texts: function (tag) { return JSON.parse(UTF8ToString(Module["_pawpairs_texts"](tag || 0))); },
  saved: function () { return Module["pawpairsSaved"] || 0; }
};

// Browsers start sound only from the player's own touch, click or key, and a phone may suspend
// it again while the page is in the background. Every such input resumes the game's audio when
// it is suspended (not only the first: emscripten's one-time listeners do not cover a later
// suspension). touchend and pointerup are the touch inputs browsers accept for starting sound.
["touchend", "pointerup", "mousedown", "keydown"].forEach(function (name) {
  document.addEventListener(name, function () {
    var sdl = Module["SDL2"];
    var audio = sdl && sdl.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
  }, { capture: true, passive: true });
});
