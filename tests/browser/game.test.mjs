// The web page played as a player plays it: the board's pixels read back from the page's
// canvas, real mouse clicks and keys, the result of every click checked against the rules of
// rules.mjs, a board played to the name entry, the name kept in the browser's storage as the
// bytes of ranking.txt, the menus, the help pages, the about box and the accessible names.
import { waitForState } from './harness.mjs';
import {
  main,
  board,
  textOf,
  scoreLine,
  boardDescription,
  topDialog,
  expectMessageBox,
  clientOrigin,
  clickElement,
  press,
  openMenu,
  choose,
  playAt,
  newGame,
  playToTheEnd,
  storeFile,
  storedFile,
} from './player.mjs';
import * as rules from './rules.mjs';

// CP932 bytes of the name typed below, as one character per byte.
const yamadaTaroAbcd = '\x8e\x52\x93\x63\x91\xbe\x98\x59ABCD';

const rulesPage =
  '・クエルマーは、連続した同じ色のブロックを、クリックすることで消していき、全部消去したときの得点を競うゲームです。\n\n' +
  '・得点は、連続ブロックが４つ以上でないと得られません。４つのとき１６点、５つのとき２５点…というふうに、' +
  '消したブロック数の２乗が得点になるので、一度にたくさん消したほうが高得点になります。\n\n' +
  '・レベルを変えると、ブロックの大きさが変わりますが、ルールは基本的に同じです。';
const operationPage =
  '　[ファイル]-[新規]　途中でやめてブロックを再配置するときに使います。\n' +
  '　[ファイル]-[ハイスコア]　現在のレベルのハイスコア（TOP10）を表示します。\n' +
  '　[ファイル]-[QuellMarの終了]　ゲームを終わります。\n' +
  '　[レベル]　レベルを切り替えます。\n' +
  '　[ヘルプ]-[遊び方]　この画面を表示します。\n' +
  '　[ヘルプ]-[QuellMarについて]　バージョンと著作権を表示します。\n';

