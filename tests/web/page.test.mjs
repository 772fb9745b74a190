// The web page in a real browser: the system's headless chromium, driven
// through the DevTools protocol, renders example scenes and runs an editor
// session, and every picture must equal the native headless program's, pixel
// for pixel, with the renderers on web workers, on the page's one thread, and
// in the build for browsers without WebAssembly SIMD.
// Then the page as a visitor meets it, one walk per feature: the front door
// and its scenes, the program's messages, its end and Start again, keys on
// the page's controls, paste, the file panel, share links, and the render
// time against the native program's (printed).
//
// RETRORAY_EXECUTABLE (the native program), RETRORAY_WEB (the built page) and
// RETRORAY_CHROMIUM may be given; the defaults are the repository's build
// folders and /usr/bin/chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { readPng } from './png.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const native = process.env.RETRORAY_EXECUTABLE || path.join(root, 'build/retroray');
const site = process.env.RETRORAY_WEB || path.join(root, 'build-web/site');
const chromium = process.env.RETRORAY_CHROMIUM || '/usr/bin/chromium';
const scenesDir = path.join(root, 'scenes');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'retroray-web-test-'));

const kTimeout = 120000;

// --- The native program, for the pictures the page must show ---

// Runs the native program headless in a fresh copy of a folder (the example
// scenes) and returns the screenshot's pixels, that copy, and what it printed
// on standard error (run in that folder, so scenes are named as the page
// names them).
function nativeRun(name, args, script, from = scenesDir) {
  const dir = fs.mkdtempSync(path.join(work, `${name}-`));
  fs.cpSync(from, dir, { recursive: true });
  const shot = path.join(dir, 'screen.png');
  const options = ['--headless', '--dir', dir];
  if (script) {
    // A screenshot step shows the screen as a person sees it after the last
    // step, also when that step closed a field (held until the editor has
    // drawn again).
    fs.writeFileSync(path.join(dir, 'session.txt'), [...script, `screenshot ${shot}`].join('\n') + '\n');
    options.push('--script', path.join(dir, 'session.txt'));
  } else {
    options.push('--screenshot', shot);
  }
  const run = spawnSync(native, [...options, ...args], { cwd: dir, encoding: 'latin1' });
  assert.equal(run.status, 0, `native ${args.join(' ')}: ${run.stderr}`);
  return { image: readPng(fs.readFileSync(shot)), dir, stderr: run.stderr };
}

// --- Servers and the browser ---

// The page on a free port of 127.0.0.1, isolated (web workers) or not.
function startServer(isolated) {
  const args = [path.join(root, 'tools/serve-web.py'), site, '--port', '0', '--quiet'];
  if (!isolated) args.push('--no-isolation');
  const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`server ended with status ${code}`)));
    server.stdout.once('data', (data) => resolve({ server, url: data.toString().trim() }));
  });
}

let browser;
const servers = {};

