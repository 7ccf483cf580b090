// The offline copy: every file of one build, kept in the build's cache. The page puts what it fetches
// itself into that cache; the first install adds only the page's own few files, and the install of a
// new build copies what it shares with the old one and fetches the rest, so the old cache goes only
// once the new one is complete. Ranking requests always go to the network.
// The browser's cache storage can stop answering altogether (a tab closed while it wrote), so no
// cache operation is waited on without a deadline: past it the network answers instead.
const BUILD = "frogpond-dev";
const FILES = ["./"];
// The page, its style, script, manifest and little icon: in hand before the worker starts.
const SHELL = ["./"];
// Files named by their content are the same in every build that lists them.
const sameInEveryBuild = (f) => /\.[0-9a-f]{8,}\.[a-z0-9]+$/.test(f);
const CACHE_MS = 400;

// The promise's value, or a failure once ms have passed without one.
function within(promise, ms = CACHE_MS) {
  let timer;
  const late = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error("cache storage is not answering")), ms); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Once the cache has missed a deadline this worker goes to the network; a fresh worker tries again.
let cacheStuck = false;
function fromCache(key, options) {
  if (cacheStuck) return Promise.resolve(undefined);
  return within(caches.open(BUILD).then((cache) => cache.match(key, options))).catch(() => { cacheStuck = true; });
}

// One file into the build's cache: from it already, from an older build's cache, or from the network.
function add(cache, f) {
  return within(cache.match(f)).then((hit) => hit || (sameInEveryBuild(f) ? within(caches.match(f)) : Promise.resolve())
    .then((old) => old || fetch(new Request(f, { cache: sameInEveryBuild(f) ? "force-cache" : "no-cache" })))
    // A content-named file the browser already has is the right one; the page's own files are checked.
    .then((r) => {
      if (!r.ok) throw new Error(f + ": HTTP " + r.status);
      return within(cache.put(f, r), 10 * CACHE_MS);
    }));
}

self.addEventListener("install", (e) => {
  e.waitUntil(within(caches.keys()).then((keys) => {
    const replacing = keys.some((k) => k.startsWith("frogpond-") && k !== BUILD);
    return within(caches.open(BUILD)).then((cache) => Promise.all((replacing ? FILES : SHELL).map((f) => add(cache, f))));
  }).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(within(caches.keys()).then((keys) => Promise.all(keys.filter((k) => k.startsWith("frogpond-") && k !== BUILD)
    .map((k) => within(caches.delete(k))))).catch(() => {}).then(() => self.clients.claim()));
});

self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== location.origin || url.pathname.startsWith("/app/")) return;
  const page = e.request.mode === "navigate";
  const key = page ? "./" : e.request, options = { ignoreSearch: page };
  // Offline with a cache that answers late, the late answer is still better than none.
  e.respondWith(fromCache(key, options).then((hit) => hit || fetch(e.request).catch((failed) =>
    within(caches.open(BUILD).then((cache) => cache.match(key, options)), 10 * CACHE_MS)
      .then((late) => late || Promise.reject(failed), () => Promise.reject(failed)))));
});
