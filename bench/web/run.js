// The page's speed beside the native program's, in one run: a look-up that scans 1,000,000
// entries, a one-record change and a deletion saved, the page's load to the program, a key to
// the canvas, and the processor time at the menu. The native figures come from the Google
// Benchmark programs of the same build (bench_lookup, bench_lock, bench_delete, bench_window).
//   node bench/web/run.js SITE NATIVE_BUILD     (tools/run-web-bench.sh passes both)
'use strict';
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../../web/tests/harness');

const [SITE, NATIVE] = process.argv.slice(2);
const ENTRIES = 1000000;

// The native benchmarks' counters and times, by benchmark name.
function nativeBench(program, filter) {
  const file = path.join(NATIVE, program);
  if (!fs.existsSync(file)) return null;
  try {
    const out = execFileSync(file, ['--benchmark_format=json', '--benchmark_filter=' + filter],
        {stdio: ['ignore', 'pipe', 'ignore'], timeout: 600000});
    return JSON.parse(out.toString()).benchmarks;
  } catch (e) {
    return null;
  }
}

// bench_window's report: the lines it prints, by what they measure.
function windowBench() {
  const file = path.join(NATIVE, 'bench_window');
  if (!fs.existsSync(file)) return {};
  try {
    const out = execFileSync(file, [], {stdio: ['ignore', 'pipe', 'ignore'], timeout: 120000}).toString();
    const idle = /idle_cpu at the menu\s+([\d.]+) %/.exec(out);
    const key = /key_latency.*median ([\d.]+) ms/.exec(out);
    const lookup = /lookup_latency.* of (\d+) entries shown: median ([\d.]+) ms/.exec(out);
    return {idle: idle ? +idle[1] : undefined, key: key ? +key[1] : undefined,
      lookup: lookup && +lookup[1] === ENTRIES ? +lookup[2] : undefined};
  } catch (e) {
    return {};
  }
}

function ms(benchmark) {
  const scale = {ns: 1e-6, us: 1e-3, ms: 1, s: 1000}[benchmark.time_unit];
  return benchmark.real_time * scale;
}

// The pair of write_big_pair (bench/bench_common.h), made in the page's folder and stored.
async function storeBigPair(page) {
  await page.evaluate(async (entries) => {
    const data = new Uint8Array(entries * 93);
    const index = new Uint8Array(entries * 21);
    for (let k = 0; k < entries; ++k) {
      const word = 'word' + String(k).padStart(7, '0') + String.fromCharCode(97 + k % 26);
      const d = k * 93, i = k * 21;
      data[d] = index[i] = word.length;
      for (let c = 0; c < word.length; ++c) data[d + 1 + c] = index[i + 1 + c] = word.charCodeAt(c);
      data[d + 21] = 5;
      for (let c = 0; c < 5; ++c) data[d + 22 + c] = 161 + c;
      data[d + 42] = 30;
      for (let c = 0; c < 30; ++c) data[d + 43 + c] = 161 + (k + c) % 40;
    }
    for (const name of ['ENGLISH1.DIC', 'ENGLISH1.IDX']) FS.unlink('/dict/' + name);
    FS.writeFile('/dict/ENGLISH1.DIC', data);
    FS.writeFile('/dict/ENGLISH1.IDX', index);
    const error = await Module.bilexStore.commit();
    if (error) throw new Error('commit failed: ' + error);
  }, ENTRIES);
}

// Load: from the navigation to the program at its start picture, the median of five reloads.
async function medianLoad(page) {
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    await page.reload();
    await h.waitIdle(page, 60000);
    loads.push(await page.evaluate(() => Module.bilexPage.times.firstDraw));
  }
  loads.sort((a, b) => a - b);
  return loads[2];
}

// Types a script and returns the milliseconds from its last key to the program's next wait.
let shot = 0;
async function timed(page, script) {
  await h.typeScript(page, script, async () => {});
  await page.waitForFunction(() => Module.bilexPage.idle() &&
      Module.bilexPage.times.waiting > Module.bilexPage.times.key, {timeout: 120000, polling: 2});
  const taken = await page.evaluate(() => Module.bilexPage.times.waiting - Module.bilexPage.times.key);
  if (process.env.BILEX_BENCH_SHOTS) {
    await page.screenshot({path: path.join(process.env.BILEX_BENCH_SHOTS, `step${++shot}.png`)});
  }
  return taken;
}

// From the key that led to the first of the commits to the end of the last.
async function savedAfterKey(page, commits) {
  if (commits.length === 0) return NaN;
  const keys = await page.evaluate(() => Module.bilexPage.times.keys);
  const start = commits[0].end - commits[0].ms;
  const key = Math.max(...keys.filter((t) => t <= start));
  return commits[commits.length - 1].end - key;
}

