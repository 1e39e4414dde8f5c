// What a player does with the scores file in the page: ranking.txt downloaded through the
// page's button, one from a desktop build loaded in its place (and files that are not one
// refused), a second tab holding the file's lock while this one saves, and a save into full
// storage. Every file the browser downloads or the file chooser reads lives in a temporary
// folder of the test's own.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { waitForState } from './harness.mjs';
import {
  board,
  choose,
  clientOrigin,
  clickElement,
  expectMessageBox,
  newGame,
  playToTheEnd,
  press,
  rankingKey,
  scoreLine,
  storeFile,
  storedFile,
  textOf,
  topDialog,
} from './player.mjs';
import * as rules from './rules.mjs';

const section = '#ranking-file';
const saveButton = `${section} ::-p-aria([name="ranking.txt を保存"][role="button"])`;
const loadButton = `${section} ::-p-aria([name="ranking.txt を読み込む"][role="button"])`;
const entryDialog = '.dialog[data-template="138"]';
const readLimit = 1 << 20;
const kept = '保存済みのランキングはそのままです。';
// Rounds of two tabs saving at once, each playing two boards to their entries (a few seconds a
// round). Over the localStorage of earlier builds, where a tab could read its own stale copy of
// the file, 31 of 300 rounds lost an entry on this project's loaded test machine, so 60 rounds
// miss that fault about once in forty runs there; QUELLMAR_TWO_TAB_ROUNDS sets more.
const twoTabRounds = Number(process.env.QUELLMAR_TWO_TAB_ROUNDS || 60);
// The lines of the message a failed save shows.
const saveFailure = (reason) => ['ランキングファイルが書き込めません:/quellmar/ranking.txt', reason];

// --- CP932 text ---

// The browser's Shift_JIS decoder read backwards: the single bytes, then every double-byte
// pair, the first pair of a character winning and the NEC-selected rows (lead bytes ED and EE)
// left out, which is how Windows and glibc's CP932 choose among a character's codes.
const cp932 = (() => {
  const decoder = new TextDecoder('shift_jis', { fatal: true });
  const table = new Map();
  const add = (bytes) => {
    let text;
    try {
      text = decoder.decode(Uint8Array.from(bytes));
    } catch {
      return;
    }
    if (!table.has(text)) table.set(text, String.fromCharCode(...bytes));
  };
  for (let b = 0; b < 0x80; b++) add([b]);
  for (let b = 0xa1; b <= 0xdf; b++) add([b]);
  for (let lead = 0x81; lead <= 0xfc; lead++) {
    if ((lead > 0x9f && lead < 0xe0) || lead === 0xed || lead === 0xee) continue;
    for (let trail = 0x40; trail <= 0xfc; trail++) if (trail !== 0x7f) add([lead, trail]);
  }
  return table;
})();

// Text as CP932 bytes, one character per byte; a character CP932 lacks is a fault of the test.
function encode(text) {
  return [...text]
    .map((ch) => {
      const bytes = cp932.get(ch);
      if (bytes === undefined) throw new Error(`no CP932 code for ${JSON.stringify(ch)}`);
      return bytes;
    })
    .join('');
}

// The three tables of [score, name] as a desktop build writes them: CP932 names, CR LF.
const desktopFile = (tables) =>
  rules.rankingFile(tables.map((entries) => entries.map(([score, name]) => [score, encode(name)])));

// --- the page ---

