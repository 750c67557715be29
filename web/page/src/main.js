// The page: opens files, shows each in an editor, checks it as it is typed
// and saves it in the form asked for. Everything runs here; nothing is sent.
import createHalvane from 'halvane';
import { EditorView } from '@codemirror/view';
import { forceLinting } from '@codemirror/lint';
import { isolateHistory } from '@codemirror/commands';
import { OpenFile, kindOf, kinds, outputName, messageOf } from './documents.js';
import { createEditorState, errorRange } from './editor.js';
import { zipStored } from './zip.js';

const $ = (id) => document.getElementById(id);
const halvane = createHalvane();
const files = [];
let active = null;
let view = null;

const settings = { ...readSettings(), ucs: null };

function readSettings() {
  return {
    sort: $('opt-sort').checked,
    separator: $('opt-separator').value,
    exactFloats: $('opt-exact').checked,
    ucsThreshold: threshold($('opt-threshold').value),
    cache: $('opt-cache').checked,
    layout: $('opt-canonical').checked ? 'canonical' : 'normal',
  };
}

// As the tool's -U: past the 32-bit range the nearest end; empty is the
// default, 100.
function threshold(value) {
  if (value.trim() === '') return 100;
  const n = Math.trunc(Number(value)) || 0;
  return Math.min(Math.max(n, -2147483648), 2147483647);
}

// ---- opening

async function openFiles(list) {
  if (!list.length) return;
  performance.mark('halvane:open');
  let h;
  try {
    h = await halvane;
  } catch (e) {
    showMessage(`The converter did not load: ${e.message || e}`, true);
    return;
  }
  const opened = [];
  for (const blob of list) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const file = new OpenFile(blob.name, kindOf(blob.name, bytes), bytes);
    try {
      file.state = stateFor(file, file.initialText(h, settings));
      file.pristine = file.state.doc;
    } catch (e) {
      file.openError = messageOf(e);
    }
    files.push(file);
    opened.push(file);
  }
  renderList();
  activate(opened[0]);
  // The text shows first; the files not in view are checked after it.
  requestAnimationFrame(() => requestAnimationFrame(() => {
    performance.mark('halvane:shown');
    setTimeout(() => {
      for (const file of opened) {
        if (!file.state || file === active || file.checked === file.state.doc) continue;
        file.check(h, settings);
        renderItem(file);
      }
    });
  }));
}

function stateFor(file, text) {
  return createEditorState(text, {
    lineBreak: file.lineBreak,
    lint: (v) => lint(file, v),
    onChange: (update) => {
      if (active !== file) return;
      file.state = update.state;
      if (update.selectionSet || update.docChanged) showPosition();
    },
  });
}

async function lint(file, v) {
  const h = await halvane;
  const doc = v.state.doc;
  const error = file.checked === doc ? file.error : file.check(h, settings, doc);
  renderItem(file);
  if (file === active) showStatus();
  if (!error) return [];
  const { from, to } = errorRange(doc, error);
  return [{ from, to, severity: 'error', message: error.message, source: 'halvane' }];
}

// ---- the file list and the editor

function activate(file) {
  active = file || null;
  const pane = $('workspace');
  pane.classList.toggle('empty', files.length === 0);
  $('open-error').hidden = !(active && active.openError);
  $('editor').hidden = !(active && active.state);
  if (active && active.openError) $('open-error').textContent = active.openError;
  if (active && active.state) {
    if (!view) view = new EditorView({ state: active.state, parent: $('editor') });
    else view.setState(active.state);
  }
  for (const li of $('file-list').children) {
    const current = !!active && li.dataset.id === String(active.id);
    li.classList.toggle('active', current);
    if (current) li.querySelector('.name').setAttribute('aria-current', 'true');
    else li.querySelector('.name').removeAttribute('aria-current');
  }
  $('download').disabled = !active || !!active.openError;
  $('download-all').hidden = files.length < 2;
  $('download-all').disabled = files.length < 2;
  showStatus();
}

function renderList() {
  const list = $('file-list');
  list.replaceChildren(...files.map((file) => {
    const li = document.createElement('li');
    li.className = 'file';
    li.dataset.id = file.id;
    li.title = file.name;
    li.innerHTML = '<span class="dot"></span><button class="name"></button><span class="kind"></span><button class="close">×</button>';
    li.querySelector('.name').textContent = file.name;
    li.querySelector('.kind').textContent = kinds[file.kind];
    li.querySelector('.close').setAttribute('aria-label', `Close ${file.name}`);
    li.addEventListener('click', (e) => {
      if (e.target.closest('.close')) closeFile(file);
      else activate(file);
    });
    renderItem(file, li);
    return li;
  }));
}

