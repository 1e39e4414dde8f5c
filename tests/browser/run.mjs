#!/usr/bin/env node
// Runs every *.test.mjs of this folder against the built page (build/web/page, or
// $QUELLMAR_WEB_PAGE) in headless Chromium. Each file exports
//   tests = [{name, run: async (ctx) => …, timeout?}]
// and each test gets a fresh browser context (its own storage) in ctx:
//   ctx.browser    the Chromium (puppeteer-core Browser)
//   ctx.context    the test's own BrowserContext
//   ctx.url        the page's address
//   ctx.server     the server's origin (http://127.0.0.1:port)
//   ctx.open({dpr, width, height, wait})   a new tab on the page, waiting for the game
//   ctx.assert     node:assert/strict
// Arguments select tests whose "file: name" contains one of them. Exit status 1 when any
// test fails or none ran.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, openPage, pageFolder, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const defaultTimeout = 60000;

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no result after ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function main() {
  const filters = process.argv.slice(2);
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
  const chromium = await launch();
  const started = Date.now();
  let failed = 0;
  try {
    for (const { title, test } of selected) {
      const context = await chromium.browser.createBrowserContext();
      const pages = [];
      const ctx = {
        browser: chromium.browser,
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
      const t0 = Date.now();
      let error;
      try {
        await withTimeout(Promise.resolve().then(() => test.run(ctx)), test.timeout ?? defaultTimeout, title);
        const problems = pages.flatMap((p) => p.problems);
        if (problems.length) throw new Error(`the page reported:\n  ${problems.join('\n  ')}`);
      } catch (e) {
        error = e;
      }
      // Closing the context also ends whatever a timed-out test left waiting on it.
      await context.close().catch(() => {});
      const ms = Date.now() - t0;
      if (error) {
        failed++;
        console.log(`FAIL ${title} (${ms} ms)\n${String(error.stack || error).replace(/^/gm, '    ')}`);
      } else {
        console.log(`ok   ${title} (${ms} ms)`);
      }
    }
  } finally {
    await chromium.close();
    await server.close();
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`browser tests: ${selected.length - failed} passed, ${failed} failed, ${selected.length} run in ${seconds} s`);
  return failed ? 1 : 0;
}

main().then(
  (status) => process.exit(status),
  (error) => {
    console.error(error.stack || error);
    process.exit(1);
  },
);
