// The page in headless Chromium, from disk and from a loopback server,
// against the native tool's bytes and messages.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { copyFileSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  root, pagePath, tool, toolError, unzip, scratch, screenshotDir, launch, openPage, download, openFiles,
  chooseFormat, setOption, shownLines, settledLines, replaceText, shownErrors,
} from './harness.mjs';

let browser;
const fx = {};   // the fixture files

before(async () => {
  const dir = scratch();
  fx.txt = path.join(dir, 'unit.txt');
  fx.rbf = path.join(dir, 'unit.rbf');
  fx.json = path.join(dir, 'unit.json');
  fx.ucs = path.join(dir, 'unit.ucs');
  fx.other = path.join(dir, 'other.txt');
  copyFileSync(path.join(root, 'examples/unit.txt'), fx.txt);
  copyFileSync(path.join(root, 'examples/unit.ucs'), fx.ucs);
  writeFileSync(fx.rbf, tool(['-i', fx.txt, '-o', '-']));
  writeFileSync(fx.json, tool(['-J', '-i', fx.rbf, '-o', '-']));
  writeFileSync(fx.other, '{\r\n| name: "other";\r\n| size: 2.5f;\r\n| list: {\r\n| | a: 1;\r\n| | b: -7;\r\n| };\r\n};\r\n');
  browser = await launch();
});

after(async () => {
  await browser?.close();
});

// Closes the tab after checking that nothing was thrown in it and that it
// asked for nothing but its own page and the data it made.
async function done(session, origin = 'file:') {
  assert.deepEqual(session.errors, []);
  const foreign = session.requests.filter((u) => !u.startsWith(origin) && !/^(data|blob):/.test(u));
  assert.deepEqual(foreign, []);
  await session.page.close();
}

// The native steps behind the page's default settings: RBF shown with
// file order and exact floats, text read back with exact floats.
const shownText = (rbf, args = ['-s', '-e']) => tool(['-i', '-', '-o', '-', ...args], rbf);
const textToRbf = (text) => tool(['-e', '-i', '-', '-o', '-'], text);
const rbfToJson = (rbf) => tool(['-J', '-s', '-i', '-', '-o', '-'], rbf);
// The editor's lines: the last line break starts an empty line.
const splitLines = (bytes) => bytes.toString('latin1').split('\r\n');
// Asserts that the editor comes to show the lines `want`.
const showsLines = async (page, want) => assert.deepEqual(await settledLines(page, want), want);

