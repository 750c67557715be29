// A zip archive of stored (uncompressed) files: RBF does not shrink much, and
// every unzip tool reads stored entries. Names are UTF-8 (flag bit 11).

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function dosTime(date) {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    day: ((Math.max(date.getFullYear(), 1980) - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

// entries: [{ name, bytes }] -> Uint8Array of the archive.
export function zipStored(entries, date = new Date()) {
  const { time, day } = dosTime(date);
  const encoder = new TextEncoder();
  const records = entries.map(({ name, bytes }) => ({ name: encoder.encode(name), bytes, crc: crc32(bytes) }));
  let size = 22;
  for (const r of records) size += 30 + 46 + 2 * r.name.length + r.bytes.length;
  if (size > 0xffffffff || records.length > 0xffff) throw new Error('Too much for one zip archive');
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  let at = 0;
  const header = (signature, r, central, offset) => {
    view.setUint32(at, signature, true); at += 4;
    if (central) { view.setUint16(at, 20, true); at += 2; }  // made by: 2.0
    view.setUint16(at, 20, true);                             // needed: 2.0
    view.setUint16(at + 2, 0x0800, true);                     // UTF-8 names
    view.setUint16(at + 4, 0, true);                          // stored
    view.setUint16(at + 6, time, true);
    view.setUint16(at + 8, day, true);
    view.setUint32(at + 10, r.crc, true);
    view.setUint32(at + 14, r.bytes.length, true);
    view.setUint32(at + 18, r.bytes.length, true);
    view.setUint16(at + 22, r.name.length, true);
    view.setUint16(at + 24, 0, true);                         // extra field
    at += 26;
    if (central) {
      // comment, disk, internal and external attributes, local header offset
      view.setUint16(at, 0, true); view.setUint16(at + 2, 0, true); view.setUint16(at + 4, 0, true);
      view.setUint32(at + 6, 0, true); view.setUint32(at + 10, offset, true);
      at += 14;
    }
    out.set(r.name, at); at += r.name.length;
  };
  const offsets = [];
  for (const r of records) {
    offsets.push(at);
    header(0x04034b50, r, false);
    out.set(r.bytes, at); at += r.bytes.length;
  }
  const central = at;
  records.forEach((r, i) => header(0x02014b50, r, true, offsets[i]));
  view.setUint32(at, 0x06054b50, true);
  view.setUint16(at + 8, records.length, true);
  view.setUint16(at + 10, records.length, true);
  view.setUint32(at + 12, at - central, true);
  view.setUint32(at + 16, central, true);
  return out;
}
