// The browser game on a phone-sized Chromium, served by the real ranking server.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { before, test } from 'node:test';
import { headlessBin, newPhone, offlineCopyReady, openGame, rankBin, reloadGame, replayBin, serverAndPhone, shotDir, firstFrame, tempDir } from './page.mjs';

const NAME = '개구리킴';  // typed into the page's own text field, as a phone's Hangul keyboard would
const LANDINGS = 56;       // the upload control shows after more than 53 landings

let server, browser, context;
let uploaded;  // the score of the round the first test plays and uploads
before(() => mkdirSync(shotDir, { recursive: true }));
// A server that deals round tickets, as a deployed one does.
serverAndPhone((s, phone) => ({ server, browser, context } = { server: s, ...phone }),
  { FROG_RANK_TICKET_KEY: `web:${randomBytes(32).toString('hex')}` });

// The pad that holds the frog's next leaf, once the frog rests and the round runs.
function nextJump(o) {
  const f = o.frog && o.frog.frog, m = o.moveBase && o.moveBase.moveBase;
  if (!f || !m) return null;
  if (f.gameOver) return { over: true };
  if (!m.start || f.state || f.stateFail) return null;
  const s = Module.frogState(`lotusLeaf${f.num},frog,pad1,pad2,pad3`).objects;
  const dx = s[`lotusLeaf${f.num}`].world[0] - s.frog.world[0];
  return { num: f.num, pad: dx > 0.5 ? 'pad1' : dx < -0.5 ? 'pad3' : 'pad2', pads: { pad1: s.pad1, pad2: s.pad2, pad3: s.pad3 } };
}

test('a round played by taps on the pads uploads a Hangul name that the ranking board shows', async (t) => {
  const game = await openGame(context, server.url);
  // The title as a player sees it, once the loading cover has faded out.
  await game.page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).opacity === '0');
  await game.shot('1-title.png');
  await game.tap('btn_Start');
  await game.until('frog', (o, scene) => scene === 1);

  for (let k = 0; ; k++) {
    const next = await game.until('frog,moveBase', nextJump, { timeout: 20000 });
    if (next.over) break;
    // Enough landings for the upload, then a wrong pad ends the round.
    const pad = k < LANDINGS ? next.pad : next.pad === 'pad1' ? 'pad3' : 'pad1';
    await game.page.touchscreen.tap(next.pads[pad].x, next.pads[pad].y);
    if (k === 10) await game.shot('2-round.png');
    await game.until('frog', (o, scene, num) => !o.frog || o.frog.frog.num !== num || o.frog.frog.gameOver
      || o.frog.frog.stateFail, { arg: next.num, timeout: 10000 });
  }

  await game.tap('scoreInput');
  const score = (await game.state('text_score')).objects.text_score.text;
  assert.match(score, /^Total score : [\d,]+$/);

  // The round as recorded on this phone, played again natively: same score, same state.
  const live = await game.page.evaluate(() => ({
    field: Module.frogRecording(), hash: Module.frogStateHash(), score: JSON.parse(localStorage.getItem('frogpond:nowScore')).value }));
  const recDir = tempDir('frog-rec-'), file = join(recDir, 'field');
  let replayed;
  try {
    writeFileSync(file, live.field);
    const run = spawnSync(replayBin(), [file, '--field']);
    assert.equal(run.status, 0, `frog_replay: ${run.stdout}${run.stderr}`);
    replayed = JSON.parse(run.stdout.toString());
  } finally {
    rmSync(recDir, { recursive: true, force: true });
  }
  assert.equal(String(replayed.score), live.score);
  assert.equal(replayed.stateHash, live.hash);
  assert.ok(live.field.length < 8 * 1024 * 4 / 3, `recording of ${live.field.length} characters`);
  const ticket = await game.page.evaluate(() =>
    performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/T_padrank.php')).map((e) => e.duration));
  assert.equal(ticket.length, 1, 'one round ticket asked for');
  t.diagnostic(`round ticket asked in ${ticket[0].toFixed(1)} ms; recording with its ticket ${live.field.length} characters`);
  await game.page.waitForSelector('#keyboard-field', { state: 'visible' });
  await game.page.fill('#keyboard-field', NAME);
  await game.shot('3-score-panel.png');
  await game.page.tap('#keyboard-ok');
  await game.until('text_uploadStatus', (o) => o.text_uploadStatus && o.text_uploadStatus.text === 'write completed..');

  // Back on the title: this week's board.
  await game.until('btn_ScoreRank', (o, scene) => scene === 0 && o.btn_ScoreRank && o.btn_ScoreRank.x !== undefined);
  await game.tap('btn_ScoreRank');
  const names = await game.until('text_rankName', (o) => o.text_rankName && o.text_rankName.text.trim() && o.text_rankName.text);
  await game.page.waitForTimeout(500);
  await game.shot('4-ranking.png');
  const rows = (await game.state('text_rankName,text_rankScore')).objects;
  assert.deepEqual(names.trim().split('\n'), [NAME]);
  // The server played the upload's recording before it ranked the score.
  const list = spawnSync(rankBin(), ['list', '--db', server.db]);
  assert.equal(list.status, 0, list.stderr.toString());
  const listed = list.stdout.toString();
  // Verified: with this server's keys that takes the round's ticket.
  assert.match(listed, /\tverified\n/);
  assert.equal(rows.text_rankScore.text.trim(), score.replace('Total score : ', ''));
  const top = spawnSync(rankBin(), ['top', 'read', '--db', server.db]);
  t.diagnostic(`taps of the page's round: ${top.stdout.toString().trim().split('\t').pop()}`);
  assert.deepEqual(game.errors, []);
  uploaded = rows.text_rankScore.text.trim();
});

