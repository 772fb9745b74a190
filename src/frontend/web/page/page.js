// The page around the program: picks the build (web workers when the page is
// cross-origin isolated, else one thread), passes the scene named in the
// address, keeps the DOS current directory in IndexedDB, and offers the files
// and the screen for download.
'use strict';
(function () {
  const kDosDir = '/dos';          // the DOS current directory, kept across visits
  const kExamplesDir = '/scenes';  // the example scenes that come with the page

  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const output = document.getElementById('output');
  const savedButton = document.getElementById('download-saved');
  const screenshotButton = document.getElementById('download-screenshot');
  const openInput = document.getElementById('open-file');

  function show(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', !!isError);
    message.hidden = !text;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    show('This browser has no WebAssembly, so retroray cannot run here.', true);
    return;
  }

  // ?scene=NAME opens the scene in the editor, &nogui renders it. The scene is
  // one word of the program's command line; anything after a blank is dropped.
  const params = new URLSearchParams(location.search);
  const args = [];
  const scene = (params.get('scene') || '').trim().split(/\s+/)[0];
  if (scene) args.push(scene);
  if (params.has('nogui')) args.push('nogui');

  const threads = self.crossOriginIsolated === true;
  document.getElementById('threads').textContent = threads
    ? `renders on ${navigator.hardwareConcurrency} threads`
    : 'renders on one thread (the server does not isolate the page)';

  // --- The kept folder ---
  // Every change the program makes is written to IndexedDB, one write at a
  // time; `kept` is true when nothing is waiting to be written.
  // Without IndexedDB (some private windows) the folder lives as long as the
  // page: the program runs, and the page says that saves go at a reload.
  const canKeep = typeof indexedDB === 'object' && indexedDB !== null;
  let syncing = false;
  let syncAgain = false;
  function keepFiles() {
    if (!canKeep) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.kept = false;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) show(`The files could not be kept in this browser (${error}).`, true);
      if (syncAgain) {
        syncAgain = false;
        keepFiles();
      } else {
        Module.kept = !error;
      }
    });
  }

  // The name in the folder that a DOS name means (names match without regard
  // to case), or null.
  function findInFolder(name) {
    const lower = name.toLowerCase();
    return Module.FS.readdir(kDosDir).find((n) => n.toLowerCase() === lower) || null;
  }

  // Before the program starts: the kept folder from IndexedDB, and every
  // example scene the folder does not hold (a kept file of the same name,
  // the user's own save, wins).
  function openFolder() {
    const FS = Module.FS;
    FS.mkdir(kDosDir);
    const addExamples = () => {
      for (const name of FS.readdir(kExamplesDir)) {
        if (name === '.' || name === '..' || findInFolder(name)) continue;
        FS.writeFile(`${kDosDir}/${name}`, FS.readFile(`${kExamplesDir}/${name}`));
      }
    };
    if (!canKeep) {
      addExamples();
      Module.kept = true;
      show('This browser keeps no files for the page: what you save is gone after a reload.', true);
      return;
    }
    FS.mount(FS.filesystems.IDBFS, {}, kDosDir);
    Module.addRunDependency('kept folder');
    FS.syncfs(true, (error) => {
      if (error) show(`The kept files could not be read (${error}).`, true);
      addExamples();
      Module.kept = true;
      Module.removeRunDependency('kept folder');
    });
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  let lastSaved = null;
  savedButton.addEventListener('click', () => {
    savedButton.blur();
    if (!lastSaved) return;
    const data = Module.FS.readFile(lastSaved);
    download(new Blob([data], { type: 'text/plain' }), lastSaved.split('/').pop());
  });
  screenshotButton.addEventListener('click', () => {
    screenshotButton.blur();
    canvas.toBlob((blob) => download(blob, 'retroray.png'), 'image/png');
  });

  // --- The user's own files ---
  // A picked or dropped file goes into the DOS current directory under its own
  // name, replacing a file whose name differs only in case.
  async function placeFiles(files) {
    const placed = [];
    const refused = [];
    for (const file of files) {
      const name = file.name;
      if (!/^[^/\\]+\.(scn|bsv)$/i.test(name)) {
        refused.push(name);
        continue;
      }
      const data = new Uint8Array(await file.arrayBuffer());
      const old = findInFolder(name);
      if (old && old !== name) Module.FS.unlink(`${kDosDir}/${old}`);
      Module.FS.writeFile(`${kDosDir}/${name}`, data);
      placed.push(name);
    }
    if (placed.length > 0) keepFiles();
    const long = placed.filter((n) => n.length > 12);
    const notes = [];
    if (placed.length) notes.push(`${placed.join(', ')} now in the current folder: Load a scene by its name.`);
    if (long.length) {
      notes.push(`${long.join(', ')}: longer than a DOS name (8 characters, a point and 3 more), ` +
                 'so the program cannot open it; rename it first.');
    }
    if (refused.length) notes.push(`${refused.join(', ')}: only .scn scenes and .bsv images can be opened.`);
    show(notes.join(' '), long.length > 0 || refused.length > 0);
  }
  openInput.addEventListener('change', () => {
    placeFiles(Array.from(openInput.files));
    openInput.value = '';
    openInput.blur();
  });
  const main = document.querySelector('main');
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    main.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => main.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    main.classList.remove('dropping');
    placeFiles(Array.from(e.dataTransfer.files));
  });
  // The right button belongs to the program.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // What the program prints (its messages in text mode, a fatal file error)
  // shows under the screen.
  const print = (text) => {
    output.textContent += `${text}\n`;
  };
  const printErr = (text) => {
    console.error(text);
    // The runtime warns once that the page's thread may wait on the workers;
    // the program's thread does so, briefly, for each block it shows.
    if (!text.startsWith('Blocking on the main thread')) print(text);
  };

  window.Module = {
    canvas,
    arguments: args,
    threads,
    waiting: false,  // set by the program while it waits for input
    kept: false,     // nothing left to write to IndexedDB
    ended: null,     // the exit status once the program has ended
    print,
    printErr,
    preRun: [openFolder],
    onFilesChanged(savedPath) {
      if (savedPath) {
        lastSaved = savedPath;
        savedButton.disabled = false;
        savedButton.textContent = `Download ${savedPath.split('/').pop()}`;
      }
      keepFiles();
    },
    onProgramEnded(status) {
      Module.ended = status;
      show(status === 0 ? 'The program has ended. Reload the page to start it again.'
                        : `The program has ended with status ${status}.`, status !== 0);
    },
    onAbort(what) {
      show(`retroray stopped: ${what}`, true);
    },
  };
  const script = document.createElement('script');
  script.src = threads ? 'retroray-threads.js' : 'retroray.js';
  script.onerror = () => show(`${script.src} could not be loaded.`, true);
  document.body.appendChild(script);
})();
