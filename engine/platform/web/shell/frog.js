// The page side of the game: loading bar, the game's files, back navigation, the text field, sound,
// the offline copy. (The font pieces come through font_pieces.js.)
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

  // What the page fetches itself goes into the offline copy as it arrives, so the worker's install has
  // nothing left to download; a file the copy has already is not written again. The browser's cache
  // storage can stop answering (a tab closed while it wrote), so it gets a short while to answer, and
  // the page never waits on it.
  window.frogPage.keeping = 0;  // files on their way into the offline copy
  function within(promise, ms) {
    return Promise.race([promise, new Promise(function (done, fail) {
      setTimeout(function () { fail(new Error("cache storage is not answering")); }, ms);
    })]);
  }
  function keep(url, response) {
    if (!("caches" in window)) return Promise.resolve();
    var copy = response.clone();
    return within(caches.open(cacheName), 1000).then(function (c) {
      return within(c.match(url), 1000).then(function (hit) { if (!hit) return within(c.put(url, copy), 10000); });
    }).catch(function () {});
  }
  function fetchKept(url) {
    window.frogPage.keeping++;
    var kept = function () { window.frogPage.keeping--; };
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ": HTTP " + r.status);
      keep(url, r).then(kept);
      return r;
    }, function (e) { kept(); throw e; });
  }
  // The offline copy's worker: its first install takes only the page's own files, which are in by
  // now, and it looks after the page from then on; on a later visit this asks whether a new build is
  // there (a few hundred bytes when not).
  if ("serviceWorker" in navigator && location.protocol !== "file:")
    navigator.serviceWorker.register("sw.js").then(function (r) { if (r.active) return r.update(); })
      .catch(function () {});

  // A pack is a run of files laid end to end; pictures are WebP, decoded by the browser. The decoder
  // keeps each picture and draws a scene's texture pages out of them where the asset generator's
  // atlas.json places them, each page on a canvas of its size, and has the finisher (a small wasm of
  // the game's own page code) make the canvas into the page file the desktop game reads: premultiplied,
  // borders, mipmap levels, as the asset generator makes it, so both draw from the same pages. A picture
  // the game also reads as a file of its own goes to it as plain RGBA (a TGA image its picture reader
  // takes as it takes PNG). It runs in a worker where the browser can, so the page's thread is free to
  // start the game meanwhile.
  function pictureDecoder(scope) {
    var held = {};  // pack path -> decoded picture, for the pages of this pack and later ones
    var canvas = scope.OffscreenCanvas ? new scope.OffscreenCanvas(1, 1) : document.createElement("canvas");
    var ctx = canvas.getContext("2d", { willReadFrequently: true });
    // Straight RGBA rows, top first, of a picture drawn at w x h (pictures may ship at half size). The
    // canvas only grows, so that it is not made anew for every picture.
    function pixels(bitmap, w, h) {
      if (canvas.width < w || canvas.height < h) {
        canvas.width = Math.max(canvas.width, w);
        canvas.height = Math.max(canvas.height, h);
      }
      ctx.clearRect(0, 0, w, h);
      ctx.drawImage(bitmap, 0, 0, w, h);
      return ctx.getImageData(0, 0, w, h).data;
    }
    function tga(bitmap) {
      var w = bitmap.width, h = bitmap.height, rgba = pixels(bitmap, w, h);
      var out = new Uint8Array(18 + w * h * 4);
      out[2] = 2;  // uncompressed true colour
      out[12] = w & 255; out[13] = w >> 8; out[14] = h & 255; out[15] = h >> 8;
      out[16] = 32; out[17] = 0x28;  // 8 alpha bits, rows top first
      for (var i = 0, o = 18; i < rgba.length; i += 4, o += 4) {
        out[o] = rgba[i + 2]; out[o + 1] = rgba[i + 1]; out[o + 2] = rgba[i]; out[o + 3] = rgba[i + 3];
      }
      return out;
    }
    var whole = function (v, lo, hi) { return typeof v === "number" && v === Math.floor(v) && v >= lo && v <= hi; };
    // The list comes from outside like any file: a page that does not add up is left out (the game then
    // says so), and nothing is drawn outside the page.
    function newPage(p) {
      var w = p.width, h = p.height;
      if (typeof p.file !== "string" || !/^[A-Za-z0-9_-][A-Za-z0-9_.-]*$/.test(p.file) || !whole(w, 1, 4096) ||
          !whole(h, 1, 4096) || !Array.isArray(p.pictures))
        return null;
      // The pictures are drawn upright onto a canvas of the page's size, read back once at the end.
      var board = scope.OffscreenCanvas ? new scope.OffscreenCanvas(w, h) : document.createElement("canvas");
      board.width = w;
      board.height = h;
      return { listed: p, board: board, ctx: board.getContext("2d", { willReadFrequently: true }) };
    }
    // y counts from the page's bottom row, as the game samples it.
    function place(pg, e) {
      var w = pg.listed.width, h = pg.listed.height, bitmap = held[e[0]];
      var x = e[1], y = e[2], pw = e[3], ph = e[4];
      if (!bitmap) return;
      if (!whole(pw, 1, w) || !whole(ph, 1, h) || !whole(x, 0, w - pw) || !whole(y, 0, h - ph))
        return console.warn("frogpond: picture " + e[0] + " left out of " + pg.listed.file);
      pg.ctx.drawImage(bitmap, x, h - y - ph, pw, ph);
    }
    // The finisher's instance, made from its compiled module when a batch of pages wants it.
    var finisher = null;
    function finisherOf(module) {
      if (!finisher) {
        var imports = { env: { emscripten_notify_memory_growth: function () {} },
          wasi_snapshot_preview1: { proc_exit: function () { throw new Error("page finisher stopped"); } } };
        finisher = module.then(function (m) { return WebAssembly.instantiate(m, imports); }).then(function (i) {
          if (i.exports._initialize) i.exports._initialize();
          return i.exports;
        });
      }
      return finisher;
    }
    function finish(pg, f) {
      var p = pg.listed, data = pg.ctx.getImageData(0, 0, p.width, p.height).data;
      pg.board.width = pg.board.height = 1;
      var cells = [];
      p.pictures.forEach(function (e) { cells.push(e[1], e[2], e[3], e[4], e[5], e[6] ? 1 : 0); });
      var at = f.malloc(data.length), list = f.malloc(cells.length * 4 + 4), size = f.malloc(4), made = 0, out = null;
      if (at && list && size) {
        new Uint8Array(f.memory.buffer, at, data.length).set(data);
        new Int32Array(f.memory.buffer, list, cells.length).set(cells);
        made = f.frog_finish_page(at, p.width, p.height, p.levels, list, cells.length / 6, size);
      }
      if (made) out = new Uint8Array(f.memory.buffer, made, new Uint32Array(f.memory.buffer, size, 1)[0]).slice();
      [at, list, size, made].forEach(function (m) { if (m) f.free(m); });
      if (!out) return console.warn("frogpond: texture page " + p.file + " left out");
      return { path: "/assets/" + p.file, data: out };
    }
    // The pictures of a pack (entries [path, offset, length, kind]: 1 for the pages only, 2 a file too),
    // each placed on its pages as soon as it is decoded, then the pages finished; with no pack, pages
    // laid out of the pictures held. A picture that cannot be read is left out and said once. With a
    // list to keep, every other picture held is let go afterwards.
    // `finisherModule`: a promise of the finisher's compiled module.
    return function (buffer, entries, pages, keep, finisherModule) {
      var files = [], made = [], wanted = {};
      entries.forEach(function (e) { wanted[e[0]] = []; });  // this pack's own copy comes first
      pages.forEach(function (p) {
        var pg = newPage(p);
        if (!pg) return console.warn("frogpond: texture page " + p.file + " left out");
        made.push(pg);
        p.pictures.forEach(function (e) {
          if (held[e[0]] && !wanted[e[0]]) place(pg, e);
          else (wanted[e[0]] = wanted[e[0]] || []).push([pg, e]);
        });
      });
      return Promise.all(entries.map(function (e) {
        var bytes;
        try { bytes = new Uint8Array(buffer, e[1], e[2]); } catch (err) { return console.warn("frogpond: picture " + e[0] + " cut off"); }
        return scope.createImageBitmap(new Blob([bytes], { type: "image/webp" }), { premultiplyAlpha: "none" })
          .then(function (b) {
            held[e[0]] = b;
            if (e[3] === 2) files.push({ path: e[0], data: tga(b) });
            (wanted[e[0]] || []).forEach(function (w) { place(w[0], w[1]); });
          }, function () { console.warn("frogpond: picture " + e[0] + " unreadable"); });
      })).then(function () { return made.length ? finisherOf(finisherModule) : null; }).then(function (f) {
        var out = files.concat(made.map(function (pg) { return finish(pg, f); }).filter(Boolean));
        // A wasm memory never shrinks: the next pages get a fresh finisher, and this one's memory goes.
        finisher = null;
        if (keep) {
          var kept = {};
          keep.forEach(function (k) { kept[k] = true; });
          Object.keys(held).forEach(function (k) {
            if (!kept[k]) { if (held[k].close) held[k].close(); delete held[k]; }
          });
        }
        return out;
      });
    };
  }
  // The page finisher compiles while the pictures come (the worker instantiates it).
  var finisherModule = fetchKept(build.finisher.file).then(function (r) {
    return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(r)
      : r.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
  });
  var startedNow, started = new Promise(function (done) { startedNow = done; });  // the file system is there
  // One decoder for every pack, so that the other scenes' pages can use the first pack's pictures; its
  // requests are answered in turn.
  var decode = null, decoded = function () {};  // the latter lets the decoder's pictures go
  try {
    if (typeof OffscreenCanvas !== "undefined" && new OffscreenCanvas(1, 1).getContext("2d")) {
      var worker = new Worker(URL.createObjectURL(new Blob(["var take = (" + pictureDecoder.toString() + ")(self), queue = Promise.resolve();\n" +
        "var finisherIn, noFinisher, finisher = new Promise(function (done, fail) { finisherIn = done; noFinisher = fail; });\n" +
        "onmessage = function (m) { if (m.data.finisher) return finisherIn(m.data.finisher);" +
        " if (m.data.noFinisher) return noFinisher(new Error(m.data.noFinisher));" +
        " queue = queue.then(function () { return take(m.data.buffer, m.data.entries, m.data.pages, m.data.keep, finisher); })" +
        ".then(function (files) { postMessage({ files: files }, files.map(function (f) { return f.data.buffer; })); }," +
        " function (e) { postMessage({ error: String(e) }); }); };"], { type: "text/javascript" })));
      var waiting = [];
      worker.onmessage = function (m) {
        var w = waiting.shift();
        if (m.data.error) w.fail(new Error("pictures: " + m.data.error)); else w.done(m.data.files);
      };
      worker.onerror = function (e) { while (waiting.length) waiting.shift().fail(new Error("pictures: " + e.message)); };
      decoded = function () { worker.terminate(); };
      finisherModule.then(function (m) { worker.postMessage({ finisher: m }); },
        function (e) { worker.postMessage({ noFinisher: "page finisher: " + e.message }); });
      decode = function (buffer, entries, pages, keep) {
        return new Promise(function (done, fail) {
          waiting.push({ done: done, fail: fail });
          worker.postMessage({ buffer: buffer, entries: entries, pages: pages, keep: keep }, buffer ? [buffer] : []);
        });
      };
    }
  } catch (e) {}
  if (!decode) {
    var onPage = pictureDecoder(window);
    decode = function (buffer, entries, pages, keep) { return onPage(buffer, entries, pages, keep, finisherModule); };
  }
  function plainFiles(buffer, entries) {
    return entries.map(function (e) { return { path: e[0], data: new Uint8Array(buffer, e[1], e[2]).slice() }; });
  }
  // Two promises: the pack's plain files, then its pictures and the pages made of them. With `after`,
  // the pack is asked for once that is done, so that it does not share the line with what is needed sooner.
  function unpack(pack, pages, keep, after) {
    var fetched = (after || Promise.resolve()).then(function () { return fetchKept(pack.file); })
      .then(function (r) { return r.arrayBuffer(); });
    var files = fetched.then(function (buffer) {
      return plainFiles(buffer, pack.entries.filter(function (e) { return !e[3]; }));
    });
    var pictures = files.then(function () { return fetched; }).then(function (buffer) {
      return decode(buffer, pack.entries.filter(function (e) { return e[3]; }), pages, keep);
    });
    return { files: files, pictures: pictures };
  }
  function pagesOf(pack) {
    return (build.pages || []).filter(function (p) { return !pack || p.pack === pack; });
  }
  function pagesOfScene(scene) {
    return pagesOf(null).filter(function (p) { return Array.isArray(p.scenes) && p.scenes.indexOf(scene) >= 0; });
  }
  function write(files) {
    files.forEach(function (f) {
      var dir = f.path.substring(0, f.path.lastIndexOf("/"));
      if (dir) Module.FS.mkdirTree(dir);
      Module.FS.writeFile(f.path, f.data, { canOwn: true });  // each file's bytes are its own: no copy
    });
  }
  // The first pack's plain files start the game; its pictures may still be decoding then, and the
  // game draws nothing until they are in.
  // "?pictures=original" shows every picture as drawn, at full size and the device's own pixel ratio:
  // the page as it looks before the cuts, to hold the shipped one against.
  var original = /[?&]pictures=original\b/.test(location.search);
  window.frogPage.fullRatio = original;
  var first = unpack(build.first, original ? [] : pagesOf("first")), firstPack = first.files;
  var firstIn = (original ? unpack(build.original, pagesOf(null)).pictures : first.pictures).then(function (files) {
    performance.mark("frog:decoded first pictures");
    if (original) decoded();
    return started.then(function () { write(files); window.frogPage.firstReady = true; return files; });
  });
  firstIn.catch(function (e) { loadingText.textContent = "cannot load: " + e.message; });

  // The game's files hold about one scene's texture pages at a time. The renderer reads a scene's
  // pages when it first draws it and keeps them on the GPU, so their files go then; meanwhile the
  // decoder lays out the pages of the scene that comes next, out of the pictures it holds, and lets
  // go of the pictures no scene still to come draws. Which scene comes next is the build's
  // (content/scene_flow.json); a scene it does not name goes back to the title. (Every picture as drawn
  // keeps every page, as before.)
  var startScene = (function () { var m = /[?&]scene=([0-9]+)/.exec(location.search); return m ? parseInt(m[1], 10) : 0; })();
  function nextScene(scene) { var n = (build.next || [])[scene]; return typeof n === "number" ? n : 0; }
  var laid = {};  // scene -> { ready } while its pages are laid out, or wait in the game's files
  laid[0] = { ready: false, files: [] };
  laid[0].done = firstIn.then(function (files) { laid[0].files = pageFiles(0, files); laid[0].ready = true; });
  // The files written that are pages of the scene (not the pictures of their own that came along);
  // only these are let go again, never a file a list from outside names.
  function pageFiles(scene, files) {
    var paths = {};
    pagesOfScene(scene).forEach(function (p) { paths["/assets/" + p.file] = true; });
    return files.map(function (f) { return f.path; }).filter(function (path) { return paths[path]; });
  }
  var lateIn = null;  // the late pack's pictures are held by the decoder
  var titleIn = null;  // so are all the first scene's pictures, the rest of them come after the first frame
  var picturesChanged = -1;  // the scene on the screen whose pages are to be read again
  function layScene(scene) {
    if (!laid[scene]) {
      var entry = laid[scene] = { ready: false, files: [] }, pages = pagesOfScene(scene);
      window.frogPage.loadLate();
      var held = pages.every(function (p) { return p.pack === "first"; }) ? titleIn : lateIn;
      entry.done = held.then(function () { return decode(null, [], pages); }).then(function (files) {
        if (laid[scene] !== entry) return;  // not when its pages went meanwhile
        write(files);
        entry.files = pageFiles(scene, files);
      }).catch(function (e) { console.warn("frogpond: pages of scene " + scene + ": " + e.message); })
        .then(function () { entry.ready = true; });
    }
    return laid[scene].done;
  }
  // The pictures on the pages of every scene the game can still reach from where it started.
  function picturesToKeep() {
    var keep = [], scenes = {};
    for (var s = startScene; !scenes[s]; s = nextScene(s)) scenes[s] = true;
    pagesOf(null).forEach(function (p) {
      if ((p.scenes || []).some(function (s) { return scenes[s]; }))
        p.pictures.forEach(function (e) { keep.push(e[0]); });
    });
    return keep;
  }
  // True when the scene's pages are in the game's files (or with the GPU, for the scene on screen);
  // asking starts them on their way.
  window.frogPage.scenePicturesIn = function (scene) {
    if (original) return window.frogPage.firstReady;
    if (scene === shownScene) return true;
    var pictures = scene === 0 ? window.frogPage.firstReady : window.frogPage.loadLate();
    layScene(scene);
    var ready = pictures && laid[scene].ready;
    if (!ready && !(scene in waitingSince)) waitingSince[scene] = performance.now();
    if (ready && scene in waitingSince) {
      window.frogPage.sceneWaits.push({ scene: scene, ms: performance.now() - waitingSince[scene] });
      delete waitingSince[scene];
    }
    return ready;
  };
  // How long each scene the game went to waited for its pages, for the benchmark.
  window.frogPage.sceneWaits = [];
  var waitingSince = {};
  // The scene's first frame is drawn: its pages are on the GPU.
  var shownScene = -1;
  window.frogPage.sceneShown = function (scene) {
    if (original) return;
    shownScene = scene;
    var entry = laid[scene];
    delete laid[scene];
    if (entry) entry.done.then(function () {
      entry.files.forEach(function (path) {
        if (laid[scene]) return;  // wanted again already
        try { Module.FS.unlink(path); } catch (e) {}
      });
    });
    layScene(nextScene(scene));
  };
  window.frogPage.takePicturesChanged = function (scene) {
    if (scene !== picturesChanged) return false;
    picturesChanged = -1;
    return true;
  };
  // The rest of the first scene's pictures: on the screen, its pages are laid again with them and read
  // again (then let go as at its first frame); elsewhere, or when they are being laid anew already
  // (which waits for every picture), they are laid when wanted.
  function restOfTitle(files) {
    if (shownScene !== 0 || laid[0]) return;
    write(files);
    laid[0] = { ready: true, files: pageFiles(0, files), done: Promise.resolve() };
    picturesChanged = 0;
  }
  // For the browser test: lays out a scene's pages anew into the game's files.
  window.frogPage.layScene = function (scene) { delete laid[scene]; return layScene(scene); };
  // The wasm compiles while the script and the pictures come.
  var wasmModule = fetchKept(build.wasm.file).then(function (r) {
    return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(r)
      : r.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
  });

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

  // The other scenes' pictures, right behind the first scene's (the sounds come after the first frame).
  var lateAsked = false;
  // True once they are in; the first call starts them on their way (the page makes it as it starts).
  window.frogPage.loadLate = function () {
    if (!lateAsked) {
      lateAsked = true;
      // Asked for once the first pack and the wasm are in, so that the line is never idle
      // and shares nothing the first frame waits for.
      var late = original ? { files: Promise.resolve([]), pictures: Promise.resolve([]) }
        : unpack(build.late, [], picturesToKeep(), Promise.all([firstPack, wasmModule]));
      lateIn = late.pictures;
      // The first scene's other pictures after the round's and the first frame; where they cannot be had,
      // its pages are laid from what came first. (Those it shares with other scenes' pages come with the
      // late pack.)
      var title = original || !build.title ? null : unpack(build.title, pagesOf("first"), null, Promise.all([late.files, firstDrawn]));
      titleIn = !title ? Promise.all([firstIn, lateIn])
        : Promise.all([title.pictures, lateIn]).then(function (got) { restOfTitle(got[0]); }, function (e) {
          console.warn("frogpond: " + e.message);
        }).then(function () { return firstIn; });
      Promise.all([late.files, late.pictures, started]).then(function (got) {
        write(got[0].concat(got[1]));
        window.frogPage.lateReady = true;
      }).catch(function (e) { console.warn("frogpond: " + e.message); });
    }
    return window.frogPage.lateReady;
  };
  var firstDrawnNow, firstDrawn = new Promise(function (done) { firstDrawnNow = done; });
  window.frogPage.firstFrameDrawn = function () {
    window.frogPage.firstFrameDrawnAt = performance.now();
    firstDrawnNow();
    // Called as the frame is drawn; the browser starts the next one once this one is on its way to the screen.
    requestAnimationFrame(function () { window.frogPage.firstFrame = performance.now(); });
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
      firstPack.then(function (files) {
        write(files);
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
  window.frogPage.loadLate();
})();
