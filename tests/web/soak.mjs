// Rounds played in Chromium as phones of several sizes, one page per phone and rounds one after another
// in it, as players vary them: taps at random moments (in the countdown, between frames, mid-jump, twice
// in a row), the tab hidden and shown, the phone turned sideways and back, a look at the ranking board,
// a stored best, time on the title, the bonus game, names that fetch a font. Each round is uploaded
// through the game's own screen and must be stored verified by the server, which plays its recording.
// Used by the browser test (a few rounds) and by bench/soak (hundreds); returns what happened.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { newPhoneOf, openGame, rankBin, replayBin } from './page.mjs';

export const phones = [
  { name: '360x640@2', viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 },
  { name: '390x844@3', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: '412x915@2.625', viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625 },
  { name: '768x1024@2', viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2 },
];

// Latin, Hangul (its font comes only when a text needs it), Cyrillic, Greek, kana, and none at all.
const names = ['Ann', '개구리킴', 'Иван', 'Ελένη', 'さくら', ''];

// A small generator of its own, so a soak can be played again from its seed.
function generator(seed) {
  let s = seed >>> 0 || 1;
  const next = () => { s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0; return s / 4294967296; };
  return { next, chance: (p) => next() < p, int: (a, b) => a + Math.floor(next() * (b - a)), pick: (list) => list[Math.floor(next() * list.length)] };
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const jumpField = (n) => String(n).padStart(3, '0');

// Runs in the page: the pad that holds the frog's next leaf once the frog rests and the round runs.
function nextJump(o) {
  const f = o.frog && o.frog.frog, m = o.moveBase && o.moveBase.moveBase;
  if (!f || !m) return null;
  if (f.gameOver) return { over: true, num: f.num };
  if (!m.start || f.state || f.stateFail) return null;
  const s = Module.frogState(`lotusLeaf${f.num},frog,pad1,pad2,pad3`).objects;
  if (!s[`lotusLeaf${f.num}`] || !s.pad1 || !s.pad2 || !s.pad3) return null;
  const dx = s[`lotusLeaf${f.num}`].world[0] - s.frog.world[0];
  return { num: f.num, pad: dx > 0.5 ? 'pad1' : dx < -0.5 ? 'pad3' : 'pad2', pads: { pad1: s.pad1, pad2: s.pad2, pad3: s.pad3 } };
}

// A tap that a player repeats when nothing happens (it came while the control was still moving in).
async function tapUntil(game, name, done, { tries = 4, each = 6000 } = {}) {
  for (let k = 1; ; k++) {
    await game.tap(name);
    try {
      return await done(each);
    } catch (e) {
      if (k >= tries) throw e;
    }
  }
}

async function hideTab(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The server's own word on the newest entry with this score and jump count.
// A command's standard output; a command that could not run or did not end well says why.
function outputOf(bin, args) {
  const r = spawnSync(bin, args);
  if (r.error || r.status !== 0) {
    throw new Error(`${bin} ${args.join(' ')}: ${r.error ? r.error.code || r.error.message : `status ${r.status}, signal ${r.signal}`} ${r.stderr || ''}`);
  }
  return r.stdout.toString();
}

function storedAs(db, score, jump) {
  const listed = outputOf(rankBin(), ['list', '--db', db, '--limit', '50']).split('\n');
  const line = listed.find((l) => l.includes(`\t${score}=`) && l.split('\t')[3]?.endsWith(`,${jump}`));
  if (!line) return 'not stored';
  if (line.endsWith('\tverified')) return 'verified';
  const note = line.match(/\tunverified: (.*)$/);
  return note ? `unverified: ${note[1]}` : 'unverified';
}

// Between rounds, on the title: what players do there.
async function onTheTitle(game, rng, tally, long) {
  await game.until('btn_Start', (o, scene) => scene === 0 && o.btn_Start && o.btn_Start.x !== undefined, { timeout: 60000 });
  if (rng.chance(0.35)) {
    tally.boardVisits++;
    await tapUntil(game, rng.chance(0.5) ? 'btn_ScoreRank' : 'btn_BestScoreRank', (timeout) =>
      game.until('btn_RankClose', (o) => o.btn_RankClose && o.btn_RankClose.x !== undefined, { timeout }), { each: 15000 });
    await pause(rng.int(200, 1500));
    await tapUntil(game, 'btn_RankClose', (timeout) => game.until('btn_Start', (o) => o.btn_Start && o.btn_Start.x !== undefined, { timeout }));
  }
  if (rng.chance(0.3)) {
    tally.storedBests++;
    const best = rng.int(400000, 5000000);
    await game.page.evaluate((b) => localStorage.setItem('frogpond:myscore', JSON.stringify({ type: 'string', value: String(b) })), best);
  }
  const wait = long ? 60000 : rng.int(0, 3000);
  tally.titleSeconds += wait / 1000;
  await pause(wait);
}

// One round from the start pad to the upload's answer; what became of it.
async function playRound(game, rng, tally, db, keep, onUpload) {
  const { page } = game;
  const landingsWanted = rng.int(51, 66);
  const bonus = rng.chance(0.5);
  const hideAt = rng.chance(0.35) ? rng.int(2, landingsWanted) : -1;
  const turnAt = rng.chance(0.35) ? rng.int(2, landingsWanted) : -1;
  const viewport = page.viewportSize();
  const randomPoint = () => ({ x: rng.int(5, viewport.width - 5), y: rng.int(5, viewport.height - 5) });

  await tapUntil(game, 'btn_Start', (timeout) => game.until('frog', (o, scene) => scene === 1, { timeout }));
  // Taps in the countdown: the pads do nothing yet.
  for (let n = rng.int(0, 4); n > 0; n--) {
    tally.countdownTaps++;
    const p = randomPoint();
    await page.touchscreen.tap(p.x, p.y);
    await pause(rng.int(0, 400));
  }
  let num = 1, hidden = false, turned = false;
  for (;;) {
    const next = await game.until('frog,moveBase', nextJump, { timeout: 30000 });
    num = next.num;
    if (next.over) break;
    const landed = num - 1;
    if (landed >= hideAt && hideAt >= 0 && !hidden) {
      hidden = true;
      tally.tabHidden++;
      await hideTab(page, true);
      await pause(rng.int(300, 1500));
      await hideTab(page, false);
    }
    if (landed >= turnAt && turnAt >= 0 && !turned) {
      turned = true;
      tally.turnedSideways++;
      await page.setViewportSize({ width: viewport.height, height: viewport.width });
      await pause(rng.int(300, 1500));
      await page.setViewportSize(viewport);
      await pause(100);
      continue;  // the pads may have moved: ask again where they are
    }
    const wrong = next.pad === 'pad1' ? 'pad3' : 'pad1';
    const pad = landed < landingsWanted ? next.pad : wrong;
    const at = next.pads[pad];
    if (rng.chance(0.15)) await pause(rng.int(0, num > 40 ? 120 : 300));
    await page.touchscreen.tap(at.x, at.y);
    const extra = rng.next();
    if (extra < 0.1) {
      tally.doubleTaps++;
      await page.touchscreen.tap(at.x, at.y);
    } else if (extra < 0.2) {
      tally.midJumpTaps++;
      const other = next.pads[rng.pick(['pad1', 'pad2', 'pad3'])];
      await pause(rng.int(0, 120));
      await page.touchscreen.tap(other.x, other.y);
    } else if (extra < 0.25) {
      tally.strayTaps++;
      const p = randomPoint();
      await page.touchscreen.tap(p.x, p.y);
    }
    tally.taps++;
    await game.until('frog', (o, scene, n) => !o.frog || o.frog.frog.num !== n || o.frog.frog.gameOver || o.frog.frog.stateFail,
      { arg: next.num, timeout: 15000 });
  }
  const landings = num - 1;
  if (landings < 51) return { landings, outcome: 'ended before the upload' };

  if (bonus) {
    tally.bonusGames++;
    await game.until('frogEmo', (o) => o.frogEmo && o.frogEmo.frogEmo.btnState, { timeout: 30000 });
    await tapUntil(game, 'frogEmo', (timeout) =>
      game.until('bonusFrog', (o, scene) => scene === 0 && o.bonusFrog && o.bonusFrog.x !== undefined, { timeout }));
    for (;;) {
      const s = (await game.state('scoreInput,bonusFrog')).objects;
      if (s.scoreInput && s.scoreInput.x !== undefined) break;
      if (s.bonusFrog && s.bonusFrog.x !== undefined && rng.chance(0.7)) await page.touchscreen.tap(s.bonusFrog.x, s.bonusFrog.y);
      else { const p = randomPoint(); await page.touchscreen.tap(p.x, p.y); }
      await pause(rng.int(60, 400));
    }
  }
  await tapUntil(game, 'scoreInput', (timeout) => page.waitForSelector('#keyboard-field', { state: 'visible', timeout }));
  const name = rng.pick(names);
  if (name === '개구리킴') tally.fontNames++;
  // The recording as it stands, kept in case the server refuses the round.
  const field = await page.evaluate(() => Module.frogRecording());
  await page.fill('#keyboard-field', name);
  await page.tap('#keyboard-ok');
  const status = await game.until('text_uploadStatus', (o) => o.text_uploadStatus && /completed|fail/.test(o.text_uploadStatus.text)
    && o.text_uploadStatus.text, { timeout: 60000 });
  const score = await page.evaluate(() => JSON.parse(localStorage.getItem('frogpond:nowScore')).value);
  const stored = storedAs(db, score, jumpField(landings));
  const result = { landings, bonus, score, status, outcome: stored, fieldBytes: field.length };
  onUpload(field, result);
  if (stored !== 'verified') {
    // Played natively, the recording says where it parts from the page.
    const file = join(keep, `refused-${Date.now()}-${score}.field`);
    writeFileSync(file, field);
    const r = spawnSync(replayBin(), [file, '--field']);
    result.replay = r.error ? `frog_replay did not run: ${r.error.code || r.error.message}` : r.stdout.toString().trim();
    result.file = file;
  }
  return result;
}

// Plays until `rounds` rounds are uploaded on each phone, all phones at once; `long`: a minute on the title too. The recordings of
// refused rounds are kept in a folder named in the report when `keepRefused`, else removed; `onUpload`
// sees every uploaded recording (the upload's field) with what became of it.
// `copies`: pages of each size at once. A round the harness could not finish (a wait that ran out) is
// counted under `failures` and the phone goes on from a fresh page.
export async function soak({ browser, server, rounds, seed = 1, long = false, keepRefused = false, copies = 1,
  log = () => {}, onUpload = () => {} }) {
  const keep = mkdtempSync(join(tmpdir(), 'frog-soak-'));
  const started = Date.now();
  const report = { rounds: 0, verified: 0, refused: 0, endedEarly: 0, phones: {}, refusals: [], failures: [],
    events: { taps: 0, countdownTaps: 0, doubleTaps: 0, midJumpTaps: 0, strayTaps: 0, tabHidden: 0, turnedSideways: 0,
      boardVisits: 0, storedBests: 0, bonusGames: 0, fontNames: 0, titleSeconds: 0 } };
  const pages = Array.from({ length: copies }, () => phones).flat();
  await Promise.all(pages.map(async (phone, index) => {
    const rng = generator(seed * 7919 + index);
    const context = await newPhoneOf(browser, phone);
    const mine = report.phones[phone.name] || (report.phones[phone.name] = { rounds: 0, verified: 0 });
    let played = 0;
    try {
      let game = await openGame(context, server.url);
      // Rounds that end before the upload is offered (the frog sank) do not count: play on until enough are in.
      for (let r = 0; played < rounds && r < rounds * 2; r++) {
        let result;
        try {
          await onTheTitle(game, rng, report.events, long && r === 1);
          result = await playRound(game, rng, report.events, server.db, keep, onUpload);
        } catch (e) {
          report.failures.push({ phone: phone.name, round: r + 1, message: String(e.message || e).split('\n')[0] });
          log(`${phone.name} round ${r + 1}: the harness gave up: ${String(e.message || e).split('\n')[0]}`);
          game = await openGame(context, server.url);
          continue;
        }
        if (result.outcome === 'ended before the upload') { report.endedEarly++; continue; }
        report.rounds++;
        mine.rounds++;
        played++;
        if (result.outcome === 'verified') { report.verified++; mine.verified++; }
        else { report.refused++; report.refusals.push({ phone: phone.name, ...result }); }
        log(`${phone.name} round ${r + 1}: ${result.landings} landings${result.bonus ? ' and the bonus game' : ''}, ${result.score}: ${result.outcome}`);
      }
      if (game.errors.length) report.refusals.push({ phone: phone.name, pageErrors: game.errors });
    } finally {
      await context.close();
    }
  })).catch((e) => { rmSync(keep, { recursive: true, force: true }); throw e; });  // gone also when the soak fails
  report.minutes = Math.round((Date.now() - started) / 600) / 100;
  if (keepRefused && report.refusals.length) report.keptIn = keep;
  else rmSync(keep, { recursive: true, force: true });
  return report;
}