before(async () => {
  for (const isolated of [true, false]) servers[isolated] = await startServer(isolated);
  // puppeteer adds --headless itself.
  // Without smooth scrolling: an arrow key on a page control scrolls the page,
  // and a scroll still running would move the screen under a click.
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-smooth-scrolling',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', `--user-data-dir=${path.join(work, 'profile')}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args,
    defaultViewport: { width: 1024, height: 860 },
  });
});

after(async () => {
  if (browser) await browser.close();
  for (const s of Object.values(servers)) {
    s.server.removeAllListeners('exit');
    s.server.kill();
  }
  fs.rmSync(work, { recursive: true, force: true });
});

// A page on the isolated server or the other one; on the other, the page's
// service worker (which would isolate it) is not there, as in a browser
// without service workers: the page runs on one thread. Without simd the
// browser is one whose WebAssembly has no SIMD as far as the page can tell:
// it refuses the page's probe (chromium itself always has SIMD). `modules`
// collects the WebAssembly files the page fetches.
async function openPage(isolated, query, { serviceWorker = false, simd = true } = {}) {
  const page = await browser.newPage();
  const problems = [];
  const modules = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('request', (r) => {
    const file = new URL(r.url()).pathname.split('/').pop();
    if (file.endsWith('.wasm')) modules.push(file);
  });
  if (!isolated && !serviceWorker) {
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(navigator, 'serviceWorker', { value: undefined });
    });
  }
  if (!simd) await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
  await page.goto(`${servers[isolated].url}index.html${query}`);
  return { page, problems, modules };
}

// Waits until the program waits for input with the screen in the given mode
// (640: the high-colour render, 320: the editor).
async function waitForInput(page, width) {
  await page.waitForFunction(
    (w) => window.Module && Module.waiting && Module.frame.width === w,
    { timeout: kTimeout, polling: 50 }, width);
}

const waitForState = (page, state) => page.waitForFunction(
  (s) => document.body.dataset.state === s, { timeout: kTimeout, polling: 50 }, state);

// The screen's pixels as the program made them (the frame the page scales
// onto the screen), as RGB.
async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const c = Module.frame;
    const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4) {
      rgb[j++] = rgba[i];
      rgb[j++] = rgba[i + 1];
      rgb[j++] = rgba[i + 2];
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    }
    return { width: c.width, height: c.height, base64: btoa(text) };
  });
  return { width, height, rgb: Buffer.from(base64, 'base64') };
}

// On a difference the page's picture is kept here, to look at.
const failures = path.join(os.tmpdir(), 'retroray-web-failures');

async function assertCanvasShows(page, expected, what) {
  const actual = await canvasPixels(page);
  try {
    assertSamePicture(actual, expected, what);
  } catch (e) {
    fs.mkdirSync(failures, { recursive: true });
    const file = path.join(failures, `${what.replace(/[^a-z0-9.]+/gi, '-')}.png`);
    const url = await page.evaluate(() => Module.frame.toDataURL('image/png'));
    fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
    e.message += ` (the page's picture: ${file})`;
    throw e;
  }
}

// Waits until the program waits for input showing `expected`; fails as
// assertCanvasShows does when it never does.
async function waitForPicture(page, expected, what) {
  const deadline = Date.now() + kTimeout / 4;
  while (Date.now() < deadline) {
    if (await page.evaluate(() => Module.waiting)) {
      const actual = await canvasPixels(page);
      if (actual.width === expected.width && actual.height === expected.height &&
          actual.rgb.equals(expected.rgb)) {
        return;
      }
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  await assertCanvasShows(page, expected, what);
}

function assertSamePicture(actual, expected, what) {
  assert.equal(`${actual.width}x${actual.height}`, `${expected.width}x${expected.height}`,
               `${what}: size`);
  let differing = 0, first = -1;
  for (let i = 0; i < expected.rgb.length; i += 3) {
    if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
        actual.rgb[i + 2] !== expected.rgb[i + 2]) {
      if (differing++ === 0) first = i / 3;
    }
  }
  const at = first < 0 ? '' : ` (the first at x=${first % expected.width}, ` +
      `y=${Math.floor(first / expected.width)}: page ${[...actual.rgb.subarray(3 * first, 3 * first + 3)]}` +
      `, native ${[...expected.rgb.subarray(3 * first, 3 * first + 3)]})`;
  assert.equal(differing, 0, `${what}: ${differing} pixels differ${at}`);
}

// A left click on pixel (x, y) of the 320x200 editor screen, through the
// browser's own mouse events.
async function clickPixel(page, x, y) {
  await page.$eval('#screen', (c) => c.scrollIntoView({ block: 'nearest' }));
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + ((x + 0.5) * box.width) / 320,
                         box.y + ((y + 0.5) * box.height) / 200);
}

// Sends input with act() and waits until the program has taken it (a field
// opened, typed keys read) and drawn itself: its third wait for input after
// the last of it was sent (the program waits many times while a long input
// is being typed). Input that comes while the program works is read by the
// next cycle, and after a field closes the editor draws itself one wait
// later. The waits are counted on the page: each time Module.waiting turns
// true.
async function step(page, act) {
  await page.evaluate(() => {
    if (!('waits' in Module)) {
      let waiting = Module.waiting;
      Module.waits = 0;
      Object.defineProperty(Module, 'waiting', {
        get: () => waiting,
        set: (v) => { if (v && !waiting) ++Module.waits; waiting = v; },
        configurable: true,
      });
    }
  });
  await act();
  const mark = await page.evaluate(() => Module.waits);
  await page.waitForFunction((m) => Module.waiting && Module.waits >= m + 3,
                             { timeout: kTimeout, polling: 20 }, mark);
}

// --- The tests ---

const scenes = ['glass.scn', 'textures.scn', 'bumps.scn', 'showcase.scn'];

// The three builds the page chooses from: web workers where it is isolated,
// one thread where not, and where the browser has no WebAssembly SIMD the
// build without it (one thread, even on an isolated page).
const builds = [
  { name: 'isolated page (web workers)', isolated: true, simd: true,
    module: 'retroray-threads.wasm' },
  { name: 'page without isolation (one thread)', isolated: false, simd: true,
    module: 'retroray.wasm' },
  { name: 'browser without WebAssembly SIMD (the build without it, one thread)', isolated: true,
    simd: false, module: 'retroray-nosimd.wasm' },
];

for (const { name, isolated, simd, module } of builds) {
  describe(name, () => {
    test('the page runs the build it should, and a key after the render ends the program',
         async () => {
      const { page, problems, modules } = await openPage(isolated, '?scene=glass.scn&nogui',
                                                         { simd });
      await waitForInput(page, 640);
      const state = await page.evaluate(() => ({ isolated: crossOriginIsolated,
                                                 threads: Module.threads }));
      assert.deepEqual(state, { isolated, threads: isolated && simd });
      assert.deepEqual(modules, [module]);
      if (!simd) assert.match(await page.$eval('#threads', (e) => e.textContent), /no SIMD/);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'picture');
      await page.keyboard.press('x');
      await waitForState(page, 'ended');
      assert.equal(await page.evaluate(() => Module.ended), 0);
      assert.match(await page.$eval('#status', (m) => m.textContent), /has ended/);
      // Not a dead end: Start again opens the editor on the same scene.
      await page.click('#restart');
      await waitForInput(page, 320);
      await waitForState(page, 'editor');
      await assertCanvasShows(page, nativeRun('again', ['glass.scn']).image, 'started again');
      assert.deepEqual(problems, []);
      await page.close();
    });

    for (const scene of scenes) {
      test(`${scene} renders as natively`, { timeout: kTimeout }, async () => {
        const expected = nativeRun(scene, [scene, 'nogui']).image;
        const { page, problems } = await openPage(isolated, `?scene=${scene}&nogui`, { simd });
        await waitForInput(page, 640);
        await assertCanvasShows(page, expected, scene);
        assert.deepEqual(problems, []);
        await page.close();
      });
    }

    // The stubbed probe only makes the page choose: that the chosen module
    // would load where SIMD is missing is read from the module itself, by
    // binaryen's validator (which comes with emscripten) with every feature
    // but SIMD; it refuses the module with SIMD.
    if (!simd) {
      test('the module has no SIMD instruction, and the one with SIMD is told apart', () => {
        for (const [file, loads] of [['retroray-nosimd.wasm', true], ['retroray.wasm', false]]) {
          const run = spawnSync('wasm-opt', ['--all-features', '--disable-simd',
                                             path.join(site, file), '-o', os.devNull],
                                { encoding: 'latin1', maxBuffer: 1 << 26 });
          assert.equal(run.error, undefined, `wasm-opt: ${run.error}`);
          assert.equal(run.status === 0, loads, `${file}: ${run.stderr.slice(0, 300)}`);
          if (!loads) assert.match(run.stderr, /SIMD/);
        }
      });
    }
  });
}