async function lastCommits(page, since) {
  return page.evaluate((n) => Module.bilexStore.commitLog.slice(n), since);
}

// The processor time of every thread of a browser's processes so far, in nanoseconds, by
// thread, and the kind of process each one belongs to (Chromium's --type, the browser itself
// without one).
function browserThreads(rootPid) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = +stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(+name);
    } catch (e) {
      // gone meanwhile
    }
  }
  const pids = [rootPid];
  for (let i = 0; i < pids.length; ++i) pids.push(...(children.get(pids[i]) || []));
  const threads = new Map();
  for (const pid of pids) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' ');
      const type = /--type=(\S+)/.exec(command);
      const service = /--utility-sub-type=\S*?(\w+)\.mojom/.exec(command);
      const kind = type ? (type[1] === 'utility' && service ? service[1] : type[1]) : 'browser';
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const ns = +fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0];
        threads.set(`${pid}/${tid}`, {kind, ns});
      }
    } catch (e) {
      // gone meanwhile
    }
  }
  return threads;
}

// A page left alone for 10 s: its main thread's share of a core (the tasks Chromium ran for it)
// and the browser's whole share (all its processes, from /proc), with the latter by process kind.
async function idleOver(browser, page) {
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const taskSeconds = async () => (await client.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
  const pid = browser.process().pid;
  const tasksBefore = await taskSeconds();
  const threadsBefore = browserThreads(pid);
  const started = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, 10000));
  const threadsAfter = browserThreads(pid);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const main = (await taskSeconds() - tasksBefore) / seconds * 100;
  await client.detach();
  const kinds = {};
  let all = 0;
  for (const [key, thread] of threadsAfter) {
    const before = threadsBefore.get(key);
    const share = (thread.ns - (before ? before.ns : 0)) / 1e9 / seconds * 100;
    kinds[thread.kind] = (kinds[thread.kind] || 0) + share;
    all += share;
  }
  const byProcess = Object.entries(kinds).sort((a, b) => b[1] - a[1]).filter(([, share]) => share >= 0.005)
      .map(([kind, share]) => `${kind} ${share.toFixed(2)}`).join(', ');
  return {main, all, byProcess};
}

// The page at its menu (or a blank page, with no url) in a browser of its own, left alone for
// 10 s once its start has settled.
async function idleInBrowserOfItsOwn(url, query) {
  const browser = await h.launch();
  try {
    let page;
    if (url) {
      page = await h.open(browser, url, query);
      await h.waitIdle(page, 60000);
      await h.press(page, {code: 'Space'});
      await h.waitIdle(page);
    } else {
      page = await browser.newPage();
      await page.goto('about:blank');
    }
    await new Promise((r) => setTimeout(r, 5000));
    return await idleOver(browser, page);
  } finally {
    await browser.close();
  }
}

