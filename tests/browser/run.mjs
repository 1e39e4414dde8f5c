#!/usr/bin/env node
// Runs every *.test.mjs of this folder against the built page (build/web/page, or
// $QUELLMAR_WEB_PAGE) in headless Chromium. Each file exports
//   tests = [{name, run: async (ctx) => …, timeout?, serial?}]
// and each test gets a fresh browser context (its own storage and web locks) in ctx:
//   ctx.browser    the Chromium (puppeteer-core Browser)
//   ctx.context    the test's own BrowserContext
//   ctx.url        the page's address
//   ctx.server     the server's origin (http://127.0.0.1:port)
//   ctx.open({dpr, width, height, wait})   a new tab on the page, waiting for the game
//   ctx.assert     node:assert/strict
// Several tests run at a time, on one server and one browser: --jobs=N or
// $QUELLMAR_BROWSER_JOBS (default: 4, or fewer cores). A test marked serial runs alone,
// after the others. A test's timeout or a DevTools protocol error fails that test, and the
// others still run. Other arguments select tests whose "file: name" contains one of them.
// Exit status 1 when any test fails or none ran.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, openPage, pageFolder, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// A bound for a test that hangs, generous for a loaded machine: a test that passes ends as
// soon as it is done.
const defaultTimeout = 300000;
// Making and closing a test's context; these are no part of the test's own time.
const contextTimeout = 120000;

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no result after ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

function jobsWanted(args) {
  const given = args.find((a) => a.startsWith('--jobs='))?.slice('--jobs='.length) ??
    process.env.QUELLMAR_BROWSER_JOBS;
  if (given !== undefined && given !== '') {
    const n = Number(given);
    if (!Number.isInteger(n) || n < 1) throw new Error(`--jobs / QUELLMAR_BROWSER_JOBS: not a count: ${given}`);
    return n;
  }
  const cores = os.availableParallelism?.() ?? os.cpus().length;
  return Math.max(1, Math.min(4, cores));
}

// The browser, started again should it crash or stop answering, so that the tests after a
// lost browser still run.
function browserKeeper() {
  let chromium = null;
  let starting = null;
  return {
    async get() {
      if (chromium?.browser.connected) return chromium.browser;
      if (!starting) {
        const old = chromium;
        chromium = null;
        starting = (async () => {
          if (old) await old.close();
          chromium = await launch();
          return chromium.browser;
        })().finally(() => {
          starting = null;
        });
      }
      return starting;
    },
    async close() {
      await starting?.catch(() => {});
      await chromium?.close();
    },
  };
}

async function runOne({ title, test }, server, keeper) {
  const t0 = Date.now();
  const pages = [];
  let context = null;
  let error;
  try {
    const browser = await keeper.get();
    context = await withTimeout(browser.createBrowserContext(), contextTimeout, `${title}: a browser context`);
    const ctx = {
      browser,
      context,
      url: `${server.url}/index.html`,
      server: server.url,
      assert,
      async open(options) {
        const page = await openPage(context, ctx.url, options);
        pages.push(page);
        return page;
      },
    };
    await withTimeout(Promise.resolve().then(() => test.run(ctx)), test.timeout ?? defaultTimeout, title);
    const problems = pages.flatMap((p) => p.problems);
    if (problems.length) throw new Error(`the page reported:\n  ${problems.join('\n  ')}`);
  } catch (e) {
    error = e;
  }
  // Closing the context also ends whatever a timed-out test left waiting on it.
  if (context) await withTimeout(context.close(), contextTimeout, 'closing').catch(() => {});
  const ms = Date.now() - t0;
  if (error) {
    console.log(`FAIL ${title} (${ms} ms)\n${String(error.stack || error).replace(/^/gm, '    ')}`);
  } else {
    console.log(`ok   ${title} (${ms} ms)`);
  }
  return !error;
}

// Runs the tests, jobs at a time; the number that failed.
async function runPool(entries, jobs, run) {
  let next = 0;
  let failed = 0;
  const worker = async () => {
    while (next < entries.length) {
      const entry = entries[next++];
      if (!(await run(entry))) failed++;
    }
  };
  await Promise.all(Array.from({ length: Math.min(jobs, entries.length) }, worker));
  return failed;
}

async function main() {
  const args = process.argv.slice(2);
  const jobs = jobsWanted(args);
  const filters = args.filter((a) => !a.startsWith('--jobs='));
  const folder = pageFolder();
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`no page at ${folder}: build it with scripts/build-web.sh`);
    return 1;
  }
  const files = fs.readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort();
  const selected = [];
  for (const file of files) {
    const module = await import(pathToFileURL(path.join(here, file)).href);
    assert.ok(Array.isArray(module.tests), `${file} exports no tests array`);
    for (const test of module.tests) {
      const title = `${file.replace(/\.test\.mjs$/, '')}: ${test.name}`;
      if (filters.length === 0 || filters.some((f) => title.includes(f))) selected.push({ title, test });
    }
  }
  if (selected.length === 0) {
    console.error(`no browser test selected (${files.length} files)`);
    return 1;
  }

  const server = await serve({ '/': folder });
  const keeper = browserKeeper();
  const started = Date.now();
  let failed = 0;
  try {
    const run = (entry) => runOne(entry, server, keeper);
    failed += await runPool(selected.filter((e) => !e.test.serial), jobs, run);
    failed += await runPool(selected.filter((e) => e.test.serial), 1, run);
  } finally {
    await keeper.close();
    await server.close();
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`browser tests: ${selected.length - failed} passed, ${failed} failed, ${selected.length} run in ${seconds} s, ${jobs} at a time`);
  return failed ? 1 : 0;
}

main().then(
  (status) => process.exit(status),
  (error) => {
    console.error(error.stack || error);
    process.exit(1);
  },
);
