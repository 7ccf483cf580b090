// Figures for the browser game, each beside its budget: what a phone downloads on a cold visit (the
// service worker's install included, as the server's access log counts the bodies it sent) and on a
// repeat visit, the script and wasm, navigation to the first frame beside a minimal WebGL page built
// with the same emscripten, the longest frame while sounds, the other scenes' pictures and the Hangul
// font arrive after it, and frame times on the title and in a round. Figures only.
//   node bench/web/web_bench.mjs MIN_PAGE_DIR [--json FILE]
// FROG_WEB_DIR (default build/release/web), FROG_RANK_BIN, FROG_WEB_LOADS (default 5), FROG_WEB_PAIRS: cold visits of
// the game and the minimal page, alternating, unthrottled and as a slow phone (default 7 each).
import { readdirSync, readFileSync, statSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { launchPhone, phone, root, startServer, webDir } from '../../tests/web/page.mjs';

const minDir = process.argv[2];
const loads = Number(process.env.FROG_WEB_LOADS || 5);
const pairs = Number(process.env.FROG_WEB_PAIRS || 7);
const kb = (n) => (n / 1024).toFixed(1);
const mb = (n) => (n / 1e6).toFixed(1);
const budget = { coldKB: 600, repeatKB: 10, codeKB: 150, firstFrameMs: 500, floorRatio: 2, hitchMs: 100,
  roundFloorRatio: 1.25, roundDraws: 12, beforeFirstFrameKB: 220, slowTitleMs: 1800, slowRoundMs: 2500, longFrameMs: 50 };

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
}
function percentile(values, p) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : NaN;
}
const sum = (served) => served.reduce((s, r) => s + r.bytes, 0);

// Brotli sizes as the server sends them (the .br copy where there is one).
function brotli(pattern) {
  return readdirSync(webDir).filter((f) => pattern.test(f)).reduce((s, f) => {
    const br = join(webDir, f + '.br');
    return s + statSync(existsSync(br) ? br : join(webDir, f)).size;
  }, 0);
}

// What the same file would weigh sent as gzip, for a browser without brotli.
function gzipped(path) {
  const file = join(webDir, path === '/' ? 'index.html' : path.slice(1));
  if (!existsSync(file)) return 0;
  return statSync(existsSync(file + '.gz') ? file + '.gz' : file).size;
}

// Animation frame gaps from now until fn() in the page is true (and at least ms).
async function gapsUntil(page, ms, fnText) {
  return page.evaluate(([ms, fnText]) => new Promise((done) => {
    const until = (0, eval)(`(${fnText})`);
    const gaps = [];
    let last = 0;
    const end = performance.now() + ms;
    function tick(t) {
      if (last) gaps.push(t - last);
      last = t;
      if (t < end || !until()) requestAnimationFrame(tick); else done(gaps);
    }
    requestAnimationFrame(tick);
  }), [ms, fnText]);
}

// WebGL draw calls in each animation frame for ms (the page counts them from its first script on).
function countDraws() {
  window.frogDraws = 0;
  for (const name of ['drawElements', 'drawArrays']) {
    const real = WebGLRenderingContext.prototype[name];
    WebGLRenderingContext.prototype[name] = function (...args) { window.frogDraws++; return real.apply(this, args); };
  }
}
async function drawsPerFrame(page, ms) {
  return page.evaluate((ms) => new Promise((done) => {
    const counts = [];
    let last = -1;
    const end = performance.now() + ms;
    function tick(t) {
      if (last >= 0) counts.push(window.frogDraws - last);
      last = window.frogDraws;
      if (t < end) requestAnimationFrame(tick); else done(counts);
    }
    requestAnimationFrame(tick);
  }), ms);
}

// The game's files under /assets and the page's JavaScript heap after a garbage collection, in bytes.
const memory = async (page) => {
  await (await page.context().newCDPSession(page)).send('HeapProfiler.collectGarbage');
  return memoryNow(page);
};
const memoryNow = (page) => page.evaluate(() => {
  let files = 0;
  for (const n of Module.FS.readdir('/assets')) {
    const st = Module.FS.stat('/assets/' + n);
    if (Module.FS.isFile(st.mode)) files += st.size;
  }
  return { files, heap: performance.memory ? performance.memory.usedJSHeapSize : NaN };
});
// How long the game waited for a scene's pages when it went there (0 when they were in).
const sceneWait = (page, scene) => page.evaluate((s) =>
  (window.frogPage.sceneWaits || []).filter((w) => w.scene === s).reduce((m, w) => Math.max(m, w.ms), 0), scene);
