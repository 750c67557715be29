// Browser bench (not a test): how long the page takes, in headless
// Chromium, from picking a 1 MB RBF file to showing it as text.
//
//   node bench/open-large.mjs [--rounds 7] [--size 3300K]
//
// The file is made from bench/gen_corpus's text by the native tool
// (HALVANE_BINARY, default build/ci/tool/halvane). Each round loads the page
// afresh and picks the file; the time runs from the file input's change
// event to the second frame after the editor holds the text, as the page
// marks them (halvane:open, halvane:shown). Also reported: when the
// status line first says the text converts (the check runs 0.3 s after
// the text shows, as after a key, and holds the page while it runs).
import { execFileSync } from 'node:child_process';
import { statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { root, tool, scratch, launch, openPage, shownLines } from '../test/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const rounds = Number(option('--rounds', '7'));
const size = option('--size', '3300K');

const dir = scratch();
execFileSync(path.join(root, 'bench/gen_corpus'), ['--out', dir, '--size', size, '--small-count', '0'], { stdio: 'ignore' });
const rbf = path.join(dir, 'large.rbf');
writeFileSync(rbf, tool(['-i', path.join(dir, 'corpus.txt'), '-o', '-']));
const text = tool(['-s', '-e', '-i', rbf, '-o', '-']);
console.log(`file: ${statSync(rbf).size} bytes of RBF, ${text.length} bytes of text, ${text.toString('latin1').split('\r\n').length - 1} lines`);

const browser = await launch();
const times = [];
const checks = [];
try {
  for (let round = 0; round < rounds; round++) {
    const s = await openPage(browser);
    await (await s.page.$('#open-input')).uploadFile(rbf);
    await s.page.waitForFunction(() => performance.getEntriesByName('halvane:shown').length > 0, { timeout: 60000 });
    const ms = await s.page.evaluate(() => performance.measure('open', 'halvane:open', 'halvane:shown').duration);
    const first = (await shownLines(s.page))[0];
    if (first !== '-- Made by Halvane') throw new Error(`the editor shows "${first}"`);
    times.push(ms);
    await s.page.waitForFunction(() => document.getElementById('status-message').textContent === 'No errors',
      { polling: 'mutation', timeout: 60000 });
    checks.push(await s.page.evaluate(() => performance.now() - performance.getEntriesByName('halvane:shown')[0].startTime));
    await s.page.close();
  }
} finally {
  await browser.close();
}
const summary = (name, values) => {
  const sorted = [...values].sort((a, b) => a - b);
  console.log(`${name}: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms, best ${sorted[0].toFixed(0)} ms, `
    + `worst ${sorted[sorted.length - 1].toFixed(0)} ms (${values.map((t) => t.toFixed(0)).join(' ')})`);
};
summary('picked to shown', times);
summary('shown to checked', checks);
