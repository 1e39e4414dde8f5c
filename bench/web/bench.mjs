#!/usr/bin/env node
// The web build's figures, as ratios to their goals, in headless Chromium (the browser tests'
// launcher and server):
//   first paint   navigation to the first painted board, medians of rounds, to the start of
//                 the first frame after the page first waits and to that frame's end, once
//                 the page has laid it out and painted it, against a floor:
//                 desktop  1024x768, CPU as it is, against bare.html (the page's stylesheet
//                          and fonts, one canvas rectangle), and against the desktop's floor
//                          page as below
//                 phone    390x844 at DPR 3, mobile, touch, CPU slowed 4x, against a floor
//                          page: the built site's own files and the game's elements with a
//                          small wasm module of its own (floor.c) in place of the game's,
//                          loaded by the site's loader, painting the level-1 board's blocks
//   offline       on that phone, a second visit served by the service worker with the server
//                 stopped, against the first visit
//   click / tap   a real press to the repainted board, against the tones the turn plays
//                 (their lengths read from game/Turn.cpp) + the output's latency + 3 ms:
//                 the desktop's mouse, the phone's touch (Input.dispatchTouchEvent)
//   size          the page's files compressed (gzip -9, brotli 11), icons left out, against
//                 150 KB
// It prints; it fails only on an error, never on a figure.
//   node bench/web/bench.mjs [--rounds=N] [--clicks=N]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { launch, pageFolder, repoRoot, serve, waitForState } from '../../tests/browser/harness.mjs';
import { readBoard } from '../../tests/browser/player.mjs';
import * as rules from '../../tests/browser/rules.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const option = (name, fallback) => {
  const arg = process.argv.find((a) => a.startsWith(`--${name}=`));
  return arg ? Number(arg.split('=')[1]) : fallback;
};
const rounds = option('rounds', 9);
const clicks = option('clicks', 40);
const kilobyte = 1024;
const sizeGoal = 150 * kilobyte;

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (v) => `${v.toFixed(1)} ms`;
const within = (promise, time, what) => {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what}: not within ${time / 1000} s`)), time);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
};

// The two screens: the desktop's window, and a phone as DevTools emulates one (mobile, touch;
// cpu slows its processor that many times).
const desktop = { name: 'desktop 1024x768, mouse, CPU as it is', touch: false };
const phone = { name: 'phone 390x844 at DPR 3, touch', touch: true, width: 390, height: 844, dpr: 3, cpu: 1 };
const slowPhone = { ...phone, name: 'phone 390x844 at DPR 3, touch, CPU slowed 4x', cpu: 4 };

// Puts a new page of context on the device's screen; the page's DevTools session, for taps.
async function newPage(context, device) {
  const page = await context.newPage();
  const session = await page.createCDPSession();
  if (!device.touch) {
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    return { page, session };
  }
  await session.send('Emulation.setDeviceMetricsOverride', {
    width: device.width,
    height: device.height,
    deviceScaleFactor: device.dpr,
    mobile: true,
  });
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  if (device.cpu > 1) await session.send('Emulation.setCPUThrottlingRate', { rate: device.cpu });
  return { page, session };
}

// That the page sees the emulated phone, once it has loaded: a figure of the desktop's
// screen under the phone's name would mean nothing.
async function checkDevice(page, device) {
  if (!device.touch) return;
  const seen = await page.evaluate(() => ({
    dpr: window.devicePixelRatio,
    width: screen.width,
    coarse: matchMedia('(pointer: coarse)').matches,
    touch: navigator.maxTouchPoints,
  }));
  if (seen.dpr !== device.dpr || seen.width !== device.width || !seen.coarse || seen.touch < 1) {
    throw new Error(`the page does not see the ${device.name}: ${JSON.stringify(seen)}`);
  }
}

// The tones of a turn, as the game's code plays them: the first Beep on every press on the
// board, the second when the removal scores.
function turnTones() {
  const source = fs.readFileSync(path.join(repoRoot, 'game', 'Turn.cpp'), 'utf8');
  const beeps = [...source.matchAll(/Beep\(\s*(\d+)\s*,\s*(\d+)\s*\)/g)].map((m) => Number(m[2]));
  if (beeps.length !== 2) throw new Error(`game/Turn.cpp: ${beeps.length} Beep calls, not the two expected`);
  return { press: beeps[0], scoring: beeps[1] };
}

// In every page before its scripts: the times of the first frame after the page first waits
// for the player (the game once its board is painted, bare.html and the floor page once their
// blocks are), at its start and at its end. A frame's callbacks run before its layout and
// paint, which a page that measured its elements earlier has already paid; a message posted
// from there is handled once the frame has been laid out and painted, so the end counts both
// for every page.
const firstPaintProbe = () => {
  // This runs before the document has its root element: the whole document is watched.
  const watch = new MutationObserver(() => {
    if (document.documentElement?.dataset.quellmar !== 'idle') return;
    watch.disconnect();
    // The bottom-left block's middle must hold a colour by then, or the time means nothing.
    // The backing store is the 560-pixel client at the page's scale.
    const canvas = document.querySelector('canvas.paint');
    const k = canvas ? canvas.width / 560 : 1;
    const p = canvas && canvas.getContext('2d').getImageData(Math.floor(38 * k), Math.floor(329 * k), 1, 1).data;
    window.quellmarPaintedAtIdle = Boolean(p) && !(p[0] === p[1] && p[1] === p[2]);
    // The callback's own argument is the frame's start, which may precede the paint.
    requestAnimationFrame(() => {
      const start = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        window.quellmarFirstPaint = { start, end: performance.now() };
      };
      channel.port2.postMessage(0);
    });
  });
  watch.observe(document, { subtree: true, attributes: true, attributeFilter: ['data-quellmar'] });
};

// One visit of url in a new page of context; the times of its first painted board, from the
// navigation's start (performance.timeOrigin). The page stays open when keep is set.
async function firstPaintIn(context, url, device, keep = false) {
  const { page } = await newPage(context, device);
  await page.evaluateOnNewDocument(firstPaintProbe);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.quellmarFirstPaint !== undefined, { timeout: 60000 });
  await checkDevice(page, device);
  if (!(await page.evaluate(() => window.quellmarPaintedAtIdle))) throw new Error(`${url}: no board painted when it first waited`);
  const times = await page.evaluate(() => window.quellmarFirstPaint);
  if (!keep) await page.close();
  return { times, page };
}

async function firstPaint(browser, url, device) {
  const context = await browser.createBrowserContext();
  try {
    return (await firstPaintIn(context, url, device)).times;
  } finally {
    await context.close();
  }
}

// The game against a floor page on one device, the order alternating so that neither page
// always goes first.
async function benchFirstPaint(browser, device, game, floor) {
  const times = { game: [], floor: [] };
  await firstPaint(browser, game, device); // warm the browser's processes, not its caches
  for (let i = 0; i < rounds; i++) {
    const order = [['game', game], ['floor', floor]];
    for (const [which, url] of i % 2 ? order.reverse() : order) times[which].push(await firstPaint(browser, url, device));
  }
  const floorName = path.basename(new URL(floor).pathname) === 'bare.html' ? 'bare.html' : 'the floor page';
  console.log(`first paint on the ${device.name}: the game against ${floorName}`);
  for (const at of ['start', 'end']) {
    const g = median(times.game.map((t) => t[at]));
    const f = median(times.floor.map((t) => t[at]));
    const list = (of) => of.map((t) => t[at].toFixed(0)).join(' ');
    console.log(`  frame ${at}: game ${ms(g)}, ${floorName} ${ms(f)} (medians of ${rounds}; game ${list(times.game)}; ${floorName} ${list(times.floor)})`);
    console.log(`  first paint ratio (${device.touch ? 'phone, CPU 4x' : 'desktop'}, against ${floorName}), frame ${at}: ${(g / f).toFixed(2)} x ${floorName} (goal <= 1.2)`);
  }
}

// The floor pages, one per screen, in a temporary folder (removed at exit): copies of the
// built site (its index.html, its stylesheet, whatever loader its head names) with floor.c
// built by Emscripten as their Quellmar.js + Quellmar.wasm. The game's elements, as the game
// has made them on that screen (its canvas's backing store too), go into the floor's
// Quellmar.js as a pre-js, so that the floor lays out and draws what the game does apart
// from the program.
function floorFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmar-floor.'));
  process.once('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

const floorPath = (device) => `/${device.touch ? 'phone' : 'desktop'}/index.html`;

async function makeFloor(browser, site, server, device, folder) {
  const context = await browser.createBrowserContext();
  let taken;
  try {
    const { page } = await newPage(context, { ...device, cpu: 1 });
    await page.goto(`${server}/index.html`, { waitUntil: 'load' });
    await waitForState(page);
    taken = await page.evaluate(() => {
      const canvas = document.querySelector('.dialog[data-template="102"] canvas.paint');
      const p = canvas.getContext('2d').getImageData(0, 0, 1, 1).data;
      // Where the game put the logical pixels on the canvas's device pixels (a scaled page
      // rounds each edge from an offset), so that the floor paints the same pixels.
      const w = [...QuellmarUI.windows.values()].find((w) => w.canvas === canvas);
      const box = w && w.box ? { k: w.box.k, fx: w.box.fx, fy: w.box.fy } : null;
      return {
        parts: [...document.body.children].filter((el) => el.id).map((el) => [el.id, el.outerHTML]),
        background: p[0] | (p[1] << 8) | (p[2] << 16),
        box,
      };
    });
  } finally {
    await context.close();
  }
  const page = path.join(folder, device.touch ? 'phone' : 'desktop');
  fs.cpSync(site, page, { recursive: true, filter: (from) => !/^Quellmar\.(js|wasm)$/.test(path.basename(from)) });
  const pre = `${page}.pre.js`;
  fs.writeFileSync(pre, `Module.quellmarFloorBackground = ${taken.background};
