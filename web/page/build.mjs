// Builds the page into one self-contained index.html: the script (with the
// converter's WebAssembly inside it) and the style sheet are inlined, so the
// file works from disk (file://) as from any static host.
//
//   node build.mjs [--module path/to/index.js] [--out folder]
//
// By default the module is web/module's and the page goes to
// build/web/page/, as scripts/web builds them.
import { build } from 'esbuild';
import { buildParserFile } from '@lezer/generator';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? path.resolve(args[at + 1]) : fallback;
};
const modulePath = option('--module', path.join(root, 'web/module/index.js'));
const outDir = option('--out', path.join(root, 'build/web/page'));

// The grammar becomes its parser when the bundle imports it.
const grammar = {
  name: 'lezer-grammar',
  setup(b) {
    b.onLoad({ filter: /\.grammar$/ }, async (args) => ({
      contents: buildParserFile(await readFile(args.path, 'utf8'), { moduleStyle: 'es' }).parser,
      resolveDir: path.dirname(args.path),
      loader: 'js',
    }));
  },
};

const result = await build({
  entryPoints: [path.join(here, 'src/main.js')],
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: ['chrome100', 'firefox100', 'safari15'],
  minify: true,
  write: false,
  legalComments: 'none',
  alias: { halvane: modulePath },
  // The converter's loader asks where its script is; an inlined script
  // stands at the page's address.
  define: { 'import.meta.url': 'document.baseURI' },
  // The converter's loader also carries a path for Node, never taken here.
  external: ['fs', 'path', 'url', 'module', 'crypto', 'worker_threads', 'node:*'],
  plugins: [grammar],
  logLevel: 'warning',
});
const script = result.outputFiles[0].text;
if (/<\/script/i.test(script)) throw new Error('the bundle holds "</script", which would end the inline script');

const css = await readFile(path.join(here, 'src/style.css'), 'utf8');
const html = (await readFile(path.join(here, 'src/index.html'), 'utf8'))
  .replace('/*STYLE*/', () => css)
  .replace('/*SCRIPT*/', () => script);
await mkdir(outDir, { recursive: true });
await writeFile(path.join(outDir, 'index.html'), html);
console.log(`${path.relative(process.cwd(), path.join(outDir, 'index.html'))}: ${(Buffer.byteLength(html) / 1024).toFixed(0)} KiB`);
