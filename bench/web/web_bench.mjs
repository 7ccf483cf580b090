// Figures for the browser game: what a phone downloads (gzip and brotli), how long from navigation to
// the first frame in headless Chromium, and frame times on the title and in a round. Figures only.
//   node bench/web/web_bench.mjs [--json FILE]
// FROG_WEB_DIR (default build/release/web), FROG_WEB_STAGE (default build/web/stage), FROG_RANK_BIN.
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync, brotliCompressSync, constants } from 'node:zlib';
import { launchPhone, root, startServer, webDir } from '../../tests/web/page.mjs';

const stageDir = resolve(root, process.env.FROG_WEB_STAGE || 'build/web/stage');
const loads = Number(process.env.FROG_WEB_LOADS || 5);
const kb = (n) => Math.round(n / 102.4) / 10;

function sized(file) {
  const path = join(webDir, file);
  const raw = statSync(path).size;
  // The server sends the precompressed copy where there is one; pictures and the icon go as they are.
  const gz = existsSync(path + '.gz') ? statSync(path + '.gz').size : raw;
  const br = existsSync(path + '.br') ? statSync(path + '.br').size : raw;
  return { file, raw, gz, br };
}

function fontShare() {
  const dir = join(stageDir, 'fonts');
  if (!existsSync(dir)) return { gz: 0, br: 0 };
  let gz = 0, br = 0;
  for (const f of readdirSync(dir).filter((f) => f.endsWith('.ttf'))) {
    const data = readFileSync(join(dir, f));
    gz += gzipSync(data, { level: 9 }).length;
    br += brotliCompressSync(data, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  return { gz, br };
}

function percentile(values, p) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : NaN;
}

// Animation frame gaps over a few seconds: the game steps once per animation frame.
async function frameTimes(page, seconds) {
  return page.evaluate((ms) => new Promise((done) => {
    const gaps = [];
    let last = 0;
    const end = performance.now() + ms;
    function tick(t) {
      if (last) gaps.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(tick); else done(gaps);
    }
    requestAnimationFrame(tick);
  }), seconds * 1000);
}

const files = ['index.html', 'frog.css', 'frog.js', 'manifest.webmanifest', 'sw.js', 'icon.png',
  'frog_game.js', 'frog_game.wasm', 'frog_game.data'].filter((f) => existsSync(join(webDir, f)));
const sizes = files.map(sized);
const total = (k) => sizes.reduce((s, f) => s + f[k], 0);
const fonts = fontShare();
const code = sizes.filter((f) => /^frog_game\.(js|wasm)$/.test(f.file));
const report = {
  files: sizes,
  totalGzip: total('gz'), totalBrotli: total('br'),
  fontsGzip: fonts.gz, fontsBrotli: fonts.br,
  totalGzipWithoutFonts: total('gz') - fonts.gz, totalBrotliWithoutFonts: total('br') - fonts.br,
  scriptAndWasmBrotli: code.reduce((s, f) => s + f.br, 0),
};

const server = await startServer();
const { browser } = await launchPhone();
try {
  const firstFrames = [], soundMs = [];
  let title = [], round = [];
  for (let i = 0; i < loads; i++) {
    // A fresh phone each time: nothing cached, no service worker yet.
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    page.on('console', (m) => { const s = /sounds made in (\d+) ms/.exec(m.text()); if (s) soundMs.push(Number(s[1])); });
    await page.goto(server.url);
    await page.waitForFunction(() => window.frogPage && window.frogPage.firstFrame, null, { timeout: 60000 });
    firstFrames.push(await page.evaluate(() => window.frogPage.firstFrame));
    if (i === 0) {
      title = await frameTimes(page, 5);
      const start = await page.evaluate(() => Module.frogState('btn_Start').objects.btn_Start);
      await page.touchscreen.tap(start.x, start.y);
      await page.waitForFunction(() => Module.frogState('').scene === 1, null, { timeout: 20000 });
      round = await frameTimes(page, 5);
    }
    await context.close();
  }
  Object.assign(report, {
    loads,
    firstFrameMs: { median: percentile(firstFrames, 0.5), max: Math.max(...firstFrames) },
    soundsMadeMs: { median: percentile(soundMs, 0.5) },
    titleFrameMs: { median: percentile(title, 0.5), p99: percentile(title, 0.99) },
    roundFrameMs: { median: percentile(round, 0.5), p99: percentile(round, 0.99) },
  });
} finally {
  await browser.close();
  server.stop();
}

const lines = [
  'web build transfer (KB):        raw      gzip    brotli',
  ...sizes.map((f) => `  ${f.file.padEnd(22)} ${String(kb(f.raw)).padStart(8)} ${String(kb(f.gz)).padStart(8)} ${String(kb(f.br)).padStart(8)}`),
  `  total                  ${String(kb(total('raw'))).padStart(8)} ${String(kb(report.totalGzip)).padStart(8)} ${String(kb(report.totalBrotli)).padStart(8)}`,
  `  fonts inside the data           ${String(kb(fonts.gz)).padStart(8)} ${String(kb(fonts.br)).padStart(8)}`,
  `  total without fonts             ${String(kb(report.totalGzipWithoutFonts)).padStart(8)} ${String(kb(report.totalBrotliWithoutFonts)).padStart(8)}   (aim: under 600 gzip)`,
  `  script + wasm                            ${String(kb(report.scriptAndWasmBrotli)).padStart(8)}   (aim: under 150 brotli)`,
  `navigation to first frame (headless Chromium, phone 390x844 @3, ${loads} cold loads): median ${Math.round(report.firstFrameMs.median)} ms, max ${Math.round(report.firstFrameMs.max)} ms`,
  `sounds synthesised at start: median ${report.soundsMadeMs.median} ms`,
  `frame time on the title: median ${report.titleFrameMs.median.toFixed(1)} ms, p99 ${report.titleFrameMs.p99.toFixed(1)} ms`,
  `frame time in a round:   median ${report.roundFrameMs.median.toFixed(1)} ms, p99 ${report.roundFrameMs.p99.toFixed(1)} ms`,
];
console.log(lines.join('\n'));
const at = process.argv.indexOf('--json');
if (at > 0 && process.argv[at + 1]) writeFileSync(process.argv[at + 1], JSON.stringify(report, null, 2) + '\n');
