// The page at rest: the menu's clock turns with the host's second while the page wakes about once
// a second, a key after a long rest is answered at once, and a timed box still stands as long.
//   node --test web/tests/   with BILEX_SITE set, as tools/run-web-tests.sh does.
'use strict';
const assert = require('node:assert');
const {test, describe, before, after} = require('node:test');
const h = require('./harness');

const SITE = process.env.BILEX_SITE;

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

// The page's draws and waits from now on, as the host's clock and the page's time saw them.
async function watchPage(page) {
  await page.evaluate(() => {
    const p = Module.bilexPage;
    const log = {draws: [], waits: 0};
    const draw = p.draw, wait = p.wait;
    p.draw = (...args) => {
      log.draws.push({host: Date.now(), page: performance.now()});
      return draw(...args);
    };
    p.wait = (milliseconds) => {
      ++log.waits;
      return wait(milliseconds);
    };
    window.bilexWatch = log;
  });
}

const watched = (page) => page.evaluate(() => window.bilexWatch);

describe('WebIdle', () => {
  test('at the menu the clock turns each second, the page wakes once a second, a key ends the rest at once', async () => {
    // The host's own clock, as a user's page has it.
    const context = await browser.createBrowserContext();
    const page = await h.open(context, server.url, 'silent');
    try {
      await h.typeScript(page, 'Space', async () => {});
      await h.waitIdle(page);
      await watchPage(page);
      await new Promise((r) => setTimeout(r, 3600));
      const log = await watched(page);
      // Only the clock is drawn: once a second, just after the host's second begins.
      const seconds = new Set(log.draws.map((draw) => Math.floor(draw.host / 1000)));
      assert.ok(seconds.size >= 3 && seconds.size <= 4, JSON.stringify(log.draws));
      for (const draw of log.draws) assert.ok(draw.host % 1000 < 100, 'drawn at ' + draw.host % 1000 + ' ms into the second');
      // Twenty waits a second once; now about one.
      assert.ok(log.waits <= 8, log.waits + ' waits in 3.6 s');
      const before = await h.rawScreen(page);
      await h.press(page, {code: 'ArrowRight'});
      await page.waitForFunction(() => Module.bilexPage.times.draw > Module.bilexPage.times.key, {polling: 2});
      const answered = await page.evaluate(() => Module.bilexPage.times.draw - Module.bilexPage.times.key);
      assert.ok(answered < 100, 'the key was drawn ' + answered.toFixed(1) + ' ms after it came');
      await h.waitIdle(page);
      // The selection moved: rows below the clock's bar changed.
      const after = await h.rawScreen(page);
      assert.ok(before.subarray(640 * 40).compare(after.subarray(640 * 40)) !== 0);
    } finally {
      await context.close();
    }
  });

  test('a timed box stands its 1.6 s: polls that do not wait on the clock are waited out as ever', async () => {
    const context = await browser.createBrowserContext();
    const page = await h.open(context, server.url, 'silent');
    try {
      await h.typeScript(page, 'Space Right', async () => {});
      await h.waitIdle(page);
      await watchPage(page);
      // Browsing opens with the dictionary's count in a box that stands 65,535 polls or a key.
      await h.press(page, {code: 'Enter'});
      const key = await page.evaluate(() => Module.bilexPage.times.key);
      await new Promise((r) => setTimeout(r, 2500));
      const log = await watched(page);
      const last = log.draws[log.draws.length - 1].page - key;
      assert.ok(last > 1500 && last < 2100, 'the screen after the box came ' + last.toFixed(0) + ' ms after the key');
      assert.ok(log.waits >= 25, log.waits + ' waits');
    } finally {
      await context.close();
    }
  });
});
