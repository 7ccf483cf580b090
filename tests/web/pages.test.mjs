// The page lays the texture pages out of the pictures it is sent, as the desktop game's asset generator
// lays them, and treats its page list and packs as it would any file from outside.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { assetDir, firstFrame, newPhone, openGame, serverAndPhone, webDir } from './page.mjs';

let server, browser;
serverAndPhone((s, phone) => ({ server, browser } = { server: s, browser: phone.browser }));

// Each page of atlas.json as the page wrote it into the game's files, against the desktop's file of the
// same name (served to the page from the asset folder): the largest and the mean byte difference over
// level 0, and the levels it holds (the GPU makes a mipmapped power-of-two page's other levels). With a
// scene, only that scene's pages, laid out anew (the page keeps one scene's pages at a time).
async function pagesAgainstDesktop(query, scene) {
  const context = await newPhone(browser);
  await context.route('**/desktop-pages/*', (r) => r.fulfill({ body: readFileSync(join(assetDir(), r.request().url().split('/').pop())) }));
  try {
    const page = await context.newPage();
    await page.goto(server.url + query, { waitUntil: 'domcontentloaded', timeout: 60000 });
    await firstFrame(page);
    await page.waitForFunction(() => window.frogPage.loadLate(), null, { timeout: 60000 });
    return await page.evaluate(async (scene) => {
      const atlas = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/assets/atlas.json')));
      if (scene !== undefined) await window.frogPage.layScene(scene);
      const out = {};
      for (const [index, p] of atlas.pages.entries()) {
        if (scene !== undefined && !atlas.scenes[scene].some((e) => e.page === index)) continue;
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
    }, scene);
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
  const scenes = JSON.parse(readFileSync(join(assetDir(), 'atlas.json'), 'utf8')).scenes;
  for (const scene of scenes.keys()) {
    const pages = await pagesAgainstDesktop(`?scene=${scene}`, scene);
    assert.ok(Object.keys(pages).length > 0, `scene ${scene}`);
    for (const [file, p] of Object.entries(pages)) {
      assert.ok(p.head && p.length, file);
      assert.ok(p.mean < 2, `${file}: mean difference ${p.mean}`);
    }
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

// The mean difference of two screenshots per channel (0-255), worked out in the page.
const shotDifference = (page, a, b) => page.evaluate(async ([a, b]) => {
  const pixels = async (b64) => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height), ctx = c.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    return ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
  };
  const [p, q] = [await pixels(a), await pixels(b)];
  let sum = 0;
  for (let i = 0; i < p.length; i++) if ((i & 3) !== 3) sum += Math.abs(p[i] - q[i]);
  return sum / (p.length * 3 / 4);
}, [a.toString('base64'), b.toString('base64')]);

// The first scene waits for the first pictures; going to another scene waits for the late pack; the rest
// of the first scene's pictures may come later still, so no other scene's page may need one of them.
test('every picture on a scene\'s pages comes in a pack that the scene waits for', () => {
  const html = readFileSync(join(webDir, 'index.html'), 'utf8');
  const at = html.indexOf('window.frogBuild = ') + 'window.frogBuild = '.length;
  const b = JSON.parse(html.slice(at, html.indexOf(';</script>', at)));
  const carried = (...packs) => new Set(packs.filter(Boolean).flatMap((p) => p.entries.map((e) => e[0])));
  const otherScenes = carried(b.first, b.late), firstScene = carried(b.first, b.late, b.title);
  const missing = b.pages.flatMap((p) => p.pictures.map((e) => e[0])
    .filter((f) => !(p.scenes.some((s) => s !== 0) ? otherScenes : firstScene).has(f)).map((f) => `${p.file}: ${f}`));
  assert.deepEqual(missing, []);
  assert.ok(b.first.entries.length > 0 && b.late.entries.length > 0);
});

test('the game\'s files hold one scene\'s texture pages at a time, and the title comes back as it was drawn', async () => {
  const context = await newPhone(browser);
  try {
    const game = await openGame(context, server.url);
    const pagesOf = (scene) => game.page.evaluate((s) => {
      const atlas = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/assets/atlas.json')));
      return atlas.pages.filter((p, i) => atlas.scenes[s].some((e) => e.page === i)).map((p) => p.file);
    }, scene);
    const inFiles = (files) => game.page.evaluate((f) => f.filter((n) => Module.FS.analyzePath('/assets/' + n).exists), files);
    const until = (files) => game.page.waitForFunction((f) => f.every((n) => Module.FS.analyzePath('/assets/' + n).exists), files, { timeout: 60000 });
    const [title, round] = [await pagesOf(0), await pagesOf(1)];
    assert.ok(title.length > 0 && round.length > 0);
    await game.until('btn_Start', (o) => o.btn_Start && o.btn_Start.x !== undefined);
    // Once the loading cover has faded out.
    await game.page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).opacity === '0');
    // Both shots two seconds into the title, when what slides and fades in as it opens has settled.
    const settled = async () => {
      const from = (await game.state('')).frame;
      await game.page.waitForFunction((f) => Module.frogState('').frame >= f + 120, from, { polling: 'raf', timeout: 60000 });
    };
    await settled();
    const drawn = await game.page.screenshot();
    // While the title plays, the round's pages are laid out and the title's are with the GPU alone (once
    // the rest of its pictures have come and its pages have been read again).
    await until(round);
    await game.page.waitForFunction((f) => f.every((n) => !Module.FS.analyzePath('/assets/' + n).exists),
      title.filter((f) => !round.includes(f)), { timeout: 60000 });
    await game.tap('btn_Start');
    await game.until('frog', (o, scene) => scene === 1);
    await until(title);
    assert.deepEqual(await inFiles(round.filter((f) => !title.includes(f))), []);
    await game.page.keyboard.press('Escape');
    await game.until('btn_Start', (o, scene) => scene === 0 && o.btn_Start && o.btn_Start.x !== undefined);
    await settled();
    const again = await game.page.screenshot();
    const difference = await shotDifference(game.page, drawn, again);
    assert.ok(difference < 4, `title before and after a round: mean difference ${difference}`);
    assert.deepEqual(game.errors, []);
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
  // One of those sent first, so that it is placed before the first frame.
  ['a picture placed past its page\'s edge', (b) => {
    const first = new Set(b.first.entries.map((e) => e[0]));
    b.pages[0].pictures.find((e) => first.has(e[0]))[1] = b.pages[0].width;
  }],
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
