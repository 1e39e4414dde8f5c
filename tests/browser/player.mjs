// The page as a player reads and works it, shared by the browser tests: the board read off the
// main dialog's canvas and checked against rules.mjs, the dialogs on top, mouse clicks and keys
// that wait for the game to be idle again, the menus, a board played to its end, and the
// stored ranking.txt in the page's IndexedDB.
import { waitForState } from './harness.mjs';
import * as rules from './rules.mjs';

export const main = '.dialog[data-template="102"]';

// --- reading the page ---

// The board on the main dialog's canvas, classified in the page: every cell in play must be a
// whole block (a ring one game pixel wide in a colour's outline around its fill) or bare
// background, and every pixel outside the cells bare background. Returns the cells and the
// first faults found. At scale 1 a game pixel is dpr x dpr device pixels; where the page shows
// the game at another scale (the zoom of #desktop), a game edge v lies on the device pixel
// nearest it, round(f + v * scale * dpr) of the canvas, f where the client area really starts
// past the device pixel the canvas starts on, the canvas shown pixel for pixel.
export async function readBoard(page, level) {
  const { cell, columns, rows } = rules.boardSize(level);
  return page.evaluate(
    (selector, g, cell, columns, rows, fills, outlines, width, height) => {
      const canvas = document.querySelector(selector);
      const dpr = window.devicePixelRatio;
      const scale = Number(document.getElementById('desktop').style.zoom) || 1;
      const faults = [];
      let k = dpr, f = [0, 0], size = [Math.round(width * dpr), Math.round(height * dpr)];
      if (scale !== 1) {
        const device = (v) => Math.round(v * dpr * 64) / 64;
        const client = canvas.parentNode.getBoundingClientRect(), shown = canvas.getBoundingClientRect();
        // The canvas on whole device pixels, one stored pixel to a device pixel, and over
        // the whole client area.
        const box = [shown.left + scrollX, shown.top + scrollY, shown.width, shown.height].map((v) => device(v));
        const [x0, y0] = [Math.round(box[0]), Math.round(box[1])];
        k = scale * dpr;
        f = [device(client.left + scrollX) - x0, device(client.top + scrollY) - y0];
        size = [box[2], box[3]].map(Math.round);
        const whole = (v) => Math.abs(v - Math.round(v)) < 1 / 16;
        if (!box.every(whole) || f[0] < 0 || f[1] < 0 ||
            size[0] < Math.round(f[0] + width * k) || size[1] < Math.round(f[1] + height * k)) {
          faults.push(`canvas at ${[x0, y0]}, ${size} device pixels, for a ${width}x${height} client ${f} past it`);
        }
      }
      if (canvas.width !== size[0] || canvas.height !== size[1]) {
        faults.push(`canvas ${canvas.width}x${canvas.height} for a ${width}x${height} client shown on ${size} device pixels`);
        return { cells: null, faults };
      }
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const at = (x, y) => {
        const i = (y * canvas.width + x) * 4;
        return [data[i], data[i + 1], data[i + 2], data[i + 3]];
      };
      const same = (p, rgb) => p[0] === rgb[0] && p[1] === rgb[1] && p[2] === rgb[2] && p[3] === 255;
      const background = at(0, 0);
      const ex = (v) => Math.round(f[0] + v * k);
      const ey = (v) => Math.round(f[1] + v * k);
      const inBoard = (x, y) =>
        x >= ex(g.originX) && x < ex(g.originX + columns * cell) &&
        y >= ey(g.originY - rows * cell) && y < ey(g.originY);
      for (let y = 0; y < canvas.height && faults.length < 5; y++) {
        for (let x = 0; x < canvas.width; x++) {
          if (!inBoard(x, y) && !same(at(x, y), background)) {
            faults.push(`device pixel ${x},${y} outside the blocks is ${at(x, y)}, not the background ${background}`);
            break;
          }
        }
      }
      const cells = [];
      for (let c = 0; c < columns; c++) {
        const column = [];
        for (let r = 0; r < rows; r++) {
          const [left, right] = [g.originX + cell * c, g.originX + cell * (c + 1)];
          const [top, bottom] = [g.originY - cell * (r + 1), g.originY - cell * r];
          const x0 = ex(left), x1 = ex(right), y0 = ey(top), y1 = ey(bottom);
          // The ring is the block's outermost game pixel on each side.
          const [rl, rr, rt, rb] = [ex(left + 1), ex(right - 1), ey(top + 1), ey(bottom - 1)];
          const corner = at(x0, y0);
          let colour = outlines.findIndex((rgb) => same(corner, rgb));
          if (colour < 0 && !same(corner, background)) {
            faults.push(`cell ${c},${r}: corner ${corner} is neither an outline nor the background`);
            colour = -2;
          }
          for (let y = y0; y < y1 && colour !== -2; y++) {
            for (let x = x0; x < x1; x++) {
              const onRing = x < rl || x >= rr || y < rt || y >= rb;
              const want = colour < 0 ? background.slice(0, 3) : onRing ? outlines[colour] : fills[colour];
              if (!same(at(x, y), want)) {
                faults.push(`cell ${c},${r}: device pixel ${x},${y} is ${at(x, y)}, not ${want}`);
                colour = -2;
                break;
              }
            }
          }
          column.push(colour < 0 ? -1 : colour);
        }
        cells.push(column);
      }
      return { cells, faults: faults.slice(0, 5) };
    },
    `${main} canvas.paint`,
    rules.geometry,
    cell,
    columns,
    rows,
    rules.fills,
    rules.outlines,
    rules.clientSize.width,
    rules.clientSize.height,
  );
}