// A folder of the test's own, removed with whatever is in it once body has run.
async function withFolder(body) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmar-files.'));
  try {
    return await body(folder);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const binary = (bytes) => Buffer.from(bytes).toString('latin1');

const result = (page) =>
  page.$eval(section, (s) => [s.dataset.result, s.querySelector('[role="status"]').textContent]);

// Stores bytes (a binary string, or null for no file) and loads the page again, so that the
// game starts with them as a player's earlier visit left them.
async function startWith(page, bytes) {
  await storeFile(page, bytes);
  await page.reload({ waitUntil: 'load' });
  await waitForState(page);
}

// The browser's downloads of the test's context, into a folder that each press names. press
// clicks the download button and waits for its answer; when a file is expected, also for that
// download to finish. begun counts every download that started, wanted or not.
async function downloads({ browser, context }) {
  const session = await browser.target().createCDPSession();
  const begun = [];
  const finished = new Map();
  const waiting = new Map();
  session.on('Browser.downloadWillBegin', (e) => begun.push(e));
  session.on('Browser.downloadProgress', (e) => {
    if (e.state === 'inProgress') return;
    finished.set(e.guid, e.state);
    waiting.get(e.guid)?.(e.state);
  });
  const ended = (guid) =>
    finished.has(guid)
      ? Promise.resolve(finished.get(guid))
      : new Promise((resolve) => waiting.set(guid, resolve));
  return {
    begun,
    async press(page, folder, expectFile) {
      await session.send('Browser.setDownloadBehavior', {
        behavior: 'allow',
        browserContextId: context.id,
        downloadPath: folder,
        eventsEnabled: true,
      });
      const before = begun.length;
      // The button answers once it has read the file from the storage.
      await page.$eval(section, (s) => delete s.dataset.result);
      await clickElement(page, saveButton);
      await page.waitForFunction((s) => document.querySelector(s).dataset.result, { polling: 'mutation' }, section);
      if (!expectFile) return null;
      if (begun.length === before) {
        await new Promise((resolve) => session.once('Browser.downloadWillBegin', resolve));
      }
      const started = begun[before];
      return { name: started.suggestedFilename, state: await ended(started.guid) };
    },
    close: () => session.detach().catch(() => {}),
  };
}

// Puts a file from disk through the page's load button and the browser's file chooser, as a
// player picks one; resolves to the section's result and status once the page has answered.
async function upload(page, file) {
  await page.$eval(section, (s) => delete s.dataset.result);
  const [chooser] = await Promise.all([page.waitForFileChooser(), clickElement(page, loadButton)]);
  await chooser.accept([file]);
  await page.waitForFunction(
    (s) => !['loading', undefined].includes(document.querySelector(s).dataset.result),
    { polling: 'mutation' },
    section,
  );
  return result(page);
}

// The high-score view of each level, as [rank, score, name] rows; the page is left on level 1.
async function highScores(page, assert) {
  const views = [];
  for (const level of [1, 2, 3]) {
    await choose(page, 'レベル', `レベル　${'１２３'[level - 1]}`);
    await choose(page, 'ファイル', 'ハイスコア...');
    assert.equal((await topDialog(page)).template, '138', `level ${level}: the high scores open`);
    assert.equal(await page.$eval(`${entryDialog} [data-id="1001"]`, (g) => g.textContent.trim()),
      `レベル ${level} のランキング`);
    views.push(await rowsOf(page));
    await press(page, 'Enter');
  }
  await choose(page, 'レベル', 'レベル　１');
  return views;
}

const rowsOf = (page) =>
  page.$$eval(`${entryDialog} [role="grid"] tbody tr`, (rows) =>
    rows.map((r) => [...r.cells].map((c) => c.textContent)));

// Plays level 1's board to its end; the entry dialog must be up then. line is the score line
// as the game before left it. Resolves to the game as the rules saw it.
async function playToEntry(page, assert, line = '') {
  const game = await newGame(page, assert, 1, line);
  await playToTheEnd(page, assert, game);
  assert.equal((await topDialog(page)).template, '138', 'the score earns a place');
  return game;
}

// Clears level 1's board as fast as the page takes presses: the largest group each time, as
// the rules play the board read at the start, every press sent at once (the page queues them
// and plays them in turn). The entry dialog must be up at the end. Resolves to the game.
async function clearQuickly(page, assert, line) {
  const game = await newGame(page, assert, 1, line);
  const { columns, rows } = rules.boardSize(1);
  const origin = await clientOrigin(page);
  const presses = [];
  while (rules.blocksLeft(game.board) > 0) {
    let best = null;
    for (let c = 0; c < columns; c++) {
      for (let r = 0; r < rows; r++) {
        const size = rules.group(game.board, c, r).length;
        if (size > 0 && (!best || size > best.size)) best = { c, r, size };
      }
    }
    const turn = rules.play(game.board, best.c, best.r);
    game.board = turn.board;
    game.score += turn.points;
    game.line = rules.scoreLine(game.line, game.score, turn.points);
    presses.push(rules.centreOf(1, best.c, best.r));
  }
  for (const { x, y } of presses) await page.mouse.click(origin.x + x + 0.5, origin.y + y + 0.5);
  await page.waitForSelector(`${entryDialog}:not([inert])`, { timeout: 60000 });
  await waitForState(page, ['idle'], 60000);
  assert.equal(await scoreLine(page), game.line, 'the score line at the end of the board');
  assert.equal((await topDialog(page)).template, '138', 'the score earns a place');
  return game;
}

// A tab of the page in a window of its own, as a player puts two side by side: a tab behind
// another in one window is hidden, and the browser slows its timers, tones included.
async function openInOwnWindow({ browser, context, url }) {
  const session = await browser.target().createCDPSession();
  const known = new Set(context.targets());
  try {
    await session.send('Target.createTarget', { url: 'about:blank', browserContextId: context.id, newWindow: true });
  } finally {
    await session.detach().catch(() => {});
  }
  const target = await context.waitForTarget((t) => t.type() === 'page' && !known.has(t));
  const page = await target.page();
  await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: 'load' });
  await waitForState(page);
  return page;
}