describe('editor session', () => {
  // A preview, closed with a key; Zcam set to -5, then Render; back in the
  // editor the first line is typed over and the scene saved as KEPT.SCN.
  const previewSteps = ['click 240 190'];
  const renderSteps = [...previewSteps, 'key x', 'click 40 29', 'type -5', 'key Enter',
                       'click 40 190'];
  const saveSteps = ['key Enter', 'click 4 60', 'key Down', 'key End', 'key Home', 'type kept x',
                     'key Backspace', 'click 240 21', 'type KEPT.SCN', 'key Enter'];

  test('keys and clicks give the native session\'s render and saved file, kept across a reload',
       { timeout: 3 * kTimeout }, async () => {
    const previewed = nativeRun('preview', ['glass.scn'], previewSteps).image;
    const rendered = nativeRun('render', ['glass.scn'], renderSteps).image;
    const saved = nativeRun('save', ['glass.scn'], [...renderSteps, ...saveSteps]);

    const { page, problems } = await openPage(true, '?scene=glass.scn');
    await waitForInput(page, 320);
    await clickPixel(page, 240, 190);
    // The preview waits for a key in the same mode as the editor: the picture
    // itself says when it is there.
    await waitForPicture(page, previewed, 'preview');
    await step(page, () => page.keyboard.press('x'));
    await step(page, () => clickPixel(page, 40, 29));
    await step(page, async () => {
      await page.keyboard.type('-5');
      await page.keyboard.press('Enter');
    });
    await clickPixel(page, 40, 190);
    await waitForInput(page, 640);
    await assertCanvasShows(page, rendered, 'render after the camera change');

    await page.keyboard.press('Enter');
    await waitForInput(page, 320);
    await step(page, () => clickPixel(page, 4, 60));
    await step(page, async () => {
      for (const key of ['ArrowDown', 'End', 'Home']) await page.keyboard.press(key);
      await page.keyboard.type('kept x');
      await page.keyboard.press('Backspace');
    });
    await step(page, () => clickPixel(page, 240, 21));
    await step(page, async () => {
      await page.keyboard.type('KEPT.SCN');
      await page.keyboard.press('Enter');
    });
    await assertCanvasShows(page, saved.image, 'editor after the save');
    await page.waitForFunction(() => Module.kept, { timeout: kTimeout, polling: 50 });

    // The two download buttons give the saved file and the screen as it is.
    const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const downloaded = async (name) => {
      const file = path.join(downloads, name);
      for (let i = 0; i < 200 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
      return fs.readFileSync(file);
    };
    assert.equal(await page.$eval('#download-saved', (b) => b.textContent), 'Download KEPT.SCN');
    await page.click('#download-saved');
    assert.deepEqual(await downloaded('KEPT.SCN'), fs.readFileSync(path.join(saved.dir, 'KEPT.SCN')));
    // The screenshot is named after the scene; in the editor's mode it has the
    // screen's 4:3 shape, every pixel 5 x 6, or the exact pixels when asked.
    await page.click('#download-screenshot');
    const shot = readPng(await downloaded('kept.png'));
    assert.equal(`${shot.width}x${shot.height}`, '1600x1200');
    const corner = { width: 320, height: 200, rgb: Buffer.alloc(320 * 200 * 3) };
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        shot.rgb.copy(corner.rgb, 3 * (320 * y + x), 3 * (1600 * 6 * y + 5 * x), 3 * (1600 * 6 * y + 5 * x) + 3);
      }
    }
    assertSamePicture(corner, saved.image, 'downloaded screenshot, 4:3');
    fs.rmSync(path.join(downloads, 'kept.png'));
    await page.click('#exact-screenshot');
    await page.click('#download-screenshot');
    assertSamePicture(readPng(await downloaded('kept.png')), saved.image, 'downloaded screenshot, exact');
    assert.deepEqual(problems, []);

    // A reload starts the program again on the kept folder.
    await page.goto(page.url().replace('glass.scn', 'kept.scn'));
    await waitForInput(page, 320);
    const kept = await page.evaluate(() => Array.from(Module.FS.readFile('/dos/KEPT.SCN')));
    assert.deepEqual(Buffer.from(kept), fs.readFileSync(path.join(saved.dir, 'KEPT.SCN')));
    // The user's file is the one opened, and the example scenes are beside it.
    await assertCanvasShows(page, nativeRun('kept', ['kept.scn'], [], saved.dir).image,
                      'editor on the kept file');
    const names = await page.evaluate(() => Module.FS.readdir('/dos'));
    assert.ok(names.includes('glass.scn'), names.join(' '));
    await page.close();
  });
});

