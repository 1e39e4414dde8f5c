// Message boxes: the caption, the text's lines, the type's icon and buttons.
(function (ui) {
  'use strict';
  var push = ui.push, desktop = ui.desktop, top = ui.top, coverTop = ui.coverTop,
      restack = ui.restack, make = ui.make, frame = ui.frame,
      windows = ui.windows, stack = ui.stack, ANSWER = ui.ANSWER;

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
          all[(at + (e.key === 'ArrowRight' ? 1 : all.length - 1)) % all.length].focus({preventScroll: true});
          e.preventDefault();
        }
      }
    };
    el.addEventListener('keydown', onKey);
    windows.set(handle, {el: el, client: client, controls: [], titles: [], limits: [], onKey: onKey});
    coverTop();
    desktop().appendChild(el);
    // Centred over the innermost window, inside the view; in the logical pixels of #desktop.
    var under = windows.get(top());
    var v = ui.visible();
    var ux = under ? parseInt(under.el.style.left, 10) || 0 : v.left;
    var uy = under ? parseInt(under.el.style.top, 10) || 0 : v.top;
    var uw = under ? under.el.offsetWidth : v.width, uh = under ? under.el.offsetHeight : v.height;
    var p = ui.inside(Math.round(ux + (uw - el.offsetWidth) / 2), Math.round(uy + (uh - el.offsetHeight) / 2),
                      el.offsetWidth, el.offsetHeight);
    el.style.left = p[0] + 'px';
    el.style.top = p[1] + 'px';
    el.style.visibility = '';
    stack.push(handle);
    restack();
    first.focus({preventScroll: true});
  }

  ui.messageBox = messageBox;
})(QuellmarUI);
