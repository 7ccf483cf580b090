// What a phone downloads: a cold visit fetches each file once (the offline copy takes what the page
// already has), a repeat visit almost nothing, and the page installs as an app.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchPhoneWithProfile, newPhone, offlineCopyReady, openGame, reloadGame, serverAndPhone, shotDir, startServer, tempDir, webDir } from './page.mjs';

const REPEAT_BUDGET = 10 * 1024;

let server, browser;
serverAndPhone((s, phone) => ({ server, browser } = { server: s, browser: phone.browser }));

const total = (served) => served.reduce((s, r) => s + r.bytes, 0);

// Mean red, green and blue of a screenshot, read back through the page's own image decoder.
const meanColour = (page, png) => page.evaluate(async (b64) => {
  const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
  const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
  c.drawImage(bitmap, 0, 0);
  const d = c.getImageData(0, 0, bitmap.width, bitmap.height).data, sum = [0, 0, 0];
  for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += d[i + k];
  return sum.map((v) => v / (d.length / 4));
}, png.toString('base64'));

test('a cold visit fetches every file once, the worker included, and a repeat visit only checks for a new build', async () => {
  const context = await newPhone(browser);
  try {
    await server.served();
    const game = await openGame(context, server.url);
    await offlineCopyReady(game.page);
    const cold = await server.served();
    console.log(`cold visit: ${cold.length} requests, ${total(cold)} bytes: ${cold.map((r) => `${r.path} ${r.bytes}`).join(', ')}`);
    // The worker's install may ask whether the page changed (a 304), but sends for nothing again.
    const paths = cold.filter((r) => r.status === 200).map((r) => r.path);
    assert.deepEqual(paths.filter((p, i) => paths.indexOf(p) !== i), [], 'no file sent twice');
    assert.deepEqual(cold.filter((r) => r.status !== 200 && r.status !== 304), []);
    assert.ok(paths.some((p) => /^\/late\.[0-9a-f]{8,}\.bin$/.test(p)), 'the other scenes\' pictures came');
    assert.ok(!paths.some((p) => /\.(ttf|otf)$/.test(p)), 'no font piece beyond the first pack\'s without a text that needs one');

    await reloadGame(game.page);
    await game.page.waitForTimeout(1000);
    const repeat = await server.served();
    console.log(`repeat visit: ${repeat.length} requests, ${total(repeat)} bytes: ${repeat.map((r) => `${r.path} ${r.bytes}`).join(', ')}`);
    assert.ok(total(repeat) < REPEAT_BUDGET, `repeat visit sent ${total(repeat)} bytes`);
    assert.ok(repeat.every((r) => !/\.[0-9a-f]{8,}\./.test(r.path)), 'no content-named file fetched again');
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
  }
});

test('a Hangul name kept on the phone brings its font pieces before the first frame, and offline too', async () => {
  const context = await newPhone(browser);
  try {
    const game = await openGame(context, server.url);
    await server.served();
    await game.page.evaluate(() => localStorage.setItem('frogpond:name0', JSON.stringify({ type: 'string', value: 'Lv3=개구리=1,234' })));
    await reloadGame(game.page);
    // 개, 구 and 리 lie in three pieces of the Hangul syllables.
    const fonts = (await server.served()).filter((r) => /^\/hangul-r-[0-9a-f]+\.[0-9a-f]{10}\.ttf$/.test(r.path));
    assert.equal(fonts.length, 3);
    assert.equal(await game.page.evaluate(() => Module.frogTextReady('개구리')), true);
    // Once fetched, the pieces are part of the offline copy.
    await offlineCopyReady(game.page);
    await context.setOffline(true);
    await reloadGame(game.page);
    assert.equal(await game.page.evaluate(() => Module.frogTextReady('개구리')), true);
    assert.deepEqual(Object.values(await game.page.evaluate(() => window.frogFonts.asked())), [1, 1, 1]);
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
  }
});

test('the manifest makes the page installable, with 192, 512 and maskable icons', async () => {
  const context = await newPhone(browser);
  try {
    const game = await openGame(context, server.url);
    const cdp = await context.newCDPSession(game.page);
    const { errors, data } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'portrait');
    const sizes = [];
    for (const icon of manifest.icons) {
      const size = await game.page.evaluate(async (src) => {
        const b = await createImageBitmap(await (await fetch(src)).blob());
        return `${b.width}x${b.height}`;
      }, icon.src);
      assert.equal(size, icon.sizes, icon.src);
      sizes.push(`${icon.sizes} ${icon.purpose}`);
    }
    assert.deepEqual(sizes.sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
  } finally {
    await context.close();
  }
});