// The watch bar's state once a round from the board plays, as the page's state hook gives it.
const watching = (o, scene) => { const w = Module.frogState('').watch; return w && scene === 1 && w; };

test('on a fresh phone a tap on the first row of the best board plays that round to its score, faster when asked', async (t) => {
  assert.ok(uploaded, 'the round the first test uploads');
  const phone = await newPhone(browser);
  try {
    const game = await openGame(phone, server.url);
    await game.tap('btn_BestScoreRank');
    await game.until('btn_RankClose', (o) => o.btn_RankClose && o.btn_RankClose.x !== undefined);
    assert.deepEqual((await game.state('text_rankName')).objects.text_rankName.text.trim().split('\n'), [NAME]);
    const row = 'rankBar(Clone)';  // the first row's bar: clones share the name, the first built answers

    // Stopped at once: the board is back as it was.
    await game.tap(row);
    let bar = await game.until('', watching);
    await game.page.touchscreen.tap(bar.stop.x, bar.stop.y);
    await game.until('text_rankName', (o, scene) => scene === 0 && !Module.frogState('').watch && o.text_rankName);
    assert.equal((await game.state('text_rankName')).objects.text_rankName.text.trim(), NAME);

    // Watched again, its first frame timed from the tap; then eight times as fast to its end.
    const tapped = Date.now();
    await game.tap(row);
    await game.until('', (o, scene) => { const w = Module.frogState('').watch; return w && scene === 1 && Module.frogState('').frame > 0; });
    t.diagnostic(`watch started ${Date.now() - tapped} ms after the tap (390x844, recording fetched)`);
    await game.page.waitForTimeout(1500);
    await game.shot('7-watch.png');
    for (const speed of [2, 4, 8]) {
      bar = await game.until('', watching);
      await game.page.touchscreen.tap(bar.faster.x, bar.faster.y);
      await game.until('', (o, scene, s) => { const w = Module.frogState('').watch; return w && w.speed === s; }, { arg: speed });
    }
    bar = await game.until('', (o, scene) => { const w = Module.frogState('').watch; return w && w.finished && w; }, { timeout: 120000 });
    const total = await game.until('text_score', (o) => o.text_score && o.text_score.text);
    await game.shot('8-watch-end.png');
    assert.equal(total, 'Total score : ' + uploaded);
    await game.page.touchscreen.tap(bar.stop.x, bar.stop.y);
    await game.until('text_rankName', (o, scene) => scene === 0 && !Module.frogState('').watch && o.text_rankName);
    assert.deepEqual(game.errors, []);
  } finally {
    await phone.close();
  }
});

