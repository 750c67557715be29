// The editor for one file: CodeMirror with the text form's colouring and
// folding, guides carried over on Enter, and the converter's errors as lint.
import { EditorState, EditorSelection } from '@codemirror/state';
import {
  EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  highlightSpecialChars, drawSelection,
} from '@codemirror/view';
import { history, historyKeymap, defaultKeymap } from '@codemirror/commands';
import { syntaxHighlighting, foldGutter, foldKeymap, bracketMatching, codeFolding } from '@codemirror/language';
import { searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { linter, lintGutter, lintKeymap } from '@codemirror/lint';
import { halvaneLanguage, highlighter } from './language.js';

// Enter keeps the line's guides ("| | ") and adds one level after a `{`.
function newlineWithGuides(view) {
  const { state } = view;
  const tr = state.changeByRange((range) => {
    const line = state.doc.lineAt(range.from);
    const before = line.text.slice(0, range.from - line.from);
    let guides = /^[\t |.]*/.exec(before)[0];
    if (/\{\s*(--.*)?$/.test(before)) {
      const sep = /[|.]/.exec(guides);
      guides += (sep ? sep[0] : '|') + ' ';
    }
    const insert = state.lineBreak + guides;
    return { changes: { from: range.from, to: range.to, insert }, range: EditorSelection.cursor(range.from + insert.length) };
  });
  view.dispatch(state.update(tr, { scrollIntoView: true, userEvent: 'input' }));
  return true;
}

// A pasted or dropped text takes the document's line break, so that its
// lines stay lines when the document splits on CR LF only.
function pasteWithLineBreak(text, state) {
  return text.replace(/\r\n|\r|\n/g, state.lineBreak);
}

// Where on its line the error stands: the converter quotes the input from
// that point (`at "..."`); without a quote, or when the quote is not found on
// the line, the whole line is marked.
export function errorRange(doc, error) {
  const lineNo = Math.min(Math.max(error.line || 1, 1), doc.lines);
  const line = doc.line(lineNo);
  const quote = /at "([\s\S]*?)":\r?\n/.exec(error.message);
  if (quote && quote[1]) {
    const first = quote[1].split(/\r\n|\r|\n/)[0];
    const at = first ? line.text.indexOf(first) : -1;
    if (at >= 0) {
      const token = /^[^\s;:{}]*/.exec(line.text.slice(at))[0];
      return { from: line.from + at, to: line.from + at + Math.max(token.length, 1) };
    }
  }
  const indent = /^[\t |.]*/.exec(line.text)[0].length;
  return { from: line.from + (indent < line.length ? indent : 0), to: line.to };
}

export function createEditorState(text, { lineBreak, lint, onChange }) {
  return EditorState.create({
    doc: text,
    extensions: [
      EditorState.lineSeparator.of(lineBreak),
      EditorView.clipboardInputFilter.of(pasteWithLineBreak),
      lineNumbers(),
      highlightActiveLineGutter(),
      highlightSpecialChars(),
      history(),
      codeFolding(),
      foldGutter(),
      drawSelection(),
      syntaxHighlighting(highlighter),
      bracketMatching(),
      highlightActiveLine(),
      highlightSelectionMatches(),
      halvaneLanguage(),
      // A check of a large text holds the page for a moment, so it waits
      // for a longer pause in the typing (0.3 s, up to 1 s at 3.5 MB).
      linter(lint, { delay: Math.min(1000, 300 + Math.round(text.length / 5000)) }),
      lintGutter(),
      keymap.of([
        { key: 'Enter', run: newlineWithGuides },
        ...defaultKeymap, ...historyKeymap, ...foldKeymap, ...searchKeymap, ...lintKeymap,
      ]),
      EditorView.updateListener.of((update) => onChange(update)),
      EditorView.contentAttributes.of({ 'aria-label': 'File text', spellcheck: 'false' }),
    ],
  });
}
