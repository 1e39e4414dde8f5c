// The controls of a template as elements of the dialog's client area, the report list and
// the single-line edit box with its CP932 byte limit, and Tab among the tab stops.
(function (ui) {
  'use strict';
  var push = ui.push, desktop = ui.desktop, plain = ui.plain, make = ui.make, place = ui.place,
      windows = ui.windows, COMMAND = ui.COMMAND;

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
    w.controls.push({el: el, focus: focusable, kind: kind, id: id, x: x, y: y});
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

  // A name of its own, in place of the label's: aria-labelledby would come before it.
  function name(handle, index, text) {
    var c = control(handle, index);
    if (!c) return;
    c.el.removeAttribute('aria-labelledby');
    c.el.setAttribute('aria-label', text);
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
      if (first) first.focus.focus({preventScroll: true});
      return;
    }
    if (index < 0) {
      // The dialog itself, unless one of its controls has the focus.
      if (!w.el.contains(document.activeElement)) {
        w.el.tabIndex = -1;
        w.el.focus({preventScroll: true});
      }
      return;
    }
    var c = w.controls[index];
    if (c && c.focus) c.focus.focus({preventScroll: true});
  }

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
    stops[to].focus({preventScroll: true});
    if (stops[to].select && stops[to].classList.contains('edit')) stops[to].select();
    e.preventDefault();
  }

  ui.addControl = addControl;
  ui.label = label;
  ui.name = name;
  ui.control = control;
  ui.setText = setText;
  ui.getText = getText;
  ui.getCheck = getCheck;
  ui.setCheck = setCheck;
  ui.enable = enable;
  ui.focus = focus;
  ui.listInsertColumn = listInsertColumn;
  ui.listInsertRow = listInsertRow;
  ui.listSetCell = listSetCell;
  ui.setLimit = setLimit;
  ui.setSelection = setSelection;
  ui.cycle = cycle;
})(QuellmarUI);
