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

  // Where a canvas of width x height logical pixels at x, y of its client area lies on the
  // device: a logical edge v lands on device pixel round(f + v * k) of the canvas, k the scale
  // times the device pixel ratio and f where the logical area really starts past the canvas's
  // first pixel; so every edge is the device pixel nearest it, as the Win32 back end rounds at
  // 144 dpi, and blocks that share an edge share it on the device. The canvas itself starts on
  // a whole CSS pixel and is whole CSS pixels large (Chromium puts a canvas's layer there), and
  // its backing store is that box in device pixels, so the browser shows each of its pixels as
  // one device pixel; the client area clips what lies past the logical area. At scale 1 the
  // box is the logical area, on whole CSS pixels, and each logical pixel is dpr x dpr device
  // pixels where dpr is whole.
  function sizeCanvas(canvas, x, y, width, height) {
    var dpr = window.devicePixelRatio || 1, s = ui.scale(), k = s * dpr;
    var box = {k: k, fx: 0, fy: 0, width: Math.round(width * dpr), height: Math.round(height * dpr)};
    var at = [x, y], size = [width, height];
    if (s !== 1) {
      // The layout's own units are 1/64 of a device pixel.
      var r = canvas.parentNode.getBoundingClientRect();
      var unit = function (v) { return Math.round(v * dpr * 64) / 64; };
      var left = unit(r.left + window.scrollX + x * s), top = unit(r.top + window.scrollY + y * s);
      var cx = Math.floor(left / dpr), cy = Math.floor(top / dpr);
      box.fx = left - cx * dpr;
      box.fy = top - cy * dpr;
      var cw = Math.ceil(Math.round(box.fx + width * k) / dpr), ch = Math.ceil(Math.round(box.fy + height * k) / dpr);
      box.width = Math.round(cw * dpr);
      box.height = Math.round(ch * dpr);
      at = [(cx - r.left - window.scrollX) / s, (cy - r.top - window.scrollY) / s];
      size = [cw / s, ch / s];
    }
    canvas.style.left = at[0] + 'px';
    canvas.style.top = at[1] + 'px';
    canvas.style.width = size[0] + 'px';
    canvas.style.height = size[1] + 'px';
    if (canvas.width !== box.width || canvas.height !== box.height) {
      canvas.width = box.width;
      canvas.height = box.height;
    }
    return box;
  }

  function paint(handle, ops, background) {
    var w = windows.get(handle);
    if (!w) return;
    // Kept to paint again without the program when the page is laid out anew.
    w.ops = Int32Array.from(ops);
    w.background = background;
    render(w);
  }

  function render(w) {
    var ops = w.ops;
    var box = w.box = sizeCanvas(w.canvas, 0, 0, w.width, w.height);
    var g = w.canvas.getContext('2d', {alpha: false});
    g.imageSmoothingEnabled = false;
    var ex = function (v) { return Math.min(box.width, Math.round(box.fx + v * box.k)); };
    var ey = function (v) { return Math.min(box.height, Math.round(box.fy + v * box.k)); };
    var last = -1;
    var fill = function (x0, y0, x1, y1, c) {
      // Pixels x0..x1 and y0..y1, both ends included.
      if (c !== last) {
        g.fillStyle = colour(c);
        last = c;
      }
      g.fillRect(ex(x0), ey(y0), ex(x1 + 1) - ex(x0), ey(y1 + 1) - ey(y0));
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
        // The whole store, what lies past the logical area too.
        g.fillStyle = colour(w.background);
        last = w.background;
        g.fillRect(0, 0, box.width, box.height);
        i += 1;
      } else if (op === 3) {
        var ix = ops[i + 1], iy = ops[i + 2];
        drawIcon(g, ops[i + 3], ops[i + 4], ex(ix), ey(iy), ex(ix + 32) - ex(ix), ey(iy + 32) - ey(iy));
        i += 5;
      } else {
        break;
      }
    }
  }

  // The logical pixel of a client area under a point of the page: the one whose device
  // pixels the point falls on.
  function canvasPoint(canvas, w, clientX, clientY) {
    var r = canvas.getBoundingClientRect();
    if (ui.scale() === 1 || !w.box) return [Math.floor(clientX - r.left), Math.floor(clientY - r.top)];
    // The device pixel under the point, in the box (which starts on a device pixel), and the
    // largest v with round(f + v * k) at or before it.
    var dpr = window.devicePixelRatio || 1, box = w.box;
    var dx = Math.floor(Math.round((clientX - r.left) * dpr * 64) / 64);
    var dy = Math.floor(Math.round((clientY - r.top) * dpr * 64) / 64);
    return [Math.ceil((dx + 0.5 - box.fx) / box.k) - 1, Math.ceil((dy + 0.5 - box.fy) / box.k) - 1];
  }

  // Every canvas painted again for the page's new layout, from what it last showed.
  function repaintAll() {
    windows.forEach(function (w) {
      if (w.ops) render(w);
      (w.controls || []).forEach(function (c) { if (c.icon) renderIcon(c); });
    });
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

  function drawIcon(g, ptr, size, x, y, width, height) {
    var image = iconImage(ptr, size);
    if (!image) return;
    g.imageSmoothingEnabled = false;
    g.drawImage(image, x, y, width, height);
  }

  function iconStatic(handle, index, ptr, size) {
    var c = ui.control(handle, index);
    c.icon = [ptr, size];
    renderIcon(c);
  }

  function renderIcon(c) {
    var box = sizeCanvas(c.el, c.x, c.y, 32, 32);
    var g = c.el.getContext('2d');
    g.clearRect(0, 0, c.el.width, c.el.height);
    var x0 = Math.round(box.fx), y0 = Math.round(box.fy);
    drawIcon(g, c.icon[0], c.icon[1], x0, y0, Math.round(box.fx + 32 * box.k) - x0, Math.round(box.fy + 32 * box.k) - y0);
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
  ui.repaintAll = repaintAll;
  ui.canvasPoint = canvasPoint;
  ui.iconStatic = iconStatic;
  ui.accessible = accessible;
})(QuellmarUI);