Module.quellmarFloorBox = ${JSON.stringify(taken.box)};
${JSON.stringify(taken.parts)}.forEach(function (part) { document.getElementById(part[0]).outerHTML = part[1]; });
`);
  // Emscripten's JavaScript tools need Debian's node modules (acorn), as in build-web.sh.
  const env = { ...process.env, NODE_PATH: [process.env.NODE_PATH, '/usr/share/nodejs'].filter(Boolean).join(':') };
  execFileSync('emcc', [
    path.join(here, 'floor.c'), '-O2', '-Wall', '-Wextra', '-Wpedantic', '-Werror', '-sENVIRONMENT=web',
    '--pre-js', pre, '-o', path.join(page, 'Quellmar.js'),
  ], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  return page;
}

// That the floor paints what it stands for: the level-1 board's whole blocks in the game's
// colours over the game's background, exact to the device pixel.
async function checkFloor(browser, url, device) {
  const context = await browser.createBrowserContext();
  try {
    const { page } = await newPage(context, { ...device, cpu: 1 });
    await page.goto(url, { waitUntil: 'load' });
    await waitForState(page);
    const seen = await readBoard(page, 1);
    const left = seen.cells ? rules.blocksLeft({ cells: seen.cells }) : 0;
    const { columns, rows } = rules.boardSize(1);
    if (seen.faults.length || left !== columns * rows) {
      throw new Error(`the floor page does not paint a level-1 board (${left} blocks): ${seen.faults.join('; ')}`);
    }
  } finally {
    await context.close();
  }
}

// A point of the main dialog's client (its pixel x, y) on the screen as the browser's input
// takes it: the visual viewport's CSS pixels, through whatever scale the page gives the
// dialog. Off the visual viewport, the bench pans it into view first, as a player would.
async function screenPoint(page, x, y) {
  const where = () =>
    page.evaluate((x, y) => {
      const canvas = document.querySelector('.dialog[data-template="102"] canvas.paint');
      const r = canvas.getBoundingClientRect();
      const v = window.visualViewport;
      const point = {
        x: (r.left + (x * r.width) / canvas.offsetWidth - v.offsetLeft) * v.scale,
        y: (r.top + (y * r.height) / canvas.offsetHeight - v.offsetTop) * v.scale,
      };
      point.inside = point.x >= 0 && point.y >= 0 && point.x < v.width * v.scale && point.y < v.height * v.scale;
      return point;
    }, x, y);
  let point = await where();
  if (point.inside) return { ...point, panned: false };
  await page.evaluate(() => document.querySelector('.dialog[data-template="102"] canvas.paint')
    .scrollIntoView({ block: 'nearest', inline: 'start' }));
  point = await where();
  if (!point.inside) throw new Error(`client pixel ${x},${y} lies off the visual viewport at ${point.x},${point.y}`);
  return { ...point, panned: true };
}

// Presses on the bottom-left block until `clicks` turns have been timed: from the press's
// time stamp (its pointerdown) to the board's repaint (the description the game refreshes
// after each paint) and to the frame that shows it. The mouse on the desktop, a finger on
// the phone, each checked to land on the block.
async function benchPresses(browser, server, tones, device) {
  const context = await browser.createBrowserContext();
  const label = device.touch ? 'tap' : 'click';
  let panned = false;
  try {
    // Not the tests' openPage: its watch of the page's console and responses adds about half a
    // millisecond to each press.
    const { page, session } = await newPage(context, device);
    await page.goto(`${server}/index.html`, { waitUntil: 'load' });
    await waitForState(page);
    await checkDevice(page, device);
    await page.evaluate(() => {
      const canvas = document.querySelector('.dialog[data-template="102"] canvas.paint');
      window.quellmarTurns = [];
      let turn = null;
      canvas.addEventListener('pointerdown', (e) => {
        const r = canvas.getBoundingClientRect();
        turn = {
          pressed: e.timeStamp,
          handled: performance.now(),
          at: [(e.clientX - r.left) * (canvas.offsetWidth / r.width), (e.clientY - r.top) * (canvas.offsetHeight / r.height)],
          kind: e.pointerType,
        };
      }, true);
      // A finger's tap reaches a page that takes its presses at mousedown only after the
      // finger is lifted: the release's and the mousedown's times say how much of a tap's
      // time that is.
      canvas.addEventListener('pointerup', (e) => {
        if (turn && !turn.lifted) turn.lifted = e.timeStamp;
      }, true);
      canvas.addEventListener('mousedown', () => {
        if (turn && !turn.mouse) turn.mouse = performance.now();
      }, true);
      new MutationObserver(() => {
        if (!turn || turn.repainted) return;
        turn.repainted = performance.now();
        const done = turn;
        requestAnimationFrame(() => {
          done.frame = performance.now();
          window.quellmarTurns.push(done);
        });
      }).observe(canvas, { attributes: true, attributeFilter: ['aria-description'] });
    });
    const press = async (point) => {
      if (!device.touch) {
        await page.mouse.click(point.x, point.y);
        return;
      }
      await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: point.x, y: point.y }] });
      await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    const score = () => page.$eval('.dialog[data-template="102"] [data-id="1002"]', (el) => el.textContent);
    const timed = [];
    const block = rules.centreOf(1, 0, 0);
    while (timed.length < clicks) {
      if ((await page.$$('.dialog')).length > 1) break; // the board is cleared: the entry is open
      const before = await score();
      const count = await page.evaluate(() => window.quellmarTurns.length);
      const point = await screenPoint(page, block.x + 0.5, block.y + 0.5);
      panned ||= point.panned;
      await press(point);
      await waitForState(page, ['idle']);
      if ((await page.$$('.dialog')).length > 1) break; // the last block: entry, no repaint to time
      await page.waitForFunction((n) => window.quellmarTurns.length > n, { timeout: 10000 }, count);
      const turn = await page.evaluate(() => window.quellmarTurns[window.quellmarTurns.length - 1]);
      const wanted = device.touch ? 'touch' : 'mouse';
      if (turn.kind !== wanted || Math.floor(turn.at[0]) !== block.x || Math.floor(turn.at[1]) !== block.y) {
        throw new Error(`${label}: a ${turn.kind} press at client ${turn.at.map((v) => v.toFixed(1))}, not a ${wanted} press at ${block.x},${block.y}`);
      }
      const scored = (await score()) !== before;
      timed.push({ ...turn, tones: tones.press + (scored ? tones.scoring : 0), count: scored ? 2 : 1 });
    }
    if (timed.length === 0) throw new Error(`${label}: no turn was timed`);
    // The output's latency as the game's own audio context reports it once it runs (Module
    // .quellmarAudio, the web tones'); a context of the bench's own where there is none.
    const latency = await page.evaluate(async () => {
      let audio = window.Module?.quellmarAudio;
      const own = !audio;
      if (own) {
        audio = new AudioContext();
        await audio.resume().catch(() => {});
        await new Promise((done) => setTimeout(done, 200));
      }
      const l = { base: audio.baseLatency * 1000, output: (audio.outputLatency || 0) * 1000, own };
      if (own) await audio.close();
      return l;
    });
    console.log(`${label} on the ${device.name}${panned ? ' (the page was panned to show the block first)' : ''}:`);
    for (const kind of [tones.press, tones.press + tones.scoring]) {
      const of = timed.filter((t) => t.tones === kind);
      if (of.length === 0) {
        console.log(`  ${label}, tones ${kind} ms: no such turn among ${timed.length}`);
        continue;
      }
      const repaint = median(of.map((t) => t.repainted - t.pressed));
      const frame = median(of.map((t) => t.frame - t.pressed));
      const handled = median(of.map((t) => t.handled - t.pressed));
      const lifted = median(of.map((t) => t.lifted - t.pressed));
      // A page that takes a finger's press at pointerdown may cancel the mouse events after it.
      const pressedByMouse = of.filter((t) => t.mouse !== undefined);
      const mouse = pressedByMouse.length ? ms(median(pressedByMouse.map((t) => t.mouse - t.pressed))) : 'none';
      console.log(`  ${label}, tones ${kind} ms (${of.length} turns): press to handler ${ms(handled)}, to release ${ms(lifted)}, to mousedown ${mouse}, to repainted board ${ms(repaint)}, to its frame ${ms(frame)} (medians)`);
      console.log(`  ${label} ratio, tones ${kind} ms: repaint ${(repaint / (kind + 3)).toFixed(2)} x (tones + 3 ms), frame ${(frame / (kind + 3)).toFixed(2)} x`);
      // Each tone waits for its end to leave the output: the design's floor adds its latency,
      // which for a Web Audio context is the graph's (baseLatency) and the device's
      // (outputLatency) one after the other. The goal is the first of these ratios <= 1.
      for (const [name, l] of [['output latency', latency.output], ['base + output latency', latency.base + latency.output]]) {
        const floor = kind + of[0].count * l + 3;
        console.log(`  ${label} ratio, tones ${kind} ms with ${of[0].count} x the ${name}: repaint ${(repaint / floor).toFixed(2)} x (${floor.toFixed(1)} ms)${name === 'output latency' ? ' (goal <= 1)' : ''}`);
      }
    }
    console.log(`  audio output latency (${latency.own ? 'a context of the bench' : 'the game\'s context'}): base ${ms(latency.base)}, output ${ms(latency.output)}`);
  } finally {
    await context.close();
  }
}

// The server in front of a served folder that can be stopped at once: a server that only
// stops listening keeps the connections the browser holds open (some with no request yet),
// and a connection kept would let the second visit reach the network. Every connection goes
// through this relay, which ends them all.
async function stoppable(server) {
  const upstream = new URL(server.url);
  const sockets = new Set();
  const keep = (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => socket.destroy());
  };
  const relay = net.createServer((client) => {
    const to = net.connect(Number(upstream.port), upstream.hostname);
    keep(client);
    keep(to);
    client.pipe(to).pipe(client);
  });
  await new Promise((resolve, reject) => {
    relay.once('error', reject);
    relay.listen(0, '127.0.0.1', resolve);
  });
  return {
    url: `http://127.0.0.1:${relay.address().port}`,
    async stop() {
      const closed = new Promise((done) => relay.close(() => done()));
      for (const socket of sockets) socket.destroy();
      await closed;
      await server.close();
    },
  };
}

