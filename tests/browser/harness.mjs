// What the browser tests and the web benchmarks share: a static server for the built page on
// 127.0.0.1, and Debian's Chromium, headless, started over the DevTools protocol with a
// profile of its own. No browser is ever downloaded: the executable is $CHROMIUM, else
// /usr/bin/chromium, else the first chromium on PATH.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');

// The folder that build-web.sh fills: index.html, Quellmar.js, Quellmar.wasm and the CSS.
export function pageFolder() {
  return path.resolve(process.env.QUELLMAR_WEB_PAGE || path.join(repoRoot, 'build', 'web', 'page'));
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/vnd.microsoft.icon',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves each folder of mounts ({'/': folder, '/bench/': other}) under its prefix, longest
// prefix first. Resolves to {url, close()} once it listens on a free port, or on port when
// given (the same origin again after an earlier server closed). headers are added to every
// answer (a Content-Security-Policy). close() also ends the browser's open connections, so
// that a closed server answers nothing at all.
export function serve(mounts, { port = 0, headers = {} } = {}) {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name;
    try {
      name = decodeURIComponent(url.pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const prefix = prefixes.find((p) => name.startsWith(p));
    if (!prefix || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(prefix ? 405 : 404).end();
      return;
    }
    const root = path.resolve(mounts[prefix]);
    let file = path.resolve(root, '.' + name.slice(prefix.length - 1));
    // Nothing outside the folder, whatever the path says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    if (name.endsWith('/')) file = path.join(file, 'index.html');
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-store',
        ...headers,
      });
      if (request.method === 'HEAD') response.end();
      else fs.createReadStream(file).pipe(response);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => {
          server.close(() => done());
          server.closeAllConnections();
        }),
      });
    });
  });
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  if (fs.existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no Chromium: install Debian\'s chromium or set CHROMIUM to its executable');
}

// A headless Chromium with a fresh profile. close() ends it and removes the profile.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmar-chromium.'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root; an ordinary user keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // Also when the process ends another way (an uncaught error, a signal that puppeteer
  // turns into an exit after it has ended the browser).
  const removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
  process.once('exit', removeProfile);
  // Without a runtime folder (a user without a session) Chromium's sound client makes one
  // in TMPDIR and leaves it; it gets one in the profile instead.
  let env = process.env;
  if (!process.env.XDG_RUNTIME_DIR) {
    const runtime = path.join(profile, 'runtime');
    fs.mkdirSync(runtime, { mode: 0o700 });
    env = { ...process.env, XDG_RUNTIME_DIR: runtime };
  }
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath(),
      headless: true,
      args,
      env,
      // The profile is ours; puppeteer adds no flags of its own that change the page.
      ignoreDefaultArgs: ['--user-data-dir'],
      // One DevTools call may take long on a loaded machine; the test's own timeout is longer.
      protocolTimeout: 180000,
    });
  } catch (error) {
    removeProfile();
    throw error;
  }
  return {
    browser,
    async close() {
      await browser.close().catch(() => {});
      removeProfile();
      process.off('exit', removeProfile);
    },
  };
}

// The page's own signal (document.documentElement.dataset.quellmar): 'idle' once it waits for
// the player with nothing queued, 'busy' while it works, 'ended' after the game has ended.
// The wait ends as soon as the state is reached; the bound is for a loaded machine.
export async function waitForState(page, states = ['idle'], timeout = 120000) {
  await page.waitForFunction(
    (wanted) => wanted.includes(document.documentElement.dataset.quellmar),
    { timeout, polling: 'mutation' },
    states,
  );
}

// Opens url in a new tab of context at the given devicePixelRatio, collecting what the page
// reports as errors; resolves once the game waits for the player (unless wait is false).
export async function openPage(context, url, { dpr = 1, width = 1024, height = 768, wait = true } = {}) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(`uncaught: ${error.message}`));
  page.on('console', (message) => {
    const text = message.text();
    // Emscripten reports an abort (a failed assertion, a trap) on the console.
    if (message.type() === 'error' || /Aborted\(|RuntimeError/.test(text)) {
      page.problems.push(`console.${message.type()}: ${text}`);
    }
  });
  page.on('requestfailed', (request) => page.problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) page.problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.setViewport({ width, height, deviceScaleFactor: dpr });
  await page.goto(url, { waitUntil: 'load' });
  if (wait) await waitForState(page);
  return page;
}