export async function board(page, level, assert) {
  const seen = await readBoard(page, level);
  assert.deepEqual(seen.faults, [], 'the board as painted');
  const { columns, rows } = rules.boardSize(level);
  return { columns, rows, cells: seen.cells };
}

export const textOf = (page, selector) =>
  page.$eval(selector, (el) => (el.value !== undefined && el.tagName !== 'BUTTON' ? el.value : el.textContent));

export const scoreLine = (page) => textOf(page, `${main} [data-id="1002"]`);

export const boardDescription = (page) =>
  page.$eval(`${main} canvas.paint`, (c) => c.getAttribute('aria-description'));

// The innermost dialog or message box: its template (or "messagebox") and caption.
export async function topDialog(page) {
  return page.evaluate(() => {
    const all = [...document.querySelectorAll('.dialog')].filter((d) => !d.inert);
    const d = all[all.length - 1];
    if (!d) return null;
    return {
      template: d.classList.contains('messagebox') ? 'messagebox' : d.dataset.template,
      caption: d.querySelector('.caption').textContent,
      role: d.getAttribute('role'),
      count: document.querySelectorAll('.dialog').length,
    };
  });
}

// Asserts that the innermost window is a message box of the game over its main dialog, with
// these lines of text.
export async function expectMessageBox(page, assert, lines) {
  assert.deepEqual(await topDialog(page), { template: 'messagebox', caption: 'Quellmar', role: 'alertdialog', count: 2 });
  assert.deepEqual(await page.$$eval('.messagebox p', (p) => p.map((l) => l.textContent)), lines);
}

// --- acting as the player ---

export async function clientOrigin(page, dialog = main) {
  return page.$eval(`${dialog} .client`, (el) => {
    const r = el.getBoundingClientRect();
    return { x: r.left + el.clientLeft, y: r.top + el.clientTop };
  });
}

// A left click at a client pixel of the main dialog, through the browser's mouse; resolves
// once the game waits again.
export async function clickAt(page, x, y, count = 1) {
  const o = await clientOrigin(page);
  await page.mouse.click(o.x + x + 0.5, o.y + y + 0.5, { count });
  await waitForState(page, ['idle', 'ended']);
}

export async function clickElement(page, selector) {
  const el = await page.waitForSelector(selector, { visible: true });
  const box = await el.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitForState(page, ['idle', 'ended']);
}

export async function press(page, key) {
  await page.keyboard.press(key);
  await waitForState(page, ['idle', 'ended']);
}

