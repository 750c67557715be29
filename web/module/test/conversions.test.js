// The module's bytes are the tool's: every text input to RBF and back, to
// JSON and back, under each switch the API maps.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { describe, test } from 'node:test';

import { halvane, runModule, runTool, sameBytes, texts, tool, ucs, ucsPath, withoutLibraryLines } from './support.js';

function assertSame(moduleOutcome, toolOutcome, what) {
  assert.equal(moduleOutcome.ok, toolOutcome.ok, `${what}: ${toolOutcome.stderr ?? moduleOutcome.stderr}`);
  if (toolOutcome.ok) assert.ok(sameBytes(moduleOutcome.output, toolOutcome.output), `${what}: bytes differ`);
  else assert.equal(withoutLibraryLines(moduleOutcome.stderr), withoutLibraryLines(toolOutcome.stderr), what);
}

// Each option set with the tool's switches for it.
const toRbf = [
  { opts: {}, args: [] },
  { opts: { cache: false }, args: ['-c'] },
  { opts: { layout: 'canonical' }, args: ['-R'] },
  { opts: { exactFloats: true }, args: ['-e'] },
  { opts: { cache: false, layout: 'canonical', exactFloats: true }, args: ['-c', '-R', '-e'] },
];

const toText = [
  { opts: {}, args: [] },
  { opts: { sort: false }, args: ['-s'] },
  { opts: { separator: '.' }, args: ['-p', '.'] },
  { opts: { exactFloats: true }, args: ['-e'] },
  { opts: { ucs, ucsName: ucsPath }, args: ['-u', ucsPath] },
  { opts: { ucs, ucsName: ucsPath, ucsThreshold: 10251, sort: false }, args: ['-u', ucsPath, '-U', '10251', '-s'] },
];

const toJson = [
  { opts: {}, args: [] },
  { opts: { sort: false }, args: ['-s'] },
];

for (const { name, bytes } of texts) {
  describe(name, () => {
    const rbf = runTool(bytes, '.txt', '.rbf', ['-e']).output;

    test('text to RBF', () => {
      for (const { opts, args } of toRbf)
        assertSame(runModule(() => halvane.textToRbf(bytes, opts)), runTool(bytes, '.txt', '.rbf', args), args.join(' '));
    });

    test('RBF to text', () => {
      for (const { opts, args } of toText) {
        const tool = runTool(rbf, '.rbf', '.txt', args);
        assertSame(runModule(() => halvane.rbfToTextBytes(rbf, opts)), tool, args.join(' '));
        assert.equal(halvane.rbfToText(rbf, opts), new TextDecoder().decode(tool.output));
      }
    });

    test('RBF to JSON and JSON to RBF', () => {
      for (const { opts, args } of toJson) {
        const tool = runTool(rbf, '.rbf', '.json', args);
        assertSame(runModule(() => halvane.rbfToJson(rbf, opts)), tool, `to JSON ${args.join(' ')}`);
        for (const back of toRbf.filter((o) => !o.args.includes('-e')))
          assertSame(runModule(() => halvane.jsonToRbf(tool.output, back.opts)),
            runTool(tool.output, '.json', '.rbf', back.args), `from JSON ${back.args.join(' ')}`);
      }
    });
  });
}

test('a string and its UTF-8 bytes convert alike', () => {
  const text = '{\n| name: "Größe — 大";\n| n: 1.5f;\n}\n';
  assert.ok(sameBytes(halvane.textToRbf(text), halvane.textToRbf(new TextEncoder().encode(text))));
  const rbf = halvane.textToRbf(text);
  const json = halvane.rbfToJson(rbf);
  assert.ok(sameBytes(halvane.jsonToRbf(json), halvane.jsonToRbf(new TextEncoder().encode(json))));
});

test('a string that is not UTF-8 comes back exactly as bytes, and rbfToText refuses it', () => {
  const text = Uint8Array.from([...new TextEncoder().encode('{\n| name: "a'), 0xff, 0xc3,
    ...new TextEncoder().encode('b";\n}\n')]);
  const rbf = halvane.textToRbf(text);
  const tool = runTool(rbf, '.rbf', '.txt');
  assert.ok(sameBytes(halvane.rbfToTextBytes(rbf), tool.output));
  assert.throws(() => halvane.rbfToText(rbf), { name: 'HalvaneError', message: /rbfToTextBytes/ });
  assert.ok(sameBytes(halvane.textToRbf(halvane.rbfToTextBytes(rbf)), rbf));
});

test('options the tool has no switch for are refused', () => {
  assert.throws(() => halvane.textToRbf('{\n}\n', { layout: 'sorted' }), TypeError);
  assert.throws(() => halvane.rbfToText(halvane.textToRbf('{\n}\n'), { separator: '||' }), TypeError);
  assert.throws(() => halvane.rbfToText(halvane.textToRbf('{\n}\n'), { ucsThreshold: 1.5 }), TypeError);
  assert.throws(() => halvane.textToRbf(42), TypeError);
  assert.throws(() => halvane.rbfToText('{\n}\n'), TypeError);
  assert.throws(() => halvane.textToRbf('{\n| s: "\ud800";\n}\n'), TypeError);
});

test('version is the tool\'s', () => {
  const run = spawnSync(tool, ['--version'], { encoding: 'utf8' });
  assert.equal(run.stdout, `halvane ${halvane.version}\n`);
});
