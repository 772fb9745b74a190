// Takes the README's picture of the web page: the system's headless chromium
// on the built page (build-web/site/, served here on 127.0.0.1) as a visitor
// first sees it, the scenes to choose from above the editor open on the
// showcase scene, the mouse over Render.
//   node tests/web/page_screenshot.mjs docs/web.png
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const out = path.resolve(process.argv[2] || 'web.png');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'retroray-page-'));

const server = spawn('python3', [path.join(root, 'tools/serve-web.py'),
                                 path.join(root, 'build-web/site'), '--port', '0', '--quiet'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(d.toString().trim())));
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args,
                                         defaultViewport: { width: 1024, height: 900 } });
try {
  const page = await browser.newPage();
  await page.goto(`${url}index.html`);
  await page.waitForFunction(() => document.body.dataset.state === 'editor' &&
                                   Array.from(document.images).every((i) => i.complete));
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.move(box.x + (44.5 * box.width) / 320, box.y + (190.5 * box.height) / 200);
  await new Promise((r) => setTimeout(r, 500));
  await page.screenshot({ path: out });
  console.log(out);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
