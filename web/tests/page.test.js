// The page in headless Chromium against the replay runner: the same key scripts give the same
// screens and tones, the dictionaries outlive reloads and restarts, a full storage is told and
// loses nothing, and two tabs lose nothing.
//   node --test web/tests/   with BILEX_SITE (the built page) and BILEX_NATIVE (bilex-headless's
//   build folder) set, as tools/run-web-tests.sh does.
'use strict';
const assert = require('node:assert');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {test, describe, before, after} = require('node:test');
const h = require('./harness');

const SITE = process.env.BILEX_SITE;
const NATIVE = process.env.BILEX_NATIVE;
const STARTER = path.join(__dirname, '../../data/starter-dictionary.tsv');

let server;
let browser;
before(async () => {
  server = await h.serve(SITE);
  browser = await h.launch();
});
after(async () => {
  await browser.close();
  server.close();
});

// A folder with the starter ENGLISH1, as a first visit of the page has it.
function starterFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-web-'));
  execFileSync(path.join(NATIVE, 'bilex-tool'), ['import', 'ENGLISH1', STARTER], {cwd: dir});
  return dir;
}

// Runs bilex-headless on the script; returns its shots' raw screens by name, and its tones.
function runHeadless(script, {clock = '2026-01-01 09:00:00', freeBytes, dir = starterFolder(), wrap, mono} = {}) {
  const args = ['--dir', dir, '--keys', '-', '--clock', clock, '--tones', path.join(dir, 'tones.txt'),
    '--printer', path.join(dir, 'printer.prn')];
  if (mono) args.push('--mono');
  if (freeBytes !== undefined) args.push('--free-bytes', String(freeBytes));
  const shots = {};
  const named = script.replace(/shot:(\S+)/g, (m, name) => `shot:${path.join(dir, name)}.png`);
  let command = path.join(NATIVE, 'bilex-headless');
  let commandArgs = args;
  if (wrap) [command, commandArgs] = wrap(dir, command, args);
  try {
    execFileSync(command, commandArgs, {input: named, cwd: dir, stdio: ['pipe', 'ignore', 'pipe']});
  } catch (e) {
    if (e.status !== 124 && e.status !== 0) throw e;
  }
  for (const m of script.matchAll(/shot:(\S+)/g)) shots[m[1]] = fs.readFileSync(path.join(dir, m[1] + '.raw'));
  const tones = fs.readFileSync(path.join(dir, 'tones.txt'), 'utf8').trim().split('\n').filter(Boolean)
      .map((line) => line.split(' ')).map(([kind, a, b]) => kind === 'tone' ? [+a, +b] : [0, +a]);
  const printer = path.join(dir, 'printer.prn');
  return {shots, tones, dir, printer: fs.existsSync(printer) ? fs.readFileSync(printer) : Buffer.alloc(0)};
}

// A fresh page: a browser context of its own, so that its storage starts empty.
async function freshPage(query) {
  const context = await browser.createBrowserContext();
  const page = await h.open(context, server.url, query);
  page.on('pageerror', (e) => console.log('pageerror:', e.message));
  return {context, page};
}

async function runPage(page, script) {
  const shots = {};
  await h.typeScript(page, script, async (name) => {
    shots[name] = await h.rawScreen(page);
  });
  return shots;
}

// The rows where two raw screens differ, for the message of a failed comparison.
function differingRows(a, b, width = 640) {
  const rows = new Set();
  for (let i = 0; i < Math.min(a.length, b.length); ++i) if (a[i] !== b[i]) rows.add(Math.floor(i / width));
  return [...rows];
}

