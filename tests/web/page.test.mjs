// The web page in a real browser: the system's headless chromium, driven
// through the DevTools protocol, renders example scenes and runs an editor
// session, and every picture must equal the native headless program's, pixel
// for pixel, with the renderers on web workers and on the page's one thread.
//
// RETRORAY_EXECUTABLE (the native program), RETRORAY_WEB (the built page) and
// RETRORAY_CHROMIUM may be given; the defaults are the repository's build
// folders and /usr/bin/chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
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
// scenes) and returns the screenshot's pixels and that copy.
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
  execFileSync(native, [...options, ...args], { stdio: ['ignore', 'ignore', 'inherit'] });
  return { image: readPng(fs.readFileSync(shot)), dir };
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
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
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

async function openPage(isolated, query) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(`${servers[isolated].url}index.html${query}`);
  return { page, problems };
}

// Waits until the program waits for input with the screen in the given mode
// (640: the high-colour render, 320: the editor).
async function waitForInput(page, width) {
  await page.waitForFunction(
    (w) => window.Module && Module.waiting && Module.canvas.width === w,
    { timeout: kTimeout, polling: 50 }, width);
}

// The canvas's pixels as RGB.
async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const c = Module.canvas;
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
    const url = await page.evaluate(() => Module.canvas.toDataURL('image/png'));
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
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + ((x + 0.5) * box.width) / 320,
                         box.y + ((y + 0.5) * box.height) / 200);
}

// Sends input with act() and waits until the program has taken it (a field
// opened, typed keys read) and drawn itself: its third wait for input after
// the send. Input that comes while the program works is read by the next
// cycle, and after a field closes the editor draws itself one wait later.
// The waits are counted on the page: each time Module.waiting turns true.
async function step(page, act) {
  const mark = await page.evaluate(() => {
    if (!('waits' in Module)) {
      let waiting = Module.waiting;
      Module.waits = 0;
      Object.defineProperty(Module, 'waiting', {
        get: () => waiting,
        set: (v) => { if (v && !waiting) ++Module.waits; waiting = v; },
        configurable: true,
      });
    }
    return Module.waits;
  });
  await act();
  await page.waitForFunction((m) => Module.waiting && Module.waits >= m + 3,
                             { timeout: kTimeout, polling: 20 }, mark);
}

// --- The tests ---

const scenes = ['glass.scn', 'textures.scn', 'bumps.scn', 'showcase.scn'];

for (const isolated of [true, false]) {
  describe(isolated ? 'isolated page (web workers)' : 'page without isolation (one thread)', () => {
    test('the page runs the build it should, and a key after the render ends the program',
         async () => {
      const { page, problems } = await openPage(isolated, '?scene=glass.scn&nogui');
      await waitForInput(page, 640);
      const state = await page.evaluate(() => ({ isolated: crossOriginIsolated,
                                                 threads: Module.threads }));
      assert.deepEqual(state, { isolated, threads: isolated });
      await page.keyboard.press('x');
      await page.waitForFunction(() => Module.ended !== null, { timeout: kTimeout });
      assert.equal(await page.evaluate(() => Module.ended), 0);
      assert.match(await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent)),
                   /has ended/);
      assert.deepEqual(problems, []);
      await page.close();
    });

    for (const scene of scenes) {
      test(`${scene} renders as natively`, { timeout: kTimeout }, async () => {
        const expected = nativeRun(scene, [scene, 'nogui']).image;
        const { page, problems } = await openPage(isolated, `?scene=${scene}&nogui`);
        await waitForInput(page, 640);
        await assertCanvasShows(page, expected, scene);
        assert.deepEqual(problems, []);
        await page.close();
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
    await page.click('#download-screenshot');
    const shot = readPng(await downloaded('retroray.png'));
    assertSamePicture(shot, saved.image, 'downloaded screenshot');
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
    assert.match(await page.$eval('#message', (m) => m.textContent), /status 1/);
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

  test('a browser without WebAssembly is told so', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(`${servers[false].url}index.html`);
    assert.match(await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent)),
                 /no WebAssembly/);
    await page.close();
  });
});
