// The long browser soak: hundreds of rounds on four phone sizes at once, each uploaded through the game's
// own screen; reports how many were played, stored verified and refused, what the soak did, and the
// recordings' sizes as phones sent them. Figures only.
//   node bench/soak/soak_bench.mjs [--json FILE]
// FROG_WEB_DIR, FROG_RANK_BIN, FROG_SOAK_ROUNDS (rounds per page, default 38: 304 in all on two pages of each
// of the four sizes), FROG_SOAK_SEED.
import { writeFileSync } from 'node:fs';
import { launchPhone, startServer } from '../../tests/web/page.mjs';
import { phones, soak } from '../../tests/web/soak.mjs';

const out = process.argv.includes('--json') ? process.argv[process.argv.indexOf('--json') + 1] : null;
const perPage = Number(process.env.FROG_SOAK_ROUNDS || 38);
const server = await startServer(undefined, ['--write-rate', '0']);
const { browser } = await launchPhone();
const sizes = [];
let report;
try {
  report = await soak({ browser, server, rounds: perPage, copies: 2, seed: Number(process.env.FROG_SOAK_SEED || 1), long: true,
    keepRefused: true, log: (line) => console.error(line), onUpload: (field) => sizes.push(field.length) });
} finally {
  await browser.close();
  report && (report.serverEnd = await server.stopped());
}
sizes.sort((a, b) => a - b);
report.fieldBytes = { median: sizes[Math.floor(sizes.length / 2)] || 0, largest: sizes[sizes.length - 1] || 0 };
report.sizes = phones.map((p) => p.name);
console.log(JSON.stringify(report));
if (out) writeFileSync(out, JSON.stringify(report, null, 1));
