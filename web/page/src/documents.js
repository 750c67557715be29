// An open file: its name, where it came from, the editor state holding its
// text, and the conversions of that text with the page's settings.
import { decodeText, encodeText, lineBreakOf } from './textcodec.js';

export const kinds = { rbf: 'RBF', text: 'Text', json: 'JSON' };
const extensionOf = { rbf: '.rbf', text: '.txt', json: '.json' };
const rbfSignature = [0x52, 0x42, 0x46, 0x1a];

export function kindOf(name, bytes) {
  const lower = name.toLowerCase();
  if (lower.endsWith('.rbf')) return 'rbf';
  if (lower.endsWith('.json')) return 'json';
  if (lower.endsWith('.txt')) return 'text';
  return rbfSignature.every((b, i) => bytes[i] === b) ? 'rbf' : 'text';
}

// The name a download of `name` gets in the form `kind`: its extension
// swapped, or added when it has none.
export function outputName(name, kind) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + extensionOf[kind];
}

// The settings of the page, named as the module's options.
export function textOptions(settings) {
  return {
    sort: settings.sort, separator: settings.separator, exactFloats: settings.exactFloats,
    ucs: settings.ucs ? settings.ucs.bytes : undefined, ucsName: settings.ucs ? settings.ucs.name : undefined,
    ucsThreshold: settings.ucsThreshold,
  };
}

export function rbfOptions(settings) {
  return { cache: settings.cache, layout: settings.layout, exactFloats: settings.exactFloats };
}

// The converter's message for a refusal: its records' texts, one a line,
// without the places in the converter's source that the tool also prints.
export function messageOf(error) {
  if (error && Array.isArray(error.records) && error.records.length) return error.records.map((r) => r.message).join('\n');
  return String((error && error.message) || error);
}

let nextId = 1;

export class OpenFile {
  constructor(name, kind, bytes) {
    this.id = nextId++;
    this.name = name;
    this.kind = kind;
    this.bytes = bytes;          // as opened
    this.encoding = 'utf-8';     // of the text, when turned back into bytes
    this.lineBreak = '\r\n';
    this.note = '';
    this.state = null;           // EditorState, once the file has a text
    this.pristine = null;        // the document as the converter wrote it
    this.openError = null;       // the message when the file could not be read at all
    this.error = null;           // { message, line } of the current text, or null
    this.checked = null;         // the document `error` was found for
    this.rbf = null;             // { doc, exactFloats, bytes } of the last good conversion
  }

  // The text of the file as the module shows it: from the converter for
  // RBF and JSON, decoded from the bytes for text.
  initialText(h, settings) {
    if (this.kind === 'text') {
      const decoded = decodeText(this.bytes);
      this.encoding = decoded.encoding;
      this.note = decoded.note || (decoded.encoding === 'latin1' ? 'not UTF-8: read one character per byte' : '');
      this.lineBreak = lineBreakOf(decoded.text);
      return decoded.text;
    }
    const text = this.textFromRbf(h, settings, this.sourceRbf(h, settings));
    this.lineBreak = lineBreakOf(text);
    return text;
  }

  // The tree as opened, as RBF.
  sourceRbf(h, settings) {
    return this.kind === 'json' ? h.jsonToRbf(this.bytes, rbfOptions(settings)) : this.bytes;
  }

  // The converter's text of `rbf`, decoded as its bytes require; a string
  // in the file that is not UTF-8 keeps its bytes.
  textFromRbf(h, settings, rbf) {
    const decoded = decodeText(h.rbfToTextBytes(rbf, textOptions(settings)));
    this.encoding = decoded.encoding;
    return decoded.text;
  }

  text(doc = this.state.doc) {
    return doc.sliceString(0, doc.length, this.lineBreak);
  }

  textBytes(doc = this.state.doc) {
    return encodeText(this.text(doc), this.encoding);
  }

  // RBF bytes of the current text; throws the module's error. One
  // conversion per document and float setting; the lint and the downloads
  // share it.
  toRbf(h, settings, doc = this.state.doc) {
    const same = this.rbf && this.rbf.doc === doc && this.rbf.exactFloats === settings.exactFloats
      && this.rbf.cache === settings.cache && this.rbf.layout === settings.layout;
    if (same) return this.rbf.bytes;
    const bytes = h.textToRbf(this.textBytes(doc), rbfOptions(settings));
    this.rbf = { doc, exactFloats: settings.exactFloats, cache: settings.cache, layout: settings.layout, bytes };
    return bytes;
  }

  // Reads the current text and records its error; returns it.
  check(h, settings, doc = this.state.doc) {
    try {
      this.toRbf(h, settings, doc);
      this.error = null;
    } catch (e) {
      this.error = { message: messageOf(e), line: e && e.line };
    }
    this.checked = doc;
    return this.error;
  }

  // The file in the form `kind` for a download.
  output(h, settings, kind) {
    if (kind === 'text') return this.textBytes();
    const rbf = this.toRbf(h, settings);
    if (kind === 'rbf') return rbf;
    return new TextEncoder().encode(h.rbfToJson(rbf, { sort: settings.sort }));
  }
}
