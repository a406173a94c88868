// What the page's tests share: a static server for the built page, headless Chromium through
// puppeteer-core, keys typed as a user types them, and the screen read back as colour indices.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png',
};

// Serves a folder on 127.0.0.1 at a free port; resolves to {url, close}.
function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()});
    });
  });
}

const CHROMIUM = process.env.BILEX_CHROMIUM || '/usr/bin/chromium';

// A browser with a profile of its own (kept in `profile` when given, so that a second launch is
// a browser restart on the same storage).
async function launch(profile) {
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--autoplay-policy=no-user-gesture-required',
    '--mute-audio'];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'bilex-chromium-'));
  return puppeteer.launch({executablePath: CHROMIUM, args, userDataDir, headless: true});
}

async function waitIdle(page, timeout = 20000) {
  await page.waitForFunction(() => Module.bilexPage && Module.bilexPage.idle(), {timeout, polling: 5});
  // Let the frame that the wait began with reach the canvas.
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
}

async function open(browser, url, query = '') {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 900});
  await page.goto(url + (query ? '?' + query : ''));
  return page;
}

// The shown page's colour indices (one byte a pixel, row-major), as bilex-headless's --raw.
async function rawScreen(page) {
  const bytes = await page.evaluate(() => {
    const w = Module._web_screen_width(), h = Module._web_screen_height();
    const at = Module._web_shown_page();
    return Array.from(HEAPU8.subarray(at, at + w * h));
  });
  return Buffer.from(bytes);
}

// --- keys: the runner's key script typed on a US keyboard, Shift held where a user holds it ---

const SHIFTED = {'!': '1', '@': '2', '#': '3', '$': '4', '%': '5', '^': '6', '&': '7', '*': '8',
  '(': '9', ')': '0', '_': '-', '+': '=', '{': '[', '}': ']', '|': '\\', ':': ';', '"': '\'',
  '~': '`', '<': ',', '>': '.', '?': '/'};
const CODE_OF = {'-': 'Minus', '=': 'Equal', '[': 'BracketLeft', ']': 'BracketRight',
  '\\': 'Backslash', ';': 'Semicolon', '\'': 'Quote', '`': 'Backquote', ',': 'Comma',
  '.': 'Period', '/': 'Slash', ' ': 'Space'};
const NAMED = {Enter: 'Enter', Esc: 'Escape', Bksp: 'Backspace', Space: 'Space', Tab: 'Tab',
  F1: 'F1', Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown',
  Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown'};

// The physical key and Shift for a printable character.
function keyOfCharacter(c) {
  let shift = false;
  let base = c;
  if (c >= 'A' && c <= 'Z') {
    shift = true;
    base = c.toLowerCase();
  } else if (SHIFTED[c]) {
    shift = true;
    base = SHIFTED[c];
  }
  let code;
  if (base >= 'a' && base <= 'z') code = 'Key' + base.toUpperCase();
  else if (base >= '0' && base <= '9') code = 'Digit' + base;
  else code = CODE_OF[base];
  if (!code) throw new Error('no key types ' + JSON.stringify(c));
  return {code, shift};
}

// Parses a key script into steps: {keys: [{code, shift, ctrl, alt}], group} | {wait} | {shot}.
function parseScript(text) {
  const steps = [];
  const tokens = text.match(/"(?:[^"\\]|\\.)*"|\[|\]|[^\s\[\]]+/g) || [];
  let group = null;
  const add = (key) => {
    if (group) group.push(key);
    else steps.push({keys: [key]});
  };
  for (const token of tokens) {
    if (token === '[') {
      group = [];
    } else if (token === ']') {
      steps.push({keys: group, group: true});
      group = null;
    } else if (token.startsWith('"')) {
      const body = token.slice(1, -1).replace(/\\(.)/g, '$1');
      for (const c of body) add(Object.assign({ctrl: false, alt: false}, keyOfCharacter(c)));
    } else if (NAMED[token]) {
      add({code: NAMED[token], shift: false, ctrl: false, alt: false});
    } else if (/^(Ctrl|Alt)-[A-Z]$/.test(token)) {
      add({code: 'Key' + token.slice(-1), shift: false, ctrl: token.startsWith('Ctrl'),
        alt: token.startsWith('Alt')});
    } else if (token.startsWith('wait:')) {
      steps.push({wait: Number(token.slice(5))});
    } else if (token.startsWith('shot:')) {
      steps.push({shot: token.slice(5)});
    } else {
      throw new Error('the page cannot type ' + token);
    }
  }
  return steps;
}

async function press(page, key) {
  const kb = page.keyboard;
  if (key.ctrl) await kb.down('Control');
  if (key.alt) await kb.down('Alt');
  if (key.shift) await kb.down('Shift');
  await kb.press(key.code);
  if (key.shift) await kb.up('Shift');
  if (key.alt) await kb.up('Alt');
  if (key.ctrl) await kb.up('Control');
}

// Types a script: each key once the program waits for one, a group at once; calls onShot(name)
// for each shot: when the program next waits.
// The first key of a page just opened is typed as soon as the program runs, as the runner
// delivers it 100 ms after the start: the start-up tune looks for a key only after its first note.
async function typeScript(page, text, onShot) {
  let first = !(await page.evaluate(() => typeof Module !== 'undefined' && !!Module.bilexPage &&
                                          Module.bilexPage.everWaited()));
  for (const step of parseScript(text)) {
    if (step.wait !== undefined) {
      await new Promise((r) => setTimeout(r, step.wait));
    } else if (step.shot !== undefined) {
      await waitIdle(page);
      await onShot(step.shot);
    } else {
      if (first) {
        await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, {polling: 5});
        first = false;
      } else {
        await waitIdle(page);
      }
      for (const key of step.keys) await press(page, key);
    }
  }
}

module.exports = {serve, launch, open, waitIdle, rawScreen, parseScript, typeScript, press};
