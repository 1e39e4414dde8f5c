#!/usr/bin/env node
// The web build's figures, as ratios to their goals, in headless Chromium (the browser tests'
// launcher and server):
//   first paint   navigation to the first painted board, against bare.html (the page's
//                 stylesheet and fonts, one canvas rectangle), same run, medians of rounds:
//                 to the start of the first frame after the page first waits, and to that
//                 frame's end, once the page has laid it out and painted it
//   click         a real mouse press to the repainted board, against the tones the turn
//                 plays (their lengths read from game/Turn.cpp) + 3 ms
//   size          the page's files compressed (gzip -9, brotli 11), against 150 KB
// It prints; it fails only on an error, never on a figure.
//   node bench/web/bench.mjs [--rounds=N] [--clicks=N]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { launch, pageFolder, repoRoot, serve, waitForState } from '../../tests/browser/harness.mjs';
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

// The tones of a turn, as the game's code plays them: the first Beep on every press on the
// board, the second when the removal scores.
function turnTones() {
  const source = fs.readFileSync(path.join(repoRoot, 'game', 'Turn.cpp'), 'utf8');
  const beeps = [...source.matchAll(/Beep\(\s*(\d+)\s*,\s*(\d+)\s*\)/g)].map((m) => Number(m[2]));
  if (beeps.length !== 2) throw new Error(`game/Turn.cpp: ${beeps.length} Beep calls, not the two expected`);
  return { press: beeps[0], scoring: beeps[1] };
}

