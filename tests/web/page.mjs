// The real ranking server serving the web build, and Debian's Chromium dressed as a phone.
// FROG_WEB_DIR, FROG_RANK_BIN and FROG_WEB_SHOTS are read from the top of the repo.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { execSync } from 'node:child_process';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { traceContext, traced } from './trace.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// A fresh folder under the temporary folder, removed when this test file's process ends, however its
// tests went (a test may remove it sooner).
const madeDirs = new Set();
process.on('exit', () => { for (const dir of madeDirs) rmSync(dir, { recursive: true, force: true }); });
export function tempDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  madeDirs.add(dir);
  return dir;
}
export const webDir = resolve(root, process.env.FROG_WEB_DIR || 'build/release/web');
export const shotDir = resolve(root, process.env.FROG_WEB_SHOTS || 'build/web-shots');

export function rankBin() {
  if (process.env.FROG_RANK_BIN) return resolve(root, process.env.FROG_RANK_BIN);
  const found = ['build/test/server/frog-rank', 'build/release/server/frog-rank'].map((p) => join(root, p)).find(existsSync);
  if (!found) throw new Error('no frog-rank built: set FROG_RANK_BIN');
  return found;
}

// frog-rank on a free loopback port with a throwaway SQLite file. Its access log gives every byte the
// browser was sent, the service worker's fetches included.
// `env`: more of its environment (the round ticket key, say).
export async function startServer(dir = webDir, extra = [], env = {}) {
  const tmp = tempDir('frog-web-');
  const portFile = join(tmp, 'port');
  const log = join(tmp, 'access.log');
  const proc = spawn(rankBin(), ['--port', '0', '--port-file', portFile, '--db', join(tmp, 'rank.db'), '--static', dir,
    '--access-log', log, ...extra], { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, ...env } });
  for (let i = 0; i < 100 && !existsSync(portFile); i++) await new Promise((r) => setTimeout(r, 100));
  const port = readFileSync(portFile, 'utf8').trim();
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
  let mark = 0;
  return {
    url: `http://127.0.0.1:${port}/`,
    db: join(tmp, 'rank.db'),
    // The requests answered since the last call: { path, status, bytes } each. The log is written
    // every quarter second, so it is read once it has stood still for longer than that.
    async served() {
      let text = '';
      for (let last = -1; ; await new Promise((r) => setTimeout(r, 400))) {
        text = existsSync(log) ? readFileSync(log, 'utf8') : '';
        if (text.length === last) break;
        last = text.length;
      }
      const lines = text.slice(mark).split('\n').filter(Boolean).map((l) => JSON.parse(l));
      mark = text.length;
      return lines.map(({ path, status, bytes }) => ({ path, status, bytes }));
    },
    // Stops it with SIGTERM and says how it ended (a clean stop is exit 0).
    async stopped() {
      if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGTERM');
      const end = await exited;
      rmSync(tmp, { recursive: true, force: true });
      return end;
    },
    // The same, and anything but exit 0 fails the caller.
    async stop() {
      const ended = await this.stopped();
      if (ended.code !== 0) throw new Error(`frog-rank ended with ${ended.signal ? `signal ${ended.signal}` : `exit status ${ended.code}`}`);
    },
  };
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// The desktop game's pictures and texture pages, made by the asset generator of the same build.
export function assetDir() {
  return process.env.FROG_ASSET_DIR ? resolve(root, process.env.FROG_ASSET_DIR) : join(dirname(dirname(rankBin())), 'assets');
}

// The native round replay built beside the server.
export function replayBin() {
  if (process.env.FROG_REPLAY_BIN) return resolve(root, process.env.FROG_REPLAY_BIN);
  return join(dirname(dirname(rankBin())), 'tools/replay/frog_replay');
}

export function headlessBin() {
  return join(dirname(dirname(replayBin())), 'headless_runner/frog_headless');
}

// Debian's chromium with software WebGL.
function browserOptions() {
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return { executablePath: execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim(), args };
}

export async function launchPhone() {
  const browser = await chromium.launch(browserOptions());
  return { browser, context: await newPhone(browser) };
}

// A phone whose browser keeps its profile on disk in dir, as a real one does.
export async function launchPhoneWithProfile(dir) {
  return traceContext(await chromium.launchPersistentContext(dir, { ...browserOptions(), ...phone }));
}

// The ranking server and a phone browser for a test file: started before its tests and handed to
// `take` (the server, then launchPhone's browser and context), stopped after them. `env`: as startServer's.
export function serverAndPhone(take, env = {}) {
  let server, phone;
  before(async () => {
    server = await startServer(webDir, [], env);
    phone = await launchPhone();
    take(server, phone);
  });
  after(async () => {
    await phone?.browser?.close();
    await server?.stop();
  });
}

// A fresh phone in the browser: its own storage, offline copy and trace.
export async function newPhone(browser) {
  return newPhoneOf(browser, phone);
}

// The same for a phone of another size and pixel ratio.
export async function newPhoneOf(browser, { viewport, deviceScaleFactor }) {
  return traceContext(await browser.newContext({ ...phone, viewport, deviceScaleFactor }));
}

// A page of the game with helpers over its state hook (Module.frogState).
// answerWithin: how long the page's own document may take to come (the first frame may take longer).
export async function openGame(context, url, { answerWithin = 60000 } = {}) {
  // One game at a time: an earlier test's page would keep drawing in the same software renderer.
  for (const p of context.pages()) await p.close();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The first frame is what counts; on a loaded machine the page's own load event can come late.
  await traced(page, `opening ${url}`, () => page.goto(url, { waitUntil: 'commit', timeout: answerWithin }));
  await traced(page, `loading ${url}`, () => page.waitForLoadState('domcontentloaded', { timeout: 60000 }));
  await firstFrame(page);
  const game = {
    page, errors,
    state: (names) => page.evaluate((n) => Module.frogState(n), names),
    // Waits until fn(objects, scene, arg), run in the page once per animation frame, gives a value.
    until: async (names, fn, { timeout = 30000, arg = null } = {}) => (await page.waitForFunction(([n, f, a]) => {
      const s = Module.frogState(n);
      return (0, eval)(`(${f})`)(s.objects, s.scene, a);
    }, [names, fn.toString(), arg], { polling: 'raf', timeout })).jsonValue(),
    // A finger on the named object, where the headless runner's "tap NAME" would press.
    async tap(name) {
      const o = await game.until(name, (o) => { const v = Object.values(o)[0]; return v && v.x !== undefined && v; });
      await page.touchscreen.tap(o.x, o.y);
    },
    shot: (file) => page.screenshot({ path: join(shotDir, file) }),
  };
  return game;
}

export async function firstFrame(page) {
  await traced(page, 'the first frame', () =>
    page.waitForFunction(() => window.frogPage && window.frogPage.firstFrame, null, { timeout: 60000 }));
}

// A reload, ready at its first frame as a page opened anew is.
export async function reloadGame(page) {
  await traced(page, 'reloading', () => page.reload({ waitUntil: 'domcontentloaded', timeout: 60000 }));
  await firstFrame(page);
}

// The other scenes' pictures are in and in the offline copy, whose worker controls the page.
export async function offlineCopyReady(page) {
  await traced(page, 'the late pictures and the offline copy', () =>
    page.waitForFunction(() => window.frogPage.lateReady && !window.frogPage.keeping && navigator.serviceWorker.controller,
      null, { timeout: 30000 }));
}