// True once the next scene's pages are laid out (every page is in at once where the page keeps them all).
const nextLaid = (scene) => `() => !window.frogPage.scenePicturesIn || window.frogPage.scenePicturesIn(${scene})`;

// Navigation to the first frame of a fresh phone: nothing cached, no worker yet.
async function firstFrame(browser, url, mark) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(url);
  const at = await (await page.waitForFunction(mark, null, { timeout: 60000 })).jsonValue();
  await context.close();
  return at;
}


// A mid-range phone on slow 4G: 150 ms round trips, 1.6 Mbps down, the processor four times slower.
const slowPhone = { latencyMs: 150, downBitsPerSecond: 1.6e6, upBitsPerSecond: 750e3, cpuSlowdown: 4 };
const slowNetwork = { offline: false, latency: slowPhone.latencyMs, downloadThroughput: slowPhone.downBitsPerSecond / 8,
  uploadThroughput: slowPhone.upBitsPerSecond / 8 };
async function throttle(page, on) {
  if (!on) return;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', slowNetwork);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowPhone.cpuSlowdown });
}
// Marks each page sets from its first script on: when the offline copy's worker took the page over,
// and every animation frame's gap (for the long frames after the first).
function phoneMarks() {
  window.frogMarks = { gaps: [] };
  if (navigator.serviceWorker)
    navigator.serviceWorker.addEventListener('controllerchange', () => { window.frogMarks.controlled = performance.now(); });
  let last = 0;
  requestAnimationFrame(function tick(t) {
    if (last) window.frogMarks.gaps.push([t, t - last]);
    last = t;
    requestAnimationFrame(tick);
  });
}

// The body bytes (as sent, compressed) of what the first frame waits for: the page, its style and script,
// the game's script and wasm, the picture worker's page finisher and the first pack.
const bytesBeforeFirstFrame = (page) => page.evaluate(() => {
  const b = window.frogBuild, names = [b.script.file, b.wasm.file, b.first.file].concat(b.finisher ? [b.finisher.file] : []);
  const own = [document.querySelector('link[rel=stylesheet]').href, document.querySelector('script[src]').src];
  return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
    .filter((e) => e.entryType === 'navigation' || own.includes(e.name) || names.some((n) => e.name.endsWith('/' + n)))
    .reduce((s, e) => s + e.encodedBodySize, 0);
});

// A cold visit of the game on a fresh phone: navigation to the first frame on the screen, to the title
// once the loading cover is gone, and with Start tapped at once, to the round running; the bytes that
// came before the first frame, the longest frame in the second after it, and when the offline copy's
// worker took over. Times are from the start of navigation.
// A page's throttling leaves out what its offline copy's worker fetches for it, so a slow phone's visit
// runs without the worker (every file comes through the slow network), beside one with it for when the
// worker takes over.
async function gameVisit(browser, url, throttled, workers = !throttled) {
  const context = await browser.newContext({ ...phone, serviceWorkers: workers ? 'allow' : 'block' });
  await context.addInitScript(phoneMarks);
  const page = await context.newPage();
  try {
    await throttle(page, throttled);
    await page.goto(url, { waitUntil: 'commit' });
    const first = await (await page.waitForFunction(() => window.frogPage && window.frogPage.firstFrame, null, { timeout: 60000 })).jsonValue();
    const shown = await (await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).opacity === '0' &&
      Module.frogState('btn_Start').objects.btn_Start && performance.now(), null, { timeout: 60000, polling: 'raf' })).jsonValue();
    const start = await page.evaluate(() => Module.frogState('btn_Start').objects.btn_Start);
    const tapped = await page.evaluate(() => performance.now());
    await page.touchscreen.tap(start.x, start.y);
    // Running: the round's frame count goes on from the frame it was first seen in.
    const running = await (await page.waitForFunction(() => {
      const s = Module.frogState('');
      if (s.scene !== 1) return false;
      if (window.frogRoundFrame === undefined) window.frogRoundFrame = s.frame;
      return s.frame > window.frogRoundFrame && performance.now();
    }, null, { timeout: 60000, polling: 'raf' })).jsonValue();
    // The frame drawn first: a page that does not say when it drew it is taken at its first frame.
    const drawn = await page.evaluate(() => window.frogPage.firstFrameDrawnAt || window.frogPage.firstFrame);
    const marks = await page.evaluate(() => window.frogMarks);
    // Frame gaps for a second after the first frame is drawn: from drawing it to the next frame (handing it
    // to the screen), then each gap. What came before the draw in the same task (the game starting) is not
    // after the first frame.
    const after = marks.gaps.filter(([t]) => t > drawn && t <= drawn + 1000).map(([t, g]) => t - Math.max(t - g, drawn));
    return { firstFrame: first, titleShown: shown, tapped, roundRunning: running, bytesBeforeFirstFrame: await bytesBeforeFirstFrame(page),
      longFrameAfterFirst: Math.max(0, ...after), controlled: marks.controlled ?? NaN };
  } finally {
    await context.close();
  }
}