test('the pictures as shipped look as drawn: screenshots before and after the cuts, side by side', async () => {
  mkdirSync(shotDir, { recursive: true });
  const context = await newPhone(browser);
  try {
    for (const [scene, name] of [['', 'title'], ['scene=2&', 'pond']]) {
      const shots = {};
      for (const [query, when] of [['pictures=original', 'before'], ['', 'after']]) {
        const game = await openGame(context, `${server.url}?${scene}${query}`);
        await game.page.waitForTimeout(1500);  // the panels' pop-in is over
        const png = await game.page.screenshot();
        writeFileSync(join(shotDir, `cuts-${name}-${when}.png`), png);
        shots[when] = { colour: await meanColour(game.page, png), width: (await game.state('')).width };
        assert.deepEqual(game.errors, []);
      }
      assert.deepEqual([shots.before.width, shots.after.width], [390 * 3, 390 * 2], 'drawn at 3x, then at 2x');
      for (let k = 0; k < 3; k++)
        assert.ok(Math.abs(shots.before.colour[k] - shots.after.colour[k]) < 4,
          `${name}: mean colour ${shots.after.colour} against ${shots.before.colour}`);
    }
  } finally {
    await context.close();
  }
});

test('a new build fetches only what changed, and its cache replaces the old one once complete', async () => {
  const dir = tempDir('frog-build-');
  cpSync(webDir, dir, { recursive: true });
  const own = await startServer(dir);
  const context = await newPhone(browser);
  try {
    const game = await openGame(context, own.url);
    await offlineCopyReady(game.page);
    const oldId = await game.page.evaluate(() => window.frogBuild.id);

    // The next build: one changed file under a new name, and a new build id.
    const html = readFileSync(join(dir, 'index.html'), 'utf8');
    const css = /frog\.[0-9a-f]{10}\.css/.exec(html)[0];
    const text = readFileSync(join(dir, css), 'utf8') + '\n/* next build */\n';
    const nextCss = `frog.${createHash('sha256').update(text).digest('hex').slice(0, 10)}.css`;
    // Another first letter (a build id may start with b itself).
    const newId = (oldId[0] === 'b' ? 'c' : 'b') + oldId.slice(1);
    writeFileSync(join(dir, nextCss), text);
    const swap = (s) => s.replaceAll(css, nextCss).replaceAll(oldId, newId);
    for (const f of ['index.html', 'sw.js']) {
      writeFileSync(join(dir, f), swap(readFileSync(join(dir, f), 'utf8')));
      for (const packed of ['.br', '.gz']) rmSync(join(dir, f + packed), { force: true });
    }
    await own.served();

    await reloadGame(game.page);
    // What the browser does on its own from time to time: ask whether sw.js changed.
    await game.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    for (let i = 0; ; i++) {
      const keys = await game.page.evaluate(() => caches.keys());
      if (keys.includes(`frogpond-${newId}`) && !keys.includes(`frogpond-${oldId}`)) break;
      assert.ok(i < 150, `caches: ${keys}`);
      await game.page.waitForTimeout(200);
    }
    const fetched = (await own.served()).map((r) => r.path).sort();
    assert.deepEqual(fetched.filter((p) => /\.[0-9a-f]{8,}\./.test(p)), [`/${nextCss}`], 'only the changed file');

    await reloadGame(game.page);
    assert.equal(await game.page.evaluate(() => window.frogBuild.id), newId);
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
    await own.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

// The browser's cache storage can stop answering for good once the last page of a site is closed while
// it writes. Pages that write and are closed at once bring that about on a phone with its profile on
// disk; the game still opens, from the network.
test('with the offline copy\'s storage no longer answering, the game still opens', async () => {
  const dir = tempDir('frog-profile-');
  const context = await launchPhoneWithProfile(dir);
  try {
    let game = await openGame(context, server.url);
    await offlineCopyReady(game.page);
    const build = await game.page.evaluate(() => window.frogBuild);
    const cache = `frogpond-${build.id}`;
    const files = [build.first.file, build.late.file, build.wasm.file, build.script.file, build.sounds.file, build.sounds.wasm];
    await game.page.close();
    // True when the build's cache answers a look-up within a second.
    const answers = (page) => page.evaluate((name) => Promise.race([
      caches.open(name).then((c) => c.match('./')).then(() => true),
      new Promise((done) => setTimeout(() => done(false), 1000))]), cache);
    let closes = 0;
    for (; closes < 400; closes++) {
      // A page of the site that is not the game (the ranking server's answer to an unknown request).
      const page = await context.newPage();
      await page.goto(`${server.url}app/none`);
      if (!(await answers(page))) { await page.close(); break; }
      // Each file fetched and a copy of it written, as the page keeps what it fetches.
      await page.evaluate(([name, files]) => {
        for (const f of files) fetch(`/${f}`).then((r) => { const copy = r.clone(); caches.open(name).then((c) => c.put(`./written-${f}`, copy)); });
      }, [cache, files]);
      await new Promise((r) => setTimeout(r, closes % 26));
      await page.close();
    }
    console.log(`cache storage stopped answering after ${closes} closed pages`);
    assert.ok(closes < 400, 'cache storage kept answering');
    game = await openGame(context, server.url, { answerWithin: 5000 });
    assert.equal(await answers(game.page), false, 'cache storage still does not answer');
    assert.ok(await game.page.evaluate(() => navigator.serviceWorker.controller), 'the worker answered the page');
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
