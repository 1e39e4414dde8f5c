// The page on emulated phones and a tablet, played by touch: the whole game inside the view at
// the largest scale that fits (a tablet keeps the desktop's layout), the board's pixels exact
// in the canvas and on the screen, taps and slides that play as the rules say, the menus and
// dialogs by touch and inside the view, a board played to the name entry with an input
// method, and a rotation in the middle of a game. The devices are Chromium's emulation
// (puppeteer's setViewport with isMobile and hasTouch: Emulation.setDeviceMetricsOverride with
// mobile true and Emulation.setTouchEmulationEnabled); the touches go through
// Input.dispatchTouchEvent.
import { waitForState } from './harness.mjs';
import { main, board, readBoard, scoreLine, boardDescription, topDialog, textOf, newGame, storedFile } from './player.mjs';
import * as rules from './rules.mjs';

// The main dialog's frame: the client area, its 3-pixel border, the caption and the menu bar.
const frame = { width: rules.clientSize.width + 6, height: rules.clientSize.height + 6 + 22 + 21 };

const phones = [
  { name: 'phone 390x844 at DPR 3', width: 390, height: 844, dpr: 3 },
  { name: 'phone 360x740 at DPR 2', width: 360, height: 740, dpr: 2 },
];
const tablet = { name: 'tablet 820x1180 at DPR 2', width: 820, height: 1180, dpr: 2 };
const turned = (d) => ({ ...d, name: `${d.name}, landscape`, width: d.height, height: d.width, landscape: true });
const views = [...phones.flatMap((p) => [p, turned(p)]), tablet];

async function emulate(page, view) {
  await page.setViewport({
    width: view.width,
    height: view.height,
    deviceScaleFactor: view.dpr,
    isMobile: true,
    hasTouch: true,
    isLandscape: Boolean(view.landscape),
  });
}

async function openOn(ctx, view) {
  const page = await ctx.open({ width: view.width, height: view.height, dpr: view.dpr, wait: false });
  await emulate(page, view);
  await page.goto(ctx.url, { waitUntil: 'load' });
  await waitForState(page);
  page.cdp = await page.createCDPSession();
  return page;
}

// --- where the game lies ---

const parts = {
  caption: `${main} .titlebar`,
  menubar: `${main} .menubar`,
  board: `${main} canvas.paint`,
  score: `${main} [data-id="1002"]`,
  close: `${main} button[data-id="1"]`,
};

