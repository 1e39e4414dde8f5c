// The game's rules as a player sees them, written once more in JavaScript so that the browser
// test can say what a click must do to the board it read off the screen. A board is
// {columns, rows, cells}: cells[column][row], row 0 at the bottom, a colour 0-3 or EMPTY.

export const EMPTY = -1;

// The desktop's geometry at 96 dpi, in the main dialog's client pixels: the board's left
// edge, the lower edge of its bottom row, and the area that the blocks may fill.
export const geometry = { originX: 26, originY: 342, areaWidth: 505, areaHeight: 313 };
export const clientSize = { width: 560, height: 396 };
export const cellSizes = { 1: 25, 2: 20, 3: 15 };

// The four block colours: the inside, and the one-pixel ring 10 darker in each component.
export const fills = [
  [255, 150, 150],
  [100, 255, 255],
  [255, 255, 100],
  [100, 255, 100],
];
export const outlines = fills.map((rgb) => rgb.map((v) => v - 10));

// Whole blocks only: the pixels left over stay bare at the right and at the top.
export function boardSize(level) {
  const cell = cellSizes[level];
  return {
    cell,
    columns: Math.trunc(geometry.areaWidth / cell),
    rows: Math.trunc(geometry.areaHeight / cell),
  };
}

// The cell under a client pixel, or null off the board. Truncating division, as the game
// has always done it: column 0 reaches cell - 1 pixels left of the board, row 0 as far
// below it.
export function cellAt(level, x, y, board) {
  const { cell } = boardSize(level);
  const column = Math.trunc((x - geometry.originX) / cell);
  const row = Math.trunc((geometry.originY - y) / cell);
  if (column < 0 || column >= board.columns || row < 0 || row >= board.rows) return null;
  return { column, row };
}

// A client pixel well inside a cell.
export function centreOf(level, column, row) {
  const { cell } = boardSize(level);
  return {
    x: geometry.originX + cell * column + Math.floor(cell / 2),
    y: geometry.originY - cell * row - Math.ceil(cell / 2),
  };
}

export function copy(board) {
  return { columns: board.columns, rows: board.rows, cells: board.cells.map((c) => c.slice()) };
}

export function blocksLeft(board) {
  let n = 0;
  for (const column of board.cells) for (const v of column) if (v !== EMPTY) n++;
  return n;
}

// The clicked block and every block of its colour joined to it edge to edge.
export function group(board, column, row) {
  const colour = board.cells[column][row];
  if (colour === EMPTY) return [];
  const seen = new Set([`${column},${row}`]);
  const todo = [[column, row]];
  const found = [];
  while (todo.length) {
    const [c, r] = todo.pop();
    found.push([c, r]);
    for (const [dc, dr] of [[0, 1], [0, -1], [1, 0], [-1, 0]]) {
      const nc = c + dc;
      const nr = r + dr;
      if (nc < 0 || nc >= board.columns || nr < 0 || nr >= board.rows) continue;
      if (board.cells[nc][nr] !== colour || seen.has(`${nc},${nr}`)) continue;
      seen.add(`${nc},${nr}`);
      todo.push([nc, nr]);
    }
  }
  return found;
}

// Blocks fall into the gaps below them; then the columns that hold blocks close up to the
// left, each keeping its order.
export function settle(board) {
  const columns = [];
  for (let c = 0; c < board.columns; c++) {
    const blocks = board.cells[c].filter((v) => v !== EMPTY);
    if (blocks.length) columns.push(blocks);
  }
  const cells = [];
  for (let c = 0; c < board.columns; c++) {
    const blocks = columns[c] || [];
    cells.push(Array.from({ length: board.rows }, (_, r) => (r < blocks.length ? blocks[r] : EMPTY)));
  }
  return { columns: board.columns, rows: board.rows, cells };
}

// One turn: the group goes, four or more blocks score the square of their number, the board
// settles. removed is 0 for an empty cell, which changes nothing.
export function play(board, column, row) {
  const gone = group(board, column, row);
  if (gone.length === 0) return { board, removed: 0, points: 0 };
  const next = copy(board);
  for (const [c, r] of gone) next.cells[c][r] = EMPTY;
  return {
    board: settle(next),
    removed: gone.length,
    points: gone.length >= 4 ? gone.length * gone.length : 0,
  };
}

// The score line after a game's turns: empty until the first removal that scores, then
// "POINT: " and the game's score.
export function scoreLine(previous, score, points) {
  return points > 0 ? `POINT: ${score}` : previous;
}

// The bytes of ranking.txt for three tables of [score, nameBytes], as a binary string:
// "Level N" and each entry's "rank TAB score TAB name", every line ended by CR LF.
export function rankingFile(tables) {
  let text = '';
  tables.forEach((entries, i) => {
    text += `Level ${i + 1}\r\n`;
    entries.forEach(([score, name], k) => {
      text += `${k + 1}\t${score}\t${name}\r\n`;
    });
  });
  return text;
}
