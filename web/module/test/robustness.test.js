// Whatever bytes arrive, the module converts them or throws HalvaneError:
// it never traps, and a sample of them gives what the tool gives.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { halvane, runModule, runTool, sameBytes, seeded, texts, withoutLibraryLines } from './support.js';

const text = texts[0].bytes;
const rbf = halvane.textToRbf(text);
const json = new TextEncoder().encode(halvane.rbfToJson(rbf));

// One seeded change to `bytes`: bytes overwritten, a cut, an insertion, or a
// slice repeated.
function mutate(bytes, rng) {
  const at = rng() % (bytes.length + 1);
  switch (rng() % 4) {
    case 0: {
      const out = bytes.slice();
      for (let i = 0, n = 1 + (rng() % 8); i < n; ++i) out[rng() % out.length] = rng() & 0xff;
      return out;
    }
    case 1:
      return bytes.slice(0, at);
    case 2: {
      const noise = Uint8Array.from({ length: 1 + (rng() % 16) }, () => rng() & 0xff);
      return Uint8Array.from([...bytes.subarray(0, at), ...noise, ...bytes.subarray(at)]);
    }
    default: {
      const from = rng() % (bytes.length + 1);
      const slice = bytes.subarray(from, from + (rng() % 64));
      return Uint8Array.from([...bytes.subarray(0, at), ...slice, ...slice, ...bytes.subarray(at)]);
    }
  }
}

const forms = [
  { name: 'RBF', bytes: rbf, ext: '.rbf', out: '.txt', convert: (b) => halvane.rbfToTextBytes(b) },
  { name: 'RBF as JSON', bytes: rbf, ext: '.rbf', out: '.json', convert: (b) => halvane.rbfToJson(b) },
  { name: 'text', bytes: text, ext: '.txt', out: '.rbf', convert: (b) => halvane.textToRbf(b) },
  { name: 'exact text', bytes: text, ext: '.txt', out: '.rbf', args: ['-e'],
    convert: (b) => halvane.textToRbf(b, { exactFloats: true }) },
  { name: 'JSON', bytes: json, ext: '.json', out: '.rbf', convert: (b) => halvane.jsonToRbf(b) },
];

function outcome(convert) {
  try {
    convert();
    return 'converted';
  } catch (e) {
    if (e?.name === 'HalvaneError') return 'refused';
    throw e;
  }
}

test('broken and random bytes are converted or refused, never a trap', () => {
  const rng = seeded(23);
  for (const form of forms) {
    const seen = { converted: 0, refused: 0 };
    for (let i = 0; i < 1500; ++i) seen[outcome(() => form.convert(mutate(form.bytes, rng)))]++;
    for (let i = 0; i < 100; ++i)
      seen[outcome(() => form.convert(Uint8Array.from({ length: rng() % 200 }, () => rng() & 0xff)))]++;
    assert.ok(seen.refused > 0, `${form.name}: nothing was refused`);
  }
  assert.ok(sameBytes(halvane.textToRbf(text), rbf), 'the module still converts after the refusals');
});

test('a sample of broken inputs gives the tool\'s bytes or the tool\'s records', () => {
  const rng = seeded(5);
  for (const form of forms) {
    for (let i = 0; i < 25; ++i) {
      const bytes = mutate(form.bytes, rng);
      const tool = runTool(bytes, form.ext, form.out, form.args);
      const mine = runModule(() => form.convert(bytes));
      assert.equal(mine.ok, tool.ok, `${form.name} #${i}: ${tool.stderr}`);
      if (tool.ok) assert.ok(sameBytes(mine.output, tool.output), `${form.name} #${i}`);
      else assert.equal(withoutLibraryLines(mine.stderr), withoutLibraryLines(tool.stderr), `${form.name} #${i}`);
    }
  }
});

test('tables nested past the loader\'s depth are handled as the tool handles them', () => {
  for (const depth of [100, 3000]) {
    const deep = new TextEncoder().encode(`{\n${'a: {\n'.repeat(depth)}${'};\n'.repeat(depth)}}\n`);
    const tool = runTool(deep, '.txt', '.rbf');
    const mine = runModule(() => halvane.textToRbf(deep));
    assert.equal(mine.ok, tool.ok, tool.stderr);
    if (!tool.ok) {
      assert.equal(mine.stderr, tool.stderr);
      continue;
    }
    assert.ok(sameBytes(mine.output, tool.output));
    const back = runTool(tool.output, '.rbf', '.txt');
    const mineBack = runModule(() => halvane.rbfToTextBytes(tool.output));
    assert.equal(mineBack.ok, back.ok, back.stderr);
    if (back.ok) assert.ok(sameBytes(mineBack.output, back.output));
    else assert.equal(withoutLibraryLines(mineBack.stderr), withoutLibraryLines(back.stderr));
  }
});