describe('the page\'s own files and messages', () => {
  test('a scene opened with the file picker lands in the current folder and Loads by name',
       { timeout: kTimeout }, async () => {
    // A scene of the user's own: the glass scene without its first sphere.
    const own = path.join(work, 'mine.scn');
    fs.writeFileSync(own, fs.readFileSync(path.join(scenesDir, 'glass.scn'), 'latin1')
      .replace(/sphere/i, 'nothing'), 'latin1');
    const ownDir = fs.mkdtempSync(path.join(work, 'own-'));
    fs.copyFileSync(own, path.join(ownDir, 'mine.scn'));
    const expected = nativeRun('load', [], ['click 240 13', 'type mine.scn', 'key Enter'],
                               ownDir).image;

    const { page, problems } = await openPage(false, '');
    await waitForInput(page, 320);
    await (await page.$('#open-file')).uploadFile(own);
    await page.waitForFunction(() => Module.kept &&
      Module.FS.readdir('/dos').includes('mine.scn'), { timeout: kTimeout, polling: 50 });
    assert.match(await page.$eval('#message', (m) => m.textContent), /mine\.scn now in/);
    await step(page, () => clickPixel(page, 240, 13));
    await step(page, async () => {
      await page.keyboard.type('mine.scn');
      await page.keyboard.press('Enter');
    });
    await assertCanvasShows(page, expected, 'editor after loading the opened file');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a file dropped on the page lands in the current folder and is kept', async () => {
    const { page } = await openPage(false, '');
    await waitForInput(page, 320);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['sphere\r\nend\r\n'], 'dropped.scn'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
    });
    await page.waitForFunction(() => Module.kept &&
      Module.FS.readdir('/dos').includes('dropped.scn'), { timeout: kTimeout, polling: 50 });
    await page.reload();
    await waitForInput(page, 320);
    const text = await page.evaluate(() => Module.FS.readFile('/dos/dropped.scn', { encoding: 'utf8' }));
    assert.equal(text, 'sphere\r\nend\r\n');
    await page.close();
  });

  test('a missing texture ends the program with the file layer\'s message', async () => {
    const bad = path.join(work, 'badtex.scn');
    fs.writeFileSync(bad, 'sphere\nposition 0 0 10\nradius 2\ntexture nosuch\nend\n');
    const { page } = await openPage(false, '');
    await waitForInput(page, 320);
    await (await page.$('#open-file')).uploadFile(bad);
    await page.waitForFunction(() => Module.kept &&
      Module.FS.readdir('/dos').includes('badtex.scn'), { timeout: kTimeout, polling: 50 });
    await page.goto(page.url() + '?scene=badtex.scn&nogui');
    await page.waitForFunction(() => window.Module && Module.ended !== null, { timeout: kTimeout });
    assert.equal(await page.evaluate(() => Module.ended), 1);
    assert.match(await page.$eval('#output', (o) => o.textContent), /File not found: nosuch\.bsv/);
    assert.match(await page.$eval('#status', (m) => m.textContent), /status 1/);
    await page.close();
  });

  test('a file that is not a scene or an image is refused', async () => {
    const other = path.join(work, 'notes.txt');
    fs.writeFileSync(other, 'not a scene\n');
    const { page } = await openPage(false, '');
    await waitForInput(page, 320);
    await (await page.$('#open-file')).uploadFile(other);
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.match(await page.$eval('#message', (m) => m.textContent), /only \.scn scenes/);
    assert.equal(await page.evaluate(() => Module.FS.readdir('/dos').includes('notes.txt')), false);
    await page.close();
  });

  test('without IndexedDB the program still runs on the example scenes, and says saves go',
       async () => {
    const expected = nativeRun('no-keeping', ['glass.scn'], []).image;
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { value: undefined });
    });
    await page.goto(`${servers[false].url}index.html?scene=glass.scn`);
    await waitForInput(page, 320);
    await assertCanvasShows(page, expected, 'editor without IndexedDB');
    assert.match(await page.$eval('#message', (m) => m.textContent), /gone after a reload/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Site data blocked (a browser setting, some embedded windows): every
  // storage object throws at its first use. The page still runs, and a
  // service worker it could register does not reload it, as that reload
  // could not be remembered.
  test('with site data blocked the page runs on the examples, on one thread, and says saves go',
       async () => {
    const expected = nativeRun('blocked', ['glass.scn'], []).image;
    const page = await browser.newPage();
    // No service worker of an earlier test isolates the page.
    await page.goto(`${servers[false].url}favicon.svg`);
    await (await page.createCDPSession()).send('Storage.clearDataForOrigin', {
      origin: new URL(servers[false].url).origin, storageTypes: 'service_workers' });
    const problems = [];
    let loads = 0;
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('load', () => ++loads);
    await page.evaluateOnNewDocument(() => {
      for (const name of ['localStorage', 'sessionStorage', 'indexedDB']) {
        Object.defineProperty(window, name, {
          get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
        });
      }
      Object.defineProperty(navigator, 'serviceWorker', {
        value: { register: async () => ({}), ready: Promise.resolve({}) },
      });
    });
    await page.goto(`${servers[false].url}index.html?scene=glass.scn`);
    await waitForInput(page, 320);
    await assertCanvasShows(page, expected, 'editor with site data blocked');
    assert.match(await page.$eval('#message', (m) => m.textContent), /gone after a reload/);
    assert.match(await page.$eval('#threads', (t) => t.textContent), /one thread/);
    assert.equal(loads, 1);
    await page.click('#whole-scaling');
    assert.equal(await page.$eval('#whole-scaling', (c) => c.checked), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Some browsers fail to open IndexedDB now and then. A save after a failed
  // read must not write the empty folder over the files kept before.
  test('when the kept files cannot be read once, they are still there at the next visit',
       async () => {
    const file = path.join(work, 'keepme.scn');
    fs.writeFileSync(file, 'sphere\r\nend\r\n');
    const later = path.join(work, 'later.scn');
    fs.writeFileSync(later, 'plane\r\nend\r\n');
    const kept = (page) => page.evaluate(() => Module.FS.readdir('/kept'));

    let { page } = await openPage(false, '');
    await waitForInput(page, 320);
    await (await page.$('#open-file')).uploadFile(file);
    await page.waitForFunction(() => Module.kept && Module.FS.readdir('/kept').includes('keepme.scn'));
    await page.close();

    page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(navigator, 'serviceWorker', { value: undefined });
      const open = IDBFactory.prototype.open;
      let failed = false;
      IDBFactory.prototype.open = function (...args) {
        if (failed) return open.apply(this, args);
        failed = true;
        throw new DOMException('Connection to Indexed Database server lost.', 'UnknownError');
      };
    });
    await page.goto(`${servers[false].url}index.html`);
    await waitForInput(page, 320);
    const note = await page.$eval('#message', (m) => m.textContent);
    await (await page.$('#open-file')).uploadFile(later);
    await page.waitForFunction(() => Module.kept && Module.FS.readdir('/dos').includes('later.scn'));
    // Give a write to IndexedDB, were one started, the time to land.
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(problems, []);
    await page.close();

    ({ page } = await openPage(false, ''));
    await waitForInput(page, 320);
    const names = await kept(page);
    assert.ok(names.includes('keepme.scn'), names.join(' '));
    assert.ok(!names.includes('later.scn'), names.join(' '));
    assert.match(note, /kept files could not be read .*gone after a reload/);
    await page.close();
  });

  test('a browser without WebAssembly is told so', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(`${servers[false].url}index.html`);
    assert.match(await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent)),
                 /has no WebAssembly/);
    await page.close();
  });
});

