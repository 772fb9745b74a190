// The page around the program: the front door (the example scenes to choose
// from), the program on the screen with what it is doing and what it says,
// the files of its current folder (files.js), a scene shared as a link, and
// the screen scaled sharply.
// It picks the build: web workers when the page is cross-origin isolated
// (through a service worker of its own where the server does not isolate it),
// else one thread; one thread without SIMD where the browser's WebAssembly
// has none.
'use strict';
(function () {
  const kDefaultScene = 'showcase.scn';
  const kSharedScene = 'shared.scn';

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const status = $('status');
  const message = $('message');
  const output = $('output');
  const body = document.body;

  // Site data may be blocked (a browser setting, some embedded or private
  // windows): the storage objects then throw at any use, and the page goes
  // on without what they would remember. store() tells whether it was kept.
  function stored(storage, key) {
    try {
      return self[storage].getItem(key);
    } catch (e) {
      return null;
    }
  }
  function store(storage, key, value) {
    try {
      self[storage].setItem(key, value);
      return true;
    } catch (e) {
      return false;
    }
  }

  function show(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', !!isError);
    message.hidden = !text;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    status.textContent = '';
    show('This browser has no WebAssembly, so retroray cannot run here.', true);
    return;
  }
  // The tracer's four-lane steps are WebAssembly SIMD: a module of one
  // function that makes a 128-bit value tells whether the browser has it. A
  // module with SIMD instructions does not load at all in a browser without
  // it, so such a browser gets the build without SIMD, which traces one ray
  // at a time on one thread: the same pictures, more slowly.
  const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
                                     0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  const hasSimd = WebAssembly.validate(kSimdProbe);

  // --- The address ---
  // ?scene=NAME opens the scene in the editor, &nogui renders it; #s=DATA is a
  // shared scene (its file's bytes, raw DEFLATE, base64url), &nogui likewise;
  // &camera=X,Y,Z,XANG,YANG with either is the camera to start with, as the
  // native program's --camera (the program reads it, and says what is wrong
  // with it).
  function readAddress() {
    const params = new URLSearchParams(location.search);
    const hash = new URLSearchParams(location.hash.slice(1));
    if (hash.has('s')) {
      return { shared: hash.get('s'), nogui: hash.has('nogui'), camera: hash.get('camera') || '' };
    }
    // The scene is one word of the program's command line.
    const scene = (params.get('scene') || '').trim().split(/\s+/)[0];
    return { scene: scene || kDefaultScene, nogui: params.has('nogui'),
             camera: params.get('camera') || '' };
  }
  // The camera at the origin, looking along +z, is the one a link without
  // camera= starts with.
  const kOriginCamera = '0,0,0,0,0';
  const cameraPart = (camera) => (camera && camera !== kOriginCamera
    ? `&camera=${encodeURIComponent(camera).replace(/%2C/g, ',')}` : '');

  function base64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  async function pipe(bytes, stream, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      // A link that unpacks into more than a scene holds is no scene.
      if (size > limit) {
        reader.cancel();
        throw new Error('too large');
      }
      parts.push(value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  async function encodeScene(bytes) {
    return base64url(await pipe(bytes, new CompressionStream('deflate-raw'), Infinity));
  }

  async function decodeScene(data) {
    if (!/^[A-Za-z0-9_-]*$/.test(data) || data.length % 4 === 1) throw new Error('not base64url');
    const text = atob(data.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
    return pipe(bytes, new DecompressionStream('deflate-raw'), files.maxSceneBytes);
  }

  // --- The build, and isolation through the service worker ---

  // Reloads once under the service worker (isolate.js) where the server sends
  // no isolation headers; resolves to false when the page goes on as it is.
  async function isolateThroughWorker() {
    if (self.crossOriginIsolated || !window.isSecureContext || !navigator.serviceWorker) return false;
    const tried = stored('sessionStorage', 'retroray-isolating') === '1';
    try {
      await navigator.serviceWorker.register('isolate.js');
      await navigator.serviceWorker.ready;
    } catch (e) {
      return false;
    }
    if (tried) return false;  // under the worker and still not isolated: one thread
    // A reload that could not be remembered might come back here forever.
    if (!store('sessionStorage', 'retroray-isolating', '1')) return false;
    location.reload();
    return true;
  }

  // --- The front door ---

  const sceneList = $('scene-list');
  function addSceneChoices(scenes) {
    for (const { name, shows } of scenes) {
      const item = document.createElement('li');
      item.dataset.scene = name;
      const open = document.createElement('button');
      open.type = 'button';
      open.className = 'scene-open';
      open.title = `open ${name} in the editor`;
      const picture = document.createElement('img');
      picture.src = `thumbnails/${name.replace(/\.scn$/i, '')}.png`;
      picture.alt = '';
      picture.width = 160;
      picture.height = 120;
      const label = document.createElement('span');
      label.className = 'scene-name';
      label.textContent = name;
      const about = document.createElement('span');
      about.className = 'scene-shows';
      about.textContent = shows;
      open.append(picture, label, about);
      open.addEventListener('click', () => choose(name, false));
      const render = document.createElement('button');
      render.type = 'button';
      render.className = 'scene-render';
      render.textContent = 'Render';
      render.title = `render ${name}`;
      render.addEventListener('click', () => choose(name, true));
      item.append(open, render);
      sceneList.append(item);
    }
    markChosen();
    layOut();  // the screen now starts lower down
  }
  function markChosen() {
    for (const item of sceneList.children) {
      item.classList.toggle('chosen', item.dataset.scene.toLowerCase() === current.scene.toLowerCase());
    }
  }

  // --- The current folder (files.js) ---
  const files = RetroFiles(show);

  // --- The screen, scaled ---
  // The program's frame (320x200 or 640x480) is shown with the 4:3 shape of
  // the monitor it was made for, exactly where the page has room, else
  // enlarged by whole numbers and fitted smoothly (the program's own
  // ScaleScreen decides): the canvas holds the enlarged frame, drawn pixel by
  // pixel, and the browser fits it to its size on the page.
  const frame = document.createElement('canvas');
  frame.width = 320;
  frame.height = 200;
  const screenBox = $('screen-box');
  const wholeScaling = $('whole-scaling');
  wholeScaling.checked = stored('localStorage', 'retroray-whole-scaling') === '1';

  function layOut() {
    if (!window.Module || !Module.calledRun) return;
    const ratio = window.devicePixelRatio || 1;
    const w = frame.width;
    const h = frame.height;
    // Device pixels: the box's width, and the window's height below the
    // heading and the scenes less room for the status line, so that a visitor
    // sees the page's top and the whole screen at once; but at least 60% of the
    // window's height, so that a small window still shows the screen large
    // enough to work in (the page then scrolls).
    const roomW = Math.max(1, Math.floor(screenBox.clientWidth * ratio));
    const top = screenBox.getBoundingClientRect().top + window.scrollY;
    const below = Math.max(window.innerHeight - top - 48, 0.6 * window.innerHeight);
    const roomH = Math.max(1, Math.floor(below * ratio));
    const out = Module._retroray_scale_screen(roomW, roomH, w, h, wholeScaling.checked ? 1 : 0);
    const [preX, preY, shownW, shownH] = [0, 1, 2, 3].map((i) => Module.getValue(out + 4 * i, 'i32'));
    if (canvas.width !== w * preX || canvas.height !== h * preY) {
      canvas.width = w * preX;
      canvas.height = h * preY;
    }
    canvas.style.width = `${shownW / ratio}px`;
    canvas.style.height = `${shownH / ratio}px`;
    canvas.classList.toggle('exact', shownW === canvas.width && shownH === canvas.height);
    present();
  }
  function present() {
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }
  let laidOutFor = '';
  function presentFrame() {
    const size = `${frame.width}x${frame.height}`;
    if (size !== laidOutFor) {
      laidOutFor = size;
      layOut();
    } else {
      present();
    }
  }
  window.addEventListener('resize', layOut);
  wholeScaling.addEventListener('change', () => {
    store('localStorage', 'retroray-whole-scaling', wholeScaling.checked ? '1' : '0');
    layOut();
  });

  // The screenshot: the screen's picture in its 4:3 shape, every pixel whole
  // (the editor's 320x200 as 1600x1200), or the frame's own pixels.
  $('download-screenshot').addEventListener('click', () => {
    let picture = frame;
    if (!$('exact-screenshot').checked && frame.width === 320 && frame.height === 200) {
      picture = document.createElement('canvas');
      picture.width = 1600;
      picture.height = 1200;
      const context = picture.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.drawImage(frame, 0, 0, 1600, 1200);
    }
    const base = (sceneName() || 'retroray').replace(/\.[^.]*$/, '').toLowerCase();
    picture.toBlob((blob) => files.download(blob, `${base}.png`), 'image/png');
  });

  // --- The program: state, messages, keys ---

  // The program's own calls for the page (web_host.cpp), made while it waits:
  // straight into the module, never through ccall, which would take a call
  // during the program's wait for the start of an asynchronous one.
  const program = {
    text: (name) => Module.UTF8ToString(Module[`_${name}`]()),
    // Bytes the program gives with their count (_NAME_size), as they are.
    bytes(name) {
      const pointer = Module[`_${name}`]();
      const bytes = new Uint8Array(Module[`_${name}_size`]());
      for (let i = 0; i < bytes.length; ++i) bytes[i] = Module.getValue(pointer + i, 'i8') & 0xff;
      return bytes;
    },
    number: (name) => Module[`_${name}`](),
    call: (name) => Module[`_${name}`](),
    callWithText(name, text) {
      const size = Module.lengthBytesUTF8(text) + 1;
      const pointer = Module._malloc(size);
      Module.stringToUTF8(text, pointer, size);
      try {
        Module[`_${name}`](pointer);
      } finally {
        Module._free(pointer);
      }
    },
  };

  const kStates = {
    editor: 'Editing: type on the screen, click its buttons; Render shows the full picture.',
    busy: 'Working: a preview, or a render about to start…',
  };
  let current = readAddress();
  let nextRun = null;     // the run to start when the program has ended
  let mode = 'editor';    // how the running program was started: editor or nogui

  // How long the last render or preview took, from its start to the picture.
  let workStarted = 0;
  function setState(state) {
    const was = body.dataset.state;
    body.dataset.state = state;
    if (state === 'busy') workStarted = performance.now();
    if (state === 'picture' && was === 'busy') Module.workTime = performance.now() - workStarted;
    if (kStates[state]) status.textContent = kStates[state];
    if (state === 'picture') {
      status.textContent = `Done in ${(Module.workTime / 1000).toFixed(2)} s: press a key or ` +
                           `click the picture to ${mode === 'nogui' ? 'end' : 'go back'}.`;
    }
    $('ended').hidden = state !== 'ended';
    if (state !== 'editor') $('leave').hidden = true;
  }
  function sceneName() {
    if (!Module.calledRun || body.dataset.state === 'ended') {
      return current.shared !== undefined ? kSharedScene : current.scene;
    }
    const name = program.text('retroray_scene_file_name');
    return (name && files.inFolder(name)) || name.toLowerCase();
  }

  // What the program prints (its messages in text mode, a fatal file error,
  // the scene warnings) shows under the screen.
  const print = (text) => {
    output.textContent += `${text}\n`;
  };
  const printErr = (text) => {
    console.error(text);
    // The runtime warns once that the page's thread may wait on the workers;
    // the program's thread does so, briefly, for each block it shows.
    if (!text.startsWith('Blocking on the main thread')) print(text);
  };

  // Paste: the clipboard's printable text typed into the editor.
  function typeText(text) {
    if (body.dataset.state !== 'editor') {
      show('Paste works in the editor, while it waits for input.', true);
      return;
    }
    program.callWithText('retroray_type_text', text);
    canvas.focus();
  }
  document.addEventListener('paste', (e) => {
    if (document.activeElement !== canvas) return;
    e.preventDefault();
    typeText(e.clipboardData.getData('text/plain'));
  });
  $('paste').addEventListener('click', async () => {
    try {
      typeText(await navigator.clipboard.readText());
    } catch (e) {
      show('The browser gave no clipboard text: press Ctrl+V on the screen instead.', true);
    }
  });

  // The mouse's buttons belong to the program; a press on the screen gives
  // it the keys.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('mousedown', () => canvas.focus());

  // Esc with unsaved changes: asked here, passed on when meant.
  $('leave-yes').addEventListener('click', () => {
    $('leave').hidden = true;
    canvas.focus();
    program.call('retroray_leave_confirmed');
  });
  $('leave-no').addEventListener('click', () => {
    $('leave').hidden = true;
    canvas.focus();
  });

  // Opens a scene: at once when the program has ended, else when it next
  // waits (a render is never cut off), after asking when the text has changes
  // not saved.
  function choose(name, nogui) {
    const running = window.Module && Module.calledRun && body.dataset.state !== 'ended';
    if (running && program.number('retroray_unsaved_changes') &&
        !confirm('The scene has changes that are not saved. Open another anyway?')) {
      return;
    }
    const query = `?scene=${encodeURIComponent(name)}${nogui ? '&nogui' : ''}`;
    history.pushState(null, '', query);
    run({ scene: name, nogui, camera: '' });
  }
  window.addEventListener('popstate', () => run(readAddress()));

  const argumentsFor = (what) => [what.shared !== undefined ? kSharedScene : what.scene,
                                  ...(what.nogui ? ['nogui'] : [])];
  // The program renders without the editor when its command line holds
  // "nogui" anywhere, in any case: also in a scene's name (?scene=nogui).
  const modeOf = (what) => (/nogui/i.test(argumentsFor(what).join(' ')) ? 'nogui' : 'editor');
  function run(what) {
    current = what;
    markChosen();
    if (!window.Module || !Module.calledRun) {
      // Still loading: the program starts on this scene.
      if (window.Module) {
        Module.arguments = argumentsFor(what);
        Module.startCamera = what.camera;
      }
      mode = modeOf(what);
      return;
    }
    if (body.dataset.state === 'ended') {
      start();
    } else {
      nextRun = what;
      program.call('retroray_stop');
    }
  }
  function start() {
    nextRun = null;
    Module.ended = null;
    $('share-box').hidden = true;
    output.textContent = '';
    const args = argumentsFor(current);
    Module.startCamera = current.camera;
    mode = modeOf(current);
    setState('busy');
    status.textContent = 'Starting…';
    Module.callMain(args);
    canvas.focus();
  }
  $('restart').addEventListener('click', () => {
    current = { ...current, nogui: false };
    // The address then opens what is open now, the editor: a reload does not
    // render again.
    history.replaceState(null, '', current.shared !== undefined
      ? `#s=${current.shared}${cameraPart(current.camera)}`
      : `?scene=${encodeURIComponent(current.scene)}${cameraPart(current.camera)}`);
    start();
  });

  // --- Share ---
  // The text in the editor, or the scene file itself while the editor holds
  // it unchanged; and the camera, which is no part of the scene's text, where
  // it has left the origin.
  $('share').addEventListener('click', async () => {
    if (body.dataset.state === 'ended' || !Module.calledRun) {
      show('Start the program to share its scene.', true);
      return;
    }
    let bytes;
    const name = program.text('retroray_scene_file_name');
    const file = name && files.inFolder(name);
    if (file && !program.number('retroray_unsaved_changes')) {
      bytes = files.read(file);
    } else {
      bytes = program.bytes('retroray_scene_text');
    }
    const link = new URL('index.html', location.href);
    link.search = '';
    const camera = program.text('retroray_camera_text');
    link.hash = `s=${await encodeScene(bytes)}${cameraPart(camera)}`;
    const anchor = $('share-link');
    anchor.href = link.href;
    anchor.textContent = link.href;
    $('share-box').hidden = false;
    $('share-length').textContent = `${link.href.length} characters; add &nogui to render at once`;
  });
  $('copy-link').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText($('share-link').href);
      show('The link is on the clipboard.');
    } catch (e) {
      show('The browser would not copy: select the link and copy it.', true);
    }
  });
  window.addEventListener('hashchange', () => {
    if (new URLSearchParams(location.hash.slice(1)).has('s')) location.reload();
  });

  // --- Start ---

  async function begin() {
    // The build without SIMD has no threads to isolate the page for.
    if (hasSimd && await isolateThroughWorker()) return;
    const threads = hasSimd && self.crossOriginIsolated === true;
    $('threads').textContent = !hasSimd
      ? 'renders on one thread, one ray at a time (this browser\'s WebAssembly has no SIMD)'
      : threads ? `renders on ${navigator.hardwareConcurrency} threads`
                : 'renders on one thread (the page is not isolated)';
    if (current.shared !== undefined) {
      try {
        files.placeShared(kSharedScene, await decodeScene(current.shared));
      } catch (e) {
        show('The scene in this link could not be read: the link is cut short or damaged. ' +
             `Here is ${kDefaultScene} instead.`, true);
        current = { scene: kDefaultScene, nogui: false, camera: '' };
      }
    }
    fetch('scenes.json').then((r) => r.json()).then(addSceneChoices).catch(() => {});
    mode = modeOf(current);
    window.Module = {
      frame,
      present: presentFrame,
      arguments: argumentsFor(current),
      startCamera: current.camera,  // the words of camera=, read by the program
      threads,
      waiting: false,  // set by the program while it waits for input
      kept: false,     // nothing left to write to IndexedDB
      ended: null,     // the exit status once the program has ended
      print,
      printErr,
      preRun: [files.openFolder],
      onRuntimeInitialized() {
        canvas.focus();
      },
      onState: setState,
      onPass(pass, passes) {
        if (body.dataset.state === 'busy') status.textContent = `Rendering: pass ${pass} of ${passes}…`;
      },
      onAskLeave() {
        $('leave').hidden = false;
        $('leave-yes').focus();
      },
      onFilesChanged: files.filesChanged,
      onSaveRefused(name) {
        show(`${name}: not saved. Only the current folder is kept: save under a plain name ` +
             'such as MINE.SCN.', true);
      },
      onProgramEnded(code) {
        Module.ended = code;
        Module.waiting = false;
        frame.getContext('2d').clearRect(0, 0, frame.width, frame.height);
        present();
        // The next run starts once this one has returned from its main.
        if (nextRun) {
          setTimeout(start, 0);
          return;
        }
        setState('ended');
        status.textContent = code === 0 ? 'The program has ended.'
                                        : `The program has ended with status ${code}.`;
        $('ended-text').textContent = code === 0
          ? 'The program has ended.' : `The program has ended with status ${code}: see its messages below.`;
        $('restart').focus();
      },
      onAbort(what) {
        show(`retroray stopped: ${what}`, true);
      },
    };
    layOut();
    const script = document.createElement('script');
    script.src = !hasSimd ? 'retroray-nosimd.js' : threads ? 'retroray-threads.js' : 'retroray.js';
    script.onerror = () => show(`${script.src} could not be loaded.`, true);
    document.body.appendChild(script);
  }
  begin();
})();
