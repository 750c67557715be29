// Syntax colouring, folding and comment toggling for the text form.
import { parser } from './halvane.grammar';
import { LRLanguage, LanguageSupport, foldNodeProp, foldInside } from '@codemirror/language';
import { styleTags, tags as t, tagHighlighter } from '@lezer/highlight';

const language = LRLanguage.define({
  name: 'halvane',
  parser: parser.configure({
    props: [
      styleTags({
        Key: t.propertyName,
        QuotedKey: t.special(t.propertyName),
        String: t.string,
        Number: t.number,
        Boolean: t.bool,
        Special: t.atom,
        Comment: t.lineComment,
        Guide: t.meta,
        '{ }': t.brace,
        ': ;': t.punctuation,
      }),
      foldNodeProp.add({ Table: foldInside }),
    ],
  }),
  languageData: { commentTokens: { line: '--' } },
});

export function halvaneLanguage() {
  return new LanguageSupport(language);
}

// Classes, not inline colours, so that the style sheet sets both schemes.
export const highlighter = tagHighlighter([
  { tag: t.propertyName, class: 'hl-key' },
  { tag: t.special(t.propertyName), class: 'hl-key hl-quoted' },
  { tag: t.string, class: 'hl-string' },
  { tag: t.number, class: 'hl-number' },
  { tag: t.bool, class: 'hl-bool' },
  { tag: t.atom, class: 'hl-atom' },
  { tag: t.lineComment, class: 'hl-comment' },
  { tag: t.meta, class: 'hl-guide' },
  { tag: t.brace, class: 'hl-brace' },
  { tag: t.punctuation, class: 'hl-punct' },
]);