function assertSameScreen(web, native, name) {
  assert.ok(web && native, 'no shot ' + name);
  assert.strictEqual(web.length, native.length, name + ': screen sizes differ');
  const rows = differingRows(web, native);
  if (rows.length && process.env.BILEX_KEEP_SHOTS) {
    fs.writeFileSync(path.join(process.env.BILEX_KEEP_SHOTS, name + '-web.raw'), web);
    fs.writeFileSync(path.join(process.env.BILEX_KEEP_SHOTS, name + '-native.raw'), native);
  }
  assert.deepStrictEqual(rows.slice(0, 10), [], `${name}: ${rows.length} rows differ`);
}

describe('WebScreens', () => {
  // Each script runs in a fresh page and in the runner; every shot must match pixel for pixel.
  // The page's clock stands still at the time the runner's clock shows at the shots.
  const cases = [
    {name: 'menu', script: 'Space shot:menu Right Right shot:add_item', clock: '2026-01-01 09:00:02'},
    {name: 'look-up', script: 'Space Enter "act" Enter shot:found Enter shot:next "0" "0"'},
    {name: 'help', script: 'Space F1 shot:help1 PgDn shot:help2 Esc'},
    {name: 'browse', script: 'Space Right Enter shot:count Enter shot:first Enter shot:second "0"'},
    {name: 'add', script: 'Space Right Right Enter shot:add "zebra" Enter shot:short'},
    {name: 'choose', script: 'Space Left Left Enter shot:choose'},
    {name: 'Thai typing', script: 'Space Right Right Enter "kite" Enter "`l;ylfu" shot:thai'},
    {name: 'Alt letters', script: 'Space Right Right Enter Enter "caf" Alt-E Alt-A shot:alt'},
    {name: 'monochrome', script: 'Space Enter "act" Enter shot:mono', mono: true},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      // The runner's clock starts at 09:00:00 and runs on; the page's stands still.
      const clock = c.clock || '2026-01-01 09:00:00';
      const native = runHeadless(c.script, {mono: c.mono});
      const {context, page} = await freshPage('silent&clock=' + clock + (c.mono ? '&mono' : ''));
      try {
        const web = await runPage(page, c.script);
        for (const name of Object.keys(native.shots)) assertSameScreen(web[name], native.shots[name], name);
      } finally {
        await context.close();
      }
    });
  }
});

// The page's tone changes as the runner logs them: [frequency, milliseconds], rests as 0.
function toneEvents(log) {
  const events = [];
  for (let i = 0; i + 1 < log.length; ++i) events.push([log[i][0], log[i + 1][1] - log[i][1]]);
  return events.filter(([, ms]) => ms > 0);
}

describe('WebOffline', () => {
  test('after its first load the page starts without the server', async () => {
    const {context, page} = await freshPage('silent');
    try {
      await h.waitIdle(page);
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller) {
          await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
        }
      });
      // Once more with the worker in charge, so that it has kept every file of the page.
      await page.reload();
      await h.waitIdle(page);
      await page.setOfflineMode(true);
      await page.reload();
      await h.waitIdle(page);
      const web = await runPage(page, 'Space Enter "act" Enter shot:found');
      assert.ok(web.found.length === 640 * 350);
    } finally {
      await context.close();
    }
  });
});

describe('WebEnd', () => {
  test('Alt+Enter takes the screen to the full screen and back', async () => {
    const {context, page} = await freshPage('silent');
    try {
      await runPage(page, 'Space');
      await h.waitIdle(page);
      const full = () => page.evaluate(() => document.fullscreenElement ? document.fullscreenElement.id : '');
      await h.press(page, {code: 'Enter', alt: true});
      await page.waitForFunction(() => !!document.fullscreenElement);
      assert.strictEqual(await full(), 'screen-box');
      await h.press(page, {code: 'Enter', alt: true});
      await page.waitForFunction(() => !document.fullscreenElement);
      // The key was the page's, not the program's: the menu still waits.
      assert.ok(await page.evaluate(() => Module.bilexPage.idle()));
    } finally {
      await context.close();
    }
  });

  test('the program ends at its exit question and the page says so, its files stored', async () => {
    const {context, page} = await freshPage('silent');
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    try {
      await runPage(page, 'Space ' + ADD('qwxye') + ' Esc');
      await h.press(page, {code: 'Enter'});
      await page.waitForFunction(() => Module.bilexPage.endedWith() === 0);
      assert.match(await page.$eval('#status', (e) => e.textContent), /bilex has ended/);
      assert.deepStrictEqual(errors, []);
      await page.reload();
      await h.waitIdle(page);
      assert.ok(hasHeadword((await pairBytes(page))[0], 'qwxye'));
    } finally {
      await context.close();
    }
  });
});