// Another tab of the page that holds the file's lock until window.releaseRanking() is called in it.
async function holdingTheLock(open) {
  const other = await open();
  await other.evaluate((key) => new Promise((held) => {
    navigator.locks.request(key, () => {
      held();
      return new Promise((release) => (window.releaseRanking = release));
    });
  }), rankingKey);
  return other;
}

// The table with entries entered in the order given, as the game places them: after every
// score at least as high.
function entered(entries) {
  const table = [];
  for (const [score, name] of entries) {
    const place = table.findIndex(([s]) => s < score);
    table.splice(place < 0 ? table.length : place, 0, [score, name]);
  }
  return table;
}

// --- fixtures ---

// A file of a desktop build: kanji, CP932's own rows (NEC's ①, IBM's 髙), half-width kana, an
// empty name, a level with no entries.
const fromDesktop = [
  [
    [98765, '山田太郎'],
    [4321, '髙橋①'],
    [16, 'ｸｴﾙﾏｰ'],
  ],
  [
    [2500, '鈴木　花子'],
    [36, ''],
  ],
  [],
];
const fromDesktopBytes = desktopFile(fromDesktop);
const shownRows = (tables) =>
  tables.map((entries) => entries.map(([score, name], i) => [String(i + 1), String(score), name]));

// A ranking file padded with spaces to length bytes: the size alone decides about it.
const padded = (length) => {
  const head = desktopFile([[[7, 'パッド']], [], []]);
  return head + ' '.repeat(length - head.length);
};

// --- the tests ---

