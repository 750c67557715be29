// Temporary stand-in for the WebAssembly module while it is being built.
export class HalvaneError extends Error {
  constructor(message, line) { super(message); this.name = 'HalvaneError'; this.line = line; }
}
const enc = new TextEncoder(), dec = new TextDecoder();
export default async function createHalvane() {
  return {
    version: 'stand-in',
    rbfToTextBytes(bytes) { return bytes.slice(4); },
    rbfToJson(bytes) { return JSON.stringify(dec.decode(bytes.subarray(4))); },
    textToRbf(text) {
      const s = typeof text === 'string' ? text : dec.decode(text);
      const i = s.indexOf('#');
      if (i >= 0) {
        const line = s.slice(0, i).split('\n').length;
        throw new HalvaneError(`Error while reading text file; on line ${line}, at "${s.slice(i, i + 20)}":\nInvalid character (was expecting a value)`, line);
      }
      const b = enc.encode(s), out = new Uint8Array(b.length + 4);
      out.set([0x52, 0x42, 0x46, 0x1a]); out.set(b, 4); return out;
    },
    jsonToRbf(json) { return this.textToRbf(JSON.parse(typeof json === 'string' ? json : dec.decode(json))); },
  };
}
