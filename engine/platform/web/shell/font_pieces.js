// Font pieces on demand. The game asks for a piece when a text it is about to show has letters the
// pieces it holds lack (a typed name, a board row, a stored name); the piece comes from the site like
// any other file, joins the offline copy, and is written into the game's font folder.
(function () {
  "use strict";
  var cacheName = "frogpond-" + window.frogBuild.id;
  var state = {};  // file -> 0 on its way, 1 in the game's files, 2 cannot be had
  // The names come from the build's own list; anything else is not fetched.
  var pieceName = /^[A-Za-z0-9_-]+\.[0-9a-f]{10}\.(ttf|otf)$/;
  window.frogFonts = {
    want: function (file) {
      if (file in state) return state[file];
      if (!pieceName.test(file)) return (state[file] = 2);
      state[file] = 0;
      fetch(file).then(function (r) {
        if (!r.ok) throw new Error(file + ": HTTP " + r.status);
        if ("caches" in window) {
          var copy = r.clone();
          caches.open(cacheName).then(function (c) { return c.put(file, copy); }).catch(function () {});
        }
        return r.arrayBuffer();
      }).then(function (bytes) {
        Module.FS.writeFile("/fonts/" + file, new Uint8Array(bytes), { canOwn: true });
        state[file] = 1;
      }).catch(function (e) {
        console.warn("frogpond: font piece " + e.message);
        state[file] = 2;
      });
      return 0;
    },
    // For the browser test: the pieces asked for so far and where each stands.
    asked: function () { return state; }
  };
})();
