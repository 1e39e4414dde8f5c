// The page side of the web back end, put before the compiled program (--pre-js): it builds
// the dialogs' elements as the C++ side asks (Bridge.cpp calls QuellmarUI), and turns the
// player's input into queued events. A DOM handler never calls into the program; the
// innermost modal loop takes the next event. This part: the queue, the stack of open
// windows and what the other parts share.
var QuellmarUI = {openPopup: null, menuMode: null};

(function (ui) {
  'use strict';

  // Event kinds, as platform/web/Bridge.h reads them.
  var PRESS = 1, COMMAND = 2, SYSCOMMAND = 3, MENU = 4, ANSWER = 5, REPAINT = 6, MOVED = 7;
  var IDCANCEL = 2, SC_CLOSE = 0xF060;

  var queue = [];
  var wake = null;
  var windows = new Map();  // handle -> window record
  var stack = [];           // handles of the open dialogs and boxes, innermost last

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
    if (t && t.el.contains(document.activeElement) && !ui.menuMode) t.lastFocus = document.activeElement;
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
    // The title bar drags the window about the page, as a window manager would, with a mouse,
    // a pen or a finger, and never out of the view. Told by where the pointer went down: under
    // a zoom, Chromium gives a touch the target below the title bar's lower part.
    el.addEventListener('pointerdown', function (e) {
      if (e.button !== 0 || handle !== top() || !over(bar, e) || over(close, e)) return;
      e.preventDefault();
      e.stopPropagation();
      var p = ui.logical(e.clientX, e.clientY);
      var x0 = p[0] - el.offsetLeft, y0 = p[1] - el.offsetTop;
      bar.setPointerCapture(e.pointerId);
      var move = function (m) {
        var q = ui.logical(m.clientX, m.clientY);
        var to = ui.inside(Math.round(q[0] - x0), Math.round(q[1] - y0), el.offsetWidth, el.offsetHeight);
        el.style.left = to[0] + 'px';
        el.style.top = to[1] + 'px';
        // Where the scale is not 1, the canvases' device pixels depend on where they lie.
        if (ui.scale() !== 1) ui.repaintAll();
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
    }, true);
    return el;
  }

  function over(target, e) {
    var r = target.getBoundingClientRect();
    return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
  }

  ui.state = state;
  ui.over = over;
  ui.push = push;
  ui.next = next;
  ui.desktop = desktop;
  ui.top = top;
  ui.coverTop = coverTop;
  ui.restack = restack;
  ui.plain = plain;
  ui.make = make;
  ui.place = place;
  ui.frame = frame;
  ui.windows = windows;
  ui.stack = stack;
  ui.PRESS = PRESS;
  ui.COMMAND = COMMAND;
  ui.SYSCOMMAND = SYSCOMMAND;
  ui.MENU = MENU;
  ui.ANSWER = ANSWER;
  ui.REPAINT = REPAINT;
  ui.MOVED = MOVED;
  ui.IDCANCEL = IDCANCEL;
  ui.SC_CLOSE = SC_CLOSE;
})(QuellmarUI);