// In every page before its scripts: the times of the first frame after the page first waits
// for the player (the game once its board is painted, bare.html once its rectangle is), at
// its start and at its end. A frame's callbacks run before its layout and paint, which a page
// that measured its elements earlier has already paid; a message posted from there is
// handled once the frame has been laid out and painted, so the end counts both for both pages.
const firstPaintProbe = () => {
  // This runs before the document has its root element: the whole document is watched.
  const watch = new MutationObserver(() => {
    if (document.documentElement?.dataset.quellmar !== 'idle') return;
    watch.disconnect();
    // The bottom-left block's middle must hold a colour by then, or the time means nothing.
    const canvas = document.querySelector('canvas.paint');
    const dpr = window.devicePixelRatio;
    const p = canvas && canvas.getContext('2d').getImageData(38 * dpr, 329 * dpr, 1, 1).data;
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

async function firstPaint(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    await page.evaluateOnNewDocument(firstPaintProbe);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.quellmarFirstPaint !== undefined, { timeout: 30000 });
    if (!(await page.evaluate(() => window.quellmarPaintedAtIdle))) throw new Error(`${url}: no board painted when it first waited`);
    // Both times count from the navigation's start (performance.timeOrigin).
    return await page.evaluate(() => window.quellmarFirstPaint);
  } finally {
    await context.close();
  }
}

async function benchFirstPaint(browser, server) {
  const game = [];
  const bare = [];
  const report = (which) => {
    const g = median(game.map((t) => t[which]));
    const b = median(bare.map((t) => t[which]));
    const list = (times) => times.map((t) => t[which].toFixed(0)).join(' ');
    console.log(`first paint, frame ${which}: game ${ms(g)}, bare page ${ms(b)} (medians of ${rounds}; game ${list(game)}; bare ${list(bare)})`);
    console.log(`first paint ratio, frame ${which}: ${(g / b).toFixed(2)} x the bare page (goal <= 1.2)`);
  };
  const pages = [
    [`${server}/index.html`, game],
    [`${server}/bench/bare.html`, bare],
  ];
  await firstPaint(browser, pages[0][0]); // warm the browser's processes, not its caches
  for (let i = 0; i < rounds; i++) {
    // The order alternates, so neither page always goes first.
    for (const [url, times] of i % 2 ? [...pages].reverse() : pages) times.push(await firstPaint(browser, url));
  }
  report('start');
  report('end');
}

// A press through the browser's mouse on the bottom-left block until `clicks` turns have
// been timed: from the press event's time stamp to the board's repaint (the description the
// game refreshes after each paint) and to the frame that shows it.
async function benchClicks(browser, server, tones) {
  const context = await browser.createBrowserContext();
  try {
    // Not the tests' openPage: its watch of the page's console and responses adds about half a
    // millisecond to each press.
    const page = await context.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    await page.goto(`${server}/index.html`, { waitUntil: 'load' });
    await waitForState(page);
    await page.evaluate(() => {
      const canvas = document.querySelector('.dialog[data-template="102"] canvas.paint');
      window.quellmarTurns = [];
      let turn = null;
      canvas.addEventListener('mousedown', (e) => {
        turn = { pressed: e.timeStamp, handled: performance.now() };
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
    const origin = await page.$eval('.dialog[data-template="102"] .client', (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.left + el.clientLeft, y: r.top + el.clientTop };
    });
    const score = () => page.$eval('.dialog[data-template="102"] [data-id="1002"]', (el) => el.textContent);
    const timed = [];
    while (timed.length < clicks) {
      if ((await page.$$('.dialog')).length > 1) break; // the board is cleared: the entry is open
      const before = await score();
      const count = await page.evaluate(() => window.quellmarTurns.length);
      const { x, y } = rules.centreOf(1, 0, 0);
      await page.mouse.click(origin.x + x + 0.5, origin.y + y + 0.5);
      await waitForState(page, ['idle']);
      if ((await page.$$('.dialog')).length > 1) break; // the last block: entry, no repaint to time
      await page.waitForFunction((n) => window.quellmarTurns.length > n, { timeout: 10000 }, count);
      const turn = await page.evaluate(() => window.quellmarTurns[window.quellmarTurns.length - 1]);
      const scored = (await score()) !== before;
      timed.push({ ...turn, tones: tones.press + (scored ? tones.scoring : 0), count: scored ? 2 : 1 });
    }
    if (timed.length === 0) throw new Error('no turn was timed');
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
    for (const kind of [tones.press, tones.press + tones.scoring]) {
      const of = timed.filter((t) => t.tones === kind);
      if (of.length === 0) {
        console.log(`click, tones ${kind} ms: no such turn among ${timed.length}`);
        continue;
      }
      const repaint = median(of.map((t) => t.repainted - t.pressed));
      const frame = median(of.map((t) => t.frame - t.pressed));
      const handled = median(of.map((t) => t.handled - t.pressed));
      console.log(`click, tones ${kind} ms (${of.length} turns): press to handler ${ms(handled)}, to repainted board ${ms(repaint)}, to its frame ${ms(frame)} (medians)`);
      console.log(`click ratio, tones ${kind} ms: repaint ${(repaint / (kind + 3)).toFixed(2)} x (tones + 3 ms), frame ${(frame / (kind + 3)).toFixed(2)} x (goal <= 1)`);
      // Each tone waits for its end to leave the output: the design's floor adds its latency,
      // which for a Web Audio context is the graph's (baseLatency) and the device's
      // (outputLatency) one after the other.
      for (const [name, l] of [['output latency', latency.output], ['base + output latency', latency.base + latency.output]]) {
        const floor = kind + of[0].count * l + 3;
        console.log(`click ratio, tones ${kind} ms with ${of[0].count} x the ${name}: repaint ${(repaint / floor).toFixed(2)} x (${floor.toFixed(1)} ms)`);
      }
    }
    console.log(`audio output latency (${latency.own ? 'a context of the bench' : 'the game\'s context'}): base ${ms(latency.base)}, output ${ms(latency.output)}`);
  } finally {
    await context.close();
  }
}

function benchSize(folder) {
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  for (const name of fs.readdirSync(folder).sort()) {
    const bytes = fs.readFileSync(path.join(folder, name));
    const g = zlib.gzipSync(bytes, { level: 9 }).length;
    const b = zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }).length;
    console.log(`size: ${name}: ${bytes.length} bytes, gzip -9 ${g}, brotli ${b}`);
    raw += bytes.length;
    gzip += g;
    brotli += b;
  }
  console.log(`size: the page: ${raw} bytes, gzip -9 ${gzip}, brotli ${brotli}`);
  console.log(`size ratio: gzip -9 ${(gzip / sizeGoal).toFixed(2)} x 150 KB, brotli ${(brotli / sizeGoal).toFixed(2)} x 150 KB (1 KB = ${kilobyte} bytes; goal <= 1)`);
}

async function main() {
  const folder = pageFolder();
  if (!fs.existsSync(path.join(folder, 'index.html'))) throw new Error(`no page at ${folder}: run scripts/build-web.sh`);
  const tones = turnTones();
  benchSize(folder);
  const server = await serve({ '/': folder, '/bench/': here });
  const chromium = await launch();
  try {
    await benchFirstPaint(chromium.browser, server.url);
    await benchClicks(chromium.browser, server.url, tones);
  } finally {
    await chromium.close();
    await server.close();
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error.stack || error);
    process.exit(1);
  },
);
