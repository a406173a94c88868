// The dictionary folder in the browser. The program works on an in-memory folder (/dict); its
// lasting copy is an IndexedDB database of two object stores:
//   files:  name -> {id, length}   (the names of the folder, each leading to a file id)
//   blocks: [id, n] -> bytes n*BLOCK .. (n+1)*BLOCK of that file
// A commit writes the blocks changed since the last commit and the names made, replaced or
// removed, in one transaction. A transaction is all or nothing, so the stored folder is always
// the folder as it was at one commit: a closed tab or a killed browser leaves the last commit,
// never a half-written pair. Renames touch only names, so a rebuilt file renamed over the pair
// costs no copy; an id no name leads to any more has its blocks removed in the same transaction.
// Names are committed one by one, so that two tabs on different pairs never undo each other.

Module.bilexStore = (function () {
  const BLOCK = 64 * 1024;
  const FOLDER = '/dict';
  // The program's errno numbers, which are WASI's in emscripten's libc (not Linux's: ENOSPC is 51).
  const ENOSPC = 51;
  const EIO = 29;
  let db = null;
  // What the database holds, as this tab last read or wrote it.
  const committed = new Map();  // name -> {id, length}
  const storedLength = new Map();  // id -> length stored
  // Changes since the last commit, per in-memory file: the block numbers written, and the lowest
  // length it was cut to.
  const dirty = new Map();  // node -> {blocks: Set, cutTo: number}
  let waitingBytes = 0;
  let lastError = 0;
  // Other tabs of the page tell of their commits; the folder is read again before this tab next
  // opens a file or lists the folder.
  let stale = false;
  // A smaller storage than the browser's, in bytes of stored files, for the page's tests: this
  // browser honours no quota set through its developer protocol for IndexedDB or estimate().
  let limit = Infinity;

  function storedBytes() {
    let total = 0;
    storedLength.forEach((length) => total += length);
    return total;
  }
  const channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('bilex-store') : null;
  if (channel) channel.onmessage = () => {
    stale = true;
  };

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open('bilex', 1);
      r.onupgradeneeded = () => {
        r.result.createObjectStore('files');
        r.result.createObjectStore('blocks');
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('blocked'));
    });
  }

  function newId() {
    const bytes = new Uint8Array(12);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  function blockRange(id) {
    return IDBKeyRange.bound([id, 0], [id, Infinity]);
  }

  function nodeOfDescriptor(fd) {
    const stream = FS.getStream(fd);
    return stream ? stream.node : null;
  }

  function dirtyEntry(node) {
    let entry = dirty.get(node);
    if (!entry) {
      entry = {blocks: new Set(), cutTo: Infinity};
      dirty.set(node, entry);
    }
    return entry;
  }

  // The regular files of the folder now: name -> node.
  function folderNow() {
    const now = new Map();
    for (const name of FS.readdir(FOLDER)) {
      if (name === '.' || name === '..') continue;
      let node;
      try {
        node = FS.lookupPath(FOLDER + '/' + name, {follow: false}).node;
      } catch (e) {
        continue;
      }
      if (FS.isFile(node.mode)) now.set(name, node);
    }
    return now;
  }

  function bytesOf(node) {
    const length = node.usedBytes || 0;
    const contents = node.contents;
    return {length, contents};
  }

  // Loads the stored folder into /dict (before the program starts).
  async function load() {
    FS.mkdirTree(FOLDER);
    try {
      db = await openDatabase();
    } catch (e) {
      db = null;
      Module.bilexPage.storageUnavailable(String(e));
      return;
    }
    const tx = db.transaction(['files', 'blocks'], 'readonly');
    const files = tx.objectStore('files');
    const blocks = tx.objectStore('blocks');
    const names = await request(files.getAllKeys());
    const records = await request(files.getAll());
    const contents = await Promise.all(
        records.map((record) => request(blocks.getAll(blockRange(record.id)))));
    const byId = new Map();
    names.forEach((name, i) => {
      const record = records[i];
      committed.set(name, {id: record.id, length: record.length});
      storedLength.set(record.id, record.length);
      const data = new Uint8Array(record.length);
      let at = 0;
      for (const block of contents[i]) {
        const bytes = new Uint8Array(block);
        data.set(bytes.subarray(0, Math.min(bytes.length, record.length - at)), at);
        at += bytes.length;
      }
      const path = FOLDER + '/' + name;
      const first = byId.get(record.id);
      if (first) {
        FS.link ? FS.link(first, path) : FS.writeFile(path, data);
      } else {
        FS.writeFile(path, data);
        byId.set(record.id, path);
      }
      FS.lookupPath(path).node.bilexId = record.id;
    });
  }

  // Set when a name may have been made, renamed or removed since the last commit: only then is
  // the folder read to find out.
  // (true at first: files made before the program ran, the starter pair, are looked for).
  let namesChanged = true;

  function hasChanges() {
    if (!db) return false;
    if (dirty.size > 0) return true;
    if (!namesChanged) return false;
    const now = folderNow();
    if (now.size !== committed.size) return true;
    for (const entry of now) {
      const name = entry[0], node = entry[1];
      const stored = committed.get(name);
      if (!stored || node.bilexId !== stored.id) return true;
    }
    // The folder is as committed: it is not read again until a name changes.
    namesChanged = false;
    return false;
  }

  function noteWritten(fd, offset, bytes) {
    const node = nodeOfDescriptor(fd);
    if (!node || bytes <= 0) return waitingBytes;
    const entry = dirtyEntry(node);
    for (let n = Math.floor(offset / BLOCK); n <= Math.floor((offset + bytes - 1) / BLOCK); ++n)
      entry.blocks.add(n);
    waitingBytes += bytes;
    return waitingBytes;
  }

  function noteLength(fd, length) {
    namesChanged = true;
    const node = nodeOfDescriptor(fd);
    if (!node) return;
    const entry = dirtyEntry(node);
    entry.cutTo = Math.min(entry.cutTo, length);
  }

  // Copies up to `bytes` between two open files inside the page's memory, in one step: the host's
  // copy_file_range. A copy is most often the rebuild of most of its source, so the target is
  // given room for the whole source at once; grown a write at a time, the file system would move
  // it again and again (by an eighth each time), which took half of a deletion's time in a large
  // pair. -1: not a copy this makes (the program then reads and writes).
  function copyRange(from, fromOffset, to, toOffset, bytes) {
    const source = FS.getStream(from);
    const target = FS.getStream(to);
    if (!source || !target || source.node === target.node) return -1;
    const src = source.node;
    const dst = target.node;
    const readable = (source.flags & 3) !== 1;
    const writable = (target.flags & 3) !== 0;
    if (!readable || !writable || !FS.isFile(src.mode) || !FS.isFile(dst.mode)) return -1;
    if (!(src.contents instanceof Uint8Array) || (dst.contents && !(dst.contents instanceof Uint8Array))) return -1;
    const count = Math.max(0, Math.min(bytes, (src.usedBytes || 0) - fromOffset));
    if (count === 0) return 0;
    const used = dst.usedBytes || 0;
    const end = toOffset + count;
    if (!dst.contents || dst.contents.length < end) {
      const grown = new Uint8Array(Math.max(end, src.usedBytes));
      if (used > 0) grown.set(dst.contents.subarray(0, used));
      dst.contents = grown;
    } else if (toOffset > used) {
      dst.contents.fill(0, used, toOffset);  // a hole reads as zeros
    }
    dst.contents.set(src.contents.subarray(fromOffset, fromOffset + count), toOffset);
    dst.usedBytes = Math.max(used, end);
    dst.timestamp = Date.now();
    return count;
  }

  function errorNumber(error) {
    return error && error.name === 'QuotaExceededError' ? ENOSPC : EIO;
  }

  // Writes every change since the last commit in one transaction: 0, or ENOSPC / EIO. On a
  // failure nothing of it is stored and the changes stay waiting.
  // The last commits: how long each took and how many blocks it wrote, for the benchmarks.
  const commitLog = [];

  async function commit() {
    if (!db) return 0;
    const started = performance.now();
    let blocksWritten = 0;
    const now = folderNow();
    const namedIds = new Set();
    const fresh = new Set();  // nodes never stored: all their blocks go
    for (const node of now.values()) {
      if (!node.bilexId) {
        node.bilexId = newId();
        fresh.add(node);
      }
      namedIds.add(node.bilexId);
    }
    const tx = db.transaction(['files', 'blocks'], 'readwrite', {durability: 'strict'});
    const files = tx.objectStore('files');
    const blocks = tx.objectStore('blocks');
    const newCommitted = new Map();
    const newLengths = new Map();
    const writtenNodes = new Set();
    const writeNode = (node) => {
      if (writtenNodes.has(node)) return;
      writtenNodes.add(node);
      const id = node.bilexId;
      const {length, contents} = bytesOf(node);
      const count = Math.ceil(length / BLOCK);
      const entry = dirty.get(node);
      const stored = fresh.has(node) ? 0 : (storedLength.get(id) || 0);
      const storedCount = Math.ceil(stored / BLOCK);
      const toWrite = new Set();
      if (fresh.has(node)) {
        for (let n = 0; n < count; ++n) toWrite.add(n);
      } else if (entry) {
        for (const n of entry.blocks) if (n < count) toWrite.add(n);
        if (entry.cutTo !== Infinity)
          for (let n = Math.floor(entry.cutTo / BLOCK); n < count; ++n) toWrite.add(n);
      }
      // A block that was the stored file's last and is not full grows with the file.
      if (length > stored && storedCount > 0 && stored % BLOCK !== 0) toWrite.add(storedCount - 1);
      for (let n = storedCount; n < count; ++n) toWrite.add(n);
      for (const n of toWrite) {
        const end = Math.min((n + 1) * BLOCK, length);
        const bytes = contents ? contents.slice(n * BLOCK, end) : new Uint8Array(end - n * BLOCK);
        blocks.put(bytes, [id, n]);
        ++blocksWritten;
      }
      if (storedCount > count) blocks.delete(IDBKeyRange.bound([id, count], [id, Infinity]));
      newLengths.set(id, length);
    };
    for (const entry of now) {
      const name = entry[0], node = entry[1];
      const stored = committed.get(name);
      const length = node.usedBytes || 0;
      if (dirty.has(node) || fresh.has(node) || storedLength.get(node.bilexId) !== length)
        writeNode(node);
      if (!stored || stored.id !== node.bilexId || stored.length !== length)
        files.put({id: node.bilexId, length}, name);
      newCommitted.set(name, {id: node.bilexId, length});
    }
    for (const entry of committed) {
      const name = entry[0], stored = entry[1];
      if (!now.has(name)) files.delete(name);
      if (!namedIds.has(stored.id)) blocks.delete(blockRange(stored.id));
    }
    if (limit !== Infinity) {
      let after = 0;
      newLengths.forEach((length) => after += length);
      storedLength.forEach((length, id) => {
        if (!newLengths.has(id) && namedIds.has(id)) after += length;
      });
      if (after > limit) tx.abort();
    }
    const result = await new Promise((resolve) => {
      tx.oncomplete = () => resolve(0);
      tx.onabort = () => resolve(tx.error ? errorNumber(tx.error) : ENOSPC);
      tx.onerror = (event) => {
        event.preventDefault();  // the abort that follows tells the outcome
      };
    });
    commitLog.push({ms: performance.now() - started, end: performance.now(), blocks: blocksWritten, result});
    if (commitLog.length > 100) commitLog.shift();
    if (result !== 0) {
      // Not stored: the fresh files are fresh again, so that the next commit writes them whole.
      for (const node of fresh) delete node.bilexId;
      lastError = result;
      return result;
    }
    committed.clear();
    for (const entry of newCommitted) {
      const name = entry[0], stored = entry[1];
      committed.set(name, stored);
    }
    for (const id of Array.from(storedLength.keys())) if (!namedIds.has(id)) storedLength.delete(id);
    for (const entry of newLengths) {
      const id = entry[0], length = entry[1];
      storedLength.set(id, length);
    }
    for (const entry of now) {
      const name = entry[0], node = entry[1];
      storedLength.set(node.bilexId, node.usedBytes || 0);
    }
    dirty.clear();
    waitingBytes = 0;
    namesChanged = false;
    if (channel) channel.postMessage('committed');
    if (lastError !== 0) Module.bilexPage.filesSaved();
    lastError = 0;
    return 0;
  }

  async function freeBytes() {
    if (!navigator.storage || !navigator.storage.estimate) return -1;
    try {
      const estimate = await navigator.storage.estimate();
      let free = estimate.quota - estimate.usage - waitingBytes;
      if (limit !== Infinity) free = Math.min(free, limit - storedBytes() - waitingBytes);
      return Math.max(0, free);
    } catch (e) {
      return -1;
    }
  }

  // --- locks: Web Locks by the lock file's path, held until let go ---

  const heldLocks = new Map();  // descriptor -> {letGo, gone}: lets the lock go; resolves once gone
  let releases = [];  // locks let go whose release the browser has not finished

  function unlock(fd) {
    const held = heldLocks.get(fd);
    if (held) {
      heldLocks.delete(fd);
      held.letGo();
      releases.push(held.gone);
    }
  }

  // The program or command has ended: every lock it holds goes, as a process's do.
  function releaseAll() {
    for (const fd of Array.from(heldLocks.keys())) unlock(fd);
  }

  // Resolves to 0 once the lock is held, 1 when another holds one that conflicts. A lock taken
  // again changes its kind: let go, then taken anew, as flock does it.
  async function lock(fd, exclusive) {
    unlock(fd);
    if (!navigator.locks) return 0;
    const stream = FS.getStream(fd);
    if (!stream) return 1;
    // A lock this tab let go is gone before the next is asked for, as with flock.
    if (releases.length) {
      const waiting = releases;
      releases = [];
      await Promise.all(waiting);
    }
    const name = 'bilex:' + stream.path;
    let letGo = null;
    let answer = null;
    const granted = new Promise((resolve) => answer = resolve);
    // The request's own promise settles once the lock is gone again.
    const gone = navigator.locks.request(name, {mode: exclusive ? 'exclusive' : 'shared', ifAvailable: true},
        (held) => {
          if (!held) {
            answer(false);
            return undefined;
          }
          return new Promise((release) => {
            letGo = release;
            answer(true);
          });
        }).catch(() => answer(false));
    if (!(await granted)) return 1;
    heldLocks.set(fd, {letGo, gone});
    await refresh();
    return 0;
  }

  // Reads again what other tabs stored since this one last looked: the names whose file changed
  // get the stored bytes, names gone are removed, new names made. Files with changes of this
  // tab's own not yet committed are left as they are.
  async function refresh() {
    stale = false;
    // The folder is looked at again at the next commit.
    namesChanged = true;
    if (!db) return;
    let names, records;
    try {
      const tx = db.transaction(['files'], 'readonly');
      const files = tx.objectStore('files');
      names = await request(files.getAllKeys());
      records = await request(files.getAll());
    } catch (e) {
      return;
    }
    const stored = new Map();
    names.forEach((name, i) => stored.set(name, records[i]));
    const now = folderNow();
    const changed = [];
    stored.forEach((record, name) => {
      const mine = committed.get(name);
      if (mine && mine.id === record.id && mine.length === record.length) return;
      const node = now.get(name);
      if (node && dirty.has(node)) return;
      changed.push(name);
    });
    committed.forEach((mine, name) => {
      if (stored.has(name)) return;
      const node = now.get(name);
      if (!node || dirty.has(node) || node.bilexId !== mine.id) return;
      FS.unlink(FOLDER + '/' + name);
      committed.delete(name);
    });
    if (changed.length === 0) return;
    const tx = db.transaction(['blocks'], 'readonly');
    const blocks = tx.objectStore('blocks');
    const contents = await Promise.all(
        changed.map((name) => request(blocks.getAll(blockRange(stored.get(name).id)))));
    changed.forEach((name, i) => {
      const record = stored.get(name);
      const data = new Uint8Array(record.length);
      let at = 0;
      for (const block of contents[i]) {
        const bytes = new Uint8Array(block);
        data.set(bytes.subarray(0, Math.min(bytes.length, record.length - at)), at);
        at += bytes.length;
      }
      const path = FOLDER + '/' + name;
      const node = now.get(name);
      if (node) {
        // In place, so that a descriptor open on it reads the new bytes.
        node.contents = data;
        node.usedBytes = data.length;
        node.timestamp = Date.now();
      } else {
        FS.writeFile(path, data);
      }
      FS.lookupPath(path).node.bilexId = record.id;
      committed.set(name, {id: record.id, length: record.length});
      storedLength.set(record.id, record.length);
    });
  }

  // The names and bytes of the stored folder, for the page's downloads and tests.
  function readFile(name) {
    return FS.readFile(FOLDER + '/' + name);
  }

  return {ENOSPC, releaseAll, commitLog, load, hasChanges, noteNamesChanged: () => namesChanged = true, isStale: () => stale, setLimit: (bytes) => limit = bytes, noteWritten, noteLength, copyRange, commit, freeBytes, lock, unlock, refresh,
    readFile, FOLDER};
})();
