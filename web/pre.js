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
// in the browser's IndexedDB. It is read in before main() runs; every
// replaced file starts a copy back (core/FilesWeb.cpp), one at a time, with
// one more queued when files changed while a copy ran.
(function () {
  const dataDir = '/home/web_user/.local/share/kage';
  let copying = false;
  let again = false;

  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    FS.mkdirTree(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('kage-saved-files');
    FS.syncfs(true, function (error) {
      if (error) console.error('[error] Saved progress could not be read: ' + error);
      removeRunDependency('kage-saved-files');
    });
  });

  Module['kagePersistFiles'] = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) console.error('[error] Saved progress could not be stored: ' + error);
      if (again) {
        again = false;
        Module['kagePersistFiles']();
      }
      if (Module['onFilesPersisted']) Module['onFilesPersisted'](error);
    });
  };
})();
