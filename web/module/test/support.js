// What the module's tests share: the module, the native tool to hold it
// against, a scratch folder, and a small generated corpus.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import createHalvane from '../index.js';

export const root = resolve(fileURLToPath(new URL('../../..', import.meta.url)));
export const tool = process.env.HALVANE_BINARY ?? join(root, 'build/ci/tool/halvane');
if (!existsSync(tool)) throw new Error(`no native tool at ${tool}: build the ci preset or set HALVANE_BINARY`);

export const halvane = await createHalvane();

export const scratch = mkdtempSync(join(tmpdir(), 'halvane-web-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

let serial = 0;

// Runs the tool on `input` (bytes) written as a file ending in `inExt`,
// converting to a file ending in `outExt`, with the extra switches `args`.
// Gives {ok, output (bytes), stderr (text)}.
export function runTool(input, inExt, outExt, args = []) {
  const n = ++serial;
  const inPath = join(scratch, `in${n}${inExt}`);
  const outPath = join(scratch, `out${n}${outExt}`);
  writeFileSync(inPath, input);
  const run = spawnSync(tool, ['-i', inPath, '-o', outPath, ...args], { cwd: scratch });
  const ok = run.status === 0;
  const output = ok ? new Uint8Array(readFileSync(outPath)) : null;
  rmSync(inPath, { force: true });
  rmSync(outPath, { force: true });
  return { ok, status: run.status, output, stderr: run.stderr.toString('utf8') };
}

// The tool's error text with the line numbers of the library's own records
// ("attrlib/RbfRead:29 - ...") left out. Those are the lines of the throws,
// as the compiler places __builtin_LINE: for a throw written over several
// lines GCC (the native tool) names its last line and clang (the wasm build)
// the line of its message. The converters' records (".\main:633") are fixed
// and compared whole.
export function withoutLibraryLines(stderr) {
  return stderr.replace(/^(attrlib\/[A-Za-z]+):\d+ - /gm, '$1:* - ');
}

// The module's conversion as the same kind of outcome: output bytes, or
// the text the tool prints for the error it throws.
export function runModule(convert) {
  try {
    const out = convert();
    return { ok: true, output: typeof out === 'string' ? new TextEncoder().encode(out) : out };
  } catch (e) {
    if (e?.name !== 'HalvaneError') throw e;
    return { ok: false, stderr: `Fatal exception:\n${e.message}\n` };
  }
}

// A corpus made by bench/gen_corpus: one file of about 1 MB and a few small
// ones, in the text form the tool writes back.
function makeCorpus() {
  const out = join(scratch, 'corpus');
  const run = spawnSync('python3', [join(root, 'bench/gen_corpus'), '--out', out, '--size', '1M', '--seed', '3',
    '--small-count', '12'], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`gen_corpus failed: ${run.stderr}`);
  const small = join(out, 'small/txt');
  return [join(out, 'corpus.txt'), ...readdirSync(small).sort().map((f) => join(small, f))];
}

// Random 32-bit patterns as floats, written with nine significant digits,
// which read back exactly under exact floats, and in the default style.
function floatText() {
  const bits = new Uint32Array(1);
  const value = new Float32Array(bits.buffer);
  const rng = seeded(11);
  let text = '{\n';
  for (let i = 0; i < 4000; ++i) {
    do bits[0] = rng(); while (!Number.isFinite(value[0]));
    text += `| f${i}: ${value[0].toPrecision(9)}f;\n`;
    text += `| g${i}: ${(rng() % 2000000) / 64 - 15000}f;\n`;
  }
  return new TextEncoder().encode(`${text}}\n`);
}

// A small, seeded generator of 32-bit words.
export function seeded(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return (t ^ (t >>> 14)) >>> 0;
  };
}

// The text inputs: every text file of examples/, the corpus, and the floats.
export const texts = [
  ...readdirSync(join(root, 'examples')).filter((f) => f.endsWith('.txt'))
    .map((f) => ({ name: `examples/${f}`, bytes: new Uint8Array(readFileSync(join(root, 'examples', f))) })),
  ...makeCorpus().map((path) => ({ name: path.slice(scratch.length + 1), bytes: new Uint8Array(readFileSync(path)) })),
  { name: 'random floats', bytes: floatText() },
];

export const ucsPath = join(root, 'examples/unit.ucs');
export const ucs = new Uint8Array(readFileSync(ucsPath));

export function sameBytes(a, b) {
  return a.length === b.length && Buffer.compare(Buffer.from(a.buffer, a.byteOffset, a.length),
    Buffer.from(b.buffer, b.byteOffset, b.length)) === 0;
}