describe('the page, opened from disk', () => {
  const settings = [
    { name: 'file order and exact floats (the defaults)', set: {}, args: ['-s', '-e'] },
    { name: 'sorted, seven digits, UCS comments', set: { 'opt-sort': true, 'opt-exact': false }, ucs: true, args: ['-u', 'UCS'] },
    { name: 'dot guides and a UCS threshold', set: { 'opt-separator': '.', 'opt-threshold': '10251' }, ucs: true, args: ['-s', '-e', '-p', '.', '-u', 'UCS', '-U', '10251'] },
  ];
  for (const c of settings) {
    test(`an RBF file shows the tool's text: ${c.name}`, async () => {
      const s = await openPage(browser);
      await openFiles(s.page, [fx.rbf]);
      if (c.ucs) {
        await (await s.page.$('#ucs-input')).uploadFile(fx.ucs);
        await s.page.waitForSelector('#ucs-name:not([hidden])');
      }
      for (const [id, value] of Object.entries(c.set)) await setOption(s.page, id, value);
      const expected = tool(['-i', fx.rbf, '-o', '-', ...c.args.map((a) => (a === 'UCS' ? fx.ucs : a))]);
      await showsLines(s.page, splitLines(expected));
      await chooseFormat(s.page, 'text');
      const saved = await download(s, '#download');
      assert.equal(saved.name, 'unit.txt');
      assert.deepEqual(saved.bytes, expected);
      await done(s);
    });
  }

  test('an edited value downloads as the tool\'s bytes, in every form', async () => {
    const s = await openPage(browser);
    await openFiles(s.page, [fx.rbf]);
    await replaceText(s.page, '340', '400');
    await replaceText(s.page, 'heavy_infantry', 'heavy_infantry_mk2');
    const text = Buffer.from(shownText(readFileSync(fx.rbf)).toString('latin1')
      .replace('manpower: 340;', 'manpower: 400;').replace('"heavy_infantry"', '"heavy_infantry_mk2"'), 'latin1');
    const rbf = textToRbf(text);
    const saved = {};
    for (const kind of ['rbf', 'text', 'json']) {
      await chooseFormat(s.page, kind);
      saved[kind] = await download(s, '#download');
    }
    assert.deepEqual(saved.text.bytes, text);
    assert.equal(saved.rbf.name, 'unit.rbf');
    assert.deepEqual(saved.rbf.bytes, rbf);
    assert.equal(saved.json.name, 'unit.json');
    assert.deepEqual(saved.json.bytes, rbfToJson(rbf));
    await done(s);
  });

  test('an option that shapes the text writes an edited file again, keeping the edit, as one undoable step', async () => {
    const s = await openPage(browser);
    await openFiles(s.page, [fx.rbf]);
    await replaceText(s.page, '340', '400');
    const text = shownText(readFileSync(fx.rbf)).toString('latin1').replace('manpower: 340;', 'manpower: 400;');
    const edited = splitLines(text);
    await showsLines(s.page, edited);
    await setOption(s.page, 'opt-sort', true);
    const sorted = shownText(textToRbf(Buffer.from(text, 'latin1')), ['-e']);
    await showsLines(s.page, splitLines(sorted));
    await s.page.click('#editor .cm-content');
    await s.page.keyboard.down('Control');
    await s.page.keyboard.press('z');
    await s.page.keyboard.up('Control');
    await showsLines(s.page, edited);
    await done(s);
  });

  const broken = [
    { name: 'a letter in a number', find: '340', put: '3x0' },
    { name: 'a missing semicolon', find: '"heavy_infantry";', put: '"heavy_infantry"' },
    { name: 'a float without its f', find: '28.5f', put: '28.5' },
    { name: 'a table left open', find: '| };', put: '| ' },
  ];
  for (const c of broken) {
    test(`a broken text shows the tool's message at its line: ${c.name}`, async () => {
      const s = await openPage(browser);
      await openFiles(s.page, [fx.rbf]);
      await replaceText(s.page, c.find, c.put);
      const text = shownText(readFileSync(fx.rbf)).toString('latin1').replace(c.find, c.put);
      const message = toolError(['-e', '-i', '-', '-o', '-'], Buffer.from(text, 'latin1'));
      const line = Number(/on line (\d+)/.exec(message)[1]);
      const shown = await shownErrors(s.page);
      assert.deepEqual(shown.lines, [line]);
      assert.equal(shown.status, `Line ${line}: ${message}`);
      assert.ok(await s.page.$('#file-list li.bad'));

      await chooseFormat(s.page, 'rbf');
      await s.page.click('#download');
      assert.match(await s.page.$eval('#status-message', (e) => e.textContent), /^Not saved: unit\.rbf has an error/);

      await s.page.keyboard.down('Control');
      await s.page.keyboard.press('z');
      await s.page.keyboard.up('Control');
      await s.page.waitForFunction(() => !document.querySelector('#editor .cm-lintRange-error')
        && document.getElementById('status-message').textContent === 'No errors');
      assert.equal(await s.page.$('#file-list li.bad'), null);
      await done(s);
    });
  }

  for (const kind of ['rbf', 'json']) {
    test(`several files give one zip with the tool's bytes for each: ${kind}`, async () => {
      const s = await openPage(browser);
      await openFiles(s.page, [fx.rbf, fx.txt, fx.json, fx.other]);
      await chooseFormat(s.page, kind);
      const saved = await download(s, '#download-all');
      assert.equal(saved.name, `halvane-${kind}.zip`);
      const fromRbf = (rbf) => textToRbf(shownText(rbf));
      const rbfs = {
        unit: fromRbf(readFileSync(fx.rbf)),
        'unit (2)': textToRbf(readFileSync(fx.txt)),
        'unit (3)': fromRbf(tool(['-i', fx.json, '-o', '-'])),
        other: textToRbf(readFileSync(fx.other)),
      };
      const expected = {};
      for (const [name, rbf] of Object.entries(rbfs)) expected[`${name}.${kind}`] = kind === 'rbf' ? rbf : rbfToJson(rbf);
      assert.deepEqual(unzip(saved.bytes), expected);
      await done(s);
    });
  }

  // Text is bytes to the converter: what is not UTF-8, a byte-order mark and
  // a bare line feed inside a string all come back as they were. UTF-16,
  // which the converter refuses, comes back as UTF-8.
  const odd = [
    { name: 'a Latin-1 string', bytes: Buffer.from('{\r\n| name: "caf\xe9";\r\n| n: 1;\r\n};\r\n', 'latin1') },
    { name: 'a byte-order mark', bytes: Buffer.from('\ufeff{\r\n| name: "caf\u00e9 \u4e2d";\r\n};\r\n', 'utf8') },
    { name: 'a bare line feed in a string', bytes: Buffer.from('{\r\n| lines: "one\ntwo";\r\n| n: 2;\r\n};\r\n', 'latin1') },
    {
      name: 'UTF-16 text',
      bytes: Buffer.from('\ufeff{\r\n| name: "\u00e9t\u00e9";\r\n};\r\n', 'utf16le'),
      saved: Buffer.from('{\r\n| name: "\u00e9t\u00e9";\r\n};\r\n', 'utf8'),
    },
  ];
  for (const c of odd) {
    test(`a text's bytes come back exactly: ${c.name}`, async () => {
      const dir = scratch();
      const txt = path.join(dir, 'odd.txt');
      const rbfFile = path.join(dir, 'odd-rbf.rbf');
      writeFileSync(txt, c.bytes);
      const saved = c.saved || c.bytes;
      const rbf = textToRbf(saved);
      writeFileSync(rbfFile, rbf);
      const s = await openPage(browser);
      await openFiles(s.page, [txt, rbfFile]);
      const zips = {};
      for (const kind of ['text', 'rbf']) {
        await chooseFormat(s.page, kind);
        zips[kind] = unzip((await download(s, '#download-all')).bytes);
      }
      assert.deepEqual(zips.text, { 'odd.txt': saved, 'odd-rbf.txt': shownText(rbf) });
      assert.deepEqual(zips.rbf, { 'odd.rbf': rbf, 'odd-rbf.rbf': rbf });
      await done(s);
    });
  }

  test('a zip is refused while a file has an error, and names it', async () => {
    const s = await openPage(browser);
    await openFiles(s.page, [fx.other, fx.rbf]);
    await s.page.click('#file-list li:last-child .name');
    await replaceText(s.page, '340', '3x0');
    await shownErrors(s.page);
    await s.page.click('#file-list li:first-child .name');
    await s.page.click('#download-all');
    await s.page.waitForFunction(() => /^Nothing saved: unit\.rbf has an error/.test(document.getElementById('status-message').textContent));
    assert.equal(await s.page.$eval('#file-list li.active .name', (e) => e.textContent), 'unit.rbf');
    await done(s);
  });

  test('files dropped on the editor open as files, and UCS files as the table', async () => {
    const s = await openPage(browser);
    await openFiles(s.page, [fx.txt]);
    const before = readFileSync(fx.txt).toString('latin1').split(/\r?\n/);
    await showsLines(s.page, before);
    const files = [
      { name: 'unit.rbf', bytes: [...readFileSync(fx.rbf)] },
      { name: 'unit.ucs', bytes: [...readFileSync(fx.ucs)] },
    ];
    await s.page.evaluate((files) => {
      const data = new DataTransfer();
      for (const f of files) data.items.add(new File([new Uint8Array(f.bytes)], f.name));
      const target = document.querySelector('#editor .cm-content');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    }, files);
    await s.page.waitForFunction(() => document.querySelectorAll('#file-list li').length === 2);
    const expected = tool(['-s', '-e', '-u', fx.ucs, '-i', fx.rbf, '-o', '-']);
    await showsLines(s.page, splitLines(expected));
    assert.equal(await s.page.$eval('#ucs-name .name', (e) => e.textContent), 'unit.ucs');
    await s.page.click('#file-list li:first-child .name');
    await showsLines(s.page, before);
    await done(s);
  });
});

