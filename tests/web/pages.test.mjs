// The page lays the texture pages out of the pictures it is sent, as the desktop game's asset generator
// lays them, and treats its page list and packs as it would any file from outside.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { assetDir, firstFrame, launchPhone, newPhone, openGame, startServer } from './page.mjs';

let server, browser;

before(async () => {
  server = await startServer();
  ({ browser } = await launchPhone());
});

after(async () => {
  await browser?.close();
  server?.stop();
});

// Each page of atlas.json as the page wrote it into the game's files, against the desktop's file of the
// same name (served to the page from the asset folder): the largest and the mean byte difference over
// level 0, and the levels it holds (the GPU makes a mipmapped power-of-two page's other levels).
async function pagesAgainstDesktop(query) {
  const context = await newPhone(browser);
  await context.route('**/desktop-pages/*', (r) => r.fulfill({ body: readFileSync(join(assetDir(), r.request().url().split('/').pop())) }));
  try {
    const page = await context.newPage();
    await page.goto(server.url + query, { waitUntil: 'domcontentloaded', timeout: 60000 });
    await firstFrame(page);
    await page.waitForFunction(() => window.frogPage.loadLate(), null, { timeout: 60000 });
    return await page.evaluate(async () => {
      const atlas = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/assets/atlas.json')));
      const out = {};
      for (const p of atlas.pages) {
        const made = Module.FS.readFile('/assets/' + p.file);
        const desktop = new Uint8Array(await (await fetch('desktop-pages/' + p.file)).arrayBuffer());
        const level0 = 20 + p.width * p.height * 4;
        let most = 0, sum = 0;
        for (let i = 20; i < level0; i++) {
          const d = Math.abs(made[i] - desktop[i]);
          if (d > most) most = d;
          sum += d;
        }
        const head = new DataView(made.buffer, made.byteOffset, 20), levels = head.getUint32(16, true);
        const pow2 = (v) => (v & (v - 1)) === 0;
        out[p.file] = {
          head: made.slice(0, 16).join() === desktop.slice(0, 16).join() &&
            levels === (p.levels > 1 && pow2(p.width) && pow2(p.height) ? 1 : p.levels),
          length: made.length === (levels === 1 ? level0 : desktop.length), most, mean: sum / (level0 - 20),
        };
      }
      return out;
    });
  } finally {
    await context.close();
  }
}

test('from the pictures as drawn, the page makes the desktop game\'s texture pages byte for byte', async () => {
  const pages = await pagesAgainstDesktop('?pictures=original');
  assert.ok(Object.keys(pages).length > 1);
  for (const [file, p] of Object.entries(pages))
    assert.deepEqual({ file, head: p.head, length: p.length, most: p.most }, { file, head: true, length: true, most: 0 });
});

test('from the shipped pictures, the pages differ from the desktop\'s only by their compression', async () => {
  for (const [file, p] of Object.entries(await pagesAgainstDesktop(''))) {
    assert.ok(p.head && p.length, file);
    assert.ok(p.mean < 2, `${file}: mean difference ${p.mean}`);
  }
});

test('a frame of a round in the browser keeps to the desktop\'s budget of draw calls', async () => {
  const context = await newPhone(browser);
  await context.addInitScript(() => {
    window.frogDraws = 0;
    for (const name of ['drawElements', 'drawArrays']) {
      const real = WebGLRenderingContext.prototype[name];
      WebGLRenderingContext.prototype[name] = function (...args) { window.frogDraws++; return real.apply(this, args); };
    }
  });
  try {
    const game = await openGame(context, server.url);
    await game.tap('btn_Start');
    await game.until('text_time', (o, scene) => scene === 1 && o.text_time && Number(o.text_time.text) > 0);
    // One game frame per animation frame: the draws between two of them are one frame's.
    const draws = await game.page.evaluate(() => new Promise((done) => {
      const counts = [];
      let last = -1;
      function tick() {
        if (last >= 0) counts.push(window.frogDraws - last);
        last = window.frogDraws;
        if (counts.length < 60) requestAnimationFrame(tick); else done(counts);
      }
      requestAnimationFrame(tick);
    }));
    assert.ok(Math.max(...draws) > 0);
    assert.ok(Math.max(...draws) <= 12, `draw calls per frame: ${draws.join(' ')}`);
  } finally {
    await context.close();
  }
});

// What a broken list or pack does: the page leaves that page or picture out and says so, writes nothing
// outside the asset folder, and the game still draws (what it cannot draw from a page, it draws white).
const build = (html, change) => {
  const at = html.indexOf('window.frogBuild = ') + 'window.frogBuild = '.length;
  const end = html.indexOf(';</script>', at);
  const b = JSON.parse(html.slice(at, end));
  change(b);
  return html.slice(0, at) + JSON.stringify(b) + html.slice(end);
};
const attacks = [
  ['a page named outside the asset folder', (b) => { b.pages[0].file = '../content/scenes/index.json'; }],
  ['a page far too large', (b) => { b.pages[0].width = 1 << 20; b.pages[0].height = 1 << 20; b.pages[0].levels = 21; }],
  ['a picture placed past its page\'s edge', (b) => { b.pages[0].pictures[0][1] = b.pages[0].width; }],
  ['a first pack cut short inside its pictures', null],
];

for (const [what, change] of attacks) {
  test(`with ${what} the game still starts and nothing lands outside its place`, async () => {
    const context = await newPhone(browser);
    const said = [], errors = [];
    try {
      await context.route(/\/(\?.*)?$/, async (r) => {
        const got = await r.fetch();
        const html = await got.text();
        r.fulfill({ response: got, body: change ? build(html, change) : html });
      });
      if (!change)
        await context.route(/\/first\.[0-9a-f]+\.bin$/, async (r) => {
          const got = await r.fetch(), body = await got.body();
          r.fulfill({ status: 200, contentType: 'application/octet-stream', body: body.subarray(0, Math.floor(body.length * 0.8)) });
        });
      const page = await context.newPage();
      page.on('console', (m) => said.push(m.text()));
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(server.url, { waitUntil: 'domcontentloaded', timeout: 60000 });
      await firstFrame(page);
      const scenes = await page.evaluate(() => JSON.parse(new TextDecoder().decode(Module.FS.readFile('/content/scenes/index.json'))));
      assert.ok(Array.isArray(scenes.scenes), 'the scene list is the game\'s own');
      assert.deepEqual(errors, []);
      assert.ok(said.some((t) => /frogpond: (texture page|picture) .* (left out|cut off|unreadable)/.test(t)), said.join('\n'));
    } finally {
      await context.close();
    }
  });
}
