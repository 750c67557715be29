// What the browser tests share: paths, the native tool, a headless Chromium
// with downloads caught, and a person's actions on the page.
import puppeteer from 'puppeteer-core';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, mkdirSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const pagePath = process.env.HALVANE_PAGE || path.join(root, 'build/web/page/index.html');
export const pageUrl = pathToFileURL(pagePath).href;
export const toolPath = process.env.HALVANE_BINARY || path.join(root, 'build/ci/tool/halvane');
export const screenshotDir = process.env.HALVANE_SCREENSHOTS || path.join(root, 'build/web/screenshots');

export function scratch() {
  return mkdtempSync(path.join(tmpdir(), 'halvane-page-'));
}

// Runs the native tool with `args`, standard input `input`; returns its
// standard output, or throws with its standard error.
export function tool(args, input) {
  const r = spawnSync(toolPath, ['-q', ...args], { input, maxBuffer: 1 << 30 });
  if (r.status !== 0) throw Object.assign(new Error(r.stderr.toString()), { stderr: r.stderr.toString(), status: r.status });
  return r.stdout;
}

// The native tool's message for a text it refuses, without the report's
// frame ("Fatal exception:" and each record's place in the tool's source).
export function toolError(args, input) {
  try {
    tool(args, input);
  } catch (e) {
    return e.stderr.replace(/^Fatal exception:\r?\n/, '').replace(/^\S*:\d+ - /gm, '').replace(/\r?\n$/, '');
  }
  throw new Error('the tool accepted the text');
}

export function unzip(bytes) {
  const dir = scratch();
  const zip = path.join(dir, 'all.zip');
  writeFileSync(zip, bytes);
  // Python's reader checks every CRC on the way.
  execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; z.extractall(sys.argv[2])', zip, path.join(dir, 'out')]);
  const out = {};
  for (const name of readdirSync(path.join(dir, 'out'))) out[name] = readFileSync(path.join(dir, 'out', name));
  return out;
}

export async function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions'],
  });
}

// A fresh tab on the page. Every request it makes is recorded, and any
// error thrown in the page fails the test that looks at `errors`.
export async function openPage(browser, { url = pageUrl, width = 1280, height = 900 } = {}) {
  const page = await browser.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.setViewport({ width, height });
  const downloads = path.join(scratch(), 'downloads');
  mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  await page.goto(url);
  await page.waitForFunction(() => /Ready/.test(document.getElementById('status-message').textContent));
  return { page, cdp, downloads, requests, errors };
}

// Clicks `selector` and returns the file the page saves: { name, bytes }.
export async function download(session, selector) {
  const { page, cdp, downloads } = session;
  const done = new Promise((resolve, reject) => {
    let name;
    const begin = (e) => { name = e.suggestedFilename; };
    const progress = (e) => {
      if (e.state === 'inProgress') return;
      cdp.off('Browser.downloadWillBegin', begin);
      cdp.off('Browser.downloadProgress', progress);
      if (e.state === 'completed') resolve({ name, bytes: readFileSync(path.join(downloads, e.guid)) });
      else reject(new Error(`download ${e.state}`));
    };
    cdp.on('Browser.downloadWillBegin', begin);
    cdp.on('Browser.downloadProgress', progress);
  });
  await page.click(selector);
  return done;
}

// The editor's lines, each an element.
const editorLines = '#editor .cm-line';

export async function openFiles(page, paths) {
  const input = await page.$('#open-input');
  const lines = await page.$$eval('#file-list li', (l) => l.length);
  await input.uploadFile(...paths);
  await page.waitForFunction((n) => document.querySelectorAll('#file-list li').length === n, {}, lines + paths.length);
  await page.waitForSelector(editorLines);
}

export async function chooseFormat(page, kind) {
  await page.click(`input[name=format][value=${kind}] + span`);
}

export async function setOption(page, id, value) {
  await page.evaluate((id, value) => {
    const el = document.getElementById(id);
    if (el.type === 'checkbox') el.checked = value; else el.value = value;
    el.dispatchEvent(new Event('change'));
  }, id, value);
}

// The lines the editor shows, as text.
export async function shownLines(page) {
  return page.$$eval(editorLines, (lines) => lines.map((l) => l.textContent));
}

// The lines the editor shows once it shows `want`. A new document's lines
// past the first screen are drawn a frame or more after it appears, so a
// read right away can miss its end. Gives up after a few seconds, so that
// the caller's assertion shows what differs.
export async function settledLines(page, want) {
  await page.waitForFunction(([selector, want]) => {
    const got = [...document.querySelectorAll(selector)].map((l) => l.textContent);
    return got.length === want.length && got.every((line, i) => line === want[i]);
  }, { timeout: 5000 }, [editorLines, want]).catch(() => {});
  return shownLines(page);
}

// Selects the first `find` in the editor with the mouse and types `text`
// over it.
export async function replaceText(page, find, text) {
  const box = await page.evaluate((find) => {
    for (const line of document.querySelectorAll('#editor .cm-line')) {
      const at = line.textContent.indexOf(find);
      if (at < 0) continue;
      const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      const range = document.createRange();
      let offset = 0;
      let started = false;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const end = offset + node.length;
        if (!started && at < end) { range.setStart(node, at - offset); started = true; }
        if (started && at + find.length <= end) { range.setEnd(node, at + find.length - offset); break; }
        offset = end;
      }
      const rects = range.getClientRects();
      const first = rects[0];
      const last = rects[rects.length - 1];
      return { x0: first.left + 1, y0: first.top + first.height / 2, x1: last.right - 1, y1: last.top + last.height / 2 };
    }
    return null;
  }, find);
  if (!box) throw new Error(`"${find}" is not shown`);
  await page.mouse.move(box.x0 - 1, box.y0);
  await page.mouse.down();
  await page.mouse.move(box.x1 + 1, box.y1, { steps: 4 });
  await page.mouse.up();
  await page.keyboard.type(text);
}

// The line numbers of the lines that carry an error mark, and the status
// line's text, once the check of the current text has run.
export async function shownErrors(page) {
  await page.waitForFunction(() => document.querySelector('#editor .cm-lintRange-error')
    && document.getElementById('status-message').classList.contains('error'));
  return page.evaluate(() => {
    const numbers = [...document.querySelectorAll('#editor .cm-lineNumbers .cm-gutterElement')];
    const lines = [...document.querySelectorAll('#editor .cm-lintRange-error')].map((mark) => {
      const top = mark.closest('.cm-line').getBoundingClientRect().top;
      const number = numbers.find((n) => Math.abs(n.getBoundingClientRect().top - top) < 2);
      return Number(number.textContent);
    });
    return { lines, marked: [...document.querySelectorAll('#editor .cm-lintRange-error')].map((m) => m.textContent), status: document.getElementById('status-message').textContent };
  });
}
