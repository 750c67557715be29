// Halvane's converters for JavaScript: RBF to text or JSON and back, byte for
// byte the tool's. The work is done by the WebAssembly build of the C++ code
// (dist/halvane-wasm.mjs, made by scripts/web); this file turns JavaScript
// values into its arguments and its failures into HalvaneError.
import createHalvaneWasm from './dist/halvane-wasm.mjs';

const encoder = new TextEncoder();
const utf8 = new TextDecoder('utf-8', { fatal: true });

// A conversion the tool would refuse. `message` is what the tool prints
// under "Fatal exception:", one "file:line - message" line per record;
// `records` holds them as {file, line, message}, outermost first; `line`
// (and `column`, for JSON) is the place in the input the refusal names.
export class HalvaneError extends Error {
  constructor(records, message = records.map((r) => `${r.file}:${r.line} - ${r.message}`).join('\n')) {
    super(message);
    this.name = 'HalvaneError';
    this.records = records;
    for (const r of records) {
      const place = /; on line (\d+)(?:, column (\d+))?/.exec(r.message);
      if (place) {
        this.line = Number(place[1]);
        if (place[2] !== undefined) this.column = Number(place[2]);
        break;
      }
    }
  }
}

function bytesOf(input, what) {
  if (input instanceof Uint8Array) return input;
  if (typeof input === 'string' && what !== 'rbf' && what !== 'ucs') {
    // A lone surrogate has no UTF-8; TextEncoder would put U+FFFD in its place.
    if (typeof input.isWellFormed === 'function' && !input.isWellFormed())
      throw new TypeError(`${what} holds a lone surrogate, which has no UTF-8 form`);
    return encoder.encode(input);
  }
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new TypeError(`${what} must be a Uint8Array${what === 'text' || what === 'json' ? ' or a string' : ''}`);
}

function flag(value, fallback) {
  return (value === undefined ? fallback : value) ? 1 : 0;
}

// The indent guide: one character below 256, or one byte value.
function separatorByte(separator = '|') {
  if (typeof separator === 'number' && Number.isInteger(separator) && separator >= 0 && separator < 256)
    return separator;
  if (typeof separator === 'string' && separator.length === 1 && separator.charCodeAt(0) < 256)
    return separator.charCodeAt(0);
  throw new TypeError('separator must be one character below 256, or a byte value');
}

function layoutFlag(layout = 'normal') {
  if (layout !== 'normal' && layout !== 'canonical')
    throw new TypeError(`layout must be "normal" or "canonical", not ${JSON.stringify(layout)}`);
  return layout === 'canonical' ? 1 : 0;
}

function threshold(value = 100) {
  if (!Number.isInteger(value) || value < -0x80000000 || value > 0x7fffffff)
    throw new TypeError('ucsThreshold must be a 32-bit integer');
  return value;
}

class Halvane {
  #wasm;

  constructor(wasm) {
    this.#wasm = wasm;
    const version = wasm._halvane_version() >>> 0;
    let end = version;
    while (wasm.HEAPU8[end] !== 0) ++end;
    this.version = new TextDecoder().decode(wasm.HEAPU8.subarray(version, end));
  }

  // Copies each byte array into the module's memory, runs `call` with their
  // addresses and sizes, and frees them whatever happens.
  #withBytes(arrays, call) {
    const wasm = this.#wasm;
    const places = [];
    try {
      for (const bytes of arrays) {
        if (bytes === null) {
          places.push(0, 0);
          continue;
        }
        const at = wasm._malloc(Math.max(bytes.length, 1)) >>> 0;
        if (at === 0) throw new HalvaneError([{ file: '(null)', line: 0, message: 'Out of memory' }]);
        wasm.HEAPU8.set(bytes, at);
        places.push(at, bytes.length);
      }
      return call(places);
    } finally {
      for (let i = 0; i < places.length; i += 2) if (places[i]) wasm._free(places[i]);
    }
  }

  // Reads the result at `result` (output bytes, or the records of a
  // failure), frees it, and returns the output or throws.
  #take(result, read) {
    const wasm = this.#wasm;
    result >>>= 0;
    try {
      const data = wasm._halvane_result_data(result) >>> 0;
      const size = wasm._halvane_result_size(result) >>> 0;
      const bytes = wasm.HEAPU8.subarray(data, data + size);
      if (wasm._halvane_result_failed(result)) throw new HalvaneError(decodeRecords(bytes));
      return read(bytes);
    } finally {
      wasm._halvane_result_free(result);
    }
  }

  rbfToTextBytes(rbf, opts = {}) {
    const ucs = opts.ucs === undefined || opts.ucs === null ? null : bytesOf(opts.ucs, 'ucs');
    const ucsName = ucs ? encoder.encode(opts.ucsName ?? 'ucs') : null;
    return this.#withBytes([bytesOf(rbf, 'rbf'), ucs, ucsName], ([r, rn, u, un, n, nn]) =>
      this.#take(
        this.#wasm._halvane_rbf_to_text(r, rn, flag(opts.sort, true), separatorByte(opts.separator),
          flag(opts.exactFloats, false), u, un, n, nn, threshold(opts.ucsThreshold)),
        (bytes) => bytes.slice()));
  }

  rbfToText(rbf, opts = {}) {
    const bytes = this.rbfToTextBytes(rbf, opts);
    try {
      return utf8.decode(bytes);
    } catch {
      throw new HalvaneError([], 'The text holds bytes that are not UTF-8 (from a string in the file); ' +
        'rbfToTextBytes gives them exactly');
    }
  }

  rbfToJson(rbf, opts = {}) {
    return this.#withBytes([bytesOf(rbf, 'rbf')], ([r, rn]) =>
      this.#take(this.#wasm._halvane_rbf_to_json(r, rn, flag(opts.sort, true)), (bytes) => utf8.decode(bytes)));
  }

  textToRbf(text, opts = {}) {
    return this.#withBytes([bytesOf(text, 'text')], ([t, tn]) =>
      this.#take(this.#wasm._halvane_text_to_rbf(t, tn, flag(opts.cache, true), layoutFlag(opts.layout),
        flag(opts.exactFloats, false)), (bytes) => bytes.slice()));
  }

  jsonToRbf(json, opts = {}) {
    return this.#withBytes([bytesOf(json, 'json')], ([j, jn]) =>
      this.#take(this.#wasm._halvane_json_to_rbf(j, jn, flag(opts.cache, true), layoutFlag(opts.layout)),
        (bytes) => bytes.slice()));
  }

  // Bytes the module's allocator holds: for tests that look for leaks.
  heapInUse() {
    return this.#wasm._halvane_heap_in_use() >>> 0;
  }
}

// The records of a failure as src/Conversions.cpp encodes them.
function decodeRecords(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const text = new TextDecoder();
  const records = [];
  let at = 0;
  const word = () => {
    const w = view.getUint32(at, true);
    at += 4;
    return w;
  };
  const string = () => {
    const length = word();
    const s = text.decode(bytes.subarray(at, at + length));
    at += length;
    return s;
  };
  while (at < bytes.length) {
    const file = string();
    const line = word();
    records.push({ file, line, message: string() });
  }
  return records;
}

// Loads the module; every call of the object it gives is synchronous.
export default async function createHalvane() {
  return new Halvane(await createHalvaneWasm());
}