async function floorVisit(browser, url, throttled) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  try {
    await throttle(page, throttled);
    await page.goto(url, { waitUntil: 'commit' });
    return { firstFrame: await (await page.waitForFunction(() => window.firstFrame, null, { timeout: 60000 })).jsonValue() };
  } finally {
    await context.close();
  }
}

// pairs cold visits of the game and of the minimal page, alternating, unthrottled and as the slow phone.
async function phoneFigures(browser, gameUrl, floorUrl, pairs) {
  const out = {};
  for (const throttled of [false, true]) {
    const game = [], floor = [], withWorker = [];
    for (let i = 0; i < pairs; i++) {
      game.push(await gameVisit(browser, gameUrl, throttled));
      floor.push(await floorVisit(browser, floorUrl, throttled));
      if (throttled) withWorker.push(await gameVisit(browser, gameUrl, true, true));
    }
    const m = (key, list = game) => median(list.map((v) => v[key]));
    const spread = (key) => [Math.min(...game.map((v) => v[key])), Math.max(...game.map((v) => v[key]))];
    out[throttled ? 'slowPhone' : 'unthrottled'] = {
      firstFrameMs: m('firstFrame'), floorFirstFrameMs: m('firstFrame', floor), floorRatio: m('firstFrame') / m('firstFrame', floor),
      titleShownMs: m('titleShown'), titleShownSpread: spread('titleShown'),
      roundRunningMs: m('roundRunning'), roundRunningSpread: spread('roundRunning'),
      tapToRoundMs: median(game.map((v) => v.roundRunning - v.tapped)),
      bytesBeforeFirstFrame: m('bytesBeforeFirstFrame'),
      longFrameAfterFirstMs: m('longFrameAfterFirst'), longFrameAfterFirstSpread: spread('longFrameAfterFirst'),
      controlledMs: m('controlled', throttled ? withWorker : game),
      controlledTitleShownMs: m('titleShown', throttled ? withWorker : game), visits: game, floorVisits: floor, withWorker,
    };
  }
  return out;
}

// Cache Storage writes on a repeat visit: a page that has been here before, reloaded.
async function repeatVisitWrites(page, origin) {
  const cdp = await page.context().newCDPSession(page);
  let writes = 0;
  cdp.on('Storage.cacheStorageContentUpdated', () => writes++);
  await cdp.send('Storage.trackCacheStorageForOrigin', { origin });
  await page.reload();
  await page.waitForFunction(() => window.frogPage && window.frogPage.firstFrame, null, { timeout: 60000 });
  await page.waitForTimeout(2000);
  await cdp.detach();
  return writes;
}

