// Takes the README's picture of the web page: the system's headless chromium
// on the built page (build-web/site/, served here on 127.0.0.1), the editor open on
// the showcase scene with the mouse over Render.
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
                                         defaultViewport: { width: 960, height: 860 } });
try {
  const page = await browser.newPage();
  await page.goto(`${url}index.html?scene=showcase.scn`);
  await page.waitForFunction(() => window.Module && Module.waiting && Module.canvas.width === 320);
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