describe('WebTones', () => {
  test('the tune and the reject click sound as in the runner', async () => {
    const script = 'Space Enter "zzqq" Enter wait:500 Enter "0"';
    const native = runHeadless(script);
    const {context, page} = await freshPage('silent');
    try {
      await runPage(page, script);
      await h.waitIdle(page);
      const web = toneEvents(await page.evaluate(() => Module.bilexPage.toneLog));
      const tones = (events) => events.filter(([f]) => f !== 0);
      assert.deepStrictEqual(tones(web).map(([f]) => f), tones(native.tones).map(([f]) => f));
      // Lengths of tones on the host's clock: within a few milliseconds of the runner's.
      tones(web).forEach(([, ms], i) => {
        const want = tones(native.tones)[i][1];
        assert.ok(Math.abs(ms - want) <= Math.max(15, want * 0.05), `tone ${i}: ${ms} ms, not ${want}`);
      });
    } finally {
      await context.close();
    }
  });
});

// The dictionary pair's bytes as the page's program sees them.
// The pair as the page's store holds it, bilex-tool's runs included.
async function pairBytes(page, name = 'ENGLISH1') {
  return page.evaluate(async (name) => (await Module.bilexStore.refresh(), [name + '.DIC', name + '.IDX']).map((n) => {
    try {
      return Array.from(Module.bilexStore.readFile(n));
    } catch (e) {
      return null;  // no such file
    }
  }), name);
}

// The records of a pair of `count` entries "word0000000", "word0000001", ..., made in the page.
function numberedPair(count) {
  const data = new Uint8Array(count * 93);
  const index = new Uint8Array(count * 21);
  for (let k = 0; k < count; ++k) {
    const word = 'word' + String(k).padStart(7, '0');
    data[k * 93] = index[k * 21] = word.length;
    for (let c = 0; c < word.length; ++c) data[k * 93 + 1 + c] = index[k * 21 + 1 + c] = word.charCodeAt(c);
    data[k * 93 + 92] = k % 251;  // every record's bytes its own
  }
  return {data, index};
}

// That pair, stored in the page's folder.
async function storeNumberedPair(page, count) {
  await page.evaluate(async (make, count) => {
    const {data, index} = eval(make)(count);
    for (const name of ['ENGLISH1.DIC', 'ENGLISH1.IDX']) FS.unlink('/dict/' + name);
    FS.writeFile('/dict/ENGLISH1.DIC', data);
    FS.writeFile('/dict/ENGLISH1.IDX', index);
    await Module.bilexStore.commit();
  }, '(' + numberedPair.toString() + ')', count);
}

function hasHeadword(bytes, word) {
  return Buffer.from(bytes).toString('latin1').toUpperCase().includes(word.toUpperCase());
}

// From the menu: the room box, the word and its two texts, Ctrl-C to keep it, "0" to stop.
const ADD = (word) => `Right Right Enter Enter "${word}" Enter "short" Enter "long" Enter Ctrl-C "0" Enter`;