test('the page served over HTTP from loopback shows a file and asks for nothing else', async () => {
  const html = readFileSync(pagePath);
  const server = createServer((req, res) => {
    if (req.url === '/' || req.url === '/index.html') { res.writeHead(200, { 'content-type': 'text/html' }); res.end(html); }
    else { res.writeHead(404); res.end(); }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  try {
    const s = await openPage(browser, { url: origin });
    await openFiles(s.page, [fx.rbf]);
    const expected = shownText(readFileSync(fx.rbf));
    await chooseFormat(s.page, 'text');
    assert.deepEqual((await download(s, '#download')).bytes, expected);
    await done(s, origin);
  } finally {
    server.close();
  }
});

test('screenshots, wide and narrow', async () => {
  mkdirSync(screenshotDir, { recursive: true });
  const s = await openPage(browser, { width: 1280, height: 800 });
  await s.page.screenshot({ path: path.join(screenshotDir, 'welcome-desktop.png') });
  await (await s.page.$('#ucs-input')).uploadFile(fx.ucs);
  await openFiles(s.page, [fx.other, fx.json, fx.rbf]);
  await s.page.click('#file-list li:last-child .name');
  await replaceText(s.page, '340', '3x0');
  await shownErrors(s.page);
  await s.page.screenshot({ path: path.join(screenshotDir, 'page-desktop.png') });
  await s.page.setViewport({ width: 390, height: 844 });
  await s.page.screenshot({ path: path.join(screenshotDir, 'page-narrow.png') });
  await done(s);
  const n = await openPage(browser, { width: 390, height: 844 });
  await n.page.screenshot({ path: path.join(screenshotDir, 'welcome-narrow.png') });
  await done(n);
});
