// Text files are bytes to the converter. The editor holds a string, so each
// file remembers how its bytes became that string and turns the edited string
// back into bytes the same way: an unedited file gives its own bytes back.

const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const utf8Encoder = new TextEncoder();

export function decodeText(bytes) {
  if (bytes.length >= 2 && ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) {
    // Saved as UTF-16 by a Windows editor: the converter reads UTF-8 only,
    // so the page reads it and writes it back as UTF-8.
    const label = bytes[0] === 0xff ? 'utf-16le' : 'utf-16be';
    return { text: new TextDecoder(label).decode(bytes), encoding: 'utf-8', note: 'UTF-16 text, saved as UTF-8' };
  }
  try {
    return { text: utf8.decode(bytes), encoding: 'utf-8' };
  } catch {
    return { text: latin1Decode(bytes), encoding: 'latin1' };
  }
}

export function encodeText(text, encoding) {
  if (encoding !== 'latin1') return utf8Encoder.encode(text);
  let wide = false;
  for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) > 0xff) { wide = true; break; }
  if (!wide) return latin1Encode(text);
  // A character typed that has no single byte goes in as UTF-8.
  const parts = [];
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    if (text.charCodeAt(i) > 0xff) {
      parts.push(latin1Encode(text.slice(start, i)));
      let end = i + 1;
      while (end < text.length && text.charCodeAt(end) > 0xff) end++;
      parts.push(utf8Encoder.encode(text.slice(i, end)));
      start = end;
      i = end - 1;
    }
  }
  parts.push(latin1Encode(text.slice(start)));
  return concatBytes(parts);
}

function latin1Decode(bytes) {
  let out = '';
  for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return out;
}

function latin1Encode(text) {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
  return out;
}

export function concatBytes(parts) {
  let size = 0;
  for (const p of parts) size += p.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
}

// The line break the editor splits on and writes: the one the text uses
// most (CR LF when it has none, as the converter writes). Any other break
// stays in the line as a character, so a string holding a bare line feed
// keeps it.
export function lineBreakOf(text) {
  let crlf = 0, lf = 0, cr = 0;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) {
    if (i > 0 && text.charCodeAt(i - 1) === 13) crlf++; else lf++;
  }
  for (let i = text.indexOf('\r'); i !== -1; i = text.indexOf('\r', i + 1)) {
    if (text.charCodeAt(i + 1) !== 10) cr++;
  }
  if (lf > crlf && lf >= cr) return '\n';
  if (cr > crlf && cr > lf) return '\r';
  return '\r\n';
}