function renderItem(file, li = $('file-list').querySelector(`[data-id="${file.id}"]`)) {
  if (li) li.classList.toggle('bad', !!(file.openError || file.error));
}

function closeFile(file) {
  const at = files.indexOf(file);
  files.splice(at, 1);
  renderList();
  if (active === file) activate(files[Math.min(at, files.length - 1)]);
  else activate(active);
}

// ---- the status line

function showStatus() {
  const file = active;
  $('status-file').textContent = file ? `${file.name} · ${kinds[file.kind]}${file.note ? ` · ${file.note}` : ''}` : '';
  if (!file) { showMessage(files.length ? '' : 'Nothing open'); return; }
  if (file.openError) { showMessage(file.openError, true); return; }
  if (file.error) { showError(file.error); return; }
  showMessage(file.checked ? 'No errors' : '');
  showPosition();
}

function showMessage(text, isError = false) {
  const el = $('status-message');
  el.classList.toggle('error', isError);
  el.textContent = text;
}

function showError(error) {
  const el = $('status-message');
  el.classList.add('error');
  el.textContent = '';
  if (error.line) {
    const go = document.createElement('button');
    go.className = 'goto';
    go.textContent = `Line ${error.line}`;
    go.addEventListener('click', () => {
      const { from } = errorRange(view.state.doc, error);
      view.dispatch({ selection: { anchor: from }, scrollIntoView: true });
      view.focus();
    });
    el.append(go, ': ');
  }
  el.append(error.message);
}

function showPosition() {
  if (!view || !active || !active.state) { $('status-pos').textContent = ''; return; }
  const head = view.state.selection.main.head;
  const line = view.state.doc.lineAt(head);
  $('status-pos').textContent = `Ln ${line.number}, Col ${head - line.from + 1}`;
}

// ---- settings

function settingsChanged() {
  return applySettings(readSettings());
}

async function applySettings(next) {
  const before = { ...settings };
  Object.assign(settings, next);
  const h = await halvane;
  const shows = ['sort', 'separator', 'exactFloats', 'ucsThreshold', 'ucs'].some((k) => before[k] !== settings[k]);
  for (const file of files) {
    if (!file.state) continue;
    if (shows && file.kind !== 'text') reshow(h, file, before);
    file.checked = null;
    file.check(h, settings);
    renderItem(file);
  }
  if (view && active && active.state) forceLinting(view);
  showStatus();
}

// Writes an RBF or JSON file's text again with the new settings, from the
// tree its current text holds (read with the settings it was written
// with). A text that does not read stays as typed. The change is one
// undoable step.
function reshow(h, file, before) {
  let text;
  try {
    const rbf = file.state.doc === file.pristine ? file.sourceRbf(h, before) : file.toRbf(h, before);
    text = file.textFromRbf(h, settings, rbf);
  } catch {
    file.note = 'kept as typed: it has an error';
    return;
  }
  const rewrite = { changes: { from: 0, to: file.state.doc.length, insert: text }, annotations: isolateHistory.of('full') };
  if (file === active) {
    view.dispatch(rewrite);
    file.state = view.state;
  } else {
    file.state = file.state.update(rewrite).state;
  }
  file.pristine = file.state.doc;
  file.note = '';
}

async function setUcs(blob) {
  const ucs = blob ? { name: blob.name, bytes: new Uint8Array(await blob.arrayBuffer()) } : null;
  if (ucs) {
    // Loaded once here, as the tool loads its -u file before converting,
    // so that a broken table is reported as such and not as each file's.
    const h = await halvane;
    try {
      h.rbfToTextBytes(h.textToRbf('{}'), { ucs: ucs.bytes, ucsName: ucs.name });
    } catch (e) {
      showMessage(`The UCS file was not loaded: ${messageOf(e)}`, true);
      return;
    }
  }
  const chip = $('ucs-name');
  chip.hidden = !blob;
  $('ucs-button').hidden = !!blob;
  chip.replaceChildren();
  if (blob) {
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = blob.name;
    const remove = document.createElement('button');
    remove.textContent = '×';
    remove.setAttribute('aria-label', 'Remove the UCS file');
    remove.addEventListener('click', () => setUcs(null));
    chip.append('UCS: ', name, remove);
  }
  await applySettings({ ucs });
}