// Opens a menu of the main dialog's bar with the mouse; the popup's items as the page shows
// them: [role, text, checked].
export async function openMenu(page, title) {
  await clickElement(page, `${main} [role="menubar"] ::-p-text(${title})`);
  return page.$$eval(`${main} [role="menu"] > *`, (items) =>
    items.map((it) => [
      it.getAttribute('role'),
      it.querySelector('.label')?.textContent ?? '',
      it.getAttribute('aria-checked'),
    ]),
  );
}

export async function choose(page, title, item) {
  await openMenu(page, title);
  await clickElement(page, `${main} [role="menu"] [role^="menuitem"] ::-p-text(${item})`);
}

// --- what the rules say a turn shows ---

// One click on a client pixel (count presses in quick succession: each one a turn), checked
// against the rules: the board as painted, what is left as the screen reader hears it, and
// the score line.
export async function playAt(page, assert, level, game, x, y, count = 1) {
  const target = rules.cellAt(level, x, y, game.board);
  let turn = { board: game.board, removed: 0, points: 0 };
  for (let i = 0; i < count && target; i++) {
    turn = rules.play(game.board, target.column, target.row);
    game.score += turn.points;
    game.line = rules.scoreLine(game.line, game.score, turn.points);
    game.board = turn.board;
  }
  await clickAt(page, x, y, count);
  const where = `${count > 1 ? `${count} presses` : 'click'} at ${x},${y} (${target ? `column ${target.column}, row ${target.row}` : 'off the board'})`;
  const left = rules.blocksLeft(game.board);
  if (left > 0) {
    assert.deepEqual((await board(page, level, assert)).cells, game.board.cells, where);
    assert.equal(await boardDescription(page), `レベル ${level}、残り ${left} ブロック`, where);
  }
  assert.equal(await scoreLine(page), game.line, where);
  return turn;
}

export async function newGame(page, assert, level, line = '') {
  return { board: await board(page, level, assert), score: 0, line };
}

// Clicks the bottom-left block, which stands as long as any block is left, until the board
// is empty, each click checked against the rules.
export async function playToTheEnd(page, assert, game) {
  while (rules.blocksLeft(game.board) > 0) {
    const { x, y } = rules.centreOf(1, 0, 0);
    await playAt(page, assert, 1, game, x, y);
  }
  assert.equal(rules.blocksLeft(await board(page, 1, assert)), 0, 'the emptied board is painted');
}

// The name of ranking.txt's lock, and the localStorage key where earlier builds kept the file.
export const rankingKey = 'quellmar:/quellmar/ranking.txt';
export const rankingPath = '/quellmar/ranking.txt';

// ranking.txt's record in the page's IndexedDB database, through a connection of its own, as
// another tab would reach it: read (bytes undefined), replaced (a binary string) or removed
// (null).
const rankingRecord = (page, bytes) =>
  page.evaluate(async (path, bytes) => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('quellmar', 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore('files');
        request.result.createObjectStore('moved');
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    try {
      return await new Promise((resolve, reject) => {
        const tx = db.transaction('files', bytes === undefined ? 'readonly' : 'readwrite');
        const files = tx.objectStore('files');
        if (bytes === undefined) {
          const request = files.get(path);
          request.onsuccess = () => {
            const v = request.result;
            if (v === undefined) resolve(null);
            else resolve(typeof v === 'string' ? v : Array.from(v, (b) => String.fromCharCode(b)).join(''));
          };
          request.onerror = () => reject(request.error);
          return;
        }
        if (bytes === null) files.delete(path);
        else if ([...bytes].some((c) => c.charCodeAt(0) > 255)) files.put(bytes, path);
        else files.put(Uint8Array.from(bytes, (c) => c.charCodeAt(0)), path);
        tx.oncomplete = () => resolve();
        tx.onabort = () => reject(tx.error);
      });
    } finally {
      db.close();
    }
  }, rankingPath, bytes);

// The stored bytes of ranking.txt as a binary string (one character per byte), or null when
// none is stored; a record that is no bytes comes back as the string it holds.
export const storedFile = (page) => rankingRecord(page, undefined);

// Stores ranking.txt as a binary string of bytes (a string with a character above 255 as that
// string, a record that no build writes but an earlier build's unreadable value moves as), or
// removes it for null.
export const storeFile = (page, bytes) => rankingRecord(page, bytes);