const server = await startServer();
const floor = await startServer(minDir);
const { browser } = await launchPhone();
const report = { loads, budget };
try {
  report.phone = await phoneFigures(browser, server.url, floor.url, pairs);
  // Alternate the two pages so that the machine's load falls on both alike.
  const game = [], min = [];
  for (let i = 0; i < loads; i++) {
    game.push(await firstFrame(browser, server.url, () => window.frogPage && window.frogPage.firstFrame));
    min.push(await firstFrame(browser, floor.url, () => window.firstFrame));
  }
  report.firstFrameMs = { median: median(game), max: Math.max(...game) };
  report.floorFirstFrameMs = { median: median(min), max: Math.max(...min) };
  report.floorRatio = report.firstFrameMs.median / report.floorFirstFrameMs.median;

  const context = await browser.newContext(phone);
  await context.addInitScript(countDraws);
  const page = await context.newPage();
  await server.served();
  await page.goto(server.url);
  await page.waitForFunction(() => window.frogPage && window.frogPage.firstFrame, null, { timeout: 60000 });
  // What comes after the first frame: the other scenes' pictures, the sounds, the offline copy.
  const arriving = await gapsUntil(page, 1000, `() => window.frogPage.lateReady && Object.keys(window.frogAudio.clips).length >= 21 && navigator.serviceWorker.controller && (${nextLaid(1)})()`);
  const title = await gapsUntil(page, 3000, '() => true');
  report.titleMemory = await memory(page);
  const cold = await server.served();
  report.coldBytes = sum(cold);
  report.coldGzipBytes = cold.reduce((s, r) => s + gzipped(r.path), 0);
  report.files = cold;
  // The Hangul font, as when a Hangul name is typed.
  const font = await gapsUntil(page, 500, '() => (Module.frogTextReady ? Module.frogTextReady("개구리") : window.frogFonts.ready("개구리"))');
  report.fontBytes = sum(await server.served());
  report.titleFrameMs = { median: median(title), p99: percentile(title, 0.99) };
  report.arrivalFrameMs = { max: Math.max(...arriving), overUsual: Math.max(...arriving) - report.titleFrameMs.median };
  report.fontFrameMs = { max: Math.max(...font), overUsual: Math.max(...font) - report.titleFrameMs.median };

  report.repeatCacheWrites = await repeatVisitWrites(page, new URL(server.url).origin);
  report.repeatBytes = sum(await server.served());

  const start = await page.evaluate(() => Module.frogState('btn_Start').objects.btn_Start);
  await page.touchscreen.tap(start.x, start.y);
  await page.waitForFunction(() => Module.frogState('').scene === 1, null, { timeout: 20000 });
  const round = await gapsUntil(page, 5000, '() => true');
  report.roundFrameMs = { median: median(round), p99: percentile(round, 0.99) };
  const draws = (await drawsPerFrame(page, 2000)).filter((n) => n > 0);
  report.roundDrawsPerFrame = { median: median(draws), max: Math.max(...draws) };
  await page.waitForFunction(nextLaid(0), null, { timeout: 20000 });
  report.roundMemory = await memory(page);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Module.frogState('').scene === 0, null, { timeout: 20000 });
  await gapsUntil(page, 500, '() => true');
  report.sceneWaitMs = { round: await sceneWait(page, 1), title: await sceneWait(page, 0) };
  report.canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  await context.close();

  // Start tapped as soon as the title shows, on a fresh phone: how long the round then waits for its pages.
  const eager = await browser.newContext(phone);
  const eagerPage = await eager.newPage();
  await eagerPage.goto(server.url);
  const tapAt = await (await eagerPage.waitForFunction(() => window.frogPage && window.frogPage.firstFrame &&
    Module.frogState('btn_Start').objects.btn_Start, null, { timeout: 60000, polling: 'raf' })).jsonValue();
  // From the frame the game is in the round to its next step (a waiting scene takes none), less a frame.
  const stepped = eagerPage.evaluate(() => new Promise((done) => {
    let t0 = 0, f0 = 0;
    function tick(t) {
      const s = Module.frogState('');
      if (!t0 && s.scene === 1) { t0 = t; f0 = s.frame; } else if (t0 && s.frame > f0) return done(t - t0);
      requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
  }));
  await eagerPage.touchscreen.tap(tapAt.x, tapAt.y);
  report.sceneWaitMs.eagerRound = Math.max(0, await stepped - report.titleFrameMs.median);
  await eager.close();

  // The round's floor: one full-screen blended textured quad per frame on the same phone.
  const quadContext = await browser.newContext(phone);
  const quadPage = await quadContext.newPage();
  await quadPage.setContent(readFileSync(join(root, 'bench/web/blend_quad.html'), 'utf8'));
  const quad = await gapsUntil(quadPage, 5000, '() => true');
  report.blendQuadFrameMs = { median: median(quad), p99: percentile(quad, 0.99) };
  report.roundFloorRatio = report.roundFrameMs.median / report.blendQuadFrameMs.median;
  await quadContext.close();
} finally {
  await browser.close();
  server.stop();
  floor.stop();
}
report.scriptAndWasmBrotli = brotli(/^frog_game\.[0-9a-f]+\.(js|wasm)$/);
report.soundWorkerBrotli = brotli(/^frog_sounds\.[0-9a-f]+\.(js|wasm)$/);
report.picturesBrotli = brotli(/^(first|title|late)\.[0-9a-f]+\.bin$/);
// The names bench/run reads: a cold visit's bytes, with no font left to set apart (the Hangul font
// is not part of it).
Object.assign(report, {
  totalBrotli: report.coldBytes, totalGzip: report.coldGzipBytes, fontsBrotli: 0, fontsGzip: 0,
  totalBrotliWithoutFonts: report.coldBytes, totalGzipWithoutFonts: report.coldGzipBytes,
});