// ---- saving

function format() {
  return document.querySelector('input[name=format]:checked').value;
}

const mimeOf = { rbf: 'application/octet-stream', text: 'text/plain', json: 'application/json' };

async function download() {
  const h = await halvane;
  const file = active;
  if (!file || !file.state) return;
  const kind = format();
  try {
    save(outputName(file.name, kind), file.output(h, settings, kind), mimeOf[kind]);
  } catch (e) {
    showMessage(`Not saved: ${file.name} has an error. ${messageOf(e)}`, true);
  }
}

async function downloadAll() {
  const h = await halvane;
  const kind = format();
  const entries = [];
  const failed = [];
  const taken = new Set();
  for (const file of files) {
    try {
      if (!file.state) throw new Error(file.openError);
      entries.push({ name: uniqueName(outputName(file.name, kind), taken), bytes: file.output(h, settings, kind) });
    } catch {
      failed.push(file);
    }
  }
  if (failed.length) {
    activate(failed[0]);
    showMessage(`Nothing saved: ${failed.map((f) => f.name).join(', ')} ${failed.length === 1 ? 'has an error' : 'have errors'}. Mend or close ${failed.length === 1 ? 'it' : 'them'} first.`, true);
    return;
  }
  save(`halvane-${kind}.zip`, zipStored(entries), 'application/zip');
}

function uniqueName(name, taken) {
  let candidate = name;
  const dot = name.lastIndexOf('.');
  for (let n = 2; taken.has(candidate.toLowerCase()); n++) candidate = `${name.slice(0, dot)} (${n})${name.slice(dot)}`;
  taken.add(candidate.toLowerCase());
  return candidate;
}

function save(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// ---- wiring

for (const id of ['open-button', 'pick-link']) $(id).addEventListener('click', () => $('open-input').click());
$('ucs-button').addEventListener('click', () => $('ucs-input').click());
$('open-input').addEventListener('change', (e) => {
  openFiles([...e.target.files]);
  e.target.value = '';
});
$('ucs-input').addEventListener('change', (e) => {
  setUcs(e.target.files[0] || null);
  e.target.value = '';
});
for (const id of ['opt-sort', 'opt-separator', 'opt-exact', 'opt-threshold', 'opt-cache', 'opt-canonical']) {
  $(id).addEventListener('change', settingsChanged);
}
$('download').addEventListener('click', download);
$('download-all').addEventListener('click', downloadAll);
window.addEventListener('keydown', (e) => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey) return;
  if (e.key === 's') { e.preventDefault(); download(); }
  if (e.key === 'o') { e.preventDefault(); $('open-input').click(); }
});

// Files dropped anywhere open; the editor's own drop (which would paste a
// file's content) never sees them.
let dragDepth = 0;
const carriesFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
window.addEventListener('dragenter', (e) => {
  if (!carriesFiles(e)) return;
  e.preventDefault();
  dragDepth++;
  $('drop-overlay').hidden = false;
}, true);
window.addEventListener('dragover', (e) => {
  if (!carriesFiles(e)) return;
  e.preventDefault();
  e.stopPropagation();
  e.dataTransfer.dropEffect = 'copy';
}, true);
window.addEventListener('dragleave', (e) => {
  if (!carriesFiles(e)) return;
  if (--dragDepth <= 0) { dragDepth = 0; $('drop-overlay').hidden = true; }
}, true);
window.addEventListener('drop', async (e) => {
  if (!carriesFiles(e)) return;
  e.preventDefault();
  e.stopPropagation();
  dragDepth = 0;
  $('drop-overlay').hidden = true;
  const dropped = [...e.dataTransfer.files];
  const ucs = dropped.filter((f) => f.name.toLowerCase().endsWith('.ucs'));
  if (ucs.length) await setUcs(ucs[ucs.length - 1]);
  await openFiles(dropped.filter((f) => !ucs.includes(f)));
}, true);

halvane.then(
  (h) => { if (!files.length) showMessage(`Ready · converter ${h.version}`); },
  (e) => showMessage(`The converter did not load: ${e.message || e}`, true),
);
showStatus();
