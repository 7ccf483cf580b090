// The offline copy: every file of one build, served from the cache first. The page has already put
// what it fetched into this build's cache; the install adds the few files it did not, from the
// browser's own cache when it can. A new build gets a new cache, and the old one goes only once the
// new one is complete. Ranking requests always go to the network.
const BUILD = "frogpond-dev";
const FILES = ["./"];
// Files the page fetches only when it needs them; they join the copy the first time.
const LATER = [];
// Files named by their content are the same in every build that lists them.
const sameInEveryBuild = (f) => /\.[0-9a-f]{8,}\.[a-z0-9]+$/.test(f);

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(BUILD).then((cache) => Promise.all(FILES.map((f) => cache.match(f).then((hit) =>
    hit || (sameInEveryBuild(f) ? caches.match(f) : Promise.resolve()).then((old) => old ? cache.put(f, old)
      // A content-named file the browser already has is the right one; the page's own files are checked.
      : fetch(new Request(f, { cache: sameInEveryBuild(f) ? "force-cache" : "no-cache" })).then((r) => {
        if (!r.ok) throw new Error(f + ": HTTP " + r.status);
        return cache.put(f, r);
      })))))).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k.startsWith("frogpond-") && k !== BUILD)
    .map((k) => caches.delete(k)))).then(() => self.clients.claim()));
});

self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== location.origin || url.pathname.startsWith("/app/")) return;
  const page = e.request.mode === "navigate";
  e.respondWith(caches.open(BUILD).then((cache) => cache.match(page ? "./" : e.request, { ignoreSearch: page })
    .then((hit) => hit || fetch(e.request).then((r) => {
      if (r.ok && LATER.some((f) => url.pathname.endsWith("/" + f))) cache.put(e.request, r.clone());
      return r;
    }))));
});