describe('WebStorage', () => {
  test('a word added survives a reload and a browser restart', async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-profile-'));
    let own = await h.launch(profile);
    let page = await h.open(own, server.url, 'silent');
    await runPage(page, 'Space ' + ADD('qwxyz'));
    await h.waitIdle(page);
    const stored = await pairBytes(page);
    assert.ok(hasHeadword(stored[0], 'qwxyz'));
    await page.reload();
    await h.waitIdle(page);
    assert.deepStrictEqual(await pairBytes(page), stored);
    await own.close();
    own = await h.launch(profile);
    page = await h.open(own, server.url, 'silent');
    await h.waitIdle(page);
    assert.deepStrictEqual(await pairBytes(page), stored);
    await own.close();
  });

  test('a full storage gives the disk-full box and loses nothing', async () => {
    const entry = 'Right Right Enter shot:room Enter "qq" Enter "s" Enter "l" Enter shot:full';
    const native = runHeadless('Space ' + entry, {freeBytes: 0});
    const {context, page} = await freshPage('silent&clock=2026-01-01 09:00:00');
    try {
      await runPage(page, 'Space');
      await h.waitIdle(page);
      const before = await pairBytes(page);
      // The storage left is what the pair takes now.
      await page.evaluate(() => Module.bilexStore.setLimit(
          Module.bilexStore.readFile('ENGLISH1.DIC').length + Module.bilexStore.readFile('ENGLISH1.IDX').length));
      const web = await runPage(page, entry);
      assertSameScreen(web.room, native.shots.room, 'room');
      assertSameScreen(web.full, native.shots.full, 'full');
      await runPage(page, 'Enter');
      await h.waitIdle(page);
      await page.reload();
      await h.waitIdle(page);
      assert.deepStrictEqual(await pairBytes(page), before);
    } finally {
      await context.close();
    }
  });

  test('a pair locked by another tab gives the in-use box, and Retry goes on once it is free', async () => {
    const blocked = 'Space Right Right Enter Enter shot:inuse';
    // The runner meets the pair locked by another program.
    const native = runHeadless(blocked, {
      wrap: (dir, command, args) => ['flock', ['-x', path.join(dir, '.ENGLISH1.DIC.lock'), command, ...args]],
    });
    const context = await browser.createBrowserContext();
    try {
      const other = await h.open(context, server.url, 'silent');
      await h.waitIdle(other);
      await other.evaluate(() => new Promise((taken) => {
        navigator.locks.request('bilex:/dict/.ENGLISH1.DIC.lock', {mode: 'exclusive'}, () => {
          taken();
          return new Promise((release) => window.releaseLock = release);
        });
      }));
      const page = await h.open(context, server.url, 'silent&clock=2026-01-01 09:00:00');
      const web = await runPage(page, blocked);
      assertSameScreen(web.inuse, native.shots.inuse, 'inuse');
      await other.evaluate(() => window.releaseLock());
      await runPage(page, '"r" "qwxyc" Enter "short" Enter "long" Enter Ctrl-C "0"');
      await h.waitIdle(page);
      assert.ok(hasHeadword((await pairBytes(page))[0], 'qwxyc'));
    } finally {
      await context.close();
    }
  });

  test('a tab resting on a match keeps no other tab out, and then goes on from where that entry stands', async () => {
    // The other tab deletes the entry shown (act) and adds a word, as the runner does here.
    const change = 'Space Enter "act" Enter Ctrl-Q Ctrl-C "0" Enter "0" Enter ' + ADD('qwxyd');
    const dir = starterFolder();
    runHeadless(change, {dir});
    // What the resting tab is to show next: the first match left, under its number now.
    const native = runHeadless('Space Enter "act" Enter shot:next', {dir});
    const context = await browser.createBrowserContext();
    try {
      const first = await h.open(context, server.url, 'silent&clock=2026-01-01 09:00:00');
      await runPage(first, 'Space Enter "act" Enter');
      await h.waitIdle(first);
      const entries = (await pairBytes(first))[0].length / 93;
      // The other tab's change goes in at once: it never meets the in-use box, which its keys
      // would not answer.
      const second = await h.open(context, server.url, 'silent');
      await h.waitIdle(second);
      await runPage(second, change);
      await h.waitIdle(second);
      const [data, index] = await pairBytes(second);
      assert.ok(hasHeadword(data, 'qwxyd'), 'the add did not go in');
      assert.strictEqual(data.length / 93, entries, 'the deletion did not go in');
      assert.strictEqual(index.length / 21, entries);
      const web = await runPage(first, 'Enter shot:next');
      assertSameScreen(web.next, native.shots.next, 'next');
    } finally {
      await context.close();
    }
  });

  test('a deletion in a large pair stores the pair without that entry, byte for byte', async () => {
    // Large enough that the rebuild copies the data file in several pieces and commits often.
    const entries = 200000;
    const gone = 150000;
    const {context, page} = await freshPage('silent');
    try {
      await h.waitIdle(page);
      await storeNumberedPair(page, entries);
      await page.reload();
      await runPage(page, `Space Enter "word0${gone}" Enter Ctrl-Q Ctrl-C`);
      await h.waitIdle(page, 60000);
      await page.reload();
      await h.waitIdle(page, 60000);
      // The first byte where each stored file differs from the pair less that entry (-1: none).
      const differ = await page.evaluate((make, count, k) => {
        const pair = eval(make)(count);
        const firstDifference = (name, bytes, size) => {
          const want = new Uint8Array(bytes.length - size);
          want.set(bytes.subarray(0, k * size));
          want.set(bytes.subarray((k + 1) * size), k * size);
          const stored = Module.bilexStore.readFile(name);
          if (stored.length !== want.length) return 'length ' + stored.length;
          return stored.findIndex((b, i) => b !== want[i]);
        };
        return [firstDifference('ENGLISH1.DIC', pair.data, 93), firstDifference('ENGLISH1.IDX', pair.index, 21)];
      }, '(' + numberedPair.toString() + ')', entries, gone);
      assert.deepStrictEqual(differ, [-1, -1]);
    } finally {
      await context.close();
    }
  });

  test('a browser killed in the middle of a deletion leaves the pair whole', async () => {
    const entries = 400000;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-profile-'));
    let own = await h.launch(profile);
    let page = await h.open(own, server.url, 'silent');
    await h.waitIdle(page);
    // A large pair, so that its rebuild is stored in many commits.
    await storeNumberedPair(page, entries);
    await page.reload();
    await runPage(page, 'Space Enter "word0000100" Enter');
    await h.waitIdle(page, 60000);
    const commitsBefore = await page.evaluate(() => Module.bilexStore.commitLog.length);
    await h.press(page, {code: 'KeyQ', ctrl: true});
    await h.waitIdle(page);
    await h.press(page, {code: 'KeyC', ctrl: true});
    // Killed once the rebuild has stored part of itself.
    await page.waitForFunction((n) => Module.bilexStore.commitLog.length >= n + 2, {polling: 1, timeout: 60000}, commitsBefore);
    own.process().kill('SIGKILL');
    await new Promise((r) => setTimeout(r, 500));
    own = await h.launch(profile);
    try {
      page = await h.open(own, server.url, 'silent');
      await h.waitIdle(page, 60000);
      await runPage(page, 'Space');
      await h.waitIdle(page, 60000);
      const [data, index] = await pairBytes(page);
      assert.strictEqual(data.length % 93, 0);
      assert.strictEqual(data.length / 93, index.length / 21, 'the pair is out of step');
      assert.ok([entries, entries - 1].includes(data.length / 93), `${data.length / 93} entries`);
    } finally {
      await own.close();
    }
  });

  test('two tabs adding words lose neither', async () => {
    const context = await browser.createBrowserContext();
    try {
      const first = await h.open(context, server.url, 'silent');
      await h.waitIdle(first);
      const second = await h.open(context, server.url, 'silent');
      await h.waitIdle(second);
      await runPage(first, 'Space ' + ADD('qwxya'));
      await runPage(second, 'Space ' + ADD('qwxyb'));
      await h.waitIdle(first);
      await h.waitIdle(second);
      await first.reload();
      await h.waitIdle(first);
      const [data, index] = await pairBytes(first);
      for (const word of ['qwxya', 'qwxyb']) {
        assert.ok(hasHeadword(data, word), word + ' lost from the data file');
        assert.ok(hasHeadword(index, word), word + ' lost from the index');
      }
      assert.strictEqual(data.length / 93, index.length / 21);
    } finally {
      await context.close();
    }
  });
});

