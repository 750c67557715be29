// Calls leave nothing behind: after a first round, which fills the key
// dictionary with the corpus's keys, each further round of every kind of
// conversion, refusals included, ends with the heap as it found it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { halvane, texts, ucs } from './support.js';

function round() {
  for (const { bytes } of texts) {
    const rbf = halvane.textToRbf(bytes, { layout: 'canonical' });
    halvane.rbfToTextBytes(rbf, { ucs, ucsName: 'unit.ucs', exactFloats: true });
    halvane.jsonToRbf(halvane.rbfToJson(rbf), { cache: false });
    for (const broken of [bytes.subarray(0, bytes.length >> 1), rbf.subarray(0, 100)]) {
      try {
        halvane.textToRbf(broken);
      } catch (e) {
        assert.equal(e.name, 'HalvaneError');
      }
      try {
        halvane.rbfToTextBytes(broken, { ucs: new Uint8Array([0x31, 0x0a]) });
      } catch (e) {
        assert.equal(e.name, 'HalvaneError');
      }
    }
  }
}

test('the heap in use is the same after every round of conversions', () => {
  round();
  const before = halvane.heapInUse();
  for (let i = 0; i < 5; ++i) {
    round();
    assert.equal(halvane.heapInUse(), before, `round ${i + 2}`);
  }
});