// A first visit with the server up, then, once its service worker is ready, a second visit
// in the same browser context with the server stopped: each round on a server of its own
// (a new origin, nothing kept from the round before).
async function benchOffline(browser, site, device) {
  const first = [];
  const second = [];
  console.log(`offline on the ${device.name}: a second visit served by the service worker, the server stopped, against the first visit (goal <= 1)`);
  for (let i = 0; i < rounds; i++) {
    const server = await stoppable(await serve({ '/': site }));
    let stopped = false;
    const context = await browser.createBrowserContext();
    try {
      const url = `${server.url}/index.html`;
      const visit = await firstPaintIn(context, url, device, true);
      // The page registers its worker when it likes: some time after its first paint.
      const registered = await visit.page.evaluate(async () => {
        if (!navigator.serviceWorker) return false;
        for (let wait = 0; wait < 50; wait++) {
          if ((await navigator.serviceWorker.getRegistrations()).length) return true;
          await new Promise((done) => setTimeout(done, 100));
        }
        return false;
      });
      if (!registered) {
        console.log('  no service worker: the page registered none within 5 s of its first board');
        return;
      }
      await within(visit.page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), 60000, 'the service worker ready');
      await visit.page.close();
      first.push(visit.times);
      stopped = true;
      await within(server.stop(), 30000, 'the server stopped');
      let again;
      try {
        again = await firstPaintIn(context, url, device, true);
      } catch (error) {
        console.log(`  the second visit did not start with the server stopped: ${error.message.split('\n')[0]}`);
        return;
      }
      if (!(await again.page.evaluate(() => Boolean(navigator.serviceWorker.controller)))) {
        console.log('  the second visit started with the server stopped, but no service worker controls it');
      }
      second.push(again.times);
    } finally {
      await context.close();
      if (!stopped) await server.stop();
    }
  }
  for (const at of ['start', 'end']) {
    const f = median(first.map((t) => t[at]));
    const s = median(second.map((t) => t[at]));
    const list = (of) => of.map((t) => t[at].toFixed(0)).join(' ');
    console.log(`  frame ${at}: second visit ${ms(s)}, first ${ms(f)} (medians of ${rounds}; second ${list(second)}; first ${list(first)})`);
    console.log(`  offline ratio, frame ${at}: ${(s / f).toFixed(2)} x the first visit (goal <= 1)`);
  }
}