export const tests = [
  {
    name: 'the download button: nothing stored, files it cannot read, and the stored bytes exactly as ranking.txt',
    // The browser reports every context's downloads to one session: none other at the time.
    serial: true,
    async run(ctx) {
      const { open, assert } = ctx;
      const page = await open();
      const browserDownloads = await downloads(ctx);
      try {
        await withFolder(async (root) => {
          let every = '';
          for (let b = 0; b < 256; b++) every += String.fromCharCode(b);
          // A file expected last, so that a download which a refusal started by mistake
          // shows up before it.
          const cases = [
            ['nothing stored', null, ['none', 'まだ保存されたランキングはありません。']],
            ['a desktop build\'s file', fromDesktopBytes, ['saved', 'ranking.txt を保存しました。']],
            ['a value that is no bytes', 'Level 1\r\n1\t5\t\u3042\r\n', ['unreadable', '保存されたランキングを読み出せません。']],
            ['a file over the read limit', padded(readLimit + 1), ['unreadable', '保存されたランキングを読み出せません。']],
            ['every byte value, the zero and CR LF included', every + '\r\n' + every, ['saved', 'ranking.txt を保存しました。']],
            ['a file at the read limit', padded(readLimit), ['saved', 'ranking.txt を保存しました。']],
          ];
          let files = 0;
          for (const [what, stored, said] of cases) {
            await startWith(page, stored);
            const folder = path.join(root, String(cases.findIndex(([w]) => w === what)));
            fs.mkdirSync(folder);
            const expectFile = said[0] === 'saved';
            const got = await browserDownloads.press(page, folder, expectFile);
            assert.deepEqual(await result(page), said, what);
            if (expectFile) {
              files++;
              assert.deepEqual(got, { name: 'ranking.txt', state: 'completed' }, what);
              assert.deepEqual(fs.readdirSync(folder), ['ranking.txt'], what);
              const bytes = fs.readFileSync(path.join(folder, 'ranking.txt'));
              assert.equal(bytes.length, stored.length, `${what}: the length`);
              assert.ok(binary(bytes) === stored, `${what}: the bytes as stored`);
            }
            assert.equal(browserDownloads.begun.length, files, `${what}: the downloads begun so far`);
            assert.equal(await storedFile(page), stored, `${what}: the download leaves the storage alone`);
          }
          for (const [i, [what, , [kind]]] of cases.entries()) {
            if (kind !== 'saved') assert.deepEqual(fs.readdirSync(path.join(root, String(i))), [], `${what}: no file`);
          }
        });
      } finally {
        await browserDownloads.close();
      }
    },
  },

  {
    name: 'loading a file: a desktop build\'s ranking.txt stored byte for byte and shown in the high scores; other files refused, the stored one kept',
    async run({ open, assert }) {
      const page = await open();
      const earlier = desktopFile([[[300, '前の記録']], [], []]);
      await startWith(page, earlier);
      await withFolder(async (folder) => {
        const png = await page.screenshot({ type: 'png' });
        const refused = [
          ['memo.txt', encode('買い物：牛乳\r\nレベル１\r\n')],
          ['level4.txt', desktopFile([[], [], []]).replace(/Level \d/g, 'Level 4')],
          ['board.png', binary(png)],
          ['empty.txt', ''],
          ['large.txt', padded(readLimit + 1)],
          ['zero.txt', fromDesktopBytes.replace(encode('山田'), encode('山') + '\0' + encode('田'))],
        ];
        for (const [name, bytes] of refused) {
          const file = path.join(folder, name);
          fs.writeFileSync(file, Buffer.from(bytes, 'latin1'));
          assert.deepEqual(await upload(page, file),
            ['refused', `${name} は ranking.txt として読み込めません。${kept}`], name);
          assert.ok((await storedFile(page)) === earlier, `${name}: the stored file is untouched`);
        }
        assert.deepEqual((await highScores(page, assert))[0], [['1', '300', '前の記録']],
          'the high scores still show the earlier file');

        const accepted = [
          ['limit.txt', padded(readLimit)],
          ['ranking.txt', fromDesktopBytes],
        ];
        for (const [name, bytes] of accepted) {
          const file = path.join(folder, name);
          fs.writeFileSync(file, Buffer.from(bytes, 'latin1'));
          assert.deepEqual(await upload(page, file),
            ['stored', `${name} を読み込みました。ハイスコアに表示されます。`], name);
          const stored = await storedFile(page);
          assert.equal(stored.length, bytes.length, `${name}: the length stored`);
          assert.ok(stored === bytes, `${name}: stored byte for byte`);
        }
      });
      assert.deepEqual(await highScores(page, assert), shownRows(fromDesktop));
      await page.reload({ waitUntil: 'load' });
      await waitForState(page);
      assert.deepEqual(await highScores(page, assert), shownRows(fromDesktop), 'after a reload');
      assert.equal(await storedFile(page), fromDesktopBytes, 'viewing the scores writes nothing');
    },
  },

  {
    name: 'a second tab holding the file\'s lock: the save waits for it, then holds that tab\'s entry and this one',
    // The browser reports every context's downloads to one session: none other at the time.
    serial: true,
    async run(ctx) {
      const { open, assert } = ctx;
      const page = await open();
      const game = await playToEntry(page, assert);
      await page.keyboard.type('一番目');

      // As another game's save does: it takes the lock, then writes its own entry.
      const other = await holdingTheLock(open);
      await page.keyboard.press('Enter');
      await other.waitForFunction(async (key) => {
        const { pending } = await navigator.locks.query();
        return pending.some((l) => l.name === key);
      }, { polling: 100, timeout: 120000 }, rankingKey);
      const others = desktopFile([[[2147483647, '別のタブ']], [], []]);
      await storeFile(other, others);
      assert.equal(await storedFile(page), others, 'nothing is written while the other tab holds the lock');
      assert.equal(await page.evaluate(() => document.documentElement.dataset.quellmar), 'busy',
        'the game waits for the lock');

      await other.evaluate(() => window.releaseRanking());
      await waitForState(page);
      await other.close();
      await page.bringToFront();
      assert.deepEqual(await topDialog(page), { template: '102', caption: 'Quellmar', role: 'dialog', count: 1 });
      const both = desktopFile([entered([[2147483647, '別のタブ'], [game.score, '一番目']]), [], []]);
      assert.equal(await storedFile(page), both, 'the saved file holds both entries');

      // And the file as downloaded is that file.
      const browserDownloads = await downloads(ctx);
      try {
        await withFolder(async (folder) => {
          assert.deepEqual(await browserDownloads.press(page, folder, true), { name: 'ranking.txt', state: 'completed' });
          assert.ok(binary(fs.readFileSync(path.join(folder, 'ranking.txt'))) === both, 'the download after a saved score');
        });
      } finally {
        await browserDownloads.close();
      }
    },
  },

  {
    name: 'two tabs pressing Enter on their entries at the same moment, round after round: every entry saved',
    timeout: 1800000,
    async run(ctx) {
      const { open, assert } = ctx;
      const tabs = [await open(), await openInOwnWindow(ctx)];
      const names = ['A', 'B'];
      const lines = ['', ''];
      const lost = [];
      for (let round = 1; round <= twoTabRounds; round++) {
        // Each round starts with no file, so that both scores take a place.
        await storeFile(tabs[0], null);
        const games = await Promise.all(tabs.map((tab, i) => clearQuickly(tab, assert, lines[i])));
        games.forEach((game, i) => (lines[i] = game.line));
        await Promise.all(tabs.map((tab, i) => tab.keyboard.type(`${names[i]}${round}`)));
        await Promise.all(tabs.map((tab) => tab.keyboard.press('Enter')));
        await Promise.all(tabs.map((tab) => waitForState(tab, ['idle', 'ended'], 60000)));
        for (const tab of tabs) {
          assert.deepEqual(await topDialog(tab), { template: '102', caption: 'Quellmar', role: 'dialog', count: 1 },
            `round ${round}: no message`);
        }
        const stored = await storedFile(tabs[0]);
        const both = [0, 1].map((first) => desktopFile([entered([
          [games[first].score, `${names[first]}${round}`],
          [games[1 - first].score, `${names[1 - first]}${round}`],
        ]), [], []]));
        if (!both.includes(stored)) lost.push(`round ${round}: ${JSON.stringify(stored)}`);
      }
      assert.deepEqual(lost, [], `entries lost in ${lost.length} of ${twoTabRounds} rounds`);
    },
  },

  {
    name: 'a second tab that keeps the file\'s lock: after 10 s the save gives up with its message, the file untouched and the entry still listed',
    async run({ open, assert }) {
      const page = await open();
      const earlier = desktopFile([[[300, '前の記録']], [], []]);
      await startWith(page, earlier);
      const game = await playToEntry(page, assert);
      await page.keyboard.type('待ちきれず');
      const other = await holdingTheLock(open);
      const pressed = Date.now();
      await page.keyboard.press('Enter');
      await page.waitForSelector('.messagebox', { timeout: 120000 });
      const waited = Date.now() - pressed;
      // At least the game's 10 s; the upper bound is far beyond it, for a loaded machine.
      assert.ok(waited >= 9500 && waited < 60000, `the save waited ${waited} ms for the lock`);
      await expectMessageBox(page, assert, saveFailure('ほかのQuellmarが保存を終えません。'));
      assert.ok((await storedFile(page)) === earlier, 'the stored file is unchanged');
      await press(page, 'Enter');
      await other.evaluate(() => window.releaseRanking());
      await other.close();
      await page.bringToFront();
      assert.deepEqual((await highScores(page, assert))[0],
        shownRows([entered([[300, '前の記録'], [game.score, '待ちきれず']])])[0], 'the entry is still listed');
    },
  },

  {
    name: 'a file loaded while another tab holds the file\'s lock: stored once that tab lets the lock go, never before',
    async run({ open, assert }) {
      const page = await open();
      const earlier = desktopFile([[[300, '前の記録']], [], []]);
      await startWith(page, earlier);
      const other = await holdingTheLock(open);
      await page.bringToFront();
      await withFolder(async (folder) => {
        const file = path.join(folder, 'ranking.txt');
        fs.writeFileSync(file, Buffer.from(fromDesktopBytes, 'latin1'));
        const loaded = upload(page, file);
        await page.waitForFunction((s) => document.querySelector(s).dataset.result === 'loading',
          { polling: 'mutation', timeout: 120000 }, section);
        await new Promise((done) => setTimeout(done, 500));
        assert.equal(await page.$eval(section, (s) => s.dataset.result), 'loading', 'the load waits for the lock');
        assert.ok((await storedFile(page)) === earlier, 'nothing is stored while the other tab holds the lock');
        await other.evaluate(() => window.releaseRanking());
        assert.deepEqual(await loaded, ['stored', 'ranking.txt を読み込みました。ハイスコアに表示されます。']);
      });
      assert.ok((await storedFile(page)) === fromDesktopBytes, 'stored byte for byte');
      await other.close();
    },
  },

  {
    name: 'an earlier build\'s file in localStorage: moved over byte for byte at the first start, once, and kept by the saves after',
    timeout: 180000,
    async run({ open, assert }) {
      const page = await open();
      const legacy = (v) => page.evaluate((k, v) => (v === undefined ? localStorage.getItem(k) : localStorage.setItem(k, v)), rankingKey, v);
      await legacy(fromDesktopBytes);
      await page.reload({ waitUntil: 'load' });
      await waitForState(page);
      assert.ok((await storedFile(page)) === fromDesktopBytes, 'moved byte for byte at start-up');
      const marker = await legacy();
      assert.ok(marker !== fromDesktopBytes && [...marker].some((c) => c.charCodeAt(0) > 255),
        `the earlier build\'s value is left as one it cannot read, so it saves over nothing: ${JSON.stringify(marker)}`);
      assert.deepEqual(await highScores(page, assert), shownRows(fromDesktop));

      const first = await playToEntry(page, assert);
      await page.keyboard.type('移行後');
      await press(page, 'Enter');
      assert.equal((await topDialog(page)).count, 1, 'no message');
      const afterFirst = desktopFile([entered([...fromDesktop[0], [first.score, '移行後']]), fromDesktop[1], []]);
      assert.equal(await storedFile(page), afterFirst, 'the save holds the moved file and the entry');

      // A tab whose copy of localStorage still holds the value from before the move: the same
      // value is not moved a second time over the newer file.
      await legacy(fromDesktopBytes);
      const second = await playToEntry(page, assert, first.line);
      await page.keyboard.type('二回目');
      await press(page, 'Enter');
      const afterSecond = desktopFile([entered([...fromDesktop[0], [first.score, '移行後'], [second.score, '二回目']]), fromDesktop[1], []]);
      assert.equal(await storedFile(page), afterSecond, 'the value moved once is not moved again');

      // A new value there is a file that a tab of an earlier build wrote since (its load
      // button): moved over under the lock before the next save reads, so the save holds it.
      const others = desktopFile([[[77777, '古いタブ']], [], []]);
      await legacy(others);
      const third = await playToEntry(page, assert, second.line);
      await page.keyboard.type('三回目');
      await press(page, 'Enter');
      assert.equal(await storedFile(page), desktopFile([entered([[77777, '古いタブ'], [third.score, '三回目']]), [], []]),
        'the earlier build\'s new file and the entry');
      assert.equal(await legacy(), marker, 'left unreadable to the earlier build again');
      await page.reload({ waitUntil: 'load' });
      await waitForState(page);
      assert.deepEqual((await highScores(page, assert))[0],
        shownRows([entered([[77777, '古いタブ'], [third.score, '三回目']])])[0], 'after a reload');
    },
  },

  {
    name: 'a browser that keeps no data for the page: the save\'s message names it, the entry stays listed, and the page\'s buttons say so',
    timeout: 240000,
    async run({ open, assert }) {
      // As Chromium refuses a page whose site data the player blocks: a SecurityError from
      // the lock request and from opening the database; and a browser with no IndexedDB.
      const refusals = [
        ['locks and IndexedDB refused', `(() => {
          const refuse = () => { throw new DOMException('The user denied permission', 'SecurityError'); };
          IDBFactory.prototype.open = refuse;
          LockManager.prototype.request = () => Promise.reject(new DOMException('The user denied permission', 'SecurityError'));
        })()`],
        ['IndexedDB refused alone', `IDBFactory.prototype.open = () => { throw new DOMException('denied', 'SecurityError'); };`],
        ['no IndexedDB', `Object.defineProperty(window, 'indexedDB', { value: undefined });`],
      ];
      for (const [what, script] of refusals) {
        const page = await open();
        await page.evaluateOnNewDocument(script);
        await page.reload({ waitUntil: 'load' });
        await waitForState(page);
        const game = await playToEntry(page, assert);
        await page.keyboard.type('保存なし');
        await press(page, 'Enter');
        await expectMessageBox(page, assert, saveFailure('このブラウザーはこのページのデータを保存しません。'));
        await press(page, 'Enter');
        assert.deepEqual((await highScores(page, assert))[0], shownRows([[[game.score, '保存なし']]])[0],
          `${what}: the entry is still listed`);
        await page.$eval(section, (s) => delete s.dataset.result);
        await clickElement(page, saveButton);
        await page.waitForFunction((s) => document.querySelector(s).dataset.result, { polling: 'mutation' }, section);
        assert.deepEqual(await result(page), ['none', 'まだ保存されたランキングはありません。'], `${what}: the download`);
        await withFolder(async (folder) => {
          const file = path.join(folder, 'ranking.txt');
          fs.writeFileSync(file, Buffer.from(fromDesktopBytes, 'latin1'));
          assert.deepEqual(await upload(page, file),
            ['blocked', `このブラウザーはこのページのデータを保存しません。${kept}`], `${what}: the load`);
        });
        await page.close();
      }
    },
  },

  {
    name: 'a save into full storage: the message box, the stored file unchanged, and the entry saved with the next one once there is room',
    async run({ open, assert }) {
      const page = await open();
      const earlier = desktopFile([[], [[2500, '鈴木　花子']], []]);
      await startWith(page, earlier);
      const first = await playToEntry(page, assert);
      await page.keyboard.type('満杯');
      // Storage full as Chromium reports it: the transaction that puts a record aborts with a
      // QuotaExceededError. (A headless context's quota is the disk's, and DevTools' quota
      // override does not reach a context of its own.)
      await page.evaluate(() => {
        const put = IDBObjectStore.prototype.put;
        window.storageFull = true;
        IDBObjectStore.prototype.put = function (...args) {
          const request = put.apply(this, args);
          if (window.storageFull) {
            const tx = this.transaction;
            Object.defineProperty(tx, 'error', { value: new DOMException('Quota exceeded', 'QuotaExceededError') });
            tx.abort();
          }
          return request;
        };
      });
      await press(page, 'Enter');
      await expectMessageBox(page, assert, saveFailure('ディスクの空き容量が足りません。'));
      assert.ok((await storedFile(page)) === earlier, 'the stored file is unchanged');
      await press(page, 'Enter');
      assert.equal((await topDialog(page)).count, 1);

      await page.evaluate(() => (window.storageFull = false));
      const second = await playToEntry(page, assert, first.line);
      const table = entered([[first.score, '満杯'], [second.score, '次']]);
      const unsaved = entered([[first.score, '満杯']]);
      assert.deepEqual(await rowsOf(page), shownRows([unsaved])[0], 'the entry not saved is still listed');
      await page.keyboard.type('次');
      await press(page, 'Enter');
      assert.equal((await topDialog(page)).count, 1, 'no message this time');
      assert.equal(await storedFile(page), desktopFile([table, [[2500, '鈴木　花子']], []]));
      assert.equal(rules.blocksLeft(await board(page, 1, assert)), 240, 'a new board is dealt');
      assert.equal(await textOf(page, '.dialog[data-template="102"] [data-id="1002"]'), second.line);
    },
  },

  {
    name: 'a stored file unreadable at start-up: the save refused, the file untouched; once the player loads a file in its place, the next save holds it and both entries',
    async run({ open, assert }) {
      const page = await open();
      const unreadable = 'Level 1\r\n1\t5\t\u3042\r\n';
      await startWith(page, unreadable);
      const first = await playToEntry(page, assert);
      await page.keyboard.type('読めず');
      await press(page, 'Enter');
      await expectMessageBox(page, assert, saveFailure('起動時に読み込めなかったため、上書きしません。'));
      await press(page, 'Enter');
      assert.ok((await storedFile(page)) === unreadable, 'the file it could not read is untouched');

      const players = desktopFile([[[90000, '持ち込み']], [], []]);
      await withFolder(async (folder) => {
        const file = path.join(folder, 'ranking.txt');
        fs.writeFileSync(file, Buffer.from(players, 'latin1'));
        assert.deepEqual(await upload(page, file),
          ['stored', 'ranking.txt を読み込みました。ハイスコアに表示されます。']);
      });
      const second = await playToEntry(page, assert, first.line);
      await page.keyboard.type('読めた');
      await press(page, 'Enter');
      assert.equal((await topDialog(page)).count, 1, 'no message this time');
      assert.equal(await storedFile(page),
        desktopFile([entered([[90000, '持ち込み'], [first.score, '読めず'], [second.score, '読めた']]), [], []]));
    },
  },
];
