// The program's current folder in the page: made at each start from the
// example scenes that come with the page and the user's own files, kept in
// IndexedDB; the file panel that shows it (download, rename, delete); and the
// files picked, dropped or pasted into it. page.js makes it once, with
// RetroFiles, after the page has found it can run the program.
'use strict';
// show(text, isError) shows a message on the page.
function RetroFiles(show) {
  const kDosDir = '/dos';          // the DOS current directory
  const kKeptDir = '/kept';        // the user's files, kept across visits
  const kExamplesDir = '/scenes';  // the example scenes that come with the page
  const kMaxSceneBytes = 64 * 1024;
  const $ = (id) => document.getElementById(id);

  // --- Names ---

  // A name the program can open: a DOS name (at most 8 characters, a point
  // and 3 more, no path) of a scene or an image.
  const kDosName = /^[A-Za-z0-9_!#$%&'()@^`{}~-]{1,8}\.(scn|bsv)$/i;
  function refusal(name, size) {
    if (!/\.(scn|bsv)$/i.test(name)) return 'only .scn scenes and .bsv images can be opened';
    if (!kDosName.test(name)) {
      return 'longer than a DOS name (8 characters, a point and 3 more) or with characters ' +
             'DOS names do not take, so the program cannot open it';
    }
    if (/\.scn$/i.test(name) && size > kMaxSceneBytes) {
      return 'over 64 KB, more than a scene of 256 lines can hold';
    }
    return null;
  }

  // --- The kept folder ---
  // The current folder is made at each start: the examples, then the kept
  // files over them (a kept file of an example's name is the user's own
  // version of it, marked as changed). Only files the user saved or added
  // are kept; every change to them is written to IndexedDB, one write at a
  // time, and `Module.kept` is true when nothing is waiting to be written.
  // Without IndexedDB (some private windows, site data blocked) they last as
  // long as the page; so they do after the kept files could not be read, as
  // writing the folder then would replace the files kept before with none.
  let canKeep = false;
  try {
    canKeep = typeof indexedDB === 'object' && indexedDB !== null;
  } catch (e) {
    // site data blocked: the getter throws
  }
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

  const listDir = (dir) => Module.FS.readdir(dir).filter((n) => n !== '.' && n !== '..');
  // The name in a folder that a DOS name means (names match without regard
  // to case), or null.
  function findIn(dir, name) {
    const lower = name.toLowerCase();
    return listDir(dir).find((n) => n.toLowerCase() === lower) || null;
  }
  const isExample = (name) => findIn(kExamplesDir, name) !== null;
  const isKept = (name) => findIn(kKeptDir, name) !== null;

  // Puts data in a folder under `name`, replacing a file whose name differs
  // only in case.
  function place(dir, name, data) {
    const old = findIn(dir, name);
    if (old && old !== name) Module.FS.unlink(`${dir}/${old}`);
    Module.FS.writeFile(`${dir}/${name}`, data);
  }
  function remove(dir, name) {
    const old = findIn(dir, name);
    if (old) Module.FS.unlink(`${dir}/${old}`);
  }

  // A shared scene from the address, once decoded: placed in the folder,
  // but not kept until the user saves it.
  let shared = null;
  function openFolder() {
    const FS = Module.FS;
    FS.mkdir(kDosDir);
    FS.mkdir(kKeptDir);
    const fill = () => {
      for (const name of listDir(kExamplesDir)) {
        FS.writeFile(`${kDosDir}/${name}`, FS.readFile(`${kExamplesDir}/${name}`));
      }
      for (const name of listDir(kKeptDir)) place(kDosDir, name, FS.readFile(`${kKeptDir}/${name}`));
      if (shared) place(kDosDir, shared.name, shared.bytes);
      Module.kept = true;
      showFiles();
    };
    if (!canKeep) {
      fill();
      show('This browser keeps no files for the page: what you save is gone after a reload.', true);
      return;
    }
    FS.mount(FS.filesystems.IDBFS, {}, kKeptDir);
    Module.addRunDependency('kept folder');
    FS.syncfs(true, (error) => {
      fill();
      if (error) {
        canKeep = false;
        show(`The kept files could not be read (${error}): they stay as they are, and what you ` +
             'save now is gone after a reload.', true);
      }
      Module.removeRunDependency('kept folder');
    });
  }

  // The program saved a file (savedPath), or changed the folder: the saved
  // file is kept, and a kept file the program deleted goes.
  function filesChanged(savedPath) {
    if (savedPath && savedPath.startsWith(`${kDosDir}/`)) {
      const name = savedPath.slice(kDosDir.length + 1);
      place(kKeptDir, name, Module.FS.readFile(savedPath));
      lastSaved = name;
      $('download-screenshot').after(savedButton);
      savedButton.hidden = false;
      savedButton.textContent = `Download ${name}`;
    }
    for (const name of listDir(kKeptDir)) {
      if (!findIn(kDosDir, name)) Module.FS.unlink(`${kKeptDir}/${name}`);
    }
    keepFiles();
    showFiles();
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
  function downloadFile(name) {
    download(new Blob([Module.FS.readFile(`${kDosDir}/${name}`)],
                      { type: /\.scn$/i.test(name) ? 'text/plain' : 'application/octet-stream' }),
             name);
  }

  let lastSaved = null;
  const savedButton = document.createElement('button');
  savedButton.type = 'button';
  savedButton.id = 'download-saved';
  savedButton.hidden = true;
  savedButton.addEventListener('click', () => {
    if (lastSaved && findIn(kDosDir, lastSaved)) downloadFile(findIn(kDosDir, lastSaved));
  });

  // The file panel: every file of the current folder, with what it is.
  const fileRows = document.querySelector('#file-list tbody');
  function showFiles() {
    if (!Module.FS) return;
    fileRows.replaceChildren();
    for (const name of listDir(kDosDir).sort((a, b) => a.localeCompare(b))) {
      const row = document.createElement('tr');
      row.dataset.file = name;
      const kept = isKept(name);
      const example = isExample(name);
      const nameCell = document.createElement('td');
      nameCell.textContent = name;
      const sizeCell = document.createElement('td');
      sizeCell.textContent = `${Module.FS.stat(`${kDosDir}/${name}`).size} bytes`;
      const kind = document.createElement('td');
      kind.className = 'file-kind';
      kind.textContent = kept && example ? 'example, changed (yours is kept)'
        : kept ? 'kept in this browser' : example ? 'example' : 'not kept (save it to keep it)';
      const actions = document.createElement('td');
      const button = (text, title, action) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = text;
        b.title = title;
        b.dataset.action = text.toLowerCase();
        b.addEventListener('click', action);
        actions.append(b);
        return b;
      };
      button('Download', `download ${name}`, () => downloadFile(name));
      button('Rename', `give ${name} another name`, () => renameFile(name));
      const del = button(kept && example ? 'Delete' : 'Delete',
                         kept && example ? `delete your ${name}: the example comes back`
                                         : `delete ${name}`, () => deleteFile(name));
      if (example && !kept) {
        del.disabled = true;
        del.title = 'an example comes with the page';
      }
      row.append(nameCell, sizeCell, kind, actions);
      fileRows.append(row);
    }
  }

  function deleteFile(name) {
    if (!confirm(`Delete ${name}?`)) return;
    remove(kDosDir, name);
    remove(kKeptDir, name);
    // Your own version of an example gone, the example is back.
    const example = findIn(kExamplesDir, name);
    if (example) place(kDosDir, example, Module.FS.readFile(`${kExamplesDir}/${example}`));
    keepFiles();
    showFiles();
    show(example ? `${name}: your version is deleted; the example is back.` : `${name} deleted.`);
  }

  function renameFile(name) {
    const to = (prompt(`A new name for ${name}:`, name) || '').trim();
    if (!to || to === name) return;
    const data = Module.FS.readFile(`${kDosDir}/${name}`);
    const why = refusal(to, data.length);
    if (why) {
      show(`${to}: not renamed, ${why}.`, true);
      return;
    }
    if (findIn(kDosDir, to) && to.toLowerCase() !== name.toLowerCase() &&
        !confirm(`${to} exists. Replace it?`)) {
      return;
    }
    // An example stays where it is: the renamed copy is the user's.
    if (!isExample(name) || isKept(name)) {
      remove(kDosDir, name);
      remove(kKeptDir, name);
      const example = findIn(kExamplesDir, name);
      if (example) place(kDosDir, example, Module.FS.readFile(`${kExamplesDir}/${example}`));
    }
    place(kDosDir, to, data);
    place(kKeptDir, to, data);
    keepFiles();
    showFiles();
    show(`${name} is now ${to}.`);
  }

  // A picked, dropped or pasted file goes into the current folder under its
  // own name; one the program could not open is refused, with the reason.
  async function addFiles(files) {
    const placed = [];
    const refused = [];
    for (const file of files) {
      const why = refusal(file.name, file.size);
      if (why) {
        refused.push(`${file.name}: ${why}`);
        continue;
      }
      const data = new Uint8Array(await file.arrayBuffer());
      place(kDosDir, file.name, data);
      place(kKeptDir, file.name, data);
      placed.push(file.name);
    }
    if (placed.length > 0) {
      keepFiles();
      showFiles();
    }
    const notes = [];
    if (placed.length) notes.push(`${placed.join(', ')} now in the current folder: Load a scene by its name.`);
    if (refused.length) notes.push(`Not added: ${refused.join('; ')}.`);
    show(notes.join(' '), refused.length > 0);
  }
  const openInput = $('open-file');
  openInput.addEventListener('change', () => {
    addFiles(Array.from(openInput.files));
    openInput.value = '';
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
    if (Module.FS) addFiles(Array.from(e.dataTransfer.files));
  });

  return {
    maxSceneBytes: kMaxSceneBytes,
    openFolder,
    filesChanged,
    download,
    // The name in the current folder that a DOS name means, or null.
    inFolder: (name) => findIn(kDosDir, name),
    read: (name) => Module.FS.readFile(`${kDosDir}/${name}`),
    // Puts a shared scene in the folder at each start, under `name`.
    placeShared(name, bytes) {
      shared = { name, bytes };
    },
  };
}
