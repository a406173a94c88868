// The keypad with Num Lock as a user's keyboard sends it, and a browser quota that runs out in
// the middle of a save: the page against the replay runner in headless Chromium.
//   node --test web/tests/   with BILEX_SITE and BILEX_NATIVE set, as tools/run-web-tests.sh does.
'use strict';
const assert = require('node:assert');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test, describe, before, after} = require('node:test');
const h = require('./harness');

const SITE = process.env.BILEX_SITE;
const NATIVE = process.env.BILEX_NATIVE;
const STARTER = path.join(__dirname, '../../data/starter-dictionary.tsv');
const CLOCK = '2026-01-01 09:00:00';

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

// The runner's shot of the script, on a folder with the starter ENGLISH1.
function runnerShot(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-web-'));
  execFileSync(path.join(NATIVE, 'bilex-tool'), ['import', 'ENGLISH1', STARTER], {cwd: dir});
  const shot = path.join(dir, 'shot');
  try {
    execFileSync(path.join(NATIVE, 'bilex-headless'), ['--dir', dir, '--keys', '-', '--clock', CLOCK],
        {input: script + ` shot:${shot}.png`, cwd: dir, stdio: ['pipe', 'ignore', 'pipe']});
  } catch (e) {
    if (e.status !== 124) throw e;
  }
  return fs.readFileSync(shot + '.raw');
}

// A keypad key as a keyboard with Num Lock on sends it: its digit as the key.
async function keypadDigit(page, digit) {
  const session = await page.target().createCDPSession();
  const event = {key: digit, code: 'Numpad' + digit, windowsVirtualKeyCode: 96 + Number(digit), location: 3,
    isKeypad: true};
  await session.send('Input.dispatchKeyEvent', Object.assign({type: 'keyDown', text: digit}, event));
  await session.send('Input.dispatchKeyEvent', Object.assign({type: 'keyUp'}, event));
  await session.detach();
}

async function openPage(context, beforeLoad) {
  const page = await context.newPage();
  await page.setViewport({width: 1000, height: 900});
  if (beforeLoad) await beforeLoad(page);
  await page.goto(server.url + '?silent&clock=' + CLOCK);
  return page;
}

describe('WebKeypad', () => {
  test('with Num Lock on the keypad types digits; with it off it is the editing keys', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context);
      await h.typeScript(page, 'Space Right Right Enter Space', async () => {});
      for (const digit of ['7', '1', '3']) {
        await h.waitIdle(page);
        await keypadDigit(page, digit);
      }
      await h.waitIdle(page);
      assert.ok(runnerShot('Space Right Right Enter Space "713"').equals(await h.rawScreen(page)),
          'keypad digits with Num Lock on');

      // Puppeteer's keypad keys are those of Num Lock off: keypad 3 is PgDn.
      const browse = await openPage(context);
      await h.typeScript(browse, 'Space Right Enter Enter', async () => {});
      await h.waitIdle(browse);
      await browse.keyboard.press('Numpad3');
      await h.waitIdle(browse);
      assert.ok(runnerShot('Space Right Enter Enter PgDn').equals(await h.rawScreen(browse)),
          'keypad 3 with Num Lock off');
    } finally {
      await context.close();
    }
  });
});

describe('WebQuota', () => {
  // The browser's quota (set small through its developer protocol, which its IndexedDB honours
  // while navigator.storage.estimate() does not show it) runs out at the save of an entry: the
  // program ends with the disk-full error, the page says the storage is full, and the pair stays
  // as it was.
  test('a quota used up at a save ends with the disk-full error and keeps the pair', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, async (p) => {
        const session = await p.target().createCDPSession();
        await session.send('Storage.overrideQuotaForOrigin',
            {origin: server.url.replace(/\/$/, ''), quotaSize: 6 * 1024 * 1024});
      });
      await h.typeScript(page, 'Space', async () => {});
      await h.waitIdle(page);
      // Random bytes, which the browser cannot compress, take up the rest of the quota.
      await page.evaluate(async () => {
        const db = await new Promise((resolve) => {
          const r = indexedDB.open('filler', 1);
          r.onupgradeneeded = () => r.result.createObjectStore('bytes');
          r.onsuccess = () => resolve(r.result);
        });
        let n = 0;
        for (const size of [1 << 20, 1 << 16, 1 << 12]) {
          for (let stored = true; stored && n < 200;) {
            const bytes = new Uint8Array(size);
            for (let at = 0; at < size; at += 65536) crypto.getRandomValues(bytes.subarray(at, Math.min(size, at + 65536)));
            stored = await new Promise((resolve) => {
              const tx = db.transaction('bytes', 'readwrite');
              tx.objectStore('bytes').put(bytes, n++);
              tx.oncomplete = () => resolve(true);
              tx.onabort = () => resolve(false);
            });
          }
        }
        db.close();
      });
      // An entry typed in: the program may end at any of its saves, so each key waits for either.
      for (const step of h.parseScript('Right Right Enter Space "quota" Enter "`a" Enter "`b" Enter')) {
        await page.waitForFunction(() => Module.bilexPage.idle() || Module.bilexPage.endedWith() !== null, {polling: 5});
        if (await page.evaluate(() => Module.bilexPage.endedWith() !== null)) break;
        for (const key of step.keys) await h.press(page, key);
      }
      await page.waitForFunction(() => Module.bilexPage.endedWith() !== null, {timeout: 20000});
      assert.strictEqual(await page.evaluate(() => Module.bilexPage.endedWith()), 101);
      const lines = await page.evaluate(() => ['storage', 'error'].map((id) => document.getElementById(id).textContent));
      assert.match(lines[0], /storage for this page is full/);
      assert.match(lines[1], /^Runtime error 101: /);

      await page.evaluate(() => new Promise((resolve) => {
        const r = indexedDB.deleteDatabase('filler');
        r.onsuccess = resolve;
        r.onerror = resolve;
      }));
      await page.reload();
      await h.waitIdle(page);
      const sizes = await page.evaluate(() => ['ENGLISH1.DIC', 'ENGLISH1.IDX'].map((n) => FS.stat('/dict/' + n).size));
      const starter = fs.readFileSync(STARTER, 'utf8').trim().split('\n').length;
      assert.deepStrictEqual(sizes, [starter * 93, starter * 21]);
    } finally {
      await context.close();
    }
  });
});
