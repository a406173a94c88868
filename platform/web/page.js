// The browser's side of the web backend: the canvas, the keys, the speaker, the clock, the
// printer's bytes and the messages under the screen. The program reads keys by pulling them from
// here while it waits; nothing here calls into the program but the audio callback.

Module.bilexPage = (function () {
  const params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');

  // KeyboardEvent.code to USB HID usage id: the physical key, whatever the host's layout.
  const USAGE = {
    Enter: 0x28, Escape: 0x29, Backspace: 0x2a, Tab: 0x2b, Space: 0x2c, Minus: 0x2d,
    Equal: 0x2e, BracketLeft: 0x2f, BracketRight: 0x30, Backslash: 0x31, IntlHash: 0x32,
    Semicolon: 0x33, Quote: 0x34, Backquote: 0x35, Comma: 0x36, Period: 0x37, Slash: 0x38,
    CapsLock: 0x39, PrintScreen: 0x46, ScrollLock: 0x47, Pause: 0x48, Insert: 0x49, Home: 0x4a,
    PageUp: 0x4b, Delete: 0x4c, End: 0x4d, PageDown: 0x4e, ArrowRight: 0x4f, ArrowLeft: 0x50,
    ArrowDown: 0x51, ArrowUp: 0x52, NumLock: 0x53, NumpadDivide: 0x54, NumpadMultiply: 0x55,
    NumpadSubtract: 0x56, NumpadAdd: 0x57, NumpadEnter: 0x58, NumpadDecimal: 0x63,
    IntlBackslash: 0x64, NumpadEqual: 0x67, IntlRo: 0x87, IntlYen: 0x89,
  };
  for (let i = 0; i < 26; ++i) USAGE['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
  for (let i = 1; i <= 9; ++i) USAGE['Digit' + i] = 0x1d + i;
  USAGE.Digit0 = 0x27;
  for (let i = 1; i <= 12; ++i) USAGE['F' + i] = 0x39 + i;
  for (let i = 1; i <= 9; ++i) USAGE['Numpad' + i] = 0x58 + i;
  USAGE.Numpad0 = 0x62;
  // Keys the browser keeps: reload, its developer tools, its own full screen.
  const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);

  const keys = [];
  // When the last key came, the last frame was drawn and the program last began to wait: for the
  // benchmarks.
  const times = {key: 0, keys: [], draw: 0, firstDraw: 0, waiting: 0};
  let wake = null;
  let waiting = false;
  let canvas = null;
  let context = null;
  let ended = null;
  const printer = [];
  const toneLog = [];

  function wakeUp() {
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  // Num Lock as the keypad key tells it: with Num Lock on a keypad key gives its digit (or
  // point), and Shift turns it back into the editing key, as the host keyboard does.
  function numLockOf(event) {
    return event.location === 3 && /^[0-9.,]$/.test(event.key) !== event.shiftKey;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState && event.getModifierState('CapsLock') ? 8 : 0) |
        (numLockOf(event) ? 16 : 0);
  }

  function onKeyDown(event) {
    const usage = USAGE[event.code];
    if (usage === undefined || BROWSER_KEYS.has(event.code)) return;
    // Tab, F1, Alt and Ctrl combinations are the program's, not the browser's.
    event.preventDefault();
    startAudio();
    if (ended !== null) return;
    keys.push({usage, modifiers: modifiersOf(event)});
    times.key = performance.now();
    times.keys.push(times.key);
    if (times.keys.length > 32) times.keys.shift();
    wakeUp();
  }

  // --- canvas ---

  function canvasSize() {
    if (!canvas) return [0, 0];
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    return [width, height];
  }

  // Whether the program has drawn its screen yet (the graphics open), not only the black of
  // the text screen.
  function surfaceShown() {
    return Module._web_graphics_open && Module._web_graphics_open();
  }

  function draw(pixels, width, height, x, y, w, h) {
    if (!context) return;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), 0, 0, x, y, w, h);
    times.draw = performance.now();
    if (!times.firstDraw && surfaceShown()) times.firstDraw = times.draw;
  }

  // --- waiting ---

  function wait(milliseconds) {
    if (keys.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      let timer = null;
      wake = () => {
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      if (milliseconds >= 0) {
        timer = setTimeout(() => {
          wake = null;
          resolve();
        }, milliseconds);
      }
    });
  }

  // --- clock: the host's, or a fixed one (?clock=YYYY-MM-DD HH:MM:SS, local time) ---

  let fixedClock = null;
  const clockParameter = params.get('clock');
  if (clockParameter) {
    const m = /^(\d{4})-(\d\d)-(\d\d)[ T](\d\d):(\d\d):(\d\d)$/.exec(clockParameter);
    if (m) fixedClock = new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]).getTime() / 1000;
  }

  function clockSeconds() {
    return fixedClock !== null ? fixedClock : Date.now() / 1000;
  }

  // --- speaker: a square wave made by the program, played a buffer late ---

  let audio = null;
  let processor = null;
  let audioStartMs = 0;
  let samplesPlayed = 0;
  let silentBuffers = 0;
  const BUFFER = 1024;

  function startAudio() {
    if (audio || params.has('silent')) {
      if (audio && audio.state === 'suspended' && toneLog.length && toneLog[toneLog.length - 1][0])
        audio.resume();
      return;
    }
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    try {
      audio = new AudioContext();
    } catch (e) {
      audio = null;
      return;
    }
    processor = audio.createScriptProcessor(BUFFER, 0, 1);
    processor.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      const msPerSample = 1000 / audio.sampleRate;
      const now = performance.now();
      let start = audioStartMs + samplesPlayed * msPerSample;
      // The page's clock and the card's drift apart; a buffer out of step by more than two
      // buffers starts the count again.
      if (samplesPlayed === 0 || Math.abs(start - (now - BUFFER * msPerSample)) > 2 * BUFFER * msPerSample) {
        audioStartMs = now - BUFFER * msPerSample;
        samplesPlayed = 0;
        start = audioStartMs;
      }
      const pointer = Module._web_speaker_fill(out.length, start);
      const samples = new Int16Array(HEAPU8.buffer, pointer, out.length);
      let loud = false;
      for (let i = 0; i < out.length; ++i) {
        out[i] = samples[i] / 32768;
        if (samples[i] !== 0) loud = true;
      }
      samplesPlayed += out.length;
      // Silent for a while after the last tone: the card sleeps until the next one.
      silentBuffers = loud ? 0 : silentBuffers + 1;
      const last = toneLog.length ? toneLog[toneLog.length - 1][0] : 0;
      if (silentBuffers > 8 && last === 0) {
        samplesPlayed = 0;
        audio.suspend();
      }
    };
    processor.connect(audio.destination);
  }

  function sampleRate() {
    return audio ? audio.sampleRate : 0;
  }

  function tone(frequency, atMs) {
    toneLog.push([frequency, atMs]);
    if (toneLog.length > 100000) toneLog.splice(0, 50000);
    if (frequency !== 0 && audio && audio.state === 'suspended') {
      silentBuffers = 0;
      audio.resume();
    }
  }

  // --- printer: the bytes, and each sheet as a PNG and a PDF download ---

  const PNG_DPI = 200;  // as the window's printer writes its sheets
  const DOT_INCHES = 1 / 72;
  const sheets = [];  // {number, png: Blob, pdf: Blob}

  function download(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.textContent = name;
    return link;
  }

  function printerByte(byte) {
    printer.push(byte);
    const link = document.getElementById('printer-stream');
    if (link && link.hidden) {
      link.hidden = false;
      link.onclick = (event) => {
        event.preventDefault();
        const a = download('LPT1.PRN', new Blob([Uint8Array.from(printer)], {type: 'application/octet-stream'}));
        a.click();
        URL.revokeObjectURL(a.href);
      };
    }
  }

  function stamp() {
    const d = new Date(clockSeconds() * 1000);
    const two = (n) => String(n).padStart(2, '0');
    return '' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds());
  }

  // A sheet out of the printer: black discs of 1/72 inch on white paper, their top-left corners
  // at the places given (inches), as the window's PNG and PDF draw them.
  function sheet(number, width, height, corners) {
    const copy = Float32Array.from(corners);
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(width * PNG_DPI);
    canvas.height = Math.round(height * PNG_DPI);
    const ink = canvas.getContext('2d');
    ink.fillStyle = '#fff';
    ink.fillRect(0, 0, canvas.width, canvas.height);
    ink.fillStyle = '#000';
    const r = DOT_INCHES / 2;
    ink.beginPath();
    for (let i = 0; i < copy.length; i += 2) {
      const x = (copy[i] + r) * PNG_DPI, y = (copy[i + 1] + r) * PNG_DPI;
      ink.moveTo(x + r * PNG_DPI, y);
      ink.arc(x, y, r * PNG_DPI, 0, 2 * Math.PI);
    }
    ink.fill();
    const name = 'printout-' + stamp() + '-' + number;
    const entry = {number, name, png: null, pdf: null};
    sheets.push(entry);
    const done = () => {
      const list = document.getElementById('sheets');
      if (!list || !entry.png || !entry.pdf) return;
      const item = document.createElement('span');
      item.append('Sheet ' + number + ': ', download(name + '.pdf', entry.pdf), ' ', download(name + '.png', entry.png), ' ');
      list.append(item);
    };
    canvas.toBlob((blob) => {
      entry.png = blob;
      done();
    }, 'image/png');
    const PDF = window.jspdf && window.jspdf.jsPDF;
    if (PDF) {
      const pdf = new PDF({unit: 'in', format: [width, height], orientation: 'portrait', compress: true});
      for (let i = 0; i < copy.length; i += 2) pdf.circle(copy[i] + r, copy[i + 1] + r, r, 'F');
      entry.pdf = pdf.output('blob');
    } else {
      entry.pdf = new Blob([]);
    }
    done();
  }

  // --- full screen ---

  function toggleFullScreen() {
    const box = document.getElementById('screen-box') || canvas;
    if (!box || !document.fullscreenEnabled) return 0;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      box.requestFullscreen().catch(() => {});
    }
    return 1;
  }

  // --- messages under the screen ---

  function say(id, text) {
    const line = document.getElementById(id);
    if (!line) return;
    line.textContent = text;
    line.hidden = !text;
  }

  function programEnded(code) {
    ended = code;
    Module.bilexStore.releaseAll();
    say('status', code === 0 ? 'bilex has ended. Reload the page to start it again.'
                             : 'bilex stopped (exit code ' + code + '). Reload the page to start it again.');
  }

  function filesNotSaved(error) {
    say('storage', error === Module.bilexStore.ENOSPC
        ? 'The browser\'s storage for this page is full: the last changes are not saved yet.'
        : 'The browser did not save the last changes (error ' + error + '); they are tried again.');
  }

  function filesSaved() {
    say('storage', '');
  }

  function storageUnavailable(reason) {
    say('storage', 'This browser keeps no storage for the page (' + reason +
        '): the dictionaries last only until the tab is closed.');
  }

  let everWaited = false;

  function setWaiting(flag) {
    waiting = !!flag;
    if (waiting) {
      everWaited = true;
      times.waiting = performance.now();
    }
  }

  // Whether the program waits for a key with none in its way: the tests type the next one then.
  function idle() {
    return waiting && keys.length === 0 && ended === null;
  }

  // --- files in and out: bilex-tool's import and export, run as a module of their own ---

  // Runs bilex-tool with the arguments (and the files to import, [{name, bytes}]); resolves to its
  // exit status, what it printed, and the file it wrote at `wanted` (or null).
  function runTool(args, input, wanted) {
    return new Promise((resolve) => {
      const lines = [];
      let tool = null;
      let finished = false;
      const finish = (code) => {
        if (finished) return;
        finished = true;
        let file = null;
        try {
          if (wanted && code === 0) file = tool.FS.readFile(wanted);
        } catch (e) {
        }
        // The command has ended: its locks go with it, as a process's do.
        if (tool) tool.bilexStore.releaseAll();
        resolve({code, lines, file});
      };
      if (typeof BilexTool !== 'function') {
        resolve({code: 1, lines: ['bilex-tool is not loaded'], file: null});
        return;
      }
      BilexTool({
        bilexInput: input,
        print: (text) => lines.push(text),
        printErr: (text) => lines.push(text),
        onExit: (code) => finish(code),
      }).then((module) => {
        tool = module;
        // main through ccall, which waits for it across its pauses and gives its status.
        const words = ['bilex-tool'].concat(args);
        const argv = module._malloc(4 * (words.length + 1));
        words.forEach((word, i) => {
          const size = module.lengthBytesUTF8(word) + 1;
          const at = module._malloc(size);
          module.stringToUTF8(word, at, size);
          module.setValue(argv + 4 * i, at, 'i32');
        });
        module.setValue(argv + 4 * words.length, 0, 'i32');
        return module.ccall('main', 'number', ['number', 'number'], [words.length, argv], {async: true})
            .then(finish, (e) => {
              if (e && e.name === 'ExitStatus') return finish(e.status);
              lines.push(String(e));
              finish(1);
            });
      }, (e) => {
        lines.push(String(e));
        finish(1);
      });
    });
  }

  function dictionaryName() {
    const field = document.getElementById('dict-name');
    return field && field.value.trim() ? field.value.trim().toUpperCase() : 'ENGLISH1';
  }

  function showToolOutput(lines) {
    const out = document.getElementById('tool-output');
    if (!out) return;
    out.textContent = lines.join('\n');
    out.hidden = lines.length === 0;
  }

  // The file's own name as the import's messages name it, kept to characters a path may hold.
  function importName(file) {
    const base = file.name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._-]/g, '_');
    return base && base !== '.' && base !== '..' ? base : 'import.tsv';
  }

  // A gzip file (a StarDict .idx.gz, a dictzip .dict.dz, or any file that starts like one) is
  // inflated by the browser and handed to bilex-tool as the plain file it holds, named without
  // its .gz or .dz: bilex-tool takes the plain file where it would have read the compressed one.
  async function plainFile(file) {
    let name = importName(file);
    let bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return {name, bytes, packed: false};
    name = name.replace(/\.(gz|dz)$/i, '');
    try {
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    } catch (e) {
      return {name, bytes: null, packed: true, error: 'bilex-tool: cannot read /in/' + importName(file) + ': damaged compressed data'};
    }
    return {name, bytes, packed: true};
  }

  // What the picked files are: one TSV, or the files of one StarDict dictionary (found by its
  // .ifo, .idx or .syn) or dictd database (its .index); bilex-tool is named the file that names
  // the dictionary and says itself which of its files is missing.
  function importSource(names) {
    const base = (name, ending) => name.slice(0, name.length - ending.length);
    for (const ending of ['.ifo', '.idx', '.syn']) {
      const name = names.find((n) => n.toLowerCase().endsWith(ending));
      if (name) return {from: 'stardict', path: '/in/' + base(name, ending) + '.ifo'};
    }
    const index = names.find((n) => n.toLowerCase().endsWith('.index'));
    if (index) return {from: 'dictd', path: '/in/' + index};
    if (names.some((n) => n.toLowerCase().endsWith('.dict')))
      return {error: 'Pick the dictionary\'s .ifo, .idx and .dict (StarDict) or its .index and .dict (dictd) together.'};
    if (names.length > 1) return {error: 'Pick one TSV file, or the files of one StarDict or dictd dictionary.'};
    return {path: '/in/' + names[0]};
  }

  async function importFiles(files) {
    const picked = [];
    for (const file of files) {
      const plain = await plainFile(file);
      if (plain.error) {
        showToolOutput([plain.error, 'bilex-tool: nothing was written']);
        return {code: 1, lines: [plain.error]};
      }
      picked.push(plain);
    }
    // A plain file picked beside its compressed copy is the one taken, as bilex-tool would.
    picked.sort((a, b) => b.packed - a.packed);
    const source = importSource(picked.map((file) => file.name));
    if (source.error) {
      showToolOutput([source.error]);
      return {code: 1, lines: [source.error]};
    }
    const pair = dictionaryName();
    const args = ['import', '--wait', '0'].concat(source.from ? ['--from', source.from] : []);
    const result = await runTool(args.concat([pair, source.path]), picked);
    const shown = source.path.replace(/^\/in\//, '');
    // bilex-tool says nothing when all went well.
    showToolOutput(result.code === 0 && result.lines.length === 0 ? ['Imported ' + shown + ' into ' + pair + '.'] : result.lines);
    return result;
  }

  async function exportDictionary() {
    const name = dictionaryName();
    const wanted = '/out/' + name + '.tsv';
    const result = await runTool(['export', '--wait', '0', name, wanted], null, wanted);
    showToolOutput(result.lines);
    if (result.file) {
      const link = download(name + '.tsv', new Blob([result.file], {type: 'text/tab-separated-values'}));
      document.body.append(link);
      link.click();
      link.remove();
    }
    return result;
  }

  function attachFiles() {
    const picker = document.getElementById('import-file');
    if (picker) picker.addEventListener('change', () => {
      if (picker.files && picker.files.length > 0) importFiles(Array.from(picker.files)).then(() => picker.value = '');
    });
    const button = document.getElementById('export');
    if (button) button.addEventListener('click', () => exportDictionary());
    // The program's keys stay the program's while the fields have none to take.
    for (const id of ['dict-name']) {
      const field = document.getElementById(id);
      if (field) field.addEventListener('keydown', (event) => event.stopPropagation());
    }
  }

  function attach() {
    attachFiles();
    canvas = document.getElementById('screen');
    if (canvas) {
      // Desynchronized: a frame drawn goes to the screen without a whole frame of the page's
      // compositing, which the menu's clock would otherwise cost every second.
      context = canvas.getContext('2d', {alpha: false, desynchronized: true});
      new ResizeObserver(() => {
        if (Module._web_redraw) Module._web_redraw();
        wakeUp();
      }).observe(canvas);
    }
    window.addEventListener('keydown', onKeyDown);
    // The program's end leaves its module through an ExitStatus thrown from its last wait: the
    // end the page has told of already, no error.
    window.addEventListener('error', (event) => {
      if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
    });
  }

  return {
    attach, canvasSize, draw, takeKey: () => keys.shift() || null, wait, setWaiting, idle,
    clockSeconds, tone, sampleRate, printerByte, printerBytes: () => Uint8Array.from(printer),
    sheet, sheets, runTool, importFiles, exportDictionary, toneLog, toggleFullScreen, programEnded, filesNotSaved, filesSaved, storageUnavailable, say,
    times, endedWith: () => ended, everWaited: () => everWaited, params,
  };
})();