// Every file of the site, its subfolders too, but the icons.
function benchSize(folder) {
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  const icons = [];
  const files = fs.readdirSync(folder, { recursive: true })
    .filter((name) => fs.statSync(path.join(folder, name)).isFile())
    .sort();
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(folder, name));
    if (/\.(png|ico)$/i.test(name)) {
      icons.push(`${name} ${bytes.length}`);
      continue;
    }
    const g = zlib.gzipSync(bytes, { level: 9 }).length;
    const b = zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }).length;
    console.log(`size: ${name}: ${bytes.length} bytes, gzip -9 ${g}, brotli ${b}`);
    raw += bytes.length;
    gzip += g;
    brotli += b;
  }
  console.log(`size: icons left out: ${icons.length ? icons.join(', ') : 'none'} (bytes)`);
  console.log(`size: the page: ${raw} bytes, gzip -9 ${gzip}, brotli ${brotli}`);
  console.log(`size ratio: gzip -9 ${(gzip / sizeGoal).toFixed(2)} x 150 KB (goal <= 1), brotli ${(brotli / sizeGoal).toFixed(2)} x 150 KB (1 KB = ${kilobyte} bytes)`);
}

async function main() {
  const folder = pageFolder();
  if (!fs.existsSync(path.join(folder, 'index.html'))) throw new Error(`no page at ${folder}: run scripts/build-web.sh`);
  const tones = turnTones();
  benchSize(folder);
  const server = await serve({ '/': folder, '/bench/': here });
  const chromium = await launch();
  let floorServer;
  try {
    const floors = floorFolder();
    const mounts = {};
    for (const device of [phone, desktop]) {
      const floor = await makeFloor(chromium.browser, folder, server.url, device, floors);
      mounts[`/${path.basename(floor)}/`] = floor;
    }
    floorServer = await serve(mounts);
    for (const device of [phone, desktop]) await checkFloor(chromium.browser, `${floorServer.url}${floorPath(device)}`, device);
    await benchFirstPaint(chromium.browser, desktop, `${server.url}/index.html`, `${server.url}/bench/bare.html`);
    await benchFirstPaint(chromium.browser, slowPhone, `${server.url}/index.html`, `${floorServer.url}${floorPath(phone)}`);
    // A floor of the same kind on the desktop, beside bare.html: how far apart the two are.
    await benchFirstPaint(chromium.browser, desktop, `${server.url}/index.html`, `${floorServer.url}${floorPath(desktop)}`);
    await benchOffline(chromium.browser, folder, slowPhone);
    await benchPresses(chromium.browser, server.url, tones, desktop);
    await benchPresses(chromium.browser, server.url, tones, phone);
  } finally {
    await chromium.close();
    await server.close();
    if (floorServer) await floorServer.close();
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error.stack || error);
    process.exit(1);
  },
);
