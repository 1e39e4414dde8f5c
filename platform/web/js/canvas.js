// The client area's paint on its canvas, exact to the device pixel, the icons from their
// .ico bytes, and the board's accessible name and description.
(function (ui) {
  'use strict';
  var push = ui.push, make = ui.make, windows = ui.windows, REPAINT = ui.REPAINT;

  var colours = new Map();
  function colour(c) {
    var css = colours.get(c);
    if (!css) {
      css = 'rgb(' + (c & 255) + ',' + ((c >>> 8) & 255) + ',' + ((c >>> 16) & 255) + ')';
      colours.set(c, css);
    }
    return css;
  }

  // The backing store is the client area in device pixels, so that each logical pixel is
  // exactly dpr x dpr device pixels where dpr is whole; edges are rounded where it is not.
  function sizeCanvas(w) {
    var dpr = window.devicePixelRatio || 1;
    var bw = Math.round(w.width * dpr), bh = Math.round(w.height * dpr);
    if (w.canvas.width !== bw || w.canvas.height !== bh) {
      w.canvas.width = bw;
      w.canvas.height = bh;
    }
    w.canvas.style.width = w.width + 'px';
    w.canvas.style.height = w.height + 'px';
    return dpr;
  }

  function paint(handle, ops, background) {
    var w = windows.get(handle);
    if (!w) return;
    var dpr = sizeCanvas(w);
    var g = w.canvas.getContext('2d', {alpha: false});
    g.imageSmoothingEnabled = false;
    var e = function (v) { return Math.round(v * dpr); };
    var last = -1;
    var fill = function (x0, y0, x1, y1, c) {
      // Pixels x0..x1 and y0..y1, both ends included.
      if (c !== last) {
        g.fillStyle = colour(c);
        last = c;
      }
      g.fillRect(e(x0), e(y0), e(x1 + 1) - e(x0), e(y1 + 1) - e(y0));
    };
    var i = 0;
    while (i < ops.length) {
      var op = ops[i];
      if (op === 1) {
        var x0 = ops[i + 1], y0 = ops[i + 2], x1 = ops[i + 3], y1 = ops[i + 4];
        fill(x0, y0, x1, y1, ops[i + 5]);
        if (x1 - x0 >= 2 && y1 - y0 >= 2) fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, ops[i + 6]);
        i += 7;
      } else if (op === 2) {
        fill(0, 0, w.width - 1, w.height - 1, background);
        i += 1;
      } else if (op === 3) {
        drawIcon(g, ops[i + 3], ops[i + 4], e(ops[i + 1]), e(ops[i + 2]), e(32));
        i += 5;
      } else {
        break;
      }
    }
  }

  // An icon's 32-pixel image from the bytes of an .ico file (palette or true-colour DIB, or
  // PNG): decoded once per resource.
  var iconCache = new Map();
  function iconImage(ptr, size) {
    if (iconCache.has(ptr)) return iconCache.get(ptr);
    var bytes = HEAPU8.slice(ptr, ptr + size);
    var v = new DataView(bytes.buffer);
    var count = v.getUint16(4, true), best = -1;
    for (var k = 0; k < count; k++) {
      var dim = bytes[6 + 16 * k] || 256;
      if (dim === 32 || best < 0) best = k;
    }
    var image = null;
    if (best >= 0) {
      var off = v.getUint32(6 + 16 * best + 12, true);
      image = decodeDib(bytes, off);
    }
    iconCache.set(ptr, image);
    return image;
  }

  function decodeDib(bytes, off) {
    var v = new DataView(bytes.buffer);
    if (v.getUint32(off, true) !== 40) return null;
    var width = v.getInt32(off + 4, true), height = v.getInt32(off + 8, true) / 2;
    var bpp = v.getUint16(off + 14, true);
    var colours = v.getUint32(off + 32, true) || (bpp <= 8 ? 1 << bpp : 0);
    var palette = off + 40, pixels = palette + colours * 4;
    var stride = Math.floor((width * bpp + 31) / 32) * 4;
    var mask = pixels + stride * height, maskStride = Math.floor((width + 31) / 32) * 4;
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var g = canvas.getContext('2d');
    var data = g.createImageData(width, height);
    for (var y = 0; y < height; y++) {
      var row = pixels + (height - 1 - y) * stride;
      var mrow = mask + (height - 1 - y) * maskStride;
      for (var x = 0; x < width; x++) {
        var r, gg, b, a = 255, o = (y * width + x) * 4;
        if (bpp === 32) {
          b = bytes[row + 4 * x]; gg = bytes[row + 4 * x + 1]; r = bytes[row + 4 * x + 2];
          a = bytes[row + 4 * x + 3];
        } else if (bpp === 24) {
          b = bytes[row + 3 * x]; gg = bytes[row + 3 * x + 1]; r = bytes[row + 3 * x + 2];
        } else {
          var idx = bpp === 8 ? bytes[row + x]
                  : bpp === 4 ? (bytes[row + (x >> 1)] >> (x & 1 ? 0 : 4)) & 15
                  : (bytes[row + (x >> 3)] >> (7 - (x & 7))) & 1;
          b = bytes[palette + 4 * idx]; gg = bytes[palette + 4 * idx + 1];
          r = bytes[palette + 4 * idx + 2];
        }
        if (bpp !== 32 && (bytes[mrow + (x >> 3)] >> (7 - (x & 7))) & 1) a = 0;
        data.data[o] = r; data.data[o + 1] = gg; data.data[o + 2] = b; data.data[o + 3] = a;
      }
    }
    g.putImageData(data, 0, 0);
    return canvas;
  }

  function drawIcon(g, ptr, size, x, y, side) {
    var image = iconImage(ptr, size);
    if (!image) return;
    g.imageSmoothingEnabled = false;
    g.drawImage(image, x, y, side, side);
  }

  function iconStatic(handle, index, ptr, size) {
    var c = ui.control(handle, index);
    var dpr = window.devicePixelRatio || 1;
    c.el.width = Math.round(32 * dpr);
    c.el.height = Math.round(32 * dpr);
    var g = c.el.getContext('2d');
    g.clearRect(0, 0, c.el.width, c.el.height);
    drawIcon(g, ptr, size, 0, 0, c.el.width);
  }

  function accessible(handle, name, description) {
    var w = windows.get(handle);
    if (!w) return;
    if (!name && !description) {
      w.canvas.setAttribute('aria-hidden', 'true');
      return;
    }
    w.canvas.removeAttribute('aria-hidden');
    w.canvas.setAttribute('role', 'img');
    w.canvas.setAttribute('aria-label', name);
    var d = w.describer;
    if (!d) {
      d = w.describer = make('span', 'description', w.client);
      d.id = 'quellmar-description-' + handle;
      d.hidden = true;
      w.canvas.setAttribute('aria-describedby', d.id);
    }
    d.textContent = description;
    w.canvas.setAttribute('aria-description', description);
  }

  // A new device pixel ratio (zoom, another screen) repaints every window crisply.
  function watchPixelRatio() {
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function () {
      push(REPAINT, 0, 0, 0);
      watchPixelRatio();
    }, {once: true});
  }
  watchPixelRatio();

  ui.paint = paint;
  ui.iconStatic = iconStatic;
  ui.accessible = accessible;
})(QuellmarUI);
