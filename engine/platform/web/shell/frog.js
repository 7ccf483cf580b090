// The page side of the game: loading bar, the game's files, back navigation, the text field, sound,
// the Hangul font on demand, the offline copy.
(function () {
  "use strict";
  var build = window.frogBuild;  // file names with their content hash, written by the web build
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");
  var cacheName = "frogpond-" + build.id;

  window.frogPage = {
    backPressed: false,
    firstReady: false, // the first scene's pictures are in
    lateReady: false,  // the pictures only other scenes show are in
    ready: function () { document.getElementById("loading").classList.add("done"); },
    // The game quits from its title: leave the page the way the player came (past the state pushed below).
    leave: function () { history.go(-2); },
    // The "turn your phone upright" cover: the round then stands still, as for a hidden tab.
    covered: function () { return getComputedStyle(rotateCover).display !== "none"; }
  };
  var rotateCover = document.getElementById("rotate");

  // What the page fetches itself goes into the offline copy as it arrives, so the worker's
  // install has nothing left to download.
  function keep(url, response) {
    if (!("caches" in window) || !response.ok) return;
    var copy = response.clone();
    caches.open(cacheName).then(function (c) { return c.put(url, copy); }).catch(function () {});
  }
  function fetchKept(url) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ": HTTP " + r.status);
      keep(url, r);
      return r;
    });
  }

  // A pack is a run of files laid end to end; pictures are WebP, decoded by the browser and handed to
  // the game as plain RGBA (a TGA image its picture reader takes as it takes PNG). The decoding runs
  // in a worker where the browser can, so the page's thread is free to start the game meanwhile.
  function unpackIn(scope, buffer, entries) {
    function tga(bitmap) {
      var w = bitmap.width, h = bitmap.height;
      var canvas = scope.OffscreenCanvas ? new scope.OffscreenCanvas(w, h) : document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      var ctx = canvas.getContext("2d", { willReadFrequently: true });
      ctx.drawImage(bitmap, 0, 0);
      var rgba = ctx.getImageData(0, 0, w, h).data;
      var out = new Uint8Array(18 + w * h * 4);
      out[2] = 2;  // uncompressed true colour
      out[12] = w & 255; out[13] = w >> 8; out[14] = h & 255; out[15] = h >> 8;
      out[16] = 32; out[17] = 0x28;  // 8 alpha bits, rows top first
      for (var i = 0, o = 18; i < rgba.length; i += 4, o += 4) {
        out[o] = rgba[i + 2]; out[o + 1] = rgba[i + 1]; out[o + 2] = rgba[i]; out[o + 3] = rgba[i + 3];
      }
      return out;
    }
    return Promise.all(entries.map(function (e) {
      var bytes = new Uint8Array(buffer, e[1], e[2]);
      if (!e[3]) return { path: e[0], data: bytes.slice() };
      return scope.createImageBitmap(new Blob([bytes], { type: "image/webp" }), { premultiplyAlpha: "none" })
        .then(function (b) { var data = tga(b); b.close(); return { path: e[0], data: data }; });
    }));
  }
  var startedNow, started = new Promise(function (done) { startedNow = done; });  // the file system is there
  var decoder = null;
  try {
    if (typeof OffscreenCanvas !== "undefined" && new OffscreenCanvas(1, 1).getContext("2d")) {
      decoder = URL.createObjectURL(new Blob(["var unpackIn = " + unpackIn.toString() + ";\n" +
        "onmessage = function (m) { unpackIn(self, m.data.buffer, m.data.entries).then(function (files) {" +
        " postMessage(files, files.map(function (f) { return f.data.buffer; })); }); };"], { type: "text/javascript" }));
    }
  } catch (e) {}
  // Two promises: the pack's plain files, then its pictures.
  function unpack(pack) {
    var fetched = fetchKept(pack.file).then(function (r) { return r.arrayBuffer(); });
    var files = fetched.then(function (buffer) {
      return unpackIn(window, buffer, pack.entries.filter(function (e) { return !e[3]; }));
    });
    var pictures = files.then(function () { return fetched; }).then(function (buffer) {
      var entries = pack.entries.filter(function (e) { return e[3]; });
      if (!decoder) return unpackIn(window, buffer, entries);
      return new Promise(function (done, fail) {
        var w = new Worker(decoder);
        w.onmessage = function (m) { w.terminate(); done(m.data); };
        w.onerror = function (e) { w.terminate(); fail(new Error("pictures: " + e.message)); };
        w.postMessage({ buffer: buffer, entries: entries }, [buffer]);
      });
    });
    return { files: files, pictures: pictures };
  }
  function write(files) {
    files.forEach(function (f) {
      var dir = f.path.substring(0, f.path.lastIndexOf("/"));
      if (dir) Module.FS.mkdirTree(dir);
      Module.FS.writeFile(f.path, f.data);
    });
  }
  // The first pack's plain files start the game; its pictures may still be decoding then, and the
  // game draws nothing until they are in.
  // "?pictures=original" shows every picture as drawn, at full size and the device's own pixel ratio:
  // the page as it looks before the cuts, to hold the shipped one against.
  var original = /[?&]pictures=original\b/.test(location.search);
  window.frogPage.fullRatio = original;
  var first = unpack(build.first), firstPack = first.files;
  (original ? unpack(build.original).pictures : first.pictures).then(function (files) {
    performance.mark("frog:decoded first pictures");
    return started.then(function () { write(files); window.frogPage.firstReady = true; });
  }).catch(function (e) { loadingText.textContent = "cannot load: " + e.message; });
  // The wasm compiles while the script and the pictures come.
  var wasmModule = fetchKept(build.wasm.file).then(function (r) {
    return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(r)
      : r.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
  });

  // The Hangul font is large and most players never need it: it comes when a text with letters
  // beyond Latin is about to be shown (a typed name, a board row, a stored name).
  var fontState = 0;  // 0 not asked, 1 on its way, 2 in, 3 could not be had
  window.frogFonts = {
    // True when the text can be shown now; otherwise starts the font on its way.
    ready: function (text) {
      if (fontState >= 2 || !/[^\u0000-\u007e\u00a0-\u00ff\u2026\u25a1]/.test(text)) return true;
      if (fontState === 0) {
        fontState = 1;
        fetchKept(build.font.file).then(function (r) { return r.arrayBuffer(); }).then(function (b) {
          Module.FS.writeFile(build.font.path, new Uint8Array(b));
          fontState = 2;
        }).catch(function () { fontState = 3; });
      }
      return false;
    },
    // Until then the game finds an empty file where the font goes, and reads it only once it is real.
    placeholder: function () { write([{ path: build.font.path, data: new Uint8Array(0) }]); },
    pending: function () { return fontState === 1; }
  };
  function storedTextNeedsFont() {
    try {
      for (var i = 0; i < localStorage.length; i++) {
        var k = localStorage.key(i);
        if (k && k.indexOf("frogpond:") === 0 && !window.frogFonts.ready(localStorage.getItem(k))) return true;
      }
    } catch (e) {}
    return false;
  }

  // The back key: Escape, or the browser's back navigation (kept on this page by a pushed state).
  history.pushState({ frog: 1 }, "");
  window.addEventListener("popstate", function () {
    window.frogPage.backPressed = true;
    history.pushState({ frog: 1 }, "");
  });
  window.addEventListener("keyup", function (e) {
    if (e.key === "Escape" && !window.frogKeyboard.isOpen()) window.frogPage.backPressed = true;
  });

  // The text field the game opens for a player name; the phone raises its own keyboard.
  var form = document.getElementById("keyboard");
  var field = document.getElementById("keyboard-field");
  var state = 1;
  window.frogKeyboard = {
    open: function (text, multiline, secure, limit) {
      field.value = text;
      field.type = secure ? "password" : "text";
      if (limit > 0) field.maxLength = limit; else field.removeAttribute("maxLength");
      form.hidden = false;
      state = 0;
      field.focus();
      field.select();
    },
    state: function () { return state; },
    text: function () { return field.value; },
    isOpen: function () { return state === 0; }
  };
  form.addEventListener("submit", function (e) {
    e.preventDefault();
    state = 1;
    form.hidden = true;
    field.blur();
  });
  field.addEventListener("keydown", function (e) {
    if (e.key === "Escape") { state = 2; form.hidden = true; field.blur(); }
    e.stopPropagation();
  });
  // The Escape that closes the field is not also the game's back key.
  field.addEventListener("keyup", function (e) { e.stopPropagation(); });
  field.addEventListener("input", function () { window.frogFonts.ready(field.value); });

  // Sounds: made in a worker after the first frame and played through Web Audio. Browsers start
  // sound only after a touch, so the context resumes on the first one.
  var audio = window.frogAudio = {
    ctx: null, master: null, clips: {}, voices: {}, running: true,
    start: function () {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      audio.ctx = new AC();
      audio.master = audio.ctx.createGain();
      audio.master.connect(audio.ctx.destination);
      var worker;
      Promise.all([fetchKept(build.sounds.file).then(function (r) { return r.blob(); }),
                   fetchKept(build.sounds.wasm).then(function (r) { return r.arrayBuffer(); })]).then(function (got) {
        worker = new Worker(URL.createObjectURL(got[0]));
        worker.onmessage = onClip;
        worker.postMessage(got[1], [got[1]]);
      }).catch(function (e) { console.warn("frogpond: no sounds: " + e.message); });
      function onClip(m) {
        var b = audio.ctx.createBuffer(1, m.data.samples.length, m.data.rate);
        b.copyToChannel(m.data.samples, 0);
        audio.clips[m.data.name] = b;
        if (m.data.last) worker.terminate();
      }
    },
    play: function (clip, volume, loop, source) {
      audio.stop(source);
      var b = audio.clips[clip];
      if (!audio.ctx || !b) return;
      var s = audio.ctx.createBufferSource(), g = audio.ctx.createGain();
      s.buffer = b;
      s.loop = loop;
      g.gain.value = Math.max(0, Math.min(1, volume));
      s.connect(g).connect(audio.master);
      s.onended = function () { if (audio.voices[source] === s) delete audio.voices[source]; };
      audio.voices[source] = s;
      s.start();
    },
    stop: function (source) {
      var s = audio.voices[source];
      if (s) { delete audio.voices[source]; try { s.stop(); } catch (e) {} }
    },
    volume: function (v) { if (audio.master) audio.master.gain.value = Math.max(0, Math.min(1, v)); },
    setRunning: function (on) {
      audio.running = on;
      if (audio.ctx) { if (on) audio.ctx.resume(); else audio.ctx.suspend(); }
    },
    state: function () { return audio.ctx ? audio.ctx.state : "none"; }
  };
  function unlockAudio() { if (audio.ctx && audio.running) audio.ctx.resume(); }
  ["touchend", "mouseup", "keydown"].forEach(function (t) { window.addEventListener(t, unlockAudio, true); });

  // After the first frame: the other scenes' pictures and the sounds, then the offline copy.
  var lateAsked = false;
  // True once they are in; the first call starts them on their way.
  window.frogPage.loadLate = function () {
    if (!lateAsked) {
      lateAsked = true;
      var late = original ? { files: Promise.resolve([]), pictures: Promise.resolve([]) } : unpack(build.late);
      Promise.all([late.files, late.pictures]).then(function (got) {
        write(got[0].concat(got[1]));
        window.frogPage.lateReady = true;
        // The offline copy, once everything is in; on a later visit this asks whether a new build is
        // there (a few hundred bytes when not).
        if ("serviceWorker" in navigator && location.protocol !== "file:")
          navigator.serviceWorker.register("sw.js").then(function (r) { if (r.active) return r.update(); })
            .catch(function () {});
      }).catch(function (e) { console.warn("frogpond: " + e.message); });
    }
    return window.frogPage.lateReady;
  };
  window.frogPage.firstFrameDrawn = function () {
    window.frogPage.firstFrame = performance.now();
    audio.start();
    window.frogPage.loadLate();
  };

  window.Module = {
    canvas: document.getElementById("canvas"),
    locateFile: function (path) { return path.slice(-5) === ".wasm" ? build.wasm.file : path; },
    instantiateWasm: function (imports, done) {
      wasmModule.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { done(instance, module); });
      }).catch(function (e) { loadingText.textContent = "cannot start: " + e.message; });
      return {};
    },
    preRun: [function () {
      Module.addRunDependency("first pack");
      var font = storedTextNeedsFont() ? new Promise(function wait(done) {
        if (!window.frogFonts.pending()) done(); else setTimeout(function () { wait(done); }, 20);
      }) : Promise.resolve();
      firstPack.then(function (files) {
        write(files);
        if (fontState !== 2) window.frogFonts.placeholder();
        return font;
      }).then(function () {
        fill.style.width = "100%";
        startedNow();
        Module.removeRunDependency("first pack");
      }).catch(function (e) { loadingText.textContent = "cannot load: " + e.message; });
    }],
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); }
  };
  // The game's script is fetched here too, so it joins the offline copy without a second download.
  fetchKept(build.script.file).then(function (r) { return r.blob(); }).then(function (b) {
    var s = document.createElement("script");
    s.src = URL.createObjectURL(b);
    document.body.appendChild(s);
  }).catch(function (e) { loadingText.textContent = "cannot load: " + e.message; });
  fill.style.width = "30%";
})();
