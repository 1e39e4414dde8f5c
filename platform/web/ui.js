// The page side of the web back end, put before the compiled program (--pre-js). It builds
// the dialogs' elements as the C++ side asks, and turns the player's input into queued events:
// a DOM handler never calls into the program; the innermost modal loop takes the next event.
var QuellmarUI = (function () {
  'use strict';

  // Event kinds, as platform/web/Bridge.h reads them.
  var PRESS = 1, COMMAND = 2, SYSCOMMAND = 3, MENU = 4, ANSWER = 5, REPAINT = 6, MOVED = 7;
  var IDCANCEL = 2, SC_CLOSE = 0xF060;

  var queue = [];
  var wake = null;
  var windows = new Map();  // handle -> window record
  var stack = [];           // handles of the open dialogs and boxes, innermost last
  var openPopup = null;     // {handle, index, el}
  var menuMode = null;      // {handle}: the menu bar has the keyboard

  function state(s) { document.documentElement.dataset.quellmar = s; }

  function push(kind, handle, a, b) {
    queue.push([kind, handle, a | 0, b | 0]);
    state('busy');
    if (wake) { var w = wake; wake = null; w(); }
  }

  // The program takes the next event: at once when one is queued, else when one comes.
  function next() {
    if (queue.length) return Promise.resolve(queue.shift());
    state('idle');
    return new Promise(function (resolve) { wake = resolve; }).then(function () {
      return queue.shift();
    });
  }

  function desktop() { return document.getElementById('desktop') || document.body; }

  function top() { return stack.length ? stack[stack.length - 1] : 0; }

  // The innermost window is about to go under another: its focus comes back when that goes.
  function coverTop() {
    var t = windows.get(top());
    if (t && t.el.contains(document.activeElement) && !menuMode) t.lastFocus = document.activeElement;
  }

  // Only the innermost dialog or box takes input; the others are inert to mouse, keyboard and
  // screen readers alike.
  function restack() {
    windows.forEach(function (w, handle) {
      var active = handle === top();
      w.el.inert = !active;
      w.el.classList.toggle('inactive', !active);
    });
  }

  // '&' marks a mnemonic and "&&" stands for the character itself.
  function plain(text) { return text.replace(/&(&?)/g, function (m, amp) { return amp; }); }

  function make(tag, cls, parent) {
    var el = document.createElement(tag);
    if (cls) el.className = cls;
    if (parent) parent.appendChild(el);
    return el;
  }

  function place(el, x, y, w, h) {
    el.style.left = x + 'px';
    el.style.top = y + 'px';
    el.style.width = w + 'px';
    el.style.height = h + 'px';
  }

  // A window's frame: the element with its role, and a title bar with the caption and a close
  // box, which queues onClose (none: the box is greyed).
  function frame(handle, cls, role, caption, onClose) {
    var el = make('div', cls, null);
    el.setAttribute('role', role);
    el.setAttribute('aria-modal', 'true');
    el.style.visibility = 'hidden';
    var bar = make('div', 'titlebar', el);
    var cap = make('span', 'caption', bar);
    cap.id = 'quellmar-caption-' + handle;
    cap.textContent = caption;
    el.setAttribute('aria-labelledby', cap.id);
    var close = make('button', 'close', bar);
    close.type = 'button';
    close.setAttribute('aria-label', '閉じる');
    close.tabIndex = -1;
    close.textContent = '\u2715';
    close.disabled = !onClose;
    if (onClose) close.addEventListener('click', onClose);
    // The title bar drags the window about the page, as a window manager would.
    bar.addEventListener('pointerdown', function (e) {
      if (e.button !== 0 || e.target === close || handle !== top()) return;
      e.preventDefault();
      var x0 = e.clientX - el.offsetLeft, y0 = e.clientY - el.offsetTop;
      bar.setPointerCapture(e.pointerId);
      var move = function (m) {
        el.style.left = Math.max(0, m.clientX - x0) + 'px';
        el.style.top = Math.max(0, m.clientY - y0) + 'px';
      };
      var up = function () {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', up);
        bar.removeEventListener('pointercancel', up);
        push(MOVED, handle, el.offsetLeft, el.offsetTop);
      };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', up);
      bar.addEventListener('pointercancel', up);
    });
    return el;
  }

  function createDialog(handle, templateId, caption, width, height, font, sysMenu) {
    var el = frame(handle, 'dialog', 'dialog', caption,
                   sysMenu ? function () { push(SYSCOMMAND, handle, SC_CLOSE, 0); } : null);
    el.dataset.template = String(templateId);
    var client = make('div', 'client', el);
    client.style.width = width + 'px';
    client.style.height = height + 'px';
    client.style.font = font;
    var canvas = make('canvas', 'paint', client);
    canvas.setAttribute('aria-hidden', 'true');
    canvas.addEventListener('mousedown', function (e) {
      if (e.button !== 0) return;
      // A press on the board leaves the focus where it is, as on the desktop.
      e.preventDefault();
      var r = canvas.getBoundingClientRect();
      push(PRESS, handle, Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top));
    });
    canvas.addEventListener('contextmenu', function (e) {
      e.preventDefault();
      // The system menu opens beside the controls, not over one (the board's frame is one).
      var over = w.controls.some(function (c) {
        var r = c.el.getBoundingClientRect();
        return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
      });
      if (sysMenu && !over) {
        var r = el.getBoundingClientRect();
        push(MENU, handle, -1, ((e.clientX - r.left) & 0xFFFF) | ((e.clientY - r.top) << 16));
      }
    });
    var w = {el: el, client: client, canvas: canvas, controls: [], menubar: null, titles: [],
             width: width, height: height, sysMenu: sysMenu, defaultIndex: -1,
             radioGroup: 0, limits: [], icons: new Map()};
    windows.set(handle, w);
    // The desktop has no browser menu; the edit box keeps its own.
    el.addEventListener('contextmenu', function (e) {
      if (!e.target.classList.contains('edit')) e.preventDefault();
    });
    w.onKey = function (e) { keydown(handle, w, e); };
    el.addEventListener('keydown', w.onKey);
    el.addEventListener('keyup', function (e) { keyup(handle, w, e); });
    desktop().appendChild(el);
    return 1;
  }

  function setMenuBar(handle, titles) {
    var w = windows.get(handle);
    var bar = document.createElement('div');
    bar.className = 'menubar';
    bar.setAttribute('role', 'menubar');
    bar.setAttribute('aria-label', 'メニュー');
    titles.split('\n').forEach(function (title, index) {
      var b = make('button', 'menutitle', bar);
      b.type = 'button';
      b.tabIndex = -1;
      b.setAttribute('role', 'menuitem');
      b.setAttribute('aria-haspopup', 'menu');
      b.setAttribute('aria-expanded', 'false');
      b.textContent = plain(title);
      b.addEventListener('mousedown', function (e) {
        if (e.button !== 0) return;
        e.preventDefault();
        if (openPopup && openPopup.handle === handle && openPopup.index === index) {
          closePopup(false);
          return;
        }
        if (menuMode) b.focus();
        push(MENU, handle, index, 0);
      });
      b.addEventListener('mouseenter', function () {
        // Moving along the bar while a popup is open opens the next one, as menus do.
        if (openPopup && openPopup.handle === handle && openPopup.index >= 0 &&
            openPopup.index !== index) {
          if (menuMode) b.focus();
          push(MENU, handle, index, 0);
        }
      });
      w.titles.push(b);
    });
    w.el.insertBefore(bar, w.client);
    w.menubar = bar;
  }

  // Item kinds of addControl, as platform/web/Controls.cpp names them.
  var PUSH = 1, DEFPUSH = 2, GROUPBOX = 3, RADIO = 4, STATIC = 5, ICON = 6, EDIT = 7,
      MULTILINE = 8, LIST = 9;
  // Flags of addControl.
  var TABSTOP = 1, NEWGROUP = 2, BORDER = 4, NOPREFIX = 8, READONLY = 16;

  function addControl(handle, kind, id, x, y, width, height, text, flags) {
    var w = windows.get(handle);
    var index = w.controls.length;
    var el, focusable = null;
    var notify = function () { push(COMMAND, handle, id & 0xFFFF, 0); };
    if (flags & NEWGROUP) w.radioGroup++;
    switch (kind) {
      case PUSH:
      case DEFPUSH:
        el = make('button', kind === DEFPUSH ? 'push default' : 'push', w.client);
        el.type = 'button';
        el.textContent = plain(text);
        el.addEventListener('click', notify);
        if (kind === DEFPUSH) w.defaultIndex = index;
        focusable = el;
        break;
      case GROUPBOX:
        el = make('fieldset', 'group', w.client);
        el.setAttribute('role', 'group');
        var legend = make('legend', null, el);
        legend.textContent = plain(text);
        if (text) el.setAttribute('aria-label', plain(text));
        el.classList.toggle('titled', !!text);
        break;
      case RADIO:
        el = make('label', 'radio', w.client);
        var input = make('input', null, el);
        input.type = 'radio';
        input.name = 'quellmar-' + handle + '-' + w.radioGroup;
        var span = make('span', null, el);
        span.textContent = plain(text);
        input.addEventListener('click', notify);
        focusable = input;
        break;
      case STATIC:
        el = make('div', 'static', w.client);
        el.textContent = flags & NOPREFIX ? text : plain(text);
        el.dataset.noprefix = flags & NOPREFIX ? '1' : '';
        break;
      case ICON:
        el = make('canvas', 'icon', w.client);
        // The program's icon beside its name: nothing of its own to say.
        el.setAttribute('aria-hidden', 'true');
        width = height = 32;
        break;
      case EDIT:
        el = make('input', 'edit', w.client);
        el.type = 'text';
        el.value = text;
        el.spellcheck = false;
        el.autocomplete = 'off';
        w.limits[index] = 30000;
        watchEdit(w, index, el);
        focusable = el;
        break;
      case MULTILINE:
        el = make('textarea', 'multiline', w.client);
        el.readOnly = (flags & READONLY) !== 0;
        el.value = text.replace(/\r\n/g, '\n');
        el.setAttribute('aria-label', w.el.querySelector('.caption').textContent);
        focusable = el;
        break;
      case LIST:
        el = make('div', 'list', w.client);
        var table = make('table', null, el);
        table.setAttribute('role', 'grid');
        make('tr', null, make('thead', null, table));
        make('tbody', null, table);
        focusable = el;
        el.tabIndex = 0;
        el.addEventListener('keydown', function (e) { listKey(el, e); });
        el.addEventListener('mousedown', function (e) { listSelect(el, e); });
        break;
      default:
        return -1;
    }
    if (flags & BORDER) el.classList.add('border');
    el.dataset.id = String(id);
    if (kind === RADIO) {
      el.querySelector('input').dataset.id = String(id);
      delete el.dataset.id;
    }
    place(el, x, y, width, height);
    if (focusable && kind !== RADIO) focusable.tabIndex = flags & TABSTOP ? 0 : -1;
    w.controls.push({el: el, focus: focusable, kind: kind, id: id});
    return index;
  }

  // A control without text of its own (an edit box, a list) is named by the group box around
  // it or the static text just above it, as on the desktop.
  function label(handle, index, by) {
    var w = windows.get(handle);
    var c = w.controls[index], l = w.controls[by];
    if (!c || !l) return;
    var target = c.kind === LIST ? c.el.querySelector('table') : c.el;
    var labelEl = l.kind === GROUPBOX ? l.el.querySelector('legend') : l.el;
    if (!labelEl.id) labelEl.id = 'quellmar-' + handle + '-label-' + by;
    target.setAttribute('aria-labelledby', labelEl.id);
    if (c.kind === LIST) c.el.setAttribute('aria-labelledby', labelEl.id);
  }

  function control(handle, index) {
    var w = windows.get(handle);
    return w && w.controls[index];
  }

  function setText(handle, index, text) {
    if (index < 0) {
      var w = windows.get(handle);
      w.el.querySelector('.caption').textContent = text;
      return;
    }
    var c = control(handle, index);
    switch (c.kind) {
      case PUSH: case DEFPUSH: c.el.textContent = plain(text); break;
      case GROUPBOX:
        c.el.querySelector('legend').textContent = plain(text);
        if (text) c.el.setAttribute('aria-label', plain(text)); else c.el.removeAttribute('aria-label');
        c.el.classList.toggle('titled', !!text);
        break;
      case RADIO: c.el.querySelector('span').textContent = plain(text); break;
      case STATIC: c.el.textContent = c.el.dataset.noprefix ? text : plain(text); break;
      case EDIT: c.el.value = text; c.el.dataset.good = text; break;
      case MULTILINE: c.el.value = text.replace(/\r\n/g, '\n'); break;
      default: break;
    }
  }

  // The text a control shows, for the controls whose text the player can change.
  function getText(handle, index) {
    if (index < 0) return windows.get(handle).el.querySelector('.caption').textContent;
    var c = control(handle, index);
    if (c.kind === EDIT) return c.el.value;
    if (c.kind === MULTILINE) return c.el.value.replace(/\n/g, '\r\n');
    return null;
  }

  function getCheck(handle, index) {
    var c = control(handle, index);
    return c.kind === RADIO && c.el.querySelector('input').checked ? 1 : 0;
  }

  function setCheck(handle, index, on) {
    var c = control(handle, index);
    if (c.kind === RADIO) c.el.querySelector('input').checked = !!on;
  }

  // Returns 1 when the window was disabled before.
  function enable(handle, index, on) {
    var w = windows.get(handle);
    if (index < 0) {
      var was = w.el.classList.contains('disabled');
      w.el.classList.toggle('disabled', !on);
      return was ? 1 : 0;
    }
    var c = w.controls[index];
    var target = c.kind === RADIO ? c.el.querySelector('input') : c.el;
    var before = target.disabled === true || target.getAttribute('aria-disabled') === 'true';
    if ('disabled' in target && c.kind !== LIST && c.kind !== GROUPBOX && c.kind !== STATIC) {
      target.disabled = !on;
    } else {
      target.setAttribute('aria-disabled', on ? 'false' : 'true');
    }
    c.el.classList.toggle('disabled', !on);
    return before ? 1 : 0;
  }

  function focus(handle, index) {
    var w = windows.get(handle);
    if (!w) return;
    if (index === -2) {
      // The first control with a tab stop that takes input.
      var first = w.controls.find(function (c) {
        return c.focus && !c.focus.disabled && (c.focus.tabIndex === 0 || c.kind === RADIO);
      });
      if (first) first.focus.focus();
      return;
    }
    if (index < 0) {
      // The dialog itself, unless one of its controls has the focus.
      if (!w.el.contains(document.activeElement)) {
        w.el.tabIndex = -1;
        w.el.focus();
      }
      return;
    }
    var c = w.controls[index];
    if (c && c.focus) c.focus.focus();
  }

  function show(handle, x, y, outermost) {
    var w = windows.get(handle);
    w.el.style.left = x + 'px';
    w.el.style.top = y + 'px';
    w.el.style.visibility = '';
    if (outermost) {
      var d = desktop();
      d.style.minHeight = (y + w.el.offsetHeight + 8) + 'px';
    }
    coverTop();
    stack.push(handle);
    restack();
  }

  function destroy(handle) {
    var w = windows.get(handle);
    if (!w) return;
    if (openPopup && openPopup.handle === handle) closePopup(false);
    if (menuMode && menuMode.handle === handle) menuMode = null;
    w.el.remove();
    windows.delete(handle);
    var at = stack.indexOf(handle);
    if (at >= 0) stack.splice(at, 1);
    restack();
    var t = windows.get(top());
    if (t && !t.el.contains(document.activeElement)) {
      var f = t.lastFocus;
      if (f && t.el.contains(f)) f.focus(); else focus(top(), -1);
    }
  }

  // The frame's size around a client area: title bar and borders, and the menu bar.
  function menuBarHeight(handle) {
    var w = windows.get(handle);
    return w && w.menubar ? w.menubar.offsetHeight : 0;
  }

  function viewport() {
    var d = document.documentElement;
    return [d.clientWidth || window.innerWidth, d.clientHeight || window.innerHeight];
  }

  // --- painting ---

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
    var c = control(handle, index);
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

  // --- the report list ---

  var ALIGN = ['left', 'right', 'center'];

  function listParts(handle, index) {
    var el = control(handle, index).el;
    return {el: el, head: el.querySelector('thead tr'), body: el.querySelector('tbody')};
  }

  function listInsertColumn(handle, index, column, heading, align, width) {
    var p = listParts(handle, index);
    var th = document.createElement('th');
    th.setAttribute('role', 'columnheader');
    th.textContent = heading;
    th.style.textAlign = ALIGN[align];
    th.dataset.align = ALIGN[align];
    if (width >= 0) th.style.width = th.style.minWidth = th.style.maxWidth = width + 'px';
    p.head.insertBefore(th, p.head.children[column] || null);
    Array.prototype.forEach.call(p.body.rows, function (tr) {
      var td = document.createElement('td');
      td.setAttribute('role', 'gridcell');
      td.style.textAlign = ALIGN[align];
      tr.insertBefore(td, tr.children[column] || null);
    });
  }

  function listInsertRow(handle, index, row, text) {
    var p = listParts(handle, index);
    var tr = document.createElement('tr');
    tr.setAttribute('role', 'row');
    Array.prototype.forEach.call(p.head.children, function (th, k) {
      var td = make('td', null, tr);
      td.setAttribute('role', 'gridcell');
      td.style.textAlign = th.dataset.align;
      if (k === 0) td.textContent = text;
    });
    p.body.insertBefore(tr, p.body.rows[row] || null);
  }

  function listSetCell(handle, index, row, column, text) {
    var p = listParts(handle, index);
    p.body.rows[row].cells[column].textContent = text;
  }

  function listSelect(el, e) {
    var tr = e.target.closest('tbody tr');
    if (!tr) return;
    el.querySelectorAll('tr.selected').forEach(function (r) {
      r.classList.remove('selected');
      r.removeAttribute('aria-selected');
    });
    tr.classList.add('selected');
    tr.setAttribute('aria-selected', 'true');
  }

  function listKey(el, e) {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    var rows = el.querySelectorAll('tbody tr');
    if (!rows.length) return;
    var at = Array.prototype.indexOf.call(rows, el.querySelector('tr.selected'));
    at = e.key === 'ArrowDown' ? Math.min(rows.length - 1, at + 1) : Math.max(0, at - 1);
    listSelect(el, {target: rows[at]});
    rows[at].scrollIntoView({block: 'nearest'});
    e.preventDefault();
  }

  // --- the single-line edit box ---

  // The CP932 length of one character, or -1 when CP932 cannot hold it (asked of the
  // program's own table).
  function cp932Length(ch) {
    var buffer = Module['_quellmar_web_text_buffer']();
    stringToUTF8(ch, buffer, 16);
    return Module['_quellmar_web_cp932_length']();
  }

  function isControl(ch) {
    var c = ch.charCodeAt(0);
    return c < 0x20 || c === 0x7F;
  }

  function byteLength(text) {
    var n = 0;
    for (var ch of text) {
      var k = cp932Length(ch);
      if (k < 0) return -1;
      n += k;
    }
    return n;
  }

  // What the box keeps of a change: the text before it, and of the inserted text the whole
  // characters up to its first line break that fit, without its other control characters;
  // nothing when a character that would go in is not in CP932.
  function watchEdit(w, index, el) {
    el.dataset.good = el.value;
    var composing = false;
    el.addEventListener('compositionstart', function () { composing = true; });
    el.addEventListener('compositionend', function () { composing = false; check(); });
    el.addEventListener('drop', function (e) { e.preventDefault(); });
    // Pasted text goes in up to its first line break, without its other control characters,
    // as a single-line box takes it.
    el.addEventListener('beforeinput', function (e) {
      if (composing || !/^insert/.test(e.inputType)) return;
      var data = e.data !== null ? e.data : e.dataTransfer ? e.dataTransfer.getData('text/plain') : '';
      if (!/[\u0000-\u001f\u007f]/.test(data)) return;
      e.preventDefault();
      var cleaned = data.split(/[\r\n]/)[0].replace(/[\u0000-\u001f\u007f]/g, '');
      if (!cleaned) return;
      el.setRangeText(cleaned, el.selectionStart, el.selectionEnd, 'end');
      check();
    });
    el.addEventListener('input', function () { if (!composing) check(); });
    function check() {
      var good = el.dataset.good, now = el.value, limit = w.limits[index];
      var bytes = /[\u0000-\u001f\u007f]/.test(now) ? -1 : byteLength(now);
      if (bytes >= 0 && bytes <= limit) {
        el.dataset.good = now;
        return;
      }
      var start = 0;
      while (start < good.length && start < now.length && good[start] === now[start]) start++;
      var end = 0;
      while (end < good.length - start && end < now.length - start &&
             good[good.length - 1 - end] === now[now.length - 1 - end]) end++;
      var kept = good.slice(0, start) + good.slice(good.length - end);
      var room = limit - Math.max(0, byteLength(kept));
      var inserted = now.slice(start, now.length - end), taken = '';
      for (var ch of inserted) {
        if (ch === '\r' || ch === '\n') break;
        if (isControl(ch)) continue;
        var k = cp932Length(ch);
        if (k < 0) { taken = ''; break; }
        if (k > room) break;
        taken += ch;
        room -= k;
      }
      var fixed = good.slice(0, start) + taken + good.slice(good.length - end);
      if (!taken) fixed = good;
      el.value = fixed;
      el.dataset.good = fixed;
      var caret = taken ? start + taken.length : start;
      el.setSelectionRange(caret, caret);
    }
  }

  function setLimit(handle, index, bytes) {
    windows.get(handle).limits[index] = bytes;
  }

  function setSelection(handle, index, start, end) {
    var el = control(handle, index).el;
    if (start < 0) {
      var at = el.selectionEnd;
      el.setSelectionRange(at, at);
      return;
    }
    el.setSelectionRange(start, end < 0 ? el.value.length : end);
  }

  // --- menus ---

  // items: one line per item, "flags\tid\ttext"; MF_SEPARATOR 0x800, MF_POPUP 0x10,
  // MF_CHECKED 8, MF_GRAYED 1, MF_DISABLED 2.
  function showPopup(handle, index, items, at) {
    closePopup(false);
    var w = windows.get(handle);
    if (!w) return;
    var menu = make('div', 'popup', w.el);
    menu.setAttribute('role', 'menu');
    var parsed = items ? items.split('\n').map(function (line) {
      var f = line.split('\t');
      return {flags: +f[0], id: +f[1], text: f.slice(2).join('\t')};
    }) : [];
    var radio = parsed.some(function (it) { return it.flags & 8; });
    var entries = [];
    parsed.forEach(function (it) {
      if (it.flags & 0x800) {
        make('div', 'separator', menu).setAttribute('role', 'separator');
        return;
      }
      var item = make('div', 'item', menu);
      var tab = it.text.indexOf('\t');
      var text = plain(tab >= 0 ? it.text.slice(0, tab) : it.text);
      item.setAttribute('role', radio ? 'menuitemradio' : 'menuitem');
      if (radio) item.setAttribute('aria-checked', it.flags & 8 ? 'true' : 'false');
      var disabled = (it.flags & 3) !== 0 || (it.flags & 0x10) !== 0;
      item.setAttribute('aria-disabled', disabled ? 'true' : 'false');
      item.tabIndex = -1;
      make('span', 'check', item).textContent = it.flags & 8 ? '\u2713' : '';
      make('span', 'label', item).textContent = text;
      if (tab >= 0) make('span', 'accel', item).textContent = it.text.slice(tab + 1);
      item.dataset.command = String(it.id);
      var mnemonic = /&([^&])/.exec(it.text);
      item.mnemonic = mnemonic ? mnemonic[1].toLowerCase() : '';
      var choose = function () {
        if (disabled) return;
        closePopup(true);
        push(index < 0 ? SYSCOMMAND : COMMAND, handle, it.id, 0);
      };
      item.addEventListener('mouseup', function (e) { if (e.button === 0) choose(); });
      item.addEventListener('mouseenter', function () { item.focus(); });
      item.choose = choose;
      entries.push(item);
    });
    var title = index >= 0 ? w.titles[index] : null;
    var er = w.el.getBoundingClientRect();
    if (title) {
      var r = title.getBoundingClientRect();
      menu.style.left = (r.left - er.left - w.el.clientLeft) + 'px';
      menu.style.top = (r.bottom - er.top - w.el.clientTop) + 'px';
      title.setAttribute('aria-expanded', 'true');
      title.classList.add('open');
      menu.setAttribute('aria-label', title.textContent);
    } else {
      menu.style.left = (at & 0xFFFF) + 'px';
      menu.style.top = (at >>> 16) + 'px';
      menu.setAttribute('aria-label', 'システム メニュー');
    }
    menu.addEventListener('keydown', function (e) { popupKey(handle, index, entries, e); });
    if (!menuMode && w.el.contains(document.activeElement)) w.lastFocus = document.activeElement;
    openPopup = {handle: handle, index: index, el: menu, previous: document.activeElement};
    var first = entries.find(function (it) { return it.getAttribute('aria-disabled') !== 'true'; });
    (first || menu).focus();
    if (!first) menu.tabIndex = -1;
  }

  // chosen: an item was chosen, so the focus goes back into the dialog, not onto the bar.
  function closePopup(chosen) {
    if (!openPopup) return;
    var p = openPopup;
    openPopup = null;
    var w = windows.get(p.handle);
    p.el.remove();
    if (w && p.index >= 0) {
      var title = w.titles[p.index];
      title.setAttribute('aria-expanded', 'false');
      title.classList.remove('open');
      if (!chosen && menuMode) { title.focus(); return; }
    }
    leaveMenuMode(p.handle);
  }

  function enterMenuMode(handle) {
    var w = windows.get(handle);
    if (!w || !w.menubar || !w.titles.length) return false;
    if (!menuMode) w.lastFocus = document.activeElement;
    menuMode = {handle: handle};
    w.titles.forEach(function (t) { t.tabIndex = -1; });
    w.titles[0].tabIndex = 0;
    w.titles[0].focus();
    return true;
  }

  function leaveMenuMode(handle) {
    menuMode = null;
    var w = windows.get(handle);
    if (!w) return;
    var f = w.lastFocus;
    w.lastFocus = null;
    if (f && w.el.contains(f) && f.closest('.client')) f.focus();
    else focus(handle, -1);
  }

  function popupKey(handle, index, entries, e) {
    var enabled = entries.filter(function (it) { return it.getAttribute('aria-disabled') !== 'true'; });
    var at = enabled.indexOf(document.activeElement);
    var w = windows.get(handle);
    switch (e.key) {
      case 'ArrowDown':
        if (enabled.length) enabled[(at + 1) % enabled.length].focus();
        break;
      case 'ArrowUp':
        if (enabled.length) enabled[(at - 1 + enabled.length) % enabled.length].focus();
        break;
      case 'Enter':
      case ' ':
        if (at >= 0) enabled[at].choose();
        break;
      case 'Escape':
        closePopup(false);
        break;
      case 'ArrowLeft':
      case 'ArrowRight':
        if (index >= 0 && w.titles.length) {
          var n = w.titles.length;
          var to = (index + (e.key === 'ArrowRight' ? 1 : n - 1)) % n;
          menuMode = menuMode || {handle: handle};
          closePopup(false);
          w.titles[to].focus();
          push(MENU, handle, to, 0);
        }
        break;
      case 'Tab':
        closePopup(true);
        break;
      case 'Alt':
      case 'F10':
        closePopup(true);
        break;
      default:
        // An item's underlined letter chooses it.
        var key = e.key.length === 1 ? e.key.toLowerCase() : '';
        var hit = key && enabled.find(function (it) { return it.mnemonic === key; });
        if (!hit) return;
        hit.choose();
    }
    e.preventDefault();
    e.stopPropagation();
  }

  function barKey(handle, w, e) {
    var at = w.titles.indexOf(document.activeElement);
    if (at < 0) return false;
    var n = w.titles.length;
    switch (e.key) {
      case 'ArrowLeft':
      case 'ArrowRight':
        var to = (at + (e.key === 'ArrowRight' ? 1 : n - 1)) % n;
        w.titles[at].tabIndex = -1;
        w.titles[to].tabIndex = 0;
        w.titles[to].focus();
        break;
      case 'ArrowDown':
      case 'Enter':
      case ' ':
        push(MENU, handle, at, 0);
        break;
      case 'Escape':
      case 'F10':
      case 'Tab':
        leaveMenuMode(handle);
        break;
      default:
        return false;
    }
    e.preventDefault();
    return true;
  }

  // --- the keyboard ---

  var altAlone = false;

  function keydown(handle, w, e) {
    if (handle !== top()) return;
    if (openPopup) return;  // the popup's own handler has it
    altAlone = e.key === 'Alt' && !e.ctrlKey && !e.shiftKey && !e.metaKey;
    if (menuMode && barKey(handle, w, e)) return;
    if (e.key === 'F10' && !e.altKey && !e.ctrlKey && !e.shiftKey) {
      if (enterMenuMode(handle)) e.preventDefault();
      return;
    }
    if (e.key === ' ' && e.altKey) {
      e.preventDefault();
      if (w.sysMenu) push(MENU, handle, -1, (4 & 0xFFFF) | (24 << 16));
      return;
    }
    if (e.key === 'Escape') {
      e.preventDefault();
      push(COMMAND, handle, IDCANCEL, 0);
      return;
    }
    if (e.key === 'Tab' && !e.altKey && !e.ctrlKey) {
      cycle(w, e);
      return;
    }
    if (e.key === 'Enter' && !e.altKey && !e.ctrlKey) {
      e.preventDefault();
      var d = w.controls[w.defaultIndex];
      if (d && !d.el.disabled) push(COMMAND, handle, d.id & 0xFFFF, 0);
      return;
    }
  }

  // Tab goes round the dialog's tab stops in template order, never out of the dialog.
  function cycle(w, e) {
    var stops = w.controls.filter(function (c) {
      var f = c.focus;
      if (!f || f.disabled || f.tabIndex < 0) return false;
      // A radio group is one stop: its selected button, else its first.
      if (c.kind === RADIO) {
        var group = w.el.querySelectorAll('input[name="' + f.name + '"]');
        var chosen = Array.prototype.find.call(group, function (r) { return r.checked; });
        return f === (chosen || group[0]);
      }
      return true;
    }).map(function (c) { return c.focus; });
    if (!stops.length) return;
    var at = stops.indexOf(document.activeElement);
    var to = e.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at + 1) % stops.length;
    stops[to].focus();
    if (stops[to].select && stops[to].classList.contains('edit')) stops[to].select();
    e.preventDefault();
  }

  function keyup(handle, w, e) {
    if (handle !== top()) return;
    // Alt pressed and released alone reaches the menu bar, and leaves it again.
    if (e.key === 'Alt' && altAlone && !openPopup) {
      e.preventDefault();
      if (menuMode) leaveMenuMode(handle); else enterMenuMode(handle);
    }
    altAlone = false;
  }

  // A press beside the innermost dialog or box leaves the focus in it, as a desktop's modal
  // window keeps it; keys that reach the page itself go to that window.
  document.addEventListener('mousedown', function (e) {
    var t = windows.get(top());
    if (t && stack.length > 1 && !t.el.contains(e.target)) e.preventDefault();
  });
  document.addEventListener('keydown', function (e) {
    var t = windows.get(top());
    if (t && t.onKey && (e.target === document.body || e.target === document.documentElement)) {
      t.onKey(e);
    }
  });

  document.addEventListener('mousedown', function (e) {
    if (openPopup && !openPopup.el.contains(e.target) &&
        !(e.target.classList && e.target.classList.contains('menutitle'))) {
      menuMode = null;
      closePopup(true);
    }
  }, true);

  // A new device pixel ratio (zoom, another screen) repaints every window crisply.
  function watchPixelRatio() {
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function () {
      push(REPAINT, 0, 0, 0);
      watchPixelRatio();
    }, {once: true});
  }
  watchPixelRatio();

  // --- message boxes ---

  // buttons: "result\tlabel" lines; escape: the result of Esc and the close box, 0 for none.
  function messageBox(handle, caption, text, icon, buttons, escape) {
    var el = frame(handle, 'dialog messagebox', 'alertdialog', caption,
                   escape ? function () { push(ANSWER, handle, escape, 0); } : null);
    var client = make('div', 'client', el);
    var body = make('div', 'body', client);
    if (icon) {
      var i = make('span', 'boxicon ' + icon, body);
      i.setAttribute('aria-hidden', 'true');
      i.textContent = {error: '\u00d7', question: '?', warning: '!', information: 'i'}[icon];
    }
    var lines = make('div', 'text', body);
    lines.id = 'quellmar-text-' + handle;
    text.split(/\r?\n/).forEach(function (line) {
      make('p', null, lines).textContent = line;
    });
    el.setAttribute('aria-describedby', lines.id);
    var row = make('div', 'buttons', client);
    var first = null;
    buttons.split('\n').forEach(function (line) {
      var f = line.split('\t');
      var b = make('button', 'push', row);
      b.type = 'button';
      b.textContent = f[1];
      b.dataset.result = f[0];
      b.addEventListener('click', function () { push(ANSWER, handle, +f[0], 0); });
      if (!first) { first = b; b.classList.add('default'); }
    });
    var onKey = function (e) {
      if (handle !== top()) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        if (escape) push(ANSWER, handle, escape, 0);
      } else if (e.key === 'Enter') {
        e.preventDefault();
        var f = document.activeElement;
        var target = f && f.parentNode === row ? f : first;
        push(ANSWER, handle, +target.dataset.result, 0);
      } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        var all = Array.prototype.slice.call(row.children);
        var at = all.indexOf(document.activeElement);
        if (at >= 0) {
          all[(at + (e.key === 'ArrowRight' ? 1 : all.length - 1)) % all.length].focus();
          e.preventDefault();
        }
      }
    };
    el.addEventListener('keydown', onKey);
    windows.set(handle, {el: el, client: client, controls: [], titles: [], limits: [], onKey: onKey});
    coverTop();
    desktop().appendChild(el);
    // Centred over the innermost window, inside the page.
    var under = windows.get(top());
    var ur = under ? under.el.getBoundingClientRect() : {left: 0, top: 0, width: viewport()[0], height: viewport()[1]};
    var dr = desktop().getBoundingClientRect();
    var x = Math.max(0, Math.round(ur.left - dr.left + (ur.width - el.offsetWidth) / 2));
    var y = Math.max(0, Math.round(ur.top - dr.top + (ur.height - el.offsetHeight) / 2));
    el.style.left = x + 'px';
    el.style.top = y + 'px';
    el.style.visibility = '';
    stack.push(handle);
    restack();
    first.focus();
  }

  // --- the end ---

  function ended() {
    closePopup(true);
    var line = document.getElementById('ended');
    if (!line) {
      line = document.createElement('p');
      line.id = 'ended';
      line.setAttribute('role', 'status');
      line.append('ゲームは終了しました。');
      var again = make('button', 'push', line);
      again.type = 'button';
      again.textContent = 'もう一度遊ぶ';
      again.addEventListener('click', function () { location.reload(); });
      desktop().parentNode.insertBefore(line, desktop());
    }
    state('ended');
  }

  state('busy');
  // A program that stops on an error has ended too: the page says so rather than hang.
  var onAbort = Module['onAbort'];
  Module['onAbort'] = function (what) {
    ended();
    if (onAbort) onAbort(what);
  };

  return {
    next: next, createDialog: createDialog, setMenuBar: setMenuBar, addControl: addControl,
    label: label, setText: setText, getText: getText, getCheck: getCheck, setCheck: setCheck,
    enable: enable, focus: focus, show: show, destroy: destroy, menuBarHeight: menuBarHeight,
    viewport: viewport, paint: paint, iconStatic: iconStatic, accessible: accessible,
    listInsertColumn: listInsertColumn, listInsertRow: listInsertRow, listSetCell: listSetCell,
    setLimit: setLimit, setSelection: setSelection, showPopup: showPopup,
    closePopup: closePopup, messageBox: messageBox, ended: ended
  };
})();
