// The menu bar and the popups, the system menu among them, by mouse and keyboard.
(function (ui) {
  'use strict';
  var push = ui.push, next = ui.next, plain = ui.plain, make = ui.make, windows = ui.windows,
      COMMAND = ui.COMMAND, SYSCOMMAND = ui.SYSCOMMAND, MENU = ui.MENU;

  function setMenuBar(handle, titles, height) {
    var w = windows.get(handle);
    var bar = document.createElement('div');
    bar.className = 'menubar';
    bar.style.height = height + 'px';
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
        if (ui.openPopup && ui.openPopup.handle === handle && ui.openPopup.index === index) {
          closePopup(false);
          return;
        }
        if (ui.menuMode) b.focus({preventScroll: true});
        push(MENU, handle, index, 0);
      });
      b.addEventListener('mouseenter', function () {
        // Moving along the bar while a popup is open opens the next one, as menus do.
        if (ui.openPopup && ui.openPopup.handle === handle && ui.openPopup.index >= 0 &&
            ui.openPopup.index !== index) {
          if (ui.menuMode) b.focus({preventScroll: true});
          push(MENU, handle, index, 0);
        }
      });
      w.titles.push(b);
    });
    w.el.insertBefore(bar, w.client);
    w.menubar = bar;
  }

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
      // The mark is seen; a screen reader hears aria-checked instead.
      var mark = make('span', 'check', item);
      mark.textContent = it.flags & 8 ? '\u2713' : '';
      mark.setAttribute('aria-hidden', 'true');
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
      item.addEventListener('mouseenter', function () { item.focus({preventScroll: true}); });
      item.choose = choose;
      entries.push(item);
    });
    var title = index >= 0 ? w.titles[index] : null;
    var er = w.el.getBoundingClientRect();
    if (title) {
      var r = title.getBoundingClientRect();
      // The page's points in the dialog's logical pixels, whatever its scale.
      menu.style.left = ((r.left - er.left) / ui.scale() - w.el.clientLeft) + 'px';
      menu.style.top = ((r.bottom - er.top) / ui.scale() - w.el.clientTop) + 'px';
      title.setAttribute('aria-expanded', 'true');
      title.classList.add('open');
      menu.setAttribute('aria-label', title.textContent);
    } else {
      menu.style.left = (at & 0xFFFF) + 'px';
      menu.style.top = (at >>> 16) + 'px';
      menu.setAttribute('aria-label', 'システム メニュー');
    }
    ui.keepPopupInside(menu);
    menu.addEventListener('keydown', function (e) { popupKey(handle, index, entries, e); });
    if (!ui.menuMode && w.el.contains(document.activeElement)) w.lastFocus = document.activeElement;
    ui.openPopup = {handle: handle, index: index, el: menu, previous: document.activeElement};
    var first = entries.find(function (it) { return it.getAttribute('aria-disabled') !== 'true'; });
    (first || menu).focus({preventScroll: true});
    if (!first) menu.tabIndex = -1;
  }

  // chosen: an item was chosen, so the focus goes back into the dialog, not onto the bar.
  function closePopup(chosen) {
    if (!ui.openPopup) return;
    var p = ui.openPopup;
    ui.openPopup = null;
    var w = windows.get(p.handle);
    p.el.remove();
    if (w && p.index >= 0) {
      var title = w.titles[p.index];
      title.setAttribute('aria-expanded', 'false');
      title.classList.remove('open');
      if (!chosen && ui.menuMode) { title.focus({preventScroll: true}); return; }
    }
    leaveMenuMode(p.handle);
  }

  function enterMenuMode(handle) {
    var w = windows.get(handle);
    if (!w || !w.menubar || !w.titles.length) return false;
    if (!ui.menuMode) w.lastFocus = document.activeElement;
    ui.menuMode = {handle: handle};
    w.titles.forEach(function (t) { t.tabIndex = -1; });
    w.titles[0].tabIndex = 0;
    w.titles[0].focus({preventScroll: true});
    return true;
  }

  function leaveMenuMode(handle) {
    ui.menuMode = null;
    var w = windows.get(handle);
    if (!w) return;
    var f = w.lastFocus;
    w.lastFocus = null;
    if (f && w.el.contains(f) && f.closest('.client')) f.focus({preventScroll: true});
    else ui.focus(handle, -1);
  }

  function popupKey(handle, index, entries, e) {
    var enabled = entries.filter(function (it) { return it.getAttribute('aria-disabled') !== 'true'; });
    var at = enabled.indexOf(document.activeElement);
    var w = windows.get(handle);
    switch (e.key) {
      case 'ArrowDown':
        if (enabled.length) enabled[(at + 1) % enabled.length].focus({preventScroll: true});
        break;
      case 'ArrowUp':
        if (enabled.length) enabled[(at - 1 + enabled.length) % enabled.length].focus({preventScroll: true});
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
          ui.menuMode = ui.menuMode || {handle: handle};
          closePopup(false);
          w.titles[to].focus({preventScroll: true});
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
        w.titles[to].focus({preventScroll: true});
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

  ui.setMenuBar = setMenuBar;
  ui.showPopup = showPopup;
  ui.closePopup = closePopup;
  ui.enterMenuMode = enterMenuMode;
  ui.leaveMenuMode = leaveMenuMode;
  ui.barKey = barKey;
})(QuellmarUI);
