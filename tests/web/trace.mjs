// What a browser context's pages were doing, kept in memory and printed when a wait on a page runs out:
// loads, console lines, errors, service worker starts and stops, failed requests and the requests still
// open, then the page's own loading flags. FROG_WEB_VERBOSE=1 also prints every line as it comes.
const keep = 300;
const traces = new WeakMap();
const started = Date.now();

const short = (url) => url.replace(/^https?:\/\/(127\.0\.0\.1|localhost):\d+/, '').slice(0, 120);
const label = (r) => `${r.method()} ${short(r.url())}${r.serviceWorker() ? ' (worker)' : ''}`;

export function traceContext(context) {
  const t = { lines: [], open: new Map() };
  traces.set(context, t);
  const note = (line) => {
    const text = `${((Date.now() - started) / 1000).toFixed(2)} ${line}`;
    t.lines.push(text);
    if (t.lines.length > keep) t.lines.shift();
    if (process.env.FROG_WEB_VERBOSE) console.log(`trace: ${text}`);
  };
  context.on('request', (r) => t.open.set(r, Date.now()));
  context.on('requestfinished', (r) => t.open.delete(r));
  context.on('requestfailed', (r) => {
    t.open.delete(r);
    note(`request failed: ${label(r)}: ${r.failure()?.errorText}`);
  });
  context.on('serviceworker', (w) => {
    note(`service worker started: ${short(w.url())}`);
    w.on('close', () => note('service worker stopped'));
  });
  context.on('console', (m) => { if (!/GL Driver/.test(m.text())) note(`console ${m.type()}: ${m.text()}`); });
  context.on('page', (p) => {
    p.on('domcontentloaded', () => note(`DOMContentLoaded ${short(p.url())}`));
    p.on('load', () => note(`load ${short(p.url())}`));
    p.on('pageerror', (e) => note(`page error: ${e.message}`));
    p.on('crash', () => note('page crashed'));
    p.on('close', () => note('page closed'));
  });
  return context;
}

// Runs a wait on the page; when it times out, prints the trace before the failure goes on.
export async function traced(page, what, wait) {
  try {
    return await wait();
  } catch (e) {
    if (e.name === 'TimeoutError') await printTrace(page, what);
    throw e;
  }
}

async function printTrace(page, what) {
  const t = traces.get(page.context());
  if (!t) return;
  const now = Date.now();
  const open = [...t.open].map(([r, since]) => `  ${label(r)}, open ${now - since} ms`);
  // The page may be the thing that hangs: its own view is asked for briefly.
  const state = await Promise.race([
    page.evaluate(async () => {
      const r = navigator.serviceWorker && (await navigator.serviceWorker.getRegistration());
      const w = (x) => (x ? x.state : '-');
      return JSON.stringify({
        page: window.frogPage && { firstReady: frogPage.firstReady, firstFrame: !!frogPage.firstFrame, lateReady: frogPage.lateReady },
        worker: r ? { installing: w(r.installing), waiting: w(r.waiting), active: w(r.active) } : null,
        controlled: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
      });
    }),
    new Promise((done) => setTimeout(() => done('no answer in 3 s'), 3000)),
  ]).catch((e) => `not readable: ${e.message}`);
  console.log([`--- ${what}: timed out; the context's last ${t.lines.length} events:`, ...t.lines,
    `--- requests still open: ${open.length}`, ...open, `--- the page says: ${state}`].join('\n'));
}
