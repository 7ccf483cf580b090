// A short soak: rounds played one after another on four phone sizes at once, varied as players vary
// them, each uploaded through the game's own screen; the server must store every one verified.
// bench/soak plays hundreds. Also the other way round: rounds recorded natively replay in the page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { headlessBin, launchPhone, openGame, replayBin, startServer, tempDir } from './page.mjs';
import { soak } from './soak.mjs';

let server, phone;
before(async () => {
  server = await startServer(undefined, ['--write-rate', '0']);
  phone = await launchPhone();
});
after(async () => {
  await phone?.browser?.close();
  if (server) assert.deepEqual(await server.stopped(), { code: 0, signal: null }, 'the ranking server stops cleanly');
});

test('rounds played one after another on four phone sizes are all stored verified', { timeout: 40 * 60 * 1000 }, async () => {
  const report = await soak({ browser: phone.browser, server, rounds: Number(process.env.FROG_SOAK_ROUNDS || 2),
    seed: Number(process.env.FROG_SOAK_SEED || 1), log: (line) => console.log(`soak: ${line}`) });
  console.log(`soak: ${JSON.stringify(report)}`);
  assert.deepEqual(report.refusals, []);
  assert.deepEqual(report.failures, []);
  assert.equal(report.refused, 0);
  assert.ok(report.rounds >= 4, `${report.rounds} rounds uploaded`);
  assert.equal(report.verified, report.rounds);
});

test('rounds recorded natively on several screens replay in the page to the same state', async () => {
  const dir = tempDir('frog-rec-');
  try {
    const game = await openGame(phone.context, server.url);
    const cases = [
      { seed: 5, size: '720x1280', script: '@215 tap pad2\n@300 tap pad1\n@420 tap pad3\n@500 tap pad2\n' },
      { seed: 6, size: '1170x2532', script: '@100 tap pad1\n@230 tap pad2\n@231 tap pad2\n@280 tap-at 20 20\n@330 tap pad3\n' },
      { seed: 8, size: '1536x2048', script: '@212 tap pad3\n@260 back\n@300 tap btn_Start\n' },
    ];
    for (const c of cases) {
      const raw = join(dir, `raw-${c.seed}`);
      writeFileSync(join(dir, 'script'), c.script);
      execFileSync(headlessBin(), ['--headless', '--seed', String(c.seed), '--scene', '1', '--size', c.size, '--frames', '1200',
        '--script', join(dir, 'script'), '--record', raw, '--dump', join(dir, 'dump')], { stdio: 'ignore' });
      const native = JSON.parse(execFileSync(replayBin(), [raw]).toString());
      const inPage = await game.page.evaluate((r) => Module.frogReplay(r), readFileSync(raw).toString('base64url'));
      assert.equal(inPage.error, '', `seed ${c.seed}`);
      assert.deepEqual([inPage.frames, inPage.score, inPage.stateHash], [native.frames, native.score, native.stateHash], `seed ${c.seed}`);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
