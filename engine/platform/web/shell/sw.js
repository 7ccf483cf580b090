// Keeps the game's files so it starts offline; ranking requests always go to the network.
const CACHE = "frogpond-v1";
const FILES = ["./", "index.html", "frog.css", "frog.js", "frog_game.js", "frog_game.wasm", "frog_game.data",
               "manifest.webmanifest", "icon.png"];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.pathname.startsWith("/app/")) return;  // scores are never cached
  // Network first, so a new build shows at once; the cache when offline.
  e.respondWith(fetch(e.request).then((r) => {
    if (r.ok && url.origin === location.origin) {
      const copy = r.clone();
      caches.open(CACHE).then((c) => c.put(e.request, copy));
    }
    return r;
  }).catch(() => caches.match(e.request).then((r) => r || caches.match("index.html"))));
});
