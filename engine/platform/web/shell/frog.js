// The page side of the game: loading bar, back navigation, the text field, sound unlock, offline cache.
(function () {
  "use strict";
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");

  window.frogPage = {
    backPressed: false,
    ready: function () { document.getElementById("loading").classList.add("done"); },
    // The game quits from its title: leave the page the way the player came (past the state pushed below).
    leave: function () { history.go(-2); }
  };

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

  // Browsers start sound only after a touch: resume the audio context on the first one.
  function unlockAudio() {
    try {
      if (typeof AL !== "undefined" && AL.currentCtx) AL.currentCtx.audioCtx.resume();
    } catch (e) {}
  }
  ["touchend", "mouseup", "keydown"].forEach(function (t) { window.addEventListener(t, unlockAudio, true); });

  var total = 0;
  window.Module = {
    canvas: document.getElementById("canvas"),
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        fill.style.width = Math.min(100, 100 * parseFloat(m[1]) / parseFloat(m[2])) + "%";
        loadingText.textContent = "loading… " + Math.round(parseFloat(m[1]) / 1024) + " KB";
      }
    },
    monitorRunDependencies: function (left) {
      total = Math.max(total, left);
      if (total > 0) fill.style.width = (100 * (total - left) / total) + "%";
    },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); }
  };

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch(function () {});
  }
})();