describe('the page as a visitor meets it', () => {
  test('the front door: the editor on showcase.scn, a scene chosen, rendered, a click back',
       { timeout: 2 * kTimeout }, async () => {
    const { page, problems } = await openPage(true, '');
    await waitForState(page, 'editor');
    assert.equal(await page.$eval('h1', (h) => h.textContent), 'retroray');
    const choices = await page.$$eval('[data-scene]', (all) => all.map((e) => e.dataset.scene));
    assert.deepEqual(choices, fs.readdirSync(scenesDir).filter((n) => n.endsWith('.scn')).sort());
    await assertCanvasShows(page, nativeRun('door', ['showcase.scn']).image, 'the front door');

    // One click opens a scene in the editor, and the address says which.
    await page.click('[data-scene="glass.scn"] .scene-open');
    await page.waitForFunction(() => location.search === '?scene=glass.scn');
    await waitForPicture(page, nativeRun('chosen', ['glass.scn']).image, 'glass.scn chosen');
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'editor');
    // Its Render button renders it; a click on the picture goes back.
    await page.click('[data-scene="glass.scn"] .scene-render');
    await page.waitForFunction(() => location.search === '?scene=glass.scn&nogui');
    await waitForState(page, 'picture');
    await assertCanvasShows(page, nativeRun('door-render', ['glass.scn', 'nogui']).image,
                            'glass.scn rendered from the front door');
    assert.match(await page.$eval('#status', (s) => s.textContent), /^Done in [0-9.]+ s/);
    await clickPixel(page, 160, 100);
    await waitForState(page, 'ended');
    assert.equal(await page.$eval('#restart', (b) => b.offsetParent !== null), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the program\'s messages: a missing scene, and the warnings of a scene with a typo',
       { timeout: kTimeout }, async () => {
    const missing = nativeRun('missing', ['nosuch.scn', 'nogui']);
    const { page } = await openPage(false, '?scene=nosuch.scn&nogui');
    await waitForState(page, 'picture');
    assert.equal(await page.$eval('#output', (o) => o.textContent), missing.stderr);
    assert.match(missing.stderr, /nosuch\.scn: warning: scene file not found/);

    const typoDir = fs.mkdtempSync(path.join(work, 'typo-'));
    fs.writeFileSync(path.join(typoDir, 'typo.scn'),
                     'sphere\r\nposiiton 0 0 10\r\nradius 2\r\ncolor 1,5 0 0\r\nend\r\n');
    const warned = nativeRun('typo', ['typo.scn'], null, typoDir);
    assert.match(warned.stderr, /typo\.scn:2: warning: unknown property "posiiton"/);
    await page.goto(`${servers[false].url}index.html?scene=typo.scn`);
    await waitForState(page, 'editor');
    await (await page.$('#open-file')).uploadFile(path.join(typoDir, 'typo.scn'));
    await page.waitForFunction(() => Module.kept && Module.FS.readdir('/kept').includes('typo.scn'));
    await page.reload();
    await waitForState(page, 'editor');
    assert.equal(await page.$eval('#output', (o) => o.textContent), warned.stderr);
    await page.close();
  });

  test('Esc ends the program, Start again comes back, and Esc after an edit asks first',
       { timeout: kTimeout }, async () => {
    const { page, problems } = await openPage(true, '?scene=glass.scn');
    await waitForState(page, 'editor');
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended');
    await page.click('#restart');
    await waitForState(page, 'editor');
    // The text changed: Esc asks, "Keep editing" stays, "Leave" leaves.
    await step(page, () => page.keyboard.type('x'));
    await page.keyboard.press('Escape');
    await page.waitForSelector('#leave:not([hidden])');
    await step(page, () => page.click('#leave-no'));
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'editor');
    await assertCanvasShows(page, nativeRun('edited', ['glass.scn'], ['type x']).image,
                            'still editing after "Keep editing"');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#leave:not([hidden])');
    await page.click('#leave-yes');
    await waitForState(page, 'ended');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // The program reads "nogui" anywhere in its command line, a scene's name
  // too: the page says what the key after the picture will do.
  test('a scene word holding nogui renders, and the page says a key ends the program',
       { timeout: kTimeout }, async () => {
    for (const query of ['?scene=nogui', '?scene=NoGui.scn', '?scene=glass.scn&nogui']) {
      const { page, problems } = await openPage(true, query);
      await waitForState(page, 'picture');
      assert.match(await page.$eval('#status', (s) => s.textContent), /to end\.$/, query);
      await page.keyboard.press('Enter');
      await waitForState(page, 'ended');
      assert.deepEqual(problems, []);
      await page.close();
    }
  });

  test('a focused control takes its own keys; paste types into the editor',
       { timeout: kTimeout }, async () => {
    const { page, problems } = await openPage(true, '?scene=glass.scn');
    await waitForState(page, 'editor');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.focus('#whole-scaling');
    await page.keyboard.press('Space');
    assert.equal(await page.$eval('#whole-scaling', (c) => c.checked), true);
    await page.keyboard.press('Space');
    await page.focus('#share');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#share-box:not([hidden])');
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
    // None of these keys reach the program.
    await step(page, async () => {
      for (const key of ['ArrowDown', '/', "'", 'Backspace']) await page.keyboard.press(key);
    });
    await assertCanvasShows(page, nativeRun('untouched', ['glass.scn']).image, 'keys on controls');

    // A paste on the screen: its printable text typed, a line break as Enter.
    await step(page, () => clickPixel(page, 4, 60));
    await step(page, () => page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'sphere\r\nend\u0007');
      document.getElementById('screen').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    }));
    await assertCanvasShows(page, nativeRun('pasted', ['glass.scn'],
                                            ['click 4 60', 'type sphere', 'key Enter', 'type end']).image,
                            'pasted text');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the file panel: added, refused, renamed, deleted, kept; examples from the page',
       { timeout: 2 * kTimeout }, async () => {
    // The folder as a first visit finds it: nothing kept by the tests before.
    const blank = await browser.newPage();
    await blank.goto(`${servers[false].url}favicon.svg`);
    const cdp = await blank.createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: new URL(servers[false].url).origin,
                                                   storageTypes: 'indexeddb' });
    await blank.close();
    const { page, problems } = await openPage(false, '?scene=glass.scn');
    page.on('dialog', (d) => d.accept(d.type() === 'prompt' ? 'yours.scn' : undefined));
    await waitForState(page, 'editor');
    const files = fs.mkdtempSync(path.join(work, 'files-'));
    const write = (name, data) => {
      fs.writeFileSync(path.join(files, name), data);
      return path.join(files, name);
    };
    await (await page.$('#open-file')).uploadFile(
      write('mine.scn', 'sphere\r\nend\r\n'), write('longername.scn', 'sphere\r\n'),
      write('big.scn', 'x'.repeat(70000)), write('glass.scn', 'plane\r\nend\r\n'));
    const keptFiles = () => page.evaluate(() => Module.FS.readdir('/kept').filter((n) => n[0] !== '.'));
    await page.waitForFunction(() => Module.kept && Module.FS.readdir('/kept').length === 4);
    const note = await page.$eval('#message', (m) => m.textContent);
    assert.match(note, /longername\.scn: longer than a DOS name/);
    assert.match(note, /big\.scn: over 64 KB/);
    const kinds = async () => Object.fromEntries(await page.$$eval('#file-list tr[data-file]',
      (rows) => rows.map((r) => [r.dataset.file, r.querySelector('.file-kind').textContent])));
    let listed = await kinds();
    assert.match(listed['mine.scn'], /kept/);
    assert.match(listed['glass.scn'], /changed/);
    assert.equal(listed['shapes.scn'], 'example');
    assert.equal(listed['longername.scn'], undefined);

    // Renamed and deleted in the panel; only the user's files are kept, so
    // the examples come from the page at every visit.
    await page.click('tr[data-file="mine.scn"] button[data-action="rename"]');
    await page.click('tr[data-file="glass.scn"] button[data-action="delete"]');
    await page.waitForFunction(() => Module.kept);
    await page.reload();
    await waitForState(page, 'editor');
    listed = await kinds();
    assert.equal(listed['mine.scn'], undefined);
    assert.match(listed['yours.scn'], /kept/);
    assert.equal(listed['glass.scn'], 'example');
    assert.deepEqual(await keptFiles(), ['yours.scn']);
    const glass = await page.evaluate(() => Array.from(Module.FS.readFile('/dos/glass.scn')));
    assert.deepEqual(Buffer.from(glass), fs.readFileSync(path.join(scenesDir, 'glass.scn')));
    await page.click('tr[data-file="yours.scn"] button[data-action="delete"]');
    await page.waitForFunction(() => Module.kept);
    assert.deepEqual(await keptFiles(), []);

    // A save outside the folder is refused, and the page says why.
    await step(page, () => clickPixel(page, 240, 21));
    await page.keyboard.type('../up.scn');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.getElementById('message').hidden &&
      /not saved/.test(document.getElementById('message').textContent));
    assert.equal(await page.evaluate(() => Module.FS.readdir('/').includes('up.scn')), false);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a shared link holds the scene and renders the native picture; a damaged one says so',
       { timeout: 2 * kTimeout }, async () => {
    const { page, problems } = await openPage(true, '?scene=glass.scn');
    await waitForState(page, 'editor');
    await page.click('#share');
    await page.waitForSelector('#share-box:not([hidden])');
    const link = await page.$eval('#share-link', (a) => a.href);
    const match = /\/index\.html#s=([A-Za-z0-9_-]+)$/.exec(link);
    assert.ok(match, link);
    const bytes = zlib.inflateRawSync(Buffer.from(match[1], 'base64url'));
    assert.deepEqual(bytes, fs.readFileSync(path.join(scenesDir, 'glass.scn')));
    await page.close();

    const shared = await browser.newPage();
    shared.on('pageerror', (e) => problems.push(e.message));
    await shared.goto(`${link}&nogui`);
    await waitForState(shared, 'picture');
    await assertCanvasShows(shared, nativeRun('shared', ['glass.scn', 'nogui']).image, 'shared link');
    assert.equal(await shared.evaluate(() => Module.FS.readdir('/kept').includes('shared.scn')), false);
    // Start again opens the editor, and so does the address from then on.
    await shared.keyboard.press('Enter');
    await waitForState(shared, 'ended');
    await shared.click('#restart');
    await waitForState(shared, 'editor');
    assert.equal(await shared.evaluate(() => location.href), link);
    await shared.reload();
    await waitForState(shared, 'editor');
    await shared.close();

    // The link cut short: the page says so and opens the front door.
    const damaged = await browser.newPage();
    damaged.on('pageerror', (e) => problems.push(e.message));
    await damaged.goto(`${link.slice(0, link.indexOf('#s=') + 15)}`);
    await waitForState(damaged, 'editor');
    assert.match(await damaged.$eval('#message', (m) => m.textContent), /could not be read/);
    await assertCanvasShows(damaged, nativeRun('damaged', ['showcase.scn']).image, 'damaged link');
    assert.deepEqual(problems, []);
    await damaged.close();
  });

  // A scene's text is bytes of the DOS code page: Share of edited text puts
  // them in the link as they are, not as UTF-8 would turn them.
  test('Share of edited text keeps every byte of the scene', { timeout: kTimeout }, async () => {
    const own = path.join(work, 'accent.scn');
    const text = Buffer.concat([fs.readFileSync(path.join(scenesDir, 'glass.scn')),
                                Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x20, 0x82, 0x0d, 0x0a])]);
    fs.writeFileSync(own, text);
    const { page, problems } = await openPage(false, '');
    await waitForInput(page, 320);
    await (await page.$('#open-file')).uploadFile(own);
    await page.waitForFunction(() => Module.kept &&
      Module.FS.readdir('/dos').includes('accent.scn'), { timeout: kTimeout, polling: 50 });
    await step(page, () => clickPixel(page, 240, 13));
    await step(page, async () => {
      await page.keyboard.type('accent.scn');
      await page.keyboard.press('Enter');
    });
    // One character typed into the text: the link is made from the editor's text.
    await step(page, () => page.keyboard.type('x'));
    assert.equal(await page.evaluate(() => Module._retroray_unsaved_changes()), 1);
    await page.click('#share');
    await page.waitForSelector('#share-box:not([hidden])');
    const link = await page.$eval('#share-link', (a) => a.href);
    const match = /#s=([A-Za-z0-9_-]+)$/.exec(link);
    assert.ok(match, link);
    const bytes = zlib.inflateRawSync(Buffer.from(match[1], 'base64url'));
    assert.ok(bytes.includes(Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x20, 0x82])),
              bytes.toString('latin1'));
    assert.ok(!bytes.includes(Buffer.from([0xef, 0xbf, 0xbd])), 'no byte replaced');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // The camera is no part of the scene's text: a link carries it as
  // camera=, read as the native program reads --camera.
  test('a link\'s camera starts the picture there, Share keeps a moved camera, a bad one is said',
       { timeout: 2 * kTimeout }, async () => {
    const problems = [];
    const open = async (query) => {
      const page = await browser.newPage();
      page.on('pageerror', (e) => problems.push(e.message));
      await page.goto(query.startsWith('http') ? query : `${servers[true].url}index.html${query}`);
      return page;
    };
    let page = await open('?scene=glass.scn&camera=0,6,-4,16,0&nogui');
    await waitForState(page, 'picture');
    await assertCanvasShows(page, nativeRun('camera', ['--camera', '0', '6', '-4', '16', '0',
                                                       'glass.scn', 'nogui']).image,
                            'a link with a camera');
    await page.close();

    // Moved in the editor and shared: the link renders what the editor would.
    page = await open('?scene=glass.scn');
    await waitForState(page, 'editor');
    await step(page, () => clickPixel(page, 5, 12));
    await step(page, async () => {
      await page.keyboard.type('77');
      await page.keyboard.press('Enter');
    });
    await page.click('#share');
    await page.waitForSelector('#share-box:not([hidden])');
    const link = await page.$eval('#share-link', (a) => a.href);
    assert.match(link, /#s=[A-Za-z0-9_-]+&camera=77,0,0,0,0$/);
    await page.close();
    page = await open(`${link}&nogui`);
    await waitForState(page, 'picture');
    await assertCanvasShows(page, nativeRun('camera-shared', ['--camera', '77', '0', '0', '0', '0',
                                                              'glass.scn', 'nogui']).image,
                            'a shared link with a moved camera');
    await page.close();

    // A camera the native program would refuse: said, and the origin's picture.
    const origin = nativeRun('camera-bad', ['glass.scn', 'nogui']).image;
    for (const [camera, said] of [
      ['1,2,zz,0,0', /the link's camera: Z needs a number from -32768 to 32767, not "zz"/],
      ['1,2,3', /the link's camera: needs five numbers/],
      ['0,0,0,1.5,0', /the link's camera: XANG needs a whole number/],
      ['0,99999,0,0,0', /the link's camera: Y needs a number/],
      ['0,0,0,0,%3Cb%3E%1B', /YANG needs a whole number .*, not "<b>\\x1b"/],
    ]) {
      page = await open(`?scene=glass.scn&camera=${camera}&nogui`);
      await waitForState(page, 'picture');
      assert.match(await page.$eval('#output', (o) => o.textContent), said, camera);
      await assertCanvasShows(page, origin, `the bad camera ${camera}`);
      await page.close();
    }
    assert.deepEqual(problems, []);
  });

  test('the service worker isolates a page its server does not', { timeout: kTimeout }, async () => {
    const { page } = await openPage(false, '?scene=glass.scn', { serviceWorker: true });
    await page.waitForFunction(() => window.Module && document.body.dataset.state === 'editor',
                               { timeout: kTimeout, polling: 100 });
    assert.deepEqual(await page.evaluate(() => ({ isolated: crossOriginIsolated,
                                                  threads: Module.threads })),
                     { isolated: true, threads: true });
    await page.close();
  });

  // Two renders a visitor meets: Render clicked in the editor (the page has
  // had a moment, as a visitor reading it gives it), and a link's render as
  // the page opens, which also waits for the browser to make its fast code;
  // on the isolated page, and in the build for browsers without SIMD.
  test('the render time against the native program\'s, printed', { timeout: 2 * kTimeout },
       async (t) => {
    const median = (v) => v.sort((a, b) => a - b)[1];
    for (const scene of ['showcase.scn', 'glass.scn']) {
      const expected = nativeRun('timed', [scene, 'nogui']);
      const times = [];
      for (const simd of [true, false]) {
        const clicked = [];
        const opened = [];
        const build = simd ? '' : ' without SIMD';
        for (let i = 0; i < 3; ++i) {
          let { page } = await openPage(true, `?scene=${scene}`, { simd });
          await waitForState(page, 'editor');
          await new Promise((r) => setTimeout(r, 1000));
          await clickPixel(page, 40, 190);
          await waitForState(page, 'picture');
          clicked.push(await page.evaluate(() => Module.workTime));
          if (i === 0) {
            await assertCanvasShows(page, expected.image,
                                    `${scene}, rendered from the editor${build}`);
          }
          await page.close();
          ({ page } = await openPage(true, `?scene=${scene}&nogui`, { simd }));
          await waitForState(page, 'picture');
          opened.push(await page.evaluate(() => Module.workTime));
          if (i === 0) {
            await assertCanvasShows(page, expected.image, `${scene}, rendered as opened${build}`);
          }
          await page.close();
        }
        times.push({ build, clicked: median(clicked), opened: median(opened) });
      }
      // The whole native process, as a user runs it.
      const natives = [];
      const args = ['--headless', '--dir', expected.dir, '--screenshot',
                    path.join(expected.dir, 'timed.png'), scene, 'nogui'];
      for (let i = 0; i < 3; ++i) {
        const start = process.hrtime.bigint();
        execFileSync(native, args, { stdio: 'ignore' });
        natives.push(Number(process.hrtime.bigint() - start) / 1e6);
      }
      const whole = median(natives);
      const against = (ms) => `${ms.toFixed(0)} ms (${(ms / whole).toFixed(1)}x)`;
      const pages = times.map(({ build, clicked, opened }) =>
        `; page${build}, Render in the editor ${against(clicked)}, ` +
        `a link rendered as the page opens ${against(opened)}`);
      t.diagnostic(`render time ${scene}: native whole process ${whole.toFixed(0)} ms` +
                   pages.join(''));
    }
  });
});
