// The page as an installed app: after one visit its service worker plays it with the server
// stopped (Chromium's offline switch does not reach a worker's own fetches, so each test runs
// a server of its own and closes it); a new build served at the same origin replaces the
// whole set at the next visit with the network, never one build's script with the other's
// wasm, the scores kept; under a strict Content-Security-Policy it plays and saves with no
// violation; and Chromium finds it installable from any folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import { openPage, pageFolder, serve, waitForState } from './harness.mjs';
import { newGame, playToTheEnd, press, storedFile, topDialog } from './player.mjs';
import * as rules from './rules.mjs';

const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

// The set the built worker keeps: its version and the files' names.
function workerSet(folder) {
  const code = fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8');
  const version = /^const version = '([0-9a-f]+)';$/m.exec(code)?.[1];
  const files = [...code.matchAll(/^ {2}'([^']+)': '[0-9a-f]{64}',$/gm)].map((m) => m[1]).sort();
  return { version, files };
}

// Resolves once the worker of the set of version controls the page, every other set is
// gone, and the set holds every file of the build.
async function waitForSet(page, assert, { version, files }) {
  await page.waitForFunction(
    async (version) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const keys = await caches.keys();
      return Boolean(navigator.serviceWorker.controller) && registration?.active?.state === 'activated' &&
        !registration.installing && !registration.waiting && keys.length === 1 && keys[0] === `quellmar-${version}`;
    },
    { timeout: 60000, polling: 100 },
    version,
  );
  const kept = await page.evaluate(async (version) => {
    const cache = await caches.open(`quellmar-${version}`);
    return (await cache.keys()).map((r) => new URL(r.url).pathname.replace(/^.*\//, '')).sort();
  }, version);
  assert.deepEqual(kept, files, `the set of ${version}`);
}

// The dealt board played to the name entry of an empty table, the name typed and entered:
// the tables as stored.
async function playAnEntry(page, assert, name) {
  const game = await newGame(page, assert, 1);
  await playToTheEnd(page, assert, game);
  assert.deepEqual(await topDialog(page), { template: '138', caption: 'ハイスコア', role: 'dialog', count: 2 });
  await page.keyboard.type(name);
  await press(page, 'Enter');
  assert.equal((await topDialog(page)).template, '102', 'back at the board after the entry');
  const tables = [[[game.score, name]], [], []];
  const expected = rules.rankingFile(tables);
  assert.equal(await storedFile(page), expected, `ranking.txt after ${name}'s entry`);
  return tables;
}

async function reload(page) {
  await page.reload({ waitUntil: 'load' });
  await waitForState(page);
}

// The build a page runs: its script's mark and its wasm's (a custom section), both recorded
// as the page loads them; null where the build carries none.
async function markBuild(page) {
  await page.evaluateOnNewDocument(() => {
    window.wasmBuilds = [];
    const mark = (module) => {
      const section = WebAssembly.Module.customSections(module, 'quellmar-build')[0];
      window.wasmBuilds.push(section ? new TextDecoder().decode(section) : null);
      return module;
    };
    const { compile, compileStreaming } = WebAssembly;
    WebAssembly.compile = (...args) => compile(...args).then(mark);
    WebAssembly.compileStreaming = (...args) => compileStreaming(...args).then(mark);
  });
}
const buildOf = (page) => page.evaluate(() => ({ js: window.quellmarBuild ?? null, wasm: window.wasmBuilds }));

// A copy of the built site given another build's version, as scripts/web-version.py gives
// one (the tests also run from a copy of this folder, without the repository): the files'
// tags in index.html and the worker's version and sums.
function versionCopy(folder) {
  const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
  const file = (name) => path.join(folder, name);
  const names = fs.readdirSync(folder).filter((n) => n !== 'service-worker.js').sort();
  const sums = Object.fromEntries(names.map((n) => [n, sha256(fs.readFileSync(file(n)))]));
  const version = sha256(names.map((n) => `${n} ${sums[n]}\n`).join('')).slice(0, 16);
  const page = fs.readFileSync(file('index.html'), 'utf8').replace(/\?v=[0-9a-f]+"/g, `?v=${version}"`);
  fs.writeFileSync(file('index.html'), page);
  sums['index.html'] = sha256(page);
  const listing = names.map((n) => `\n  '${n}': '${sums[n]}',`).join('');
  const worker = fs.readFileSync(file('service-worker.js'), 'utf8')
    .replace(/^const version = '[0-9a-f]+';$/m, `const version = '${version}';`)
    .replace(/^const files = \{[^}]*\};$/m, `const files = {${listing}\n};`);
  fs.writeFileSync(file('service-worker.js'), worker);
}

// A copy of the built site marked as build mark: a line at the end of Quellmar.js and a
// custom section at the end of the wasm, versioned again.
function markedCopy(work, mark) {
  const folder = path.join(work, mark);
  fs.cpSync(pageFolder(), folder, { recursive: true });
  fs.appendFileSync(path.join(folder, 'Quellmar.js'), `\nwindow.quellmarBuild = ${JSON.stringify(mark)};\n`);
  const name = Buffer.from('quellmar-build');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  // Section id 0 (custom), its size as one LEB128 byte.
  fs.appendFileSync(path.join(folder, 'Quellmar.wasm'), Buffer.concat([Buffer.from([0, payload.length]), payload]));
  versionCopy(folder);
  return folder;
}

// A tab of context on url, marked and watched before the page's first script runs.
async function openMarked(context, url) {
  const page = await openPage(context, 'about:blank', { wait: false });
  await markBuild(page);
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) =>
      window.violations.push(`${e.effectiveDirective}: ${e.blockedURI || 'inline'} (${e.sourceFile}:${e.lineNumber})`));
  });
  await page.goto(url, { waitUntil: 'load' });
  await waitForState(page);
  return page;
}

export const tests = [
  {
    name: 'after one visit the page starts and plays a whole game with the server stopped, the scores kept',
    timeout: 240000,
    async run({ context, assert }) {
      const set = workerSet(pageFolder());
      assert.match(set.version ?? '', /^[0-9a-f]{16}$/, 'the built worker\'s version');
      assert.deepEqual(set.files, fs.readdirSync(pageFolder()).filter((n) => n !== 'service-worker.js').sort(),
        'the worker keeps every file of the site');
      const server = await serve({ '/': pageFolder() });
      const url = `${server.url}/index.html`;
      let page;
      try {
        page = await openMarked(context, url);
        await waitForSet(page, assert, set);
      } finally {
        await server.close();
      }
      // Nothing answers now but the worker.
      await assert.rejects(fetch(url), 'the stopped server answers');
      await reload(page);
      assert.ok(await page.evaluate(() => performance.getEntriesByType('navigation')[0].workerStart > 0),
        'the page came through the worker');
      const tables = await playAnEntry(page, assert, 'OFFLINE');
      await reload(page);
      assert.equal(await storedFile(page), rules.rankingFile(tables), 'the scores after another offline start');
      // The folder itself, where an installed app starts.
      await page.goto(`${server.url}/`, { waitUntil: 'load' });
      await waitForState(page);
      assert.equal(await storedFile(page), rules.rankingFile(tables), 'the scores at the start URL, offline');
      assert.deepEqual(page.problems, [], 'what the page reported');
    },
  },

  {
    name: 'a new build at the same origin: the next visit with the network plays it, so does the one after offline; the scores kept',
    timeout: 300000,
    async run({ context, assert }) {
      const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmar-offline.'));
      try {
        const one = markedCopy(work, 'one');
        const two = markedCopy(work, 'two');
        const [setOne, setTwo] = [workerSet(one), workerSet(two)];
        assert.notEqual(setOne.version, setTwo.version, 'a changed build has another version');
        let server = await serve({ '/': one });
        const port = Number(new URL(server.url).port);
        let page, tables;
        try {
          page = await openMarked(context, `${server.url}/index.html`);
          assert.deepEqual(await buildOf(page), { js: 'one', wasm: ['one'] }, 'the first visit');
          await waitForSet(page, assert, setOne);
          tables = await playAnEntry(page, assert, 'ONE');
        } finally {
          await server.close();
        }
        // The same origin again, now serving build two.
        server = await serve({ '/': two }, { port });
        try {
          await reload(page);
          assert.deepEqual(await buildOf(page), { js: 'two', wasm: ['two'] }, 'the visit with the network after the update');
          await waitForSet(page, assert, setTwo);
          assert.equal(await storedFile(page), rules.rankingFile(tables), 'the scores after the update');
        } finally {
          await server.close();
        }
        await reload(page);
        assert.deepEqual(await buildOf(page), { js: 'two', wasm: ['two'] }, 'the offline visit after the update');
        assert.equal(await storedFile(page), rules.rankingFile(tables), 'the scores offline after the update');
        assert.deepEqual(page.problems, [], 'what the page reported');
      } finally {
        fs.rmSync(work, { recursive: true, force: true });
      }
    },
  },

  {
    name: `under "${policy}" the page plays, saves and starts again with no violation`,
    timeout: 240000,
    async run({ context, assert }) {
      const server = await serve({ '/': pageFolder() }, { headers: { 'Content-Security-Policy': policy } });
      try {
        const page = await openMarked(context, `${server.url}/index.html`);
        const tables = await playAnEntry(page, assert, 'CSP');
        await reload(page);
        assert.equal(await storedFile(page), rules.rankingFile(tables), 'the scores after a reload');
        assert.deepEqual(await page.evaluate(() => window.violations), [], 'violations reported');
        assert.deepEqual(page.problems, [], 'what the page reported');
        // The policy holds: an inline script is refused, and reported.
        assert.equal(await page.evaluate(() => {
          const script = document.createElement('script');
          script.textContent = 'window.inlineRan = true;';
          document.head.append(script);
          return window.inlineRan ?? false;
        }), false, 'an inline script runs');
        await page.waitForFunction(() => window.violations.length > 0, { timeout: 10000 });
        assert.match((await page.evaluate(() => window.violations))[0], /^script-src-elem: inline/);
      } finally {
        await server.close();
      }
    },
  },

  {
    name: 'installable from a folder of the site: the manifest, its icons and the favicon at their sizes',
    timeout: 120000,
    async run({ browser, assert }) {
      const folder = '/games/quellmar/';
      const server = await serve({ [folder]: pageFolder() });
      // The browser's own profile: an incognito context (each test's) is never installable.
      // The origin is this test's own server, and its data goes with the test.
      let page;
      try {
        page = await openMarked(browser.defaultBrowserContext(), `${server.url}${folder}`);
        await waitForSet(page, assert, workerSet(pageFolder()));
        const cdp = await page.createCDPSession();
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'installability errors');
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, [], 'the manifest parsed');
        const data = JSON.parse(manifest.data);
        const at = (relative) => new URL(relative, manifest.url).href;
        assert.deepEqual(
          { name: data.name, short: data.short_name, display: data.display, start: at(data.start_url), scope: at(data.scope) },
          { name: 'Quellmar', short: 'Quellmar', display: 'standalone', start: `${server.url}${folder}`, scope: `${server.url}${folder}` });
        // Each image at the size it is named with: the manifest's and the page's icons.
        const named = [
          ...data.icons.map((icon) => [at(icon.src), icon.sizes]),
          ...(await page.$$eval('link[rel="icon"]', (links) => links.map((l) => [l.href, l.getAttribute('sizes')]))),
        ];
        assert.deepEqual(named.map(([, sizes]) => sizes).sort(), ['16x16', '192x192', '192x192', '32x32', '512x512']);
        const sizes = await page.evaluate(async (urls) => Promise.all(urls.map(async (u) => {
          const image = await createImageBitmap(await (await fetch(u)).blob());
          return `${image.width}x${image.height}`;
        })), named.map(([url]) => url));
        assert.deepEqual(sizes, named.map(([, s]) => s));
        assert.deepEqual(page.problems, [], 'what the page reported');
      } finally {
        if (page) {
          const cdp = await page.createCDPSession();
          await cdp.send('Storage.clearDataForOrigin', { origin: server.url, storageTypes: 'all' });
          await page.close();
        }
        await server.close();
      }
    },
  },
];