const geometry = (page, dialog = main) =>
  page.evaluate((dialog, parts) => {
    const v = window.visualViewport;
    const rect = (selector) => {
      const r = document.querySelector(selector).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const el = document.querySelector(dialog);
    return {
      view: [document.documentElement.clientWidth, document.documentElement.clientHeight],
      scrolled: [window.scrollX, window.scrollY, v.offsetLeft, v.offsetTop],
      pinch: v.scale,
      scale: Number(document.getElementById('desktop').style.zoom) || 1,
      dialog: rect(dialog),
      place: [el.style.left, el.style.top],
      parts: Object.fromEntries(Object.entries(parts).map(([name, selector]) => [name, rect(selector)])),
    };
  }, dialog, parts);

const within = (r, [width, height]) =>
  r.left >= -0.01 && r.top >= -0.01 && r.right <= width + 0.01 && r.bottom <= height + 0.01;

// The whole game inside the view and nothing scrolled; at scale 1 where it fits there, placed
// as the desktop page places it, else at the largest scale that fits, centred.
async function expectFitted(page, assert, view, where) {
  const g = await geometry(page);
  assert.deepEqual(g.view, [view.width, view.height], `${where}: the layout viewport`);
  assert.deepEqual(g.scrolled, [0, 0, 0, 0], `${where}: nothing scrolled`);
  assert.equal(g.pinch, 1, `${where}: not zoomed by the browser`);
  for (const [name, r] of Object.entries(g.parts)) {
    assert.ok(within(r, g.view), `${where}: the ${name} ${JSON.stringify(r)} inside the view ${g.view}`);
  }
  assert.ok(within(g.dialog, g.view), `${where}: the dialog ${JSON.stringify(g.dialog)} inside the view`);
  if (view.width >= frame.width && view.height >= frame.height + 8) {
    assert.equal(g.scale, 1, `${where}: scale 1`);
    assert.deepEqual(g.place, [`${Math.floor(view.width / 2) - frame.width / 2}px`, '8px'], `${where}: as on the desktop`);
    assert.deepEqual([g.dialog.right - g.dialog.left, g.dialog.bottom - g.dialog.top], [frame.width, frame.height]);
  } else {
    const fill = Math.max((g.scale * frame.width) / view.width, (g.scale * frame.height) / view.height);
    assert.ok(fill <= 1 && fill > 0.995, `${where}: scale ${g.scale} is the largest that fits (${fill})`);
    const [left, right] = [g.dialog.left, view.width - g.dialog.right];
    const [top, bottom] = [g.dialog.top, view.height - g.dialog.bottom];
    assert.ok(Math.abs(left - right) <= 3 && Math.abs(top - bottom) <= 3,
      `${where}: centred (${left}, ${right}, ${top}, ${bottom})`);
  }
  return g;
}

// The blocks as the screen shows them, device pixel for device pixel, against the canvas's own
// pixels: no pixel blended, moved or scaled on the way. Returns the first differences.
async function screenAgainstCanvas(page, level) {
  const shot = await page.screenshot({ encoding: 'base64', captureBeyondViewport: false });
  const { cell, columns, rows } = rules.boardSize(level);
  return page.evaluate(async (png, selector, g, cell, columns, rows) => {
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const screen = new OffscreenCanvas(image.width, image.height).getContext('2d');
    screen.drawImage(image, 0, 0);
    const canvas = document.querySelector(selector);
    const dpr = window.devicePixelRatio;
    const scale = Number(document.getElementById('desktop').style.zoom) || 1;
    // The canvas's first pixel on the screen, and its client area's origin past it.
    const device = (v) => Math.round(v * dpr * 64) / 64;
    const shown = canvas.getBoundingClientRect(), client = canvas.parentNode.getBoundingClientRect();
    const [x0, y0] = [Math.round(device(shown.left)), Math.round(device(shown.top))];
    const [left, top] = scale === 1 ? [x0, y0] : [device(client.left), device(client.top)];
    // The blocks' area in the canvas's own pixels, which readBoard checks cell by cell.
    const ex = (v) => Math.round(left - x0 + v * scale * dpr);
    const ey = (v) => Math.round(top - y0 + v * scale * dpr);
    // Less the last device column where the blocks reach the board frame's etched line (at
    // level 1 the blocks' right edge is the line's left edge): the browser lays that line on
    // its own grid (whole CSS pixels in Chromium's emulation), so at some scales it covers the
    // column.
    const reach = g.originX + columns * cell === 526 && scale !== 1 ? 1 : 0;
    const area = [ex(g.originX), ey(g.originY - rows * cell), ex(g.originX + columns * cell) - reach, ey(g.originY)];
    const own = canvas.getContext('2d').getImageData(area[0], area[1], area[2] - area[0], area[3] - area[1]).data;
    const seen = screen.getImageData(x0 + area[0], y0 + area[1], area[2] - area[0], area[3] - area[1]).data;
    const faults = [];
    for (let i = 0; i < own.length && faults.length < 5; i += 4) {
      if (own[i] !== seen[i] || own[i + 1] !== seen[i + 1] || own[i + 2] !== seen[i + 2]) {
        const p = i / 4, w = area[2] - area[0];
        faults.push(`canvas pixel ${area[0] + (p % w)},${area[1] + Math.floor(p / w)}: ${own.slice(i, i + 3)} on the screen as ${seen.slice(i, i + 3)}`);
      }
    }
    return { faults, screen: [image.width, image.height] };
  }, shot, `${main} canvas.paint`, rules.geometry, cell, columns, rows);
}

async function expectExactBoard(page, assert, level, where) {
  const seen = await readBoard(page, level);
  assert.deepEqual(seen.faults, [], `${where}: the board in the canvas`);
  const screen = await screenAgainstCanvas(page, level);
  assert.deepEqual(screen.faults, [], `${where}: the board on the screen`);
  return seen.cells;
}

// --- touching the page ---

const touch = (page, type, points) => page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });

async function tap(page, x, y) {
  await touch(page, 'touchStart', [{ x, y }]);
  await touch(page, 'touchEnd', []);
}

// A point of the page over the client pixel x, y of the main dialog: the middle of its device
// pixels.
const boardPoint = (page, x, y) =>
  page.$eval(`${main} .client`, (c, x, y) => {
    const r = c.getBoundingClientRect();
    const scale = Number(document.getElementById('desktop').style.zoom) || 1;
    return [r.left + (x + 0.5) * scale, r.top + (y + 0.5) * scale];
  }, x, y);

const centreOfElement = (page, selector) =>
  page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return [(r.left + r.right) / 2, (r.top + r.bottom) / 2];
  });

