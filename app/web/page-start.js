// Runs in the page before the game starts (emscripten --pre-js).
// - the saves folder /pawpairs is mounted over IndexedDB and read back before main() runs;
// - the site's settings file (settings.json beside the page) is put at /config/settings.json;
// - the font files only some languages need (script-pages.json lists them by language) are
//   fetched apart: the saved language's before main(), another's when a player picks it.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/pawpairs");
  FS.mount(IDBFS, {}, "/pawpairs");
  addRunDependency("pawpairs-saves");
  addRunDependency("pawpairs-script-pages");
  FS.syncfs(true, function (error) {
    if (error) console.error("pawpairs: cannot read the saved games: " + error);
    removeRunDependency("pawpairs-saves");
    pawpairsScriptPages();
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

// The language the saves hold (the engine's key-value file keeps its index under "lang"), as
// the game's language codes; "en" when there is none.
function pawpairsSavedLanguage() {
  var codes = ["en", "cs", "bg", "hr", "hu", "ro", "sk", "sl", "sr", "es", "it", "de", "fr", "nl", "zh", "ko"];
  try {
    var text = FS.readFile("/pawpairs/UserDefault.xml", { encoding: "utf8" });
    var m = /<key>lang<\/key>\s*<integer>(\d+)<\/integer>/.exec(text);
    if (m && codes[+m[1]]) return codes[+m[1]];
  } catch (e) {}
  return "en";
}

// The font files of the languages that need their own (script-pages.json lists them): the game
// asks whether a language's files are here before it shows that language, and has them fetched
// when they are not (engine::LanguageFiles). Each file is fetched once; a failed one is asked
// for again on the next try.
Module["pawpairsLanguageFiles"] = {
  lists: {},
  files: {},  // name -> "done" or the promise of its fetch
  ready: function (lang) {
    var files = this.files;
    return (this.lists[lang] || []).every(function (name) { return files[name] === "done"; });
  },
  fetch: function (lang) {
    var files = this.files;
    return Promise.all((this.lists[lang] || []).map(function (name) {
      if (files[name] === "done") return null;
      if (files[name]) return files[name];
      return files[name] = fetch(name).then(function (r) {
        if (!r.ok) throw new Error(name + ": " + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) {
        var path = "/" + name;
        FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
        FS.writeFile(path, new Uint8Array(bytes));
        files[name] = "done";
        // Which files were there before the game started (for the page's tests).
        if (!Module["calledRun"]) Module["pawpairsEarlyFiles"] = (Module["pawpairsEarlyFiles"] || []).concat([path]);
      }, function (error) {
        delete files[name];
        throw error;
      });
    }));
  }
};

// The saved language's files come before the game starts; the others when a player picks one.
function pawpairsScriptPages() {
  var languageFiles = Module["pawpairsLanguageFiles"];
  fetch("script-pages.json").then(function (r) { return r.ok ? r.json() : {}; }).catch(function () { return {}; })
    .then(function (lists) {
      languageFiles.lists = lists;
      return languageFiles.fetch(pawpairsSavedLanguage());
    })
    .catch(function (e) { console.error("pawpairs: " + e); })
    .then(function () { removeRunDependency("pawpairs-script-pages"); });
}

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