describe('WebFiles', () => {
  test('a printed card: the printer stream as the runner\'s, its sheet as PNG and PDF downloads', async () => {
    const script = 'Space Enter "act" Enter Ctrl-P';
    const native = runHeadless(script);
    const {context, page} = await freshPage('silent&clock=2026-01-01 09:00:00');
    try {
      await runPage(page, script);
      await h.waitIdle(page);
      const bytes = Buffer.from(await page.evaluate(() => Array.from(Module.bilexPage.printerBytes())));
      assert.ok(bytes.length > 0);
      assert.ok(bytes.equals(native.printer), 'the printer stream differs from the runner\'s');
      // After 5 s without printing the sheet comes out, as in the window.
      await page.waitForFunction(() => document.querySelectorAll('#sheets a').length === 2, {timeout: 15000});
      const files = await page.evaluate(async () => Promise.all(Array.from(document.querySelectorAll('#sheets a'),
          async (a) => ({name: a.download, head: Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()).slice(0, 24))}))));
      const pdf = files.find((f) => f.name.endsWith('.pdf'));
      const png = files.find((f) => f.name.endsWith('.png'));
      assert.match(pdf.name, /^printout-20260101-090000-1\.pdf$/);
      assert.strictEqual(Buffer.from(pdf.head.slice(0, 5)).toString(), '%PDF-');
      // A letter sheet at 200 dpi, as the window writes it.
      const header = Buffer.from(png.head);
      assert.strictEqual(header.readUInt32BE(16), 1700);
      assert.strictEqual(header.readUInt32BE(20), 2200);
    } finally {
      await context.close();
    }
  });
});