async function tapElement(page, selector) {
  await page.waitForSelector(selector, { visible: true });
  await tap(page, ...(await centreOfElement(page, selector)));
}

// The rules' turn for a press at client pixel x, y; gesture presses there by touch and checks
// the board, its description and the score line against them.
async function touchPlay(page, assert, level, game, x, y, gesture, what, presses = 1) {
  const target = rules.cellAt(level, x, y, game.board);
  for (let i = 0; i < presses && target; i++) {
    const turn = rules.play(game.board, target.column, target.row);
    game.score += turn.points;
    game.line = rules.scoreLine(game.line, game.score, turn.points);
    game.board = turn.board;
  }
  await gesture(await boardPoint(page, x, y));
  await waitForState(page, ['idle', 'ended']);
  const where = `${what} at ${x},${y} (${target ? `column ${target.column}, row ${target.row}` : 'off the board'})`;
  const left = rules.blocksLeft(game.board);
  if (left > 0) {
    assert.deepEqual((await board(page, level, assert)).cells, game.board.cells, where);
    assert.equal(await boardDescription(page), `レベル ${level}、残り ${left} ブロック`, where);
  }
  assert.equal(await scoreLine(page), game.line, where);
}

const tapGesture = (page) => ([x, y]) => tap(page, x, y);
// The finger goes down on the block and slides half a block's way before it lifts: the press
// counted where it went down.
const slideGesture = (page, by) => async ([x, y]) => {
  await touch(page, 'touchStart', [{ x, y }]);
  for (let i = 1; i <= 4; i++) await touch(page, 'touchMove', [{ x: x + (by * i) / 4, y: y + (by * i) / 8 }]);
  await touch(page, 'touchEnd', []);
};
// Two taps in quick succession: two presses, and no zoom.
const doubleTapGesture = (page) => async ([x, y]) => {
  await tap(page, x, y);
  await tap(page, x, y);
};

function findGroup(board, fits) {
  for (let c = 0; c < board.columns; c++) {
    for (let r = 0; r < board.rows; r++) if (fits(rules.group(board, c, r).length)) return [c, r];
  }
  return null;
}

// Taps on the board's edges (where the truncating division reaches past the painted blocks on
// the left and at the bottom), a slide, a double tap and a group that scores, each checked
// against the rules.
async function playByTouch(page, assert) {
  const game = await newGame(page, assert, 1);
  const { originX, originY } = rules.geometry;
  const taps = [
    [originX - 24, originY - 12], // column 0
    [originX - 25, originY - 12], // off, left
    [originX + 20 * 25 - 1, originY - 12], // column 19
    [originX + 20 * 25, originY - 12], // off, right
    [originX + 12, originY + 24], // row 0, below the painted row
    [originX + 40, originY - 12 * 25 + 1], // row 11
    [originX + 40, originY - 12 * 25], // off, above
  ];
  for (const [x, y] of taps) await touchPlay(page, assert, 1, game, x, y, tapGesture(page), 'tap');
  const slid = rules.centreOf(1, 5, 3);
  await touchPlay(page, assert, 1, game, slid.x, slid.y, slideGesture(page, 20), 'slide');
  const twice = rules.centreOf(1, 8, 0);
  await touchPlay(page, assert, 1, game, twice.x, twice.y, doubleTapGesture(page), 'double tap', 2);
  const scoring = findGroup(game.board, (n) => n >= 4);
  assert.ok(scoring, 'the board holds a group of four or more');
  const { x, y } = rules.centreOf(1, ...scoring);
  await touchPlay(page, assert, 1, game, x, y, tapGesture(page), 'tap on a scoring group');
  assert.match(await scoreLine(page), /^POINT: \d+$/);
  return game;
}

// Opens an item of the main dialog's menu bar by two taps, and waits for the dialog it opens.
async function chooseByTouch(page, title, item, template) {
  await tapElement(page, `${main} [role="menubar"] ::-p-text(${title})`);
  await tapElement(page, `${main} [role="menu"] [role^="menuitem"] ::-p-text(${item})`);
  await page.waitForSelector(`.dialog[data-template="${template}"]:not([inert])`, { visible: true });
  await waitForState(page, ['idle']);
}

async function expectDialogInside(page, assert, template, where) {
  const g = await geometry(page, `.dialog[data-template="${template}"]`);
  assert.ok(within(g.dialog, g.view), `${where}: dialog ${template} ${JSON.stringify(g.dialog)} inside the view ${g.view}`);
  return g;
}

