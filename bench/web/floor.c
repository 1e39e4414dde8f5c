// The floor page's program (bench.mjs builds it as the floor's Quellmar.js + Quellmar.wasm):
// it paints a level-1 board on the main dialog's canvas the way the game's page does, one
// outline rectangle and one fill per block over the client's background, and then says that
// the page waits. The dialog's elements are the game's own, put in place by bench.mjs's
// pre-js before this runs.
#include <emscripten.h>

// The level-1 board in client pixels: 20 columns and 12 rows of 25-pixel blocks, the bottom
// row's lower edge at y 342, the first column at x 26, in a 560 x 396 client.
enum {
  kColumns = 20,
  kRows = 12,
  kCell = 25,
  kOriginX = 26,
  kOriginY = 342,
  kWidth = 560,
  kHeight = 396
};

// The four fills as 0xBBGGRR, the outlines 10 darker in each component.
static const unsigned kFills[4] = {0x9696FF, 0xFFFF64, 0x64FFFF, 0x64FF64};

// clang-format off
EM_JS(void, floor_paint, (const int* ops, int count, int width, int height), {
  // The canvas keeps the backing store the game gave it on this screen.
  var canvas = document.querySelector('.dialog[data-template="102"] canvas.paint');
  var g = canvas.getContext('2d', {alpha: false});
  g.imageSmoothingEnabled = false;
  // Each logical edge on the device pixel where the game put it.
  var box = Module.quellmarFloorBox || {k: canvas.width / width, fx: 0, fy: 0};
  var ex = function(v) { return Math.min(canvas.width, Math.round(box.fx + v * box.k)); };
  var ey = function(v) { return Math.min(canvas.height, Math.round(box.fy + v * box.k)); };
  var css = function(c) { return 'rgb(' + (c & 255) + ',' + ((c >>> 8) & 255) + ',' + ((c >>> 16) & 255) + ')'; };
  var fill = function(x0, y0, x1, y1, c) {
    g.fillStyle = css(c);
    g.fillRect(ex(x0), ey(y0), ex(x1 + 1) - ex(x0), ey(y1 + 1) - ey(y0));
  };
  g.fillStyle = css(Module.quellmarFloorBackground);
  g.fillRect(0, 0, canvas.width, canvas.height);
  var at = ops >> 2;
  for (var i = 0; i < count; i += 6) {
    var x0 = HEAP32[at + i], y0 = HEAP32[at + i + 1], x1 = HEAP32[at + i + 2], y1 = HEAP32[at + i + 3];
    fill(x0, y0, x1, y1, HEAP32[at + i + 4]);
    fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, HEAP32[at + i + 5]);
  }
  document.documentElement.dataset.quellmar = 'idle';
})
// (EM_JS defines a function: a semicolon after it would be an empty declaration in C.)
// clang-format on

static int ops[kColumns * kRows * 6];

int main(void) {
  unsigned seed = 1;
  int n = 0;
  for (int c = 0; c < kColumns; c++) {
    for (int r = 0; r < kRows; r++) {
      // Any mix of the colours will do: painting a block costs the same whatever its colour.
      seed = seed * 1103515245u + 12345u;
      unsigned fill = kFills[(seed >> 16) & 3];
      unsigned outline = fill - 0x0A0A0A;
      ops[n++] = kOriginX + kCell * c;
      ops[n++] = kOriginY - kCell * (r + 1);
      ops[n++] = kOriginX + kCell * (c + 1) - 1;
      ops[n++] = kOriginY - kCell * r - 1;
      ops[n++] = (int)outline;
      ops[n++] = (int)fill;
    }
  }
  floor_paint(ops, n, kWidth, kHeight);
  return 0;
}