// ?mono: the machine has the monochrome adapter, as `bilex --mono`.
if (Module.bilexPage.params.has('mono')) Module.arguments = ['--mono'];

// Before the program starts: the stored folder is loaded, a first visit gets ENGLISH1 from the
// starter dictionary, and the program finds its data files beside itself (/bilex).
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  Module.bilexPage.attach();
  addRunDependency('bilex-store');
  Module.bilexStore.load().then(() => {
    const folder = Module.bilexStore.FOLDER;
    const names = FS.readdir(folder).map((n) => n.toUpperCase());
    if (!names.includes('ENGLISH1.DIC') && !names.includes('ENGLISH1.IDX')) {
      try {
        const data = FS.readFile('/bilex/ENGLISH1.DIC');
        FS.writeFile(folder + '/ENGLISH1.DIC', data);
        FS.writeFile(folder + '/ENGLISH1.IDX', FS.readFile('/bilex/ENGLISH1.IDX'));
        Module.bilexPage.say('status', 'No dictionary here yet: made ENGLISH1 from the starter dictionary (' +
            Math.floor(data.length / 93) + ' entries).');
      } catch (e) {
        Module.bilexPage.say('status', 'The starter dictionary is missing; bilex starts with an empty one.');
      }
    }
    try {
      FS.symlink('/bilex/bilex', '/proc/self/exe');
    } catch (e) {
    }
    FS.chdir(folder);
    removeRunDependency('bilex-store');
  });
});
Module.printErr = (text) => {
  console.error(text);
  Module.bilexPage.say('error', text);
};
