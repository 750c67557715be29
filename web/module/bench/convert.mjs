// Times the web module under Node against the native tool (-j 1) on one
// corpus, in each direction, and prints a table. Not a test: nothing here
// passes or fails on a time.
//
//   node convert.mjs --corpus DIR --halvane PATH [--rounds 3]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import createHalvane from '../index.js';

const { values } = parseArgs({
  options: { corpus: { type: 'string' }, halvane: { type: 'string' }, rounds: { type: 'string', default: '3' } },
});
if (!values.corpus || !values.halvane) {
  console.error('usage: node convert.mjs --corpus DIR --halvane PATH [--rounds N]');
  process.exit(2);
}
const rounds = Number(values.rounds);
const work = mkdtempSync(join(tmpdir(), 'halvane-web-bench-'));
const halvane = await createHalvane();

const text = new Uint8Array(readFileSync(join(values.corpus, 'corpus.txt')));
const rbf = halvane.textToRbf(text);
const json = new TextEncoder().encode(halvane.rbfToJson(rbf));
writeFileSync(join(work, 'in.txt'), text);
writeFileSync(join(work, 'in.rbf'), rbf);
writeFileSync(join(work, 'in.json'), json);

function best(run) {
  let fastest = Infinity;
  for (let i = 0; i < rounds; ++i) {
    const start = process.hrtime.bigint();
    run();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e6);
  }
  return fastest;
}

function tool(input, output) {
  return () => {
    const r = spawnSync(values.halvane, ['-q', '-j', '1', '-i', join(work, input), '-o', join(work, output)]);
    if (r.status !== 0) throw new Error(`${values.halvane} failed: ${r.stderr}`);
  };
}

const rows = [
  ['text to RBF', text.length, () => halvane.textToRbf(text), tool('in.txt', 'out.rbf')],
  ['RBF to text', rbf.length, () => halvane.rbfToTextBytes(rbf), tool('in.rbf', 'out.txt')],
  ['RBF to JSON', rbf.length, () => halvane.rbfToJson(rbf), tool('in.rbf', 'out.json')],
  ['JSON to RBF', json.length, () => halvane.jsonToRbf(json), tool('in.json', 'out.rbf')],
];

console.log(`best of ${rounds} rounds; input ${(text.length / 2 ** 20).toFixed(1)} MiB of text`);
console.log('| conversion | input MiB | native -j 1 ms | wasm under Node ms | ratio |');
console.log('|---|---:|---:|---:|---:|');
for (const [name, size, wasm, native] of rows) {
  const n = best(native);
  const w = best(wasm);
  console.log(`| ${name} | ${(size / 2 ** 20).toFixed(1)} | ${n.toFixed(0)} | ${w.toFixed(0)} | ${(w / n).toFixed(2)} |`);
}
rmSync(work, { recursive: true, force: true });
