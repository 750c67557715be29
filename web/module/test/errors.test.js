// A refused input gives the tool's records: HalvaneError's message is what
// the tool prints under "Fatal exception:", line for line.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { halvane, runModule, runTool, scratch, texts, withoutLibraryLines } from './support.js';

const utf8 = (s) => new TextEncoder().encode(s);
const rbf = runTool(texts[0].bytes, '.txt', '.rbf').output;
const corrupt = rbf.slice();
corrupt.fill(0xff, 24, 40);

// [what, input bytes, extension the tool sees, module call]
const cases = [
  ['table left open', utf8('{\n| a: 1;\n| b: {\n| | c: 2;\n'), '.txt'],
  ['key where a value belongs', utf8('{\n| a: b: 1;\n}\n'), '.txt'],
  ['float without its f', utf8('{\n| a: 1.5;\n}\n'), '.txt'],
  ['number that is not one', utf8('{\n| a: 12x;\n}\n'), '.txt'],
  ['string never closed', utf8('{\n| a: "open;\n}\n'), '.txt'],
  ['key with no value', utf8('{\n| a: ;\n}\n'), '.txt'],
  ['UTF-16 text', Uint8Array.from([0xff, 0xfe, 0x7b, 0, 0x0a, 0, 0x7d, 0]), '.txt'],
  ['inf without exact floats', utf8('{\n| a: inf;\n}\n'), '.txt'],
  ['JSON number past floats', utf8('{\n  "a": 1e999\n}\n'), '.json'],
  ['JSON array at the root', utf8('[1, 2]\n'), '.json'],
  ['JSON trailing comma', utf8('{"a": 1,}\n'), '.json'],
  ['JSON bad typed float', utf8('{"a": {"@float": "many"}}\n'), '.json'],
  ['JSON that is empty', new Uint8Array(), '.json'],
  ['RBF cut short', rbf.slice(0, 40), '.rbf'],
  ['RBF with bytes overwritten', corrupt, '.rbf'],
  ['RBF that is text', utf8('{\n}\n'), '.rbf'],
];

function moduleCall(bytes, ext) {
  if (ext === '.txt') return () => halvane.textToRbf(bytes);
  if (ext === '.json') return () => halvane.jsonToRbf(bytes);
  return () => halvane.rbfToText(bytes);
}

test('each broken input is refused with the tool\'s records', () => {
  for (const [what, bytes, ext] of cases) {
    const tool = runTool(bytes, ext, ext === '.rbf' ? '.txt' : '.rbf');
    assert.equal(tool.ok, false, `${what}: the tool took it`);
    assert.equal(withoutLibraryLines(runModule(moduleCall(bytes, ext)).stderr), withoutLibraryLines(tool.stderr), what);
  }
});

test('the error names the line (and for JSON the column) of the fault, and keeps the records', () => {
  assert.throws(() => halvane.textToRbf('{\n| a: 1;\n| b: 2.5;\n}\n'), (e) => {
    assert.equal(e.name, 'HalvaneError');
    assert.equal(e.line, 3);
    assert.deepEqual(e.records.map((r) => [r.file, r.line]), [['.\\main', 633]]);
    return true;
  });
  assert.throws(() => halvane.jsonToRbf('{\n  "a": 1,\n  "b": [1, 2]\n}\n'), { name: 'HalvaneError', line: 3 });
  assert.throws(() => halvane.jsonToRbf('{"a": 1e999}'), { line: 1, column: 7 });
  assert.throws(() => halvane.rbfToText(rbf.slice(0, 40)), (e) => e.records.length > 1 && e.line === undefined);
});

test('a broken UCS table is refused as the tool refuses its -u file, under the name given', () => {
  const ucsPath = join(scratch, 'broken.ucs');
  for (const table of [utf8('10250\tfine\nnot a number\n'), Uint8Array.from([0xff, 0xfe, 0x31])]) {
    writeFileSync(ucsPath, table);
    const tool = runTool(rbf, '.rbf', '.txt', ['-u', ucsPath]);
    assert.equal(tool.ok, false);
    assert.equal(withoutLibraryLines(runModule(() => halvane.rbfToText(rbf, { ucs: table, ucsName: ucsPath })).stderr),
      withoutLibraryLines(tool.stderr));
  }
});