(async () => {
  const server = await h.serve(path.resolve(SITE));
  const browser = await h.launch();
  const rows = [];
  const row = (what, web, native, target) => rows.push({what, web, native, target});
  try {
    let page = await h.open(browser, server.url, 'silent');
    await h.waitIdle(page);
    row('page load to the start picture (starter dictionary), median ms', (await medianLoad(page)).toFixed(0), '', '< 1000');
    await storeBigPair(page);

    // The same with the 1,000,000-entry pair read from the storage.
    row('page load to the start picture (1,000,000-entry pair), median ms', (await medianLoad(page)).toFixed(0), '', '< 1000');
    await h.press(page, {code: 'Space'});
    await h.waitIdle(page);

    // Key to canvas: Right at the menu, from the key event to the frame drawn.
    const keyToCanvas = [];
    for (let i = 0; i < 10; ++i) {
      await h.press(page, {code: i % 2 ? 'ArrowLeft' : 'ArrowRight'});
      await page.waitForFunction(() => Module.bilexPage.times.draw > Module.bilexPage.times.key, {polling: 2});
      keyToCanvas.push(await page.evaluate(() => Module.bilexPage.times.draw - Module.bilexPage.times.key));
      await h.waitIdle(page);
    }
    keyToCanvas.sort((a, b) => a - b);
    const window = windowBench();
    row('key to canvas, median ms (native: key to window pixels)', keyToCanvas[5].toFixed(1),
        window.key !== undefined ? window.key.toFixed(2) : 'n/a', '');

    // Idle at the menu, over 10 s in a browser of its own once the loads have settled: the
    // page's main thread (what the page's own tasks took) and every process of the browser
    // (renderer, compositor, GPU, browser, services), beside a blank page measured the same way;
    // also with the sound on, its start-up tune over.
    const atMenu = await idleInBrowserOfItsOwn(server.url, 'silent');
    const withSound = await idleInBrowserOfItsOwn(server.url, '');
    const blank = await idleInBrowserOfItsOwn(null);
    row('idle at the menu, % of a core: the page\'s main thread (native: the window)', atMenu.main.toFixed(2),
        window.idle !== undefined ? window.idle.toFixed(2) : 'n/a', '<= 1');
    row('idle at the menu, % of a core: all of Chromium\'s processes', atMenu.all.toFixed(2), '', '<= 1');
    row('idle at the menu, by process', atMenu.byProcess, '', '');
    row('idle at the menu with the sound on, % of a core: all of Chromium\'s processes', withSound.all.toFixed(2), '', '<= 1');
    row('idle, a blank page, % of a core: its main thread', blank.main.toFixed(2), '', '');
    row('idle, a blank page, % of a core: all of Chromium\'s processes', blank.all.toFixed(2), '', '');
    row('idle, a blank page, by process', blank.byProcess, '', '');

    // Look-up of a word no entry holds: the whole index scanned (the menu is at its first item).
    const lookups = [];
    await timed(page, 'Enter');
    for (let i = 0; i < 3; ++i) {
      lookups.push(await timed(page, '"qzxj" Enter'));
      await timed(page, 'Enter');
    }
    lookups.sort((a, b) => a - b);
    // Beside it, the window's look-up of the same pair from its Enter to the answer's pixels, and
    // the native scan alone (bench_lookup), which has no screen, lock or key in it.
    const lookupBench = nativeBench('bench_lookup', '.*');
    const nativeLookup = lookupBench && lookupBench.find((b) => b.run_type !== 'aggregate');
    const ratio = window.lookup ? ` (${(lookups[1] / window.lookup).toFixed(2)}x)` : '';
    row('look-up of 1,000,000 entries, Enter to the answer, median ms (native: the window)',
        lookups[1].toFixed(1) + ratio, window.lookup !== undefined ? window.lookup.toFixed(1) : 'n/a',
        '<= 3x native');
    row('look-up of 1,000,000 entries, native scan alone (bench_lookup), ms', '',
        nativeLookup ? ms(nativeLookup).toFixed(1) : 'n/a', '');

    // A one-record change: the middle entry found, edited (its fields kept) and saved.
    let since = (await page.evaluate(() => Module.bilexStore.commitLog.length));
    await timed(page, '"word0500000" Enter');
    since = (await page.evaluate(() => Module.bilexStore.commitLog.length));
    await timed(page, '"1" Enter Enter Enter Ctrl-C');
    const changeCommits = await lastCommits(page, since);
    const change = await savedAfterKey(page, changeCommits);
    const lockBench = nativeBench('bench_lock', '.*Add.*');
    const nativeAdd = lockBench && lockBench.find((b) => b.run_type !== 'aggregate');
    row('one-record change: key to saved, ms', change.toFixed(1), nativeAdd ? ms(nativeAdd).toFixed(2) + ' (add)' : 'n/a', '<= 50');
    row('one-record change: its commits (ms/blocks of 64 KiB)', changeCommits.map((c) => `${c.ms.toFixed(1)}/${c.blocks}`).join(' '), '', '');

    // A deletion of that entry: both files rebuilt and stored.
    since = (await page.evaluate(() => Module.bilexStore.commitLog.length));
    await timed(page, 'Ctrl-Q Ctrl-C');
    const deleteCommits = await lastCommits(page, since);
    const deletion = await savedAfterKey(page, deleteCommits);
    const deleteBench = nativeBench('bench_delete', 'BM_DeleteOneEntryOnDisk');
    const nativeDelete = deleteBench && deleteBench.find((b) => b.run_type !== 'aggregate');
    row('deletion in a 1,000,000-entry pair: key to saved, ms', deletion.toFixed(0), nativeDelete ? ms(nativeDelete).toFixed(0) : 'n/a', '');
    const total = deleteCommits.reduce((sum, c) => sum + c.ms, 0);
    row('deletion: its commits', `${deleteCommits.length} commits, ${total.toFixed(0)} ms, ${deleteCommits.reduce((n, c) => n + c.blocks, 0)} blocks`, '', '');
  } finally {
    await browser.close();
    server.close();
  }
  const width = Math.max(...rows.map((r) => r.what.length));
  console.log('what'.padEnd(width), '| web | native | target');
  for (const r of rows) console.log(r.what.padEnd(width), '|', r.web, '|', r.native, '|', r.target);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
