// The page's half of the web platform layer, run before the game starts:
// the command line from the page's address, the saved files on IndexedDB.

// "?scene=sandbox&seed=7&autoplay" starts the game as
// "kage --scene sandbox --seed 7 --autoplay" would.
if (!Module['arguments']) {
  const args = [];
  new URLSearchParams(location.search).forEach(function (value, key) {
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  Module['arguments'] = args;
}

// The save store's folder under emscripten's HOME ("/home/web_user"), kept
// in the browser's IndexedDB (emscripten's IDBFS). It is read in before
// main() runs. Every file the game replaces (core/FilesWeb.cpp) is written
// to the database at once, in a transaction committed before the game goes
// on, so that a tab closed right after a save still has it. (IDBFS's own
// copy-back, FS.syncfs, compares the whole folder with the database and can
// take out a file written while it ran; the game only ever replaces whole
// files, so writing each one as it is replaced is all the mirror needs.)
(function () {
  const dataDir = '/home/web_user/.local/share/kage';

  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    FS.mkdirTree(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('kage-saved-files');
    FS.syncfs(true, function (error) {
      if (error) console.error('[error] Saved progress could not be read: ' + error);
      removeRunDependency('kage-saved-files');
    });
  });

  // The file and the folders between it and the data folder, as IDBFS keeps
  // them: by path, {timestamp, mode} and, for a file, its contents.
  function storeEntries(store, path) {
    for (var p = path; p.indexOf(dataDir + '/') === 0; p = p.substring(0, p.lastIndexOf('/'))) {
      var stat = FS.stat(p);
      var entry = {'timestamp': stat.mtime, 'mode': stat.mode};
      if (FS.isFile(stat.mode)) entry['contents'] = FS.readFile(p);
      store.put(entry, p);
    }
  }

  Module['kagePersistFile'] = function (path) {
    const db = IDBFS.dbs[dataDir];
    if (!db || path.indexOf(dataDir + '/') !== 0) return;
    try {
      const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      storeEntries(store, path);
      transaction.oncomplete = function () {
        Module['filesPersisted'] = (Module['filesPersisted'] || 0) + 1;
      };
      transaction.onerror = function (e) {
        console.error('[error] ' + path + ' could not be stored: ' + transaction.error);
        e.preventDefault();
      };
      // Committed now, not when the page next idles: it may not idle again.
      if (transaction.commit) transaction.commit();
    } catch (e) {
      console.error('[error] ' + path + ' could not be stored: ' + e);
    }
  };
})();