export const tests = [
  {
    name: 'the dealt board, exact to the device pixel at devicePixelRatio 1 and 2',
    async run({ open, assert }) {
      for (const dpr of [1, 2]) {
        const page = await open({ dpr });
        const size = await page.$eval(`${main} .client`, (el) => [el.clientWidth, el.clientHeight]);
        assert.deepEqual(size, [rules.clientSize.width, rules.clientSize.height], `client area at ${dpr}`);
        const dealt = await board(page, 1, assert);
        assert.equal(rules.blocksLeft(dealt), 240, `every cell of 20 x 12 holds a block at ${dpr}`);
        assert.equal(await boardDescription(page), 'レベル 1、残り 240 ブロック');
        assert.equal(await scoreLine(page), '', 'the score line starts blank');
        await page.close();
      }
    },
  },

  {
    name: 'clicks on and around the board follow the rules: the group, the fall, the columns closing up, the score line',
    async run({ open, assert }) {
      const page = await open({ dpr: 1 });
      const game = await newGame(page, assert, 1);
      const { originX, originY } = rules.geometry;
      // The board's edges, where the truncating division reaches past the painted blocks on
      // the left and at the bottom, and the top block's first pixel row is off the board.
      const edges = [
        [originX - 24, originY - 12], // column 0
        [originX - 25, originY - 12], // off, left
        [originX + 20 * 25 - 1, originY - 12], // column 19
        [originX + 20 * 25, originY - 12], // off, right
        [originX + 12, originY + 24], // row 0, below the painted row
        [originX + 12, originY + 25], // off, below
        [originX + 40, originY - 12 * 25 + 1], // row 11
        [originX + 40, originY - 12 * 25], // off, above
      ];
      for (const [x, y] of edges) await playAt(page, assert, 1, game, x, y);
      // A fast double click is two presses, so two turns.
      const { x, y } = rules.centreOf(1, 3, 0);
      await playAt(page, assert, 1, game, x, y, 2);
      // Then a group too small to score and one that scores, wherever the board has them.
      const kinds = [
        ['one to three blocks', (n) => n > 0 && n < 4],
        ['four or more blocks', (n) => n >= 4],
      ];
      for (const [what, fits] of kinds) {
        let found = null;
        for (let c = 0; c < game.board.columns && !found; c++) {
          for (let r = 0; r < game.board.rows && !found; r++) {
            if (fits(rules.group(game.board, c, r).length)) found = [c, r];
          }
        }
        assert.ok(found, `the board holds a group of ${what}`);
        const { x, y } = rules.centreOf(1, ...found);
        await playAt(page, assert, 1, game, x, y);
      }
      assert.match(await scoreLine(page), /^POINT: \d+$/, 'the scoring group wrote the score line');
    },
  },

  {
    name: 'a board played to the name entry at devicePixelRatio 2; the name, Enter, a reload, the high scores and the stored bytes',
    async run({ open, assert }) {
      const page = await open({ dpr: 2 });
      const game = await newGame(page, assert, 1);
      await playToTheEnd(page, assert, game);
      // The entry over the emptied board: the score earns the empty table's first place.
      const entry = await topDialog(page);
      assert.deepEqual(entry, { template: '138', caption: 'ハイスコア', role: 'dialog', count: 2 });
      const dialog = '.dialog[data-template="138"]';
      assert.equal(await textOf(page, `${dialog} [data-id="1002"]`),
        'Great!あなたはランキング入りしました。名前を入れてください。');
      assert.equal(await page.$eval(`${dialog} [data-id="1001"]`, (g) => g.textContent.trim()),
        'レベル 1 のランキング');
      assert.deepEqual(await page.$$eval(`${dialog} [role="grid"] th`, (h) => h.map((t) => t.textContent)),
        ['順位', '得点', '名前']);
      assert.equal(await page.$$eval(`${dialog} [role="grid"] tbody tr`, (r) => r.length), 0);
      assert.ok(await page.$eval(`${dialog} input[type="text"]`, (el) => el === document.activeElement),
        'the name box has the focus');
      // Typed through the page: Japanese text, characters CP932 lacks, and the thirteenth
      // byte, each refused.
      const typing = [
        ['山田', '山田'],
        ['é', '山田'],
        ['😀', '山田'],
        ['太郎', '山田太郎'],
        ['ABCDE', '山田太郎ABCD'],
      ];
      for (const [typed, shown] of typing) {
        await page.keyboard.type(typed);
        assert.equal(await textOf(page, `${dialog} input[type="text"]`), shown, `after typing ${typed}`);
      }
      await press(page, 'Enter');
      assert.deepEqual(await topDialog(page), { template: '102', caption: 'Quellmar', role: 'dialog', count: 1 });
      const next = await board(page, 1, assert);
      assert.equal(rules.blocksLeft(next), 240, 'a new board is dealt');
      assert.equal(await scoreLine(page), game.line, 'the score line keeps the last game\'s total');

      const expected = rules.rankingFile([[[game.score, yamadaTaroAbcd]], [], []]);
      const stored = () => storedFile(page);
      assert.equal(await stored(), expected, 'ranking.txt as stored');

      await page.reload({ waitUntil: 'load' });
      await waitForState(page);
      const bytes = await stored();
      assert.equal(bytes, expected, 'ranking.txt after a reload');
      // The file's format, line by line, as Shift_JIS text.
      const text = new TextDecoder('shift_jis').decode(Uint8Array.from(bytes, (ch) => ch.charCodeAt(0)));
      assert.ok(text.endsWith('\r\n') && !/[^\r]\n/.test(text), 'every line ends in CR LF');
      const lines = text.slice(0, -2).split('\r\n');
      assert.deepEqual(lines, ['Level 1', `1\t${game.score}\t山田太郎ABCD`, 'Level 2', 'Level 3']);
      for (const line of lines) assert.match(line, /^(Level [123]|\d+\t\d+\t[^\t\r\n]{0,29})$/);

      await choose(page, 'ファイル', 'ハイスコア...');
      const view = '.dialog[data-template="138"]';
      assert.equal((await topDialog(page)).template, '138');
      assert.deepEqual(await page.$$eval(`${view} [role="grid"] tbody tr`, (rows) =>
        rows.map((r) => [...r.cells].map((c) => c.textContent))), [['1', String(game.score), '山田太郎ABCD']]);
      assert.ok(await page.$eval(`${view} input[type="text"]`, (el) => el.disabled && el.value === ''),
        'the name box is empty and disabled in the view');
      assert.equal(await textOf(page, `${view} [data-id="1002"]`), '');
      await press(page, 'Enter');
      assert.equal((await topDialog(page)).template, '102');
      assert.equal(await stored(), expected, 'viewing the scores writes nothing');
    },
  },

  {
    name: 'a score below a full table: the message box over the emptied board, and the file left as it was',
    async run({ open, assert }) {
      const page = await open({ dpr: 1 });
      // Ten scores no game reaches, in a file a desktop build could have written.
      const full = rules.rankingFile([
        Array.from({ length: 10 }, (_, i) => [2147483647 - i, `top${i}`]),
        [[5, '\x82\xa0']],
        [],
      ]);
      await storeFile(page, full);
      await page.reload({ waitUntil: 'load' });
      await waitForState(page);
      const game = await newGame(page, assert, 1);
      await playToTheEnd(page, assert, game);
      // Captioned with the program's name, the executable's.
      await expectMessageBox(page, assert, [`完了。得点は ${game.score} 点でした。`]);
      assert.deepEqual(await page.$$eval('.messagebox button.push', (b) => b.map((x) => x.textContent)), ['OK']);
      await press(page, 'Enter');
      assert.equal((await topDialog(page)).count, 1);
      assert.equal(rules.blocksLeft(await board(page, 1, assert)), 240, 'a new board is dealt');
      assert.equal(await storedFile(page), full, 'ranking.txt is untouched');
    },
  },

  {
    name: 'the three menus, the level check mark moving, and the levels\' boards',
    async run({ open, assert }) {
      const page = await open({ dpr: 1 });
      const menus = [
        ['ファイル', [['menuitem', '新規', null], ['menuitem', 'ハイスコア...', null], ['separator', '', null],
          ['menuitem', 'QuellMarの終了', null]]],
        ['レベル', [['menuitemradio', 'レベル　１', 'true'], ['menuitemradio', 'レベル　２', 'false'],
          ['menuitemradio', 'レベル　３', 'false']]],
        ['ヘルプ', [['menuitem', '遊び方...', null], ['menuitem', 'Quellmarについて...', null]]],
      ];
      for (const [title, items] of menus) {
        assert.deepEqual(await openMenu(page, title), items, title);
        assert.equal(await page.$eval(`${main} [role="menubar"] ::-p-text(${title})`,
          (t) => t.getAttribute('aria-expanded')), 'true');
        await press(page, 'Escape');
        assert.equal(await page.$(`${main} [role="menu"]`), null, `${title} closes on Esc`);
      }
      assert.equal(await page.$$eval(`${main} [role="menu"] [aria-disabled="true"]`, (d) => d.length), 0);

      const levels = [
        [3, 33, 20],
        [2, 25, 15],
        [1, 20, 12],
      ];
      for (const [level, columns, rows] of levels) {
        await choose(page, 'レベル', `レベル　${'１２３'[level - 1]}`);
        const dealt = await board(page, level, assert);
        assert.equal(rules.blocksLeft(dealt), columns * rows, `level ${level}: ${columns} x ${rows} blocks`);
        assert.equal(await boardDescription(page), `レベル ${level}、残り ${columns * rows} ブロック`);
        const marks = (await openMenu(page, 'レベル')).map(([, , checked]) => checked);
        assert.deepEqual(marks, [1, 2, 3].map((n) => String(n === level)), `the mark on level ${level} only`);
        await press(page, 'Escape');
      }
      // The current level chosen again keeps the game: a block removed stays removed.
      const game = await newGame(page, assert, 1);
      const { x, y } = rules.centreOf(1, 0, 0);
      await playAt(page, assert, 1, game, x, y);
      await choose(page, 'レベル', 'レベル　１');
      assert.deepEqual((await board(page, 1, assert)).cells, game.board.cells, 'the same level deals nothing');
      await choose(page, 'ファイル', '新規');
      assert.equal(rules.blocksLeft(await board(page, 1, assert)), 240, '新規 deals a full board');
    },
  },

  {
    name: 'both help pages and the about box, opened from the menus and the system menu, closed by Esc, Enter, OK and the close box',
    async run({ open, assert }) {
      const page = await open({ dpr: 1 });
      const help = '.dialog[data-template="140"]';
      const pageShown = () => textOf(page, `${help} textarea`);
      const checked = () => page.$$eval(`${help} input[type="radio"]`, (r) => r.map((b) => b.checked));
      const closers = [
        ['Esc', () => press(page, 'Escape')],
        ['the close box', () => clickElement(page, `${help} .titlebar button.close`)],
        ['OK', () => clickElement(page, `${help} button[data-id="1"]`)],
      ];
      for (const [how, close] of closers) {
        await choose(page, 'ヘルプ', '遊び方...');
        assert.deepEqual(await topDialog(page), { template: '140', caption: '遊び方HELP', role: 'dialog', count: 2 });
        assert.equal(await pageShown(), rulesPage, 'it opens on the rules');
        assert.deepEqual(await checked(), [true, false]);
        await clickElement(page, `${help} label ::-p-text(操作)`);
        assert.equal(await pageShown(), operationPage);
        assert.deepEqual(await checked(), [false, true]);
        assert.ok(await page.$eval(`${help} textarea`, (t) => t.readOnly), 'the page cannot be edited');
        await clickElement(page, `${help} label ::-p-text(ルール)`);
        assert.equal(await pageShown(), rulesPage);
        await close();
        assert.deepEqual(await topDialog(page), { template: '102', caption: 'Quellmar', role: 'dialog', count: 1 }, how);
      }

      const about = '.dialog[data-template="100"]';
      const openers = [
        ['the help menu', () => choose(page, 'ヘルプ', 'Quellmarについて...')],
        ['the system menu', async () => {
          // A right click beside the board opens the window's menu.
          const o = await clientOrigin(page);
          await page.mouse.click(o.x + 8, o.y + 8, { button: 'right' });
          await waitForState(page);
          await clickElement(page, `${main} [role="menu"] [role="menuitem"] ::-p-text(バージョン情報 Quellmar)`);
        }],
      ];
      const aboutClosers = [
        ['Enter', () => press(page, 'Enter')],
        ['the close box', () => clickElement(page, `${about} .titlebar button.close`)],
      ];
      for (const [from, openAbout] of openers) {
        for (const [how, close] of aboutClosers) {
          await openAbout();
          assert.deepEqual(await topDialog(page),
            { template: '100', caption: 'バージョン情報 Quellmar', role: 'dialog', count: 2 }, from);
          assert.ok((await textOf(page, `${about} .client`)).includes('Quellmar Version 1.0'));
          await close();
          assert.equal((await topDialog(page)).count, 1, `${from}, closed by ${how}`);
        }
      }
    },
  },

  {
    name: 'the accessible names and roles, and F10 and Alt reaching the menu bar',
    async run({ open, assert }) {
      const page = await open({ dpr: 1 });
      const tree = await page.accessibility.snapshot();
      const find = (node, test) =>
        test(node) ? node : (node.children || []).map((c) => find(c, test)).find(Boolean);
      const named = (role, name) => find(tree, (n) => n.role === role && n.name === name);
      const wanted = [
        ['dialog', 'Quellmar'],
        ['menubar', 'メニュー'],
        ['menuitem', 'ファイル'],
        ['menuitem', 'レベル'],
        ['menuitem', 'ヘルプ'],
        ['image', '盤面'],
        ['button', '終了'],
        ['button', '閉じる'],
        ['region', 'ranking.txt'],
      ];
      for (const [role, name] of wanted) assert.ok(named(role, name), `${role} "${name}" in the accessibility tree`);
      assert.equal(named('image', '盤面').description, 'レベル 1、残り 240 ブロック');

      // Each item's name is its text alone; the level items say which one is checked.
      const items = [
        ['ファイル', [['新規'], ['ハイスコア...'], ['QuellMarの終了']]],
        ['レベル', [['レベル　１', true], ['レベル　２', false], ['レベル　３', false]]],
        ['ヘルプ', [['遊び方...'], ['Quellmarについて...']]],
      ];
      for (const [title, names] of items) {
        await openMenu(page, title);
        const popup = find(await page.accessibility.snapshot(), (n) => n.role === 'menu');
        assert.ok(popup, `${title}: a menu in the tree`);
        const seen = (popup.children || []).filter((n) => n.role.startsWith('menuitem'));
        assert.deepEqual(seen.map((n) => (n.checked === undefined ? [n.name] : [n.name, n.checked])), names, title);
        await press(page, 'Escape');
      }

      const focused = () => page.evaluate(() => document.activeElement.textContent);
      for (const key of ['F10', 'Alt']) {
        await page.$eval(`${main} button[data-id="1"]`, (b) => b.focus());
        await press(page, key);
        assert.equal(await focused(), 'ファイル', `${key} puts the focus on the first title`);
        await press(page, 'ArrowRight');
        assert.equal(await focused(), 'レベル');
        await press(page, 'Enter');
        assert.deepEqual((await page.$$eval(`${main} [role="menu"] [role^="menuitem"]`, (m) => m.map((i) => i.querySelector('.label').textContent))),
          ['レベル　１', 'レベル　２', 'レベル　３'], `${key}, then Enter opens the level menu`);
        await press(page, 'Escape');
        await press(page, 'Escape');
        assert.equal(await focused(), '終了', `${key}: Esc twice gives the dialog its focus back`);
      }
    },
  },
  {
    name: 'the name box named for a screen reader, in the high-score view (disabled) and in the name entry alike',
    timeout: 120000,
    async run({ open, assert }) {
      const page = await open({ dpr: 1 });
      const find = (node, test) =>
        test(node) ? node : (node.children || []).map((c) => find(c, test)).find(Boolean);
      // The ranking dialog's text boxes, as the accessibility tree shows them to a reader.
      const boxes = async () => {
        const tree = await page.accessibility.snapshot({ interestingOnly: false });
        const dialog = find(tree, (n) => n.role === 'dialog' && n.name === 'ハイスコア');
        assert.ok(dialog, 'the high-score dialog in the tree');
        const found = [];
        const walk = (n) => {
          if (n.role === 'textbox') found.push({ name: n.name, disabled: !!n.disabled, focused: !!n.focused });
          (n.children || []).forEach(walk);
        };
        walk(dialog);
        return found;
      };
      await choose(page, 'ファイル', 'ハイスコア...');
      assert.deepEqual(await boxes(), [{ name: '名前', disabled: true, focused: false }], 'the view');
      await press(page, 'Enter');

      const game = await newGame(page, assert, 1);
      await playToTheEnd(page, assert, game);
      assert.equal((await topDialog(page)).template, '138');
      assert.deepEqual(await boxes(), [{ name: '名前', disabled: false, focused: true }], 'the name entry');
    },
  },
];