const row = (what, figure, goal, ok) => `  ${what.padEnd(58)} ${figure.padStart(12)}   ${goal.padEnd(16)} ${ok ? 'ok' : 'OVER'}`;
const lines = [
  `web build, headless Chromium as a phone (390x844 at 3x, drawn at ${report.canvas.join('x')}), ${loads} cold loads of each page`,
  '  figure                                                           value   budget',
  row('cold first visit, worker install included (KB sent)', kb(report.coldBytes), `< ${budget.coldKB}`, report.coldBytes < budget.coldKB * 1024),
  row('  the same files as gzip (KB)', kb(report.coldGzipBytes), `< ${budget.coldKB}`, report.coldGzipBytes < budget.coldKB * 1024),
  row('repeat visit (KB sent)', kb(report.repeatBytes), `< ${budget.repeatKB}`, report.repeatBytes < budget.repeatKB * 1024),
  row('script + wasm (KB brotli)', kb(report.scriptAndWasmBrotli), `< ${budget.codeKB}`, report.scriptAndWasmBrotli < budget.codeKB * 1024),
  row('  sound worker script + wasm, after the first frame (KB brotli)', kb(report.soundWorkerBrotli), '(in the cold visit)', true),
  row('  pictures and scenes, every pack (KB brotli)', kb(report.picturesBrotli), '(in the cold visit)', true),
  row('Hangul font, only when a text needs it (KB sent)', kb(report.fontBytes), '(not in it)', true),
  row('navigation to first frame, median (ms)', report.firstFrameMs.median.toFixed(0), `< ${budget.firstFrameMs}`, report.firstFrameMs.median < budget.firstFrameMs),
  row('  minimal WebGL page, same emscripten, median (ms)', report.floorFirstFrameMs.median.toFixed(0), '', true),
  row('  game / minimal page', report.floorRatio.toFixed(2), `<= ${budget.floorRatio}`, report.floorRatio <= budget.floorRatio),
  row('longest frame while pictures and sounds arrive, over usual (ms)', report.arrivalFrameMs.overUsual.toFixed(0), `<= ${budget.hitchMs}`, report.arrivalFrameMs.overUsual <= budget.hitchMs),
  row('longest frame while the Hangul font arrives, over usual (ms)', report.fontFrameMs.overUsual.toFixed(0), `<= ${budget.hitchMs}`, report.fontFrameMs.overUsual <= budget.hitchMs),
  row('frame time on the title, median / p99 (ms)', `${report.titleFrameMs.median.toFixed(1)} / ${report.titleFrameMs.p99.toFixed(1)}`, '', true),
  row('frame time in a round, median / p99 (ms)', `${report.roundFrameMs.median.toFixed(1)} / ${report.roundFrameMs.p99.toFixed(1)}`, '', true),
  row('  one blended full-screen quad, median / p99 (ms)', `${report.blendQuadFrameMs.median.toFixed(1)} / ${report.blendQuadFrameMs.p99.toFixed(1)}`, '', true),
  row('  round / blended quad, medians', report.roundFloorRatio.toFixed(2), `<= ${budget.roundFloorRatio}`, report.roundFloorRatio <= budget.roundFloorRatio),
  row('the game\'s /assets files on the title, then in a round (MB)', `${mb(report.titleMemory.files)} / ${mb(report.roundMemory.files)}`, '', true),
  row('page JavaScript heap on the title, then in a round (MB)', `${mb(report.titleMemory.heap)} / ${mb(report.roundMemory.heap)}`, '', true),
  row('wait for its pages going to the round, back to the title (ms)', `${report.sceneWaitMs.round.toFixed(0)} / ${report.sceneWaitMs.title.toFixed(0)}`, '', true),
  row('  the same, Start tapped as soon as the title shows (ms)', report.sceneWaitMs.eagerRound.toFixed(0), '', true),
  row('draw calls per frame in a round, median / most', `${report.roundDrawsPerFrame.median} / ${report.roundDrawsPerFrame.max}`, `<= ${budget.roundDraws}`, report.roundDrawsPerFrame.max <= budget.roundDraws),
];
for (const [mode, what] of [['unthrottled', 'unthrottled'], ['slowPhone', `slow 4G (${slowPhone.latencyMs} ms, ${slowPhone.downBitsPerSecond / 1e6} Mbps) + ${slowPhone.cpuSlowdown}x CPU`]]) {
  const f = report.phone[mode], range = ([a, b]) => `${a.toFixed(0)}-${b.toFixed(0)}`;
  lines.push(`  ${what}, ${pairs} cold visits of the game and of the minimal page, alternating (medians)`,
    row('  bytes before the first frame (KB as sent)', kb(f.bytesBeforeFirstFrame), `<= ${budget.beforeFirstFrameKB}`, f.bytesBeforeFirstFrame <= budget.beforeFirstFrameKB * 1024),
    row('  first frame on the screen (ms)', f.firstFrameMs.toFixed(0), '', true),
    row('    minimal WebGL page (ms)', f.floorFirstFrameMs.toFixed(0), '', true),
    row('    game / minimal page', f.floorRatio.toFixed(2), `<= ${budget.floorRatio}`, f.floorRatio <= budget.floorRatio),
    row(`  title visible, loading cover gone (ms; ${range(f.titleShownSpread)})`, f.titleShownMs.toFixed(0), mode === 'slowPhone' ? `<= ${budget.slowTitleMs}` : '', mode !== 'slowPhone' || f.titleShownMs <= budget.slowTitleMs),
    row(`  Start tapped then, round running (ms; ${range(f.roundRunningSpread)})`, f.roundRunningMs.toFixed(0), mode === 'slowPhone' ? `<= ${budget.slowRoundMs}` : '', mode !== 'slowPhone' || f.roundRunningMs <= budget.slowRoundMs),
    row('    from the tap (ms)', f.tapToRoundMs.toFixed(0), '', true),
    row(`  longest frame after the first is drawn, for a second (ms; ${range(f.longFrameAfterFirstSpread)})`, f.longFrameAfterFirstMs.toFixed(0), `<= ${budget.longFrameMs}`, f.longFrameAfterFirstMs <= budget.longFrameMs),
    row(`  the offline copy's worker controls the page (ms; title then ${f.controlledTitleShownMs.toFixed(0)})`, Number.isFinite(f.controlledMs) ? f.controlledMs.toFixed(0) : 'never', `<= title`, f.controlledMs <= f.controlledTitleShownMs));
}
lines.push(row('Cache Storage writes on a repeat visit', String(report.repeatCacheWrites), '0', report.repeatCacheWrites === 0));
console.log(lines.join('\n'));
const at = process.argv.indexOf('--json');
if (at > 0 && process.argv[at + 1]) writeFileSync(process.argv[at + 1], JSON.stringify(report, null, 2) + '\n');