export const tests = [
  ...views.map((view) => ({
    name: `${view.name}: the whole game in the view, the board exact on the screen, and taps, a slide and a double tap that play by the rules`,
    timeout: 120000,
    async run(ctx) {
      const { assert } = ctx;
      const page = await openOn(ctx, view);
      await expectFitted(page, assert, view, view.name);
      const cells = await expectExactBoard(page, assert, 1, view.name);
      assert.equal(rules.blocksLeft({ cells }), 240, 'the dealt board');
      await playByTouch(page, assert);
      await expectExactBoard(page, assert, 1, `${view.name}, after the taps`);
      assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'no tap zoomed the page');
      await expectFitted(page, assert, view, `${view.name}, after the taps`);
    },
  })),

  {
    name: `${phones[1].name}: a board played to the name entry by taps; the name typed and composed by an input method; the stored bytes`,
    timeout: 240000,
    async run(ctx) {
      const { assert } = ctx;
      const view = phones[1];
      const page = await openOn(ctx, view);
      const game = await newGame(page, assert, 1);
      const corner = rules.centreOf(1, 0, 0);
      while (rules.blocksLeft(game.board) > 0) {
        await touchPlay(page, assert, 1, game, corner.x, corner.y, tapGesture(page), 'tap');
      }
      const entry = '.dialog[data-template="138"]';
      assert.deepEqual(await topDialog(page), { template: '138', caption: 'ハイスコア', role: 'dialog', count: 2 });
      await expectDialogInside(page, assert, 138, 'the name entry');
      const box = `${entry} input[type="text"]`;
      await tapElement(page, box);
      assert.ok(await page.$eval(box, (el) => el === document.activeElement), 'the name box has the focus');
      const shown = () => textOf(page, box);
      await page.cdp.send('Input.insertText', { text: '山田' });
      assert.equal(await shown(), '山田');
      // An input method's composition, shown as it stands, then committed.
      await page.cdp.send('Input.imeSetComposition', { text: 'たろう', selectionStart: 3, selectionEnd: 3 });
      assert.equal(await shown(), '山田たろう', 'while composing');
      await page.cdp.send('Input.imeSetComposition', { text: '太郎', selectionStart: 2, selectionEnd: 2 });
      await page.cdp.send('Input.insertText', { text: '太郎' });
      assert.equal(await shown(), '山田太郎', 'once committed');
      // A character CP932 lacks is refused, composed or not.
      await page.cdp.send('Input.insertText', { text: '😀' });
      assert.equal(await shown(), '山田太郎');
      await expectDialogInside(page, assert, 138, 'the name entry, typed into');
      // An on-screen keyboard over the lower part of the view, as the browser reports one: the
      // visual viewport shrinks (Chromium's emulation opens no keyboard, so its height is set
      // here). The entry moves above it; the game stays where it was.
      const before = await geometry(page);
      const room = 330;
      await page.evaluate((room) => {
        Object.defineProperty(window.visualViewport, 'height', { configurable: true, get: () => room });
        window.visualViewport.dispatchEvent(new Event('resize'));
      }, room);
      await page.waitForFunction((entry, room) => document.querySelector(entry).getBoundingClientRect().bottom <= room + 0.01,
        { timeout: 10000 }, entry, room);
      await waitForState(page);
      const above = await geometry(page, entry);
      assert.ok(within(above.dialog, [view.width, room]), `the entry ${JSON.stringify(above.dialog)} above the keyboard`);
      assert.deepEqual((await geometry(page)).dialog, before.dialog, 'the game stays in place');
      assert.equal(await shown(), '山田太郎', 'the name kept');
      await tapElement(page, `${entry} button[data-id="1"]`);
      await page.waitForFunction(() => document.querySelectorAll('.dialog').length === 1);
      await waitForState(page);
      assert.equal(rules.blocksLeft(await board(page, 1, assert)), 240, 'a new board is dealt');
      const expected = rules.rankingFile([[[game.score, '\x8e\x52\x93\x63\x91\xbe\x98\x59']], [], []]);
      assert.equal(await storedFile(page), expected, 'ranking.txt as stored');
      await expectFitted(page, assert, view, 'after the entry');
    },
  },

  {
    name: `${phones[0].name}: turned in the middle of a game and back, with a dialog open; the game, the score and the dialog kept, the page fitted again`,
    timeout: 120000,
    async run(ctx) {
      const { assert } = ctx;
      const portrait = phones[0], landscape = turned(phones[0]);
      const page = await openOn(ctx, portrait);
      const game = await playByTouch(page, assert);
      const turn = async (view) => {
        await emulate(page, view);
        // Laid out again: the main dialog inside the new view (the assertions below say how).
        await page.waitForFunction((main, w, h) => {
          const r = document.querySelector(main).getBoundingClientRect();
          return document.documentElement.clientWidth === w && r.right <= w + 0.01 && r.bottom <= h + 0.01;
        }, {}, main, view.width, view.height);
        await waitForState(page);
      };
      await turn(landscape);
      await expectFitted(page, assert, landscape, 'turned');
      assert.deepEqual(await expectExactBoard(page, assert, 1, 'turned'), game.board.cells, 'the board kept');
      assert.equal(await scoreLine(page), game.line, 'the score line kept');
      const { x, y } = rules.centreOf(1, 0, 0);
      await touchPlay(page, assert, 1, game, x, y, tapGesture(page), 'tap, turned');

      await chooseByTouch(page, 'ヘルプ', '遊び方...', 140);
      await turn(portrait);
      assert.deepEqual(await topDialog(page), { template: '140', caption: '遊び方HELP', role: 'dialog', count: 2 });
      await expectDialogInside(page, assert, 140, 'turned back with the help open');
      await expectFitted(page, assert, portrait, 'turned back');
      await tapElement(page, '.dialog[data-template="140"] button[data-id="1"]');
      await page.waitForFunction(() => document.querySelectorAll('.dialog').length === 1);
      await waitForState(page);
      assert.deepEqual(await expectExactBoard(page, assert, 1, 'turned back'), game.board.cells, 'the board kept');
      assert.equal(await scoreLine(page), game.line, 'the score line kept');
    },
  },

  ...phones.map((phone) => ({
    name: `${turned(phone).name}: the help, the high scores and the about box opened by touch inside the view; a caption dragged by a finger`,
    timeout: 120000,
    async run(ctx) {
      const { assert } = ctx;
      const view = turned(phone);
      const page = await openOn(ctx, view);
      const help = '.dialog[data-template="140"]';
      const dialogs = [
        ['ヘルプ', '遊び方...', 140, `${help} button[data-id="1"]`],
        ['ファイル', 'ハイスコア...', 138, '.dialog[data-template="138"] button[data-id="1"]'],
        ['ヘルプ', 'Quellmarについて...', 100, '.dialog[data-template="100"] .titlebar button.close'],
      ];
      for (const [title, item, template, closer] of dialogs) {
        await chooseByTouch(page, title, item, template);
        await expectDialogInside(page, assert, template, `${view.name}: ${item}`);
        await tapElement(page, closer);
        await page.waitForFunction(() => document.querySelectorAll('.dialog').length === 1);
        await waitForState(page);
      }

      // The help's pages by touch, and its caption dragged by a finger.
      await chooseByTouch(page, 'ヘルプ', '遊び方...', 140);
      await tapElement(page, `${help} label ::-p-text(操作)`);
      assert.ok((await textOf(page, `${help} textarea`)).startsWith('　[ファイル]-[新規]'), 'the operation page by a tap');
      const before = await geometry(page, help);
      const [x, y] = await centreOfElement(page, `${help} .caption`);
      const by = [-30, 12];
      await touch(page, 'touchStart', [{ x, y }]);
      for (let i = 1; i <= 5; i++) await touch(page, 'touchMove', [{ x: x + (by[0] * i) / 5, y: y + (by[1] * i) / 5 }]);
      // The finger rests before it lifts, so the browser sees no fling (which would swallow the
      // next tap).
      const rest = { x: x + by[0], y: y + by[1] };
      const now = Date.now() / 1000;
      for (let i = 1; i <= 3; i++) await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [rest], timestamp: now + i * 0.1 });
      await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [], timestamp: now + 0.4 });
      await waitForState(page);
      const after = await geometry(page, help);
      const moved = [after.dialog.left - before.dialog.left, after.dialog.top - before.dialog.top];
      assert.ok(Math.abs(moved[0] - by[0]) <= 1 && Math.abs(moved[1] - by[1]) <= 1,
        `the dialog follows the finger: moved ${moved} for ${by}`);
      await expectDialogInside(page, assert, 140, 'dragged');
      await tapElement(page, `${help} button[data-id="1"]`);
      await page.waitForFunction(() => document.querySelectorAll('.dialog').length === 1);
      await waitForState(page);
      await expectFitted(page, assert, view, `${view.name}, the dialogs closed`);
    },
  })),
];
