// The back end's contract suite (tests/conformance/ContractTest.cpp over WebHarness.cpp),
// built with Emscripten and run in the page's own back end, once at each device pixel ratio:
// passes when GoogleTest ends with status 0 having run and passed every case it found, and
// fails with GoogleTest's output otherwise. The suite's page is page/ of its build folder
// (build/web/tests/conformance/page beside build/web/page, or $QUELLMAR_WEB_CONFORMANCE).
import fs from 'node:fs';
import path from 'node:path';
import { openPage, pageFolder, serve } from './harness.mjs';

function suiteFolder() {
  return path.resolve(process.env.QUELLMAR_WEB_CONFORMANCE ||
                      path.join(pageFolder(), '..', 'tests', 'conformance', 'page'));
}

// What the suite's run left in the page's storage under its folders: the paths of the files
// in the page's IndexedDB database.
const leftInStorage = () =>
  new Promise((resolve, reject) => {
    const request = indexedDB.open('quellmar', 1);
    request.onupgradeneeded = () => {
      request.result.createObjectStore('files');
      request.result.createObjectStore('moved');
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const keys = db.transaction('files').objectStore('files').getAllKeys();
      keys.onsuccess = () => {
        db.close();
        resolve(keys.result.filter((key) => key.startsWith('/conformance-')));
      };
      keys.onerror = () => reject(keys.error);
    };
  });

async function runSuite(ctx, dpr, query = '') {
  const { assert } = ctx;
  const folder = suiteFolder();
  assert.ok(fs.existsSync(path.join(folder, 'conformance_web_tests.js')),
            `no contract suite in ${folder}: build it with cmake --build build/web`);
  const server = await serve({ '/': folder });
  try {
    const page = await openPage(ctx.context, `${server.url}/index.html${query}`, { dpr, wait: false });
    try {
      await page.waitForFunction(() => window.conformance.status !== null,
                                 { timeout: 240000, polling: 100 })
        .catch(() => {});
      const { lines, status } = await page.evaluate(() => window.conformance);
      const output = `GoogleTest's output:\n${lines.join('\n')}`;
      assert.equal(status, 0, `the suite ended with ${status ?? 'no status in 60 s'}\n${output}`);
      const ran = lines.map((l) => /^\[==========\] (\d+) tests? from .* ran\./.exec(l)).find(Boolean);
      const passed = lines.map((l) => /^\[  PASSED  \] (\d+) tests?\./.exec(l)).find(Boolean);
      assert.ok(ran && Number(ran[1]) > 0, `no case ran\n${output}`);
      assert.equal(passed?.[1], ran[1], `not every case passed\n${output}`);
      // exit() ends the program by throwing Emscripten's ExitStatus, which nothing catches after
      // a sleep: that one is the end, not a problem.
      assert.deepEqual(page.problems.filter((p) => p !== 'uncaught: ExitStatus'), [], output);
      // The files go after the program has ended, in the storage's own time.
      let left = await page.evaluate(leftInStorage);
      for (const end = Date.now() + 20000; left.length > 0 && Date.now() < end;) {
        await new Promise((done) => setTimeout(done, 100));
        left = await page.evaluate(leftInStorage);
      }
      assert.deepEqual(left, [], 'the suite left its files behind');
    } finally {
      await page.close().catch(() => {});
    }
  } finally {
    await server.close();
  }
}

export const tests = [
  { name: 'the back end contract at devicePixelRatio 1', run: (ctx) => runSuite(ctx, 1) },
  { name: 'the back end contract at devicePixelRatio 2', run: (ctx) => runSuite(ctx, 2) },
  // Alone, the tone is the first of a fresh page, whose output has not started yet.
  { name: 'the tone case alone, first after start-up',
    run: (ctx) => runSuite(ctx, 1, '?--gtest_filter=Contract.ATone*') },
];
