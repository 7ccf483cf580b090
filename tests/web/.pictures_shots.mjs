// temporary: phone screenshots of a web build (title after the fade, then a round after its countdown)
import { launchPhone, newPhone, openGame, startServer } from './page.mjs';
const [dir, out] = process.argv.slice(2);
const server = await startServer(dir);
const { browser } = await launchPhone();
try {
  for (const scene of [0, 1]) {
    const context = await newPhone(browser);
    const game = await openGame(context, server.url + (scene ? '?scene=1' : ''));
    if (scene === 0) {
      await game.until('btn_Start', (o) => o.btn_Start && o.btn_Start.x !== undefined);
      await game.page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).opacity === '0');
      await game.page.waitForFunction(() => window.frogPage.lateReady, null, { timeout: 60000 });
      await game.page.waitForTimeout(1500);
    } else {
      await game.page.waitForTimeout(2500);
    }
    // The same frame each time: the page is stopped where it stands.
    await game.page.screenshot({ path: `${out}/phone_${scene}.png` });
    await context.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
