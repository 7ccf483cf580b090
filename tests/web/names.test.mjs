// Every player's name drawn on a fresh phone: one name in each script on both ranking boards, laid out
// by the page's own text drawer from the font pieces it fetched for them.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';
import { mkdirSync } from 'node:fs';
import { newPhone, openGame, serverAndPhone, shotDir } from './page.mjs';

const NAMES = ['Ann Lee', 'Zoë Ćosić', 'Σοφία', 'Привет', 'שלום', 'محمد علي', '김민준', '李小龍', 'さくら', 'สมชาย', 'अनिल',
  '🐸🎉'];

let server, browser;
before(() => mkdirSync(shotDir, { recursive: true }));
serverAndPhone((s, phone) => ({ server, browser } = { server: s, browser: phone.browser }));

// As the server sends it: UTF-8 escaped, a space as "+", one entry a line.
const reply = NAMES.map((n, k) => `${9000000 - 1000 * k}=${encodeURIComponent(n).replace(/%20/g, '+')},0${50 + k}`)
  .join('\n') + '\n';

test('both boards of a fresh phone draw a name in every script, none empty and none a box', async () => {
  const context = await newPhone(browser);
  try {
    await context.route('**/R_padrank.php', (r) => r.fulfill({ status: 200, contentType: 'text/plain', body: reply }));
    const game = await openGame(context, server.url);
    for (const board of ['btn_ScoreRank', 'btn_BestScoreRank']) {
      await game.tap(board);
      await game.until('btn_RankClose', (o) => o.btn_RankClose && o.btn_RankClose.x !== undefined);
      const lines = await game.page.evaluate(() => Module.frogTextCheck('text_rankName'));
      const shown = lines.filter((l) => l.text.trim());
      assert.deepEqual(shown.map((l) => l.text), NAMES);
      for (const l of shown)
        assert.ok(l.letters > 0 && l.drawn === l.letters && l.boxes === 0 && !l.waiting, JSON.stringify(l));
      await game.shot(`names-${board}.png`);
      await game.tap('btn_RankClose');
    }
    // Each piece came once, and only pieces these names need: no Han piece for a name without Han.
    const pieces = (await server.served()).map((r) => r.path).filter((p) => /\.(ttf|otf)$/.test(p));
    assert.deepEqual(pieces.filter((p, i) => pieces.indexOf(p) !== i), []);
    assert.ok(pieces.length >= 11 && pieces.length <= 16, pieces.join(' '));
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
  }
});
