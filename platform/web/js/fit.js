// The game fitted to the screen. Where the outermost dialog does not fit the page's view (a
// phone), the dialogs are shown at the largest scale that fits, centred; where it fits, at
// scale 1, placed as the page has always placed them. The dialogs keep their logical pixels:
// #desktop is zoomed, so the browser lays out and draws the text at the device's resolution,
// and canvas.js paints the canvases at the scale times the device pixel ratio. A rotation or
// a resize lays the page out again at once; a dialog over the game stays inside the part of
// the page the player sees, above an on-screen keyboard too.
(function (ui) {
  'use strict';
  var push = ui.push, windows = ui.windows, stack = ui.stack, desktop = ui.desktop, MOVED = ui.MOVED;

  var TOP = 8;        // the room above the game at scale 1, as the page has always had
  var scale = 1;
  var home = null;    // the outermost dialog: {handle, width, height}
  var laidOut = null; // the layout viewport's size the page was last laid out for

  function layoutSize() {
    var d = document.documentElement;
    return [d.clientWidth || window.innerWidth, d.clientHeight || window.innerHeight];
  }

  // The part of the page the player sees, in logical pixels of #desktop, which starts at the
  // page's top left.
  function visible() {
    var v = window.visualViewport;
    var size = v ? [v.width, v.height] : layoutSize();
    var x = v ? v.pageLeft : window.scrollX, y = v ? v.pageTop : window.scrollY;
    return {left: x / scale, top: y / scale, width: size[0] / scale, height: size[1] / scale};
  }

  // The layout viewport in logical pixels, for the program's placing of its dialogs.
  function viewport() {
    var size = layoutSize();
    return [Math.floor(size[0] / scale), Math.floor(size[1] / scale)];
  }

  // In whole thousandths, which the style's zoom holds exactly (it keeps six digits), so that
  // the page's scale is the browser's; and never past the view by a rounding error.
  function fitScale(width, height) {
    var size = layoutSize();
    var s = Math.min(1, size[0] / width, size[1] / height);
    return s >= 1 ? 1 : Math.floor(s * 1000) / 1000;
  }

  function homePlace() {
    var size = viewport(), w = home.width, h = home.height;
    if (scale === 1 && size[1] >= h + TOP) return [Math.max(0, Math.floor(size[0] / 2) - Math.floor(w / 2)), TOP];
    return [Math.max(0, Math.floor((size[0] - w) / 2)), Math.max(0, Math.floor((size[1] - h) / 2))];
  }

  // x, y moved as little as it takes to put a w x h window inside the visible part; its top
  // left when it is larger.
  function inside(x, y, w, h) {
    var v = visible();
    x = Math.max(Math.ceil(v.left), Math.min(x, Math.floor(v.left + v.width - w)));
    y = Math.max(Math.ceil(v.top), Math.min(y, Math.floor(v.top + v.height - h)));
    return [x, y];
  }

  function at(el) { return [parseInt(el.style.left, 10) || 0, parseInt(el.style.top, 10) || 0]; }

  function moveTo(handle, w, x, y) {
    var was = at(w.el);
    if (was[0] === x && was[1] === y) return;
    w.el.style.left = x + 'px';
    w.el.style.top = y + 'px';
    // The program keeps each dialog's place, for the dialogs it centres over it.
    push(MOVED, handle, x, y);
  }

  function keepInside(handle, w) {
    var p = at(w.el);
    var q = inside(p[0], p[1], w.el.offsetWidth, w.el.offsetHeight);
    moveTo(handle, w, q[0], q[1]);
  }

  function applyScale(s) {
    scale = s;
    desktop().style.zoom = s === 1 ? '' : String(s);
  }

  function roomBelow(y) {
    desktop().style.minHeight = (y + home.height + (scale === 1 ? TOP : 0)) + 'px';
  }

  // The outermost dialog's place, which the page chooses; the others' inside the view. Returns
  // the place given.
  function show(handle, x, y, width, height, outermost) {
    if (outermost) {
      home = {handle: handle, width: width, height: height};
      applyScale(fitScale(width, height));
      laidOut = layoutSize();
      var p = homePlace();
      roomBelow(p[1]);
      return p;
    }
    return inside(x, y, width, height);
  }

  // Everything laid out again for the view as it is now: the scale and the outermost dialog's
  // place when the layout viewport has changed (a rotation, a resize), the others moved with it;
  // then every dialog over the game kept inside the visible part.
  function relayout() {
    var size = layoutSize();
    var changed = !laidOut || size[0] !== laidOut[0] || size[1] !== laidOut[1];
    var main = home && windows.get(home.handle);
    if (changed && main) {
      laidOut = size;
      var before = at(main.el);
      applyScale(fitScale(home.width, home.height));
      var p = homePlace();
      roomBelow(p[1]);
      var dx = p[0] - before[0], dy = p[1] - before[1];
      stack.forEach(function (handle) {
        var w = windows.get(handle);
        var q = at(w.el);
        moveTo(handle, w, q[0] + dx, q[1] + dy);
      });
    }
    var v = window.visualViewport;
    // A pinch zoom shows part of the page on purpose: nothing is moved into it.
    if (!v || Math.abs(v.scale - 1) < 0.01) {
      stack.forEach(function (handle) {
        if (!main || handle !== home.handle) keepInside(handle, windows.get(handle));
      });
    }
    if (ui.openPopup) keepPopupInside(ui.openPopup.el);
    ui.repaintAll();
  }

  // A popup moved inside the visible part, in the logical pixels of the dialog it lies in.
  function keepPopupInside(menu) {
    var r = menu.getBoundingClientRect(), v = window.visualViewport;
    var vl = v ? v.offsetLeft : 0, vt = v ? v.offsetTop : 0;
    var vw = v ? v.width : layoutSize()[0], vh = v ? v.height : layoutSize()[1];
    var dx = Math.max(vl - r.left, Math.min(0, vl + vw - r.right));
    var dy = Math.max(vt - r.top, Math.min(0, vt + vh - r.bottom));
    if (dx) menu.style.left = (parseFloat(menu.style.left) + dx / scale) + 'px';
    if (dy) menu.style.top = (parseFloat(menu.style.top) + dy / scale) + 'px';
  }

  function destroyed(handle) {
    if (home && home.handle === handle) home = null;
  }

  // A point of the page (clientX, clientY) in #desktop's logical pixels.
  function logical(clientX, clientY) {
    var r = desktop().getBoundingClientRect();
    return [(clientX - r.left) / scale, (clientY - r.top) / scale];
  }

  var pending = false;
  function later() {
    // Once per frame, however many events the turn of a screen fires.
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () {
      pending = false;
      relayout();
    });
  }
  window.addEventListener('resize', function () { relayout(); });
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', later);
    window.visualViewport.addEventListener('scroll', later);
  }

  ui.scale = function () { return scale; };
  ui.viewport = viewport;
  ui.visible = visible;
  ui.inside = inside;
  ui.fitShow = show;
  ui.relayout = relayout;
  ui.keepPopupInside = keepPopupInside;
  ui.fitDestroyed = destroyed;
  ui.logical = logical;
})(QuellmarUI);