test('a round recorded natively replays in the browser to the same score and state', async () => {
  // Taps at fixed frames on a phone-sized screen: some jumps land, some miss, the leaves sink, the panels show.
  const dir = tempDir('frog-rec-');
  let native, raw;
  try {
    writeFileSync(join(dir, 'script'), '@215 tap pad2\n@300 tap pad1\n@420 tap pad3\n@500 tap pad2\n');
    execFileSync(headlessBin(), ['--headless', '--seed', '5', '--scene', '1', '--size', '1170x2532', '--frames', '1500',
      '--script', join(dir, 'script'), '--record', join(dir, 'raw'), '--dump', join(dir, 'dump')]);
    native = JSON.parse(execFileSync(replayBin(), [join(dir, 'raw')]).toString());
    raw = readFileSync(join(dir, 'raw')).toString('base64url');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  const game = await openGame(context, server.url);
  const inPage = await game.page.evaluate((r) => Module.frogReplay(r), raw);
  assert.equal(inPage.error, '');
  assert.equal(inPage.frames, 1500);
  assert.equal(inPage.score, native.score);
  assert.equal(inPage.stateHash, native.stateHash);
});

test('after a reload the best score and the sound choice are kept', async () => {
  const game = await openGame(context, server.url);
  const stored = () => game.page.evaluate(() => ({
    best: JSON.parse(localStorage.getItem('frogpond:myscore')).value, sound: localStorage.getItem('frogpond:Sound') }));
  const before = await stored();
  assert.ok(Number(before.best) > 0, 'the round stored a best score');
  await game.tap('soundToggle');
  await game.page.waitForFunction((s) => localStorage.getItem('frogpond:Sound') !== s, before.sound);
  const sound = await game.page.evaluate(() => localStorage.getItem('frogpond:Sound'));

  await reloadGame(game.page);
  const high = await game.until('text_highScore', (o) => o.text_highScore && o.text_highScore.text);
  const kept = await stored();
  assert.deepEqual(kept, { best: before.best, sound });
  assert.equal(high, 'High Score : ' + Number(before.best).toLocaleString('en-US'));
  assert.deepEqual(game.errors, []);
});

// Both ways a phone stops looking at the round: the tab goes to the background, or the phone is turned
// sideways and the page covers the game.
const covers = [
  ['the tab is hidden', async (page, on) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, on)],
  ['the phone is turned sideways', async (page, on) => {
    await page.setViewportSize(on ? { width: 844, height: 390 } : { width: 390, height: 844 });
    assert.equal(await page.isVisible('#rotate'), on);
  }],
];

for (const [what, cover] of covers) {
  test(`while ${what} the round clock stands still and sound is suspended`, async () => {
    const game = await openGame(context, server.url);
    await game.tap('btn_Start');
    await game.until('text_time', (o, scene) => scene === 1 && o.text_time && Number(o.text_time.text) > 0 && o.text_time.text);
    const audioState = () => game.page.evaluate(() => window.frogAudio.state());
    assert.equal(await audioState(), 'running', 'the first touch unlocked sound');
    await cover(game.page, true);
    await game.page.waitForTimeout(200);
    const still = await game.state('text_time,frog');
    await game.page.waitForTimeout(1000);
    const later = await game.state('text_time,frog');
    assert.equal(later.frame, still.frame);
    assert.equal(later.objects.text_time.text, still.objects.text_time.text);
    assert.equal(later.objects.frog.frog.gameOver, false, 'the frog has not sunk behind the cover');
    assert.equal(await audioState(), 'suspended');
    if (what.includes('sideways')) await game.shot('6-sideways.png');
    await cover(game.page, false);
    await game.until('text_time', (o, scene, t) => o.text_time && o.text_time.text !== t, { arg: later.objects.text_time.text });
    assert.equal(await audioState(), 'running');
    assert.deepEqual(game.errors, []);
  });
}

test('the browser back navigation and Escape leave a round for the title, and back on the title leaves the page', async () => {
  const game = await openGame(context, server.url + '?from=pond');
  for (const back of [() => game.page.goBack(), () => game.page.keyboard.press('Escape')]) {
    await game.tap('btn_Start');
    await game.until('frog', (o, scene) => scene === 1);
    await back();
    await game.until('btn_Start', (o, scene) => scene === 0 && o.btn_Start && o.btn_Start.x !== undefined);
  }
  assert.match(game.page.url(), /from=pond/);
  await game.page.goto('about:blank');
  await game.page.goto(server.url);
  await firstFrame(game.page);
  await game.page.goBack();  // back on the title: the game quits, so the page goes back to about:blank
  await game.page.waitForURL('about:blank');
  assert.deepEqual(game.errors, []);
});

test('with the server unreachable the page starts from its offline copy, plays a round, and the board says it failed', async () => {
  const game = await openGame(context, server.url);
  await offlineCopyReady(game.page);
  await context.setOffline(true);
  try {
    await reloadGame(game.page);
    await game.tap('btn_Start');
    await game.until('text_time', (o, scene) => scene === 1 && o.text_time && Number(o.text_time.text) > 0);
    await game.shot('5-offline-round.png');
    await game.page.keyboard.press('Escape');
    await game.until('btn_ScoreRank', (o, scene) => scene === 0 && o.btn_ScoreRank && o.btn_ScoreRank.x !== undefined);
    await game.tap('btn_ScoreRank');
    const status = await game.until('text_rankStatus', (o) => o.text_rankStatus && o.text_rankStatus.text);
    await game.shot('5-offline-board.png');
    assert.match(status, /^read fail\.\. /);
    // Still running: the board closes and the title comes back.
    await game.tap('btn_RankClose');
    await game.until('btn_Start', (o) => o.btn_Start && o.btn_Start.x !== undefined);
    assert.deepEqual(game.errors, []);
  } finally {
    await context.setOffline(false);
  }
});
