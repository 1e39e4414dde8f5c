// The dialogs: built, shown, destroyed; their keyboard, and the end of the program.
(function (ui) {
  'use strict';
  var state = ui.state, push = ui.push, desktop = ui.desktop, top = ui.top,
      coverTop = ui.coverTop, restack = ui.restack, make = ui.make, frame = ui.frame,
      windows = ui.windows, stack = ui.stack, PRESS = ui.PRESS, COMMAND = ui.COMMAND,
      SYSCOMMAND = ui.SYSCOMMAND, MENU = ui.MENU, IDCANCEL = ui.IDCANCEL,
      SC_CLOSE = ui.SC_CLOSE;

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
    // A press on the board is the pointer going down, for a mouse, a pen or a finger alike;
    // the board takes no gesture of the browser's (pan, zoom, selection), so a slide of the
    // finger loses nothing.
    canvas.addEventListener('pointerdown', function (e) {
      if (e.button !== 0 || !ui.over(client, e)) return;
      e.preventDefault();
      var p = ui.canvasPoint(canvas, w, e.clientX, e.clientY);
      push(PRESS, handle, p[0], p[1]);
    });
    // A press on the board leaves the focus where it is, as on the desktop.
    canvas.addEventListener('mousedown', function (e) { e.preventDefault(); });
    canvas.addEventListener('contextmenu', function (e) {
      e.preventDefault();
      // The system menu opens beside the controls, not over one (the board's frame is one).
      var over = w.controls.some(function (c) {
        var r = c.el.getBoundingClientRect();
        return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
      });
      if (sysMenu && !over) {
        var p = ui.logical(e.clientX, e.clientY);
        var x = Math.floor(p[0]) - el.offsetLeft, y = Math.floor(p[1]) - el.offsetTop;
        push(MENU, handle, -1, (x & 0xFFFF) | (y << 16));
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

  // The page places the outermost dialog itself (fit.js) and keeps the others inside the
  // view; returns where the dialog is, x in the low 16 bits and y in the high.
  function show(handle, x, y, width, height, outermost) {
    var w = windows.get(handle);
    var p = ui.fitShow(handle, x, y, width, height, outermost);
    w.el.style.left = p[0] + 'px';
    w.el.style.top = p[1] + 'px';
    w.el.style.visibility = '';
    coverTop();
    stack.push(handle);
    restack();
    return (p[0] & 0xFFFF) | (p[1] << 16);
  }

  function destroy(handle) {
    var w = windows.get(handle);
    if (!w) return;
    if (ui.openPopup && ui.openPopup.handle === handle) ui.closePopup(false);
    if (ui.menuMode && ui.menuMode.handle === handle) ui.menuMode = null;
    w.el.remove();
    windows.delete(handle);
    ui.fitDestroyed(handle);
    var at = stack.indexOf(handle);
    if (at >= 0) stack.splice(at, 1);
    restack();
    var t = windows.get(top());
    if (t && !t.el.contains(document.activeElement)) {
      var f = t.lastFocus;
      if (f && t.el.contains(f)) f.focus({preventScroll: true}); else ui.focus(top(), -1);
    }
  }


  var altAlone = false;

  function keydown(handle, w, e) {
    if (handle !== top()) return;
    if (ui.openPopup) return;  // the popup's own handler has it
    altAlone = e.key === 'Alt' && !e.ctrlKey && !e.shiftKey && !e.metaKey;
    if (ui.menuMode && ui.barKey(handle, w, e)) return;
    if (e.key === 'F10' && !e.altKey && !e.ctrlKey && !e.shiftKey) {
      if (ui.enterMenuMode(handle)) e.preventDefault();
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
      ui.cycle(w, e);
      return;
    }
    if (e.key === 'Enter' && !e.altKey && !e.ctrlKey) {
      e.preventDefault();
      var d = w.controls[w.defaultIndex];
      if (d && !d.el.disabled) push(COMMAND, handle, d.id & 0xFFFF, 0);
      return;
    }
  }

  function keyup(handle, w, e) {
    if (handle !== top()) return;
    // Alt pressed and released alone reaches the menu bar, and leaves it again.
    if (e.key === 'Alt' && altAlone && !ui.openPopup) {
      e.preventDefault();
      if (ui.menuMode) ui.leaveMenuMode(handle); else ui.enterMenuMode(handle);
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
    if (ui.openPopup && !ui.openPopup.el.contains(e.target) &&
        !(e.target.classList && e.target.classList.contains('menutitle'))) {
      // The press that closes a menu does nothing else, as on the desktop.
      e.preventDefault();
      e.stopPropagation();
      ui.menuMode = null;
      ui.closePopup(true);
    }
  }, true);

  function ended() {
    ui.closePopup(true);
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

  ui.createDialog = createDialog;
  ui.show = show;
  ui.destroy = destroy;
  ui.ended = ended;
})(QuellmarUI);