describe('WebFilesInOut', () => {
  // A download lands in a folder of the test's.
  async function downloadsTo(page) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-downloads-'));
    const client = await page.createCDPSession();
    await client.send('Page.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
    return folder;
  }

  async function waitForFile(file) {
    for (let i = 0; i < 200 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
    return fs.readFileSync(file);
  }

  test('import through the file picker: bilex-tool\'s rules, all or nothing, the program sees it', async () => {
    const {context, page} = await freshPage('silent&clock=2026-01-01 09:00:00');
    try {
      await runPage(page, 'Space');
      await h.waitIdle(page);
      const before = await pairBytes(page);
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-import-'));
      const bad = path.join(dir, 'bad.tsv');
      fs.writeFileSync(bad, 'qwxyd\tshort\tlong\ntoo\tmany\tfields\there\n');
      const picker = await page.$('#import-file');
      await picker.uploadFile(bad);
      await page.waitForFunction(() => !document.getElementById('tool-output').hidden);
      const refused = await page.$eval('#tool-output', (e) => e.textContent);
      assert.match(refused, /bad\.tsv:2: /);
      assert.match(refused, /nothing was written/);
      assert.deepStrictEqual(await pairBytes(page), before);
      const good = path.join(dir, 'words.tsv');
      fs.writeFileSync(good, 'qwxyd\tshort\tlong\n');
      await picker.uploadFile(good);
      await page.waitForFunction(() => /Imported/.test(document.getElementById('tool-output').textContent));
      // The program finds the word at once.
      const web = await runPage(page, 'Enter "qwxyd" Enter shot:found');
      const native = runHeadless('Space Enter "qwxyd" Enter shot:found', {
        dir: (() => {
          const d = starterFolder();
          execFileSync(path.join(NATIVE, 'bilex-tool'), ['import', 'ENGLISH1', good], {cwd: d});
          return d;
        })(),
      });
      assertSameScreen(web.found, native.shots.found, 'found');
    } finally {
      await context.close();
    }
  });

  // The page inflates the .gz and .dz files itself; the pair must be the one bilex-tool makes
  // from the same files.
  test('StarDict and dictd files picked together import as bilex-tool imports them', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-formats-'));
    const tool = path.join(NATIVE, 'bilex-tool');
    const starter = starterFolder();
    execFileSync(tool, ['export', '--stardict', 'ENGLISH1', dir], {cwd: starter});
    const idx = path.join(dir, 'ENGLISH1.idx');
    fs.writeFileSync(idx + '.gz', zlib.gzipSync(fs.readFileSync(idx)));
    fs.unlinkSync(idx);
    const stardict = ['ifo', 'idx.gz', 'dict.dz'].map((e) => path.join(dir, 'ENGLISH1.' + e));
    fs.writeFileSync(path.join(dir, 'words.txt'), ':apple:a fruit\n  it grows on trees\n:banana:yellow fruit\n:ไก่:a chicken\n');
    execFileSync('sh', ['-c', 'dictfmt --utf8 --quiet -s Words -j words < words.txt && dictzip words.dict'], {cwd: dir});
    const dictd = ['index', 'dict.dz'].map((e) => path.join(dir, 'words.' + e));
    const native = (name, file, from) => {
      execFileSync(tool, ['import', '--from', from, name, file], {cwd: dir});
      return ['DIC', 'IDX'].map((e) => Array.from(fs.readFileSync(path.join(dir, `${name}.${e}`))));
    };
    const {context, page} = await freshPage('silent');
    try {
      await runPage(page, 'Space');
      await h.waitIdle(page);
      const picker = await page.$('#import-file');
      const importInto = async (name, files) => {
        await page.$eval('#dict-name', (e, name) => e.value = name, name);
        await page.$eval('#tool-output', (e) => e.textContent = '');
        await picker.uploadFile(...files);
        await page.waitForFunction(() => document.getElementById('tool-output').textContent !== '');
        return page.$eval('#tool-output', (e) => e.textContent);
      };
      // A file left out is named, and nothing is written.
      const missing = await importInto('STAR', [stardict[0], stardict[2]]);
      assert.match(missing, /no \/in\/ENGLISH1\.idx or \/in\/ENGLISH1\.idx\.gz beside \/in\/ENGLISH1\.ifo/);
      assert.deepStrictEqual(await pairBytes(page, 'STAR'), [null, null]);
      assert.match(await importInto('STAR', stardict), /Imported ENGLISH1\.ifo into STAR/);
      assert.deepStrictEqual(await pairBytes(page, 'STAR'), native('STAR', stardict[0], 'stardict'));
      assert.match(await importInto('WORDS', dictd), /Imported words\.index into WORDS/);
      assert.deepStrictEqual(await pairBytes(page, 'WORDS'), native('WORDS', dictd[0], 'dictd'));
    } finally {
      await context.close();
    }
  });

  test('export as a TSV download, byte for byte as bilex-tool\'s', async () => {
    const {context, page} = await freshPage('silent');
    try {
      await runPage(page, 'Space');
      await h.waitIdle(page);
      const folder = await downloadsTo(page);
      await page.click('#export');
      const web = await waitForFile(path.join(folder, 'ENGLISH1.tsv'));
      const dir = starterFolder();
      execFileSync(path.join(NATIVE, 'bilex-tool'), ['export', 'ENGLISH1', 'out.tsv'], {cwd: dir});
      assert.ok(web.equals(fs.readFileSync(path.join(dir, 'out.tsv'))), 'the export differs from bilex-tool\'s');
    } finally {
      await context.close();
    }
  });
});
