// The contract suite over the web back end in a browser page: each step runs inside the
// dialog's modal loop, at the moment the loop takes its next event from the page's queue, so
// what the step before put there has been handled; the inputs are the page's own DOM events
// on the dialog's elements (the canvas, the focused control, the close button, the menu's
// titles and items, the radio button); the pixels are the dialog's canvas read back in
// logical pixels; the folder lives in the page's storage and goes with the program.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/web/Web.h"
#include "tests/conformance/Harness.h"

namespace {

// What the next step in the modal loop does: the steps in turn, then, when the dialog is
// still running after them, the end that a script which stopped half-way did not reach.
const std::vector<std::function<void()>>* pending = nullptr;
std::size_t next = 0;
CDialog* unfinished = nullptr;
// The second half of an input that needs the page to have answered the first (a popup's item
// can be chosen once the popup is open): it runs before the next step.
std::function<void()> closing;

// clang-format off
// While armed, each time a modal loop asks the page for its next event, the harness takes a
// step there, on the loop's own stack, and puts a wake-up of its own at the end of the queue;
// the next step waits until the loop has taken that wake-up, and so everything the step put
// before it. Armed until a step finds nothing to do.
EM_JS(void, conformance_arm, (void), {
  const ui = QuellmarUI;
  if (!ui.conformanceNext) {
    ui.conformanceNext = ui.next;
    ui.conformanceMark = 0;
    ui.next = function () {
      if (ui.conformanceArmed && !ui.conformanceWaiting) {
        if (_conformance_step()) {
          // Its own number: a wake-up a run left behind in the queue must not count.
          ui.conformanceWaiting = ++ui.conformanceMark;
          ui.push(ui.REPAINT, 0, ui.conformanceWaiting, 0);
        } else {
          ui.conformanceArmed = false;
        }
      }
      return ui.conformanceNext().then(function (e) {
        if (e[0] === ui.REPAINT && e[2] === ui.conformanceWaiting) ui.conformanceWaiting = 0;
        return e;
      });
    };
  }
  ui.conformanceArmed = true;
  ui.conformanceWaiting = 0;
});

// The canvas of the dialog with that handle, each logical pixel as 0xAABBGGRR when all its
// device pixels agree, else 0 (no single colour there). Returns the width, or -1 without one.
EM_JS(int, conformance_read_canvas, (int handle, std::uint32_t* out, int width, int height), {
  const w = QuellmarUI.windows.get(handle);
  if (!w || !w.canvas || !w.canvas.width) return -1;
  const dpr = window.devicePixelRatio || 1;
  const e = (v) => Math.round(v * dpr);
  const canvas = w.canvas;
  if (canvas.width !== e(width) || canvas.height !== e(height)) return -1;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const at = (x, y) => {
    const i = (y * canvas.width + x) * 4;
    return (data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (data[i + 3] << 24)) >>> 0;
  };
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      let value = at(e(x), e(y));
      for (let dy = e(y); dy < e(y + 1) && value; ++dy) {
        for (let dx = e(x); dx < e(x + 1); ++dx) {
          if (at(dx, dy) !== value) { value = 0; break; }
        }
      }
      HEAPU32[(out >> 2) + y * width + x] = value;
    }
  }
  return width;
});

// One input as the page's events bring it: 0 a press at (x, y) of the canvas, 1 two quick
// presses there, 2 Enter and 3 Esc on the focused element, 4 the close button, 5 a press on
// the title of popup x, 6 the release on the item with command id of the open popup, 7 a
// click on the radio or push button of control id. Returns 0 when the element is not there.
EM_JS(int, conformance_input, (int handle, int kind, int x, int y, int id), {
  const w = QuellmarUI.windows.get(handle);
  if (!w) return 0;
  // A browser sends the pointer's event ahead of the mouse's compatibility event.
  const mouse = (el, type, cx, cy, detail) => {
    const init = {bubbles: true, cancelable: true, button: 0, buttons: type === 'mousedown' ? 1 : 0,
                  clientX: cx, clientY: cy, detail: detail, view: window};
    const pointer = {mousedown: 'pointerdown', mouseup: 'pointerup'}[type];
    if (pointer) el.dispatchEvent(new PointerEvent(pointer, Object.assign({pointerId: 1, pointerType: 'mouse', isPrimary: true}, init)));
    el.dispatchEvent(new MouseEvent(type, init));
  };
  const at = (el) => { const r = el.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; };
  if (kind === 0 || kind === 1) {
    const r = w.canvas.getBoundingClientRect();
    const cx = r.left + x + 0.5, cy = r.top + y + 0.5;
    for (let n = 1; n <= kind + 1; ++n) {
      mouse(w.canvas, 'mousedown', cx, cy, n);
      mouse(w.canvas, 'mouseup', cx, cy, n);
      mouse(w.canvas, 'click', cx, cy, n);
    }
    if (kind === 1) mouse(w.canvas, 'dblclick', cx, cy, 2);
    return 1;
  }
  if (kind === 2 || kind === 3) {
    const target = w.el.contains(document.activeElement) ? document.activeElement : w.el;
    const key = kind === 2 ? 'Enter' : 'Escape';
    target.dispatchEvent(new KeyboardEvent('keydown', {key: key, code: key, bubbles: true, cancelable: true}));
    target.dispatchEvent(new KeyboardEvent('keyup', {key: key, code: key, bubbles: true, cancelable: true}));
    return 1;
  }
  if (kind === 4) {
    const close = w.el.querySelector('.titlebar .close');
    if (!close) return 0;
    close.click();
    return 1;
  }
  if (kind === 5) {
    const title = w.titles[x];
    if (!title) return 0;
    const [cx, cy] = at(title);
    mouse(title, 'mousedown', cx, cy, 1);
    mouse(title, 'mouseup', cx, cy, 1);
    return 1;
  }
  if (kind === 6) {
    const popup = QuellmarUI.openPopup;
    const item = popup && popup.el.querySelector('[data-command="' + id + '"]');
    if (!item) return 0;
    const [cx, cy] = at(item);
    mouse(item, 'mousedown', cx, cy, 1);
    mouse(item, 'mouseup', cx, cy, 1);
    return 1;
  }
  if (kind === 7) {
    const c = w.controls.find((c) => c.id === id);
    if (!c || !c.focus) return 0;
    c.focus.click();
    return 1;
  }
  return 0;
});

// Marks the element of the dialog with that handle, so that its going can be seen later.
EM_JS(void, conformance_watch, (int handle), {
  const w = QuellmarUI.windows.get(handle);
  if (w) w.el.dataset.conformanceWatched = String(handle);
});

// Whether the page still has the dialog with that handle: its record or its element.
EM_JS(int, conformance_still_there, (int handle), {
  return QuellmarUI.windows.has(handle) ||
         document.querySelector('[data-conformance-watched="' + handle + '"]') !== null ? 1 : 0;
});

// Removes every stored file below folder, from the page's IndexedDB files; done once the
// program has ended (the page's test waits for it).
EM_JS(void, conformance_remove_files, (const char* folder), {
  const prefix = UTF8ToString(folder) + '/';
  const request = indexedDB.open('quellmar', 1);
  request.onupgradeneeded = () => {
    request.result.createObjectStore('files');
    request.result.createObjectStore('moved');
  };
  request.onsuccess = () => {
    const db = request.result;
    const tx = db.transaction('files', 'readwrite');
    const files = tx.objectStore('files');
    const keys = files.getAllKeys();
    keys.onsuccess = () => keys.result.filter((key) => key.startsWith(prefix)).forEach((key) => files.delete(key));
    tx.oncomplete = () => db.close();
  };
});
// clang-format on

// The suite's folder in the page's storage; its files are removed when the program ends.
class StoredFolder {
 public:
  StoredFolder()
      : path_("/conformance-" + std::to_string(static_cast<unsigned>(emscripten_random() * 1e9))) {
    platform::MakeFolders(path_);
  }
  ~StoredFolder() { conformance_remove_files(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int conformance_step() {
  if (closing) {
    std::exchange(closing, {})();
    return 1;
  }
  if (pending && next < pending->size()) {
    (*pending)[next++]();
    return 1;
  }
  pending = nullptr;
  // The loop asks again: the script did not end the dialog, or the test would hang.
  if (CDialog* dlg = std::exchange(unfinished, nullptr)) {
    dlg->EndDialog(-2);
    return 1;
  }
  return 0;
}

namespace harness {

INT_PTR Run(CDialog& dlg, const std::vector<std::function<void()>>& steps) {
  pending = &steps;
  next = 0;
  unfinished = &dlg;
  conformance_arm();
  const INT_PTR result = dlg.DoModal();
  pending = nullptr;
  unfinished = nullptr;
  closing = {};
  return result;
}

bool Deliver(CDialog& dlg, Input input, const Where& where) {
  auto* window = dynamic_cast<platform::web::DialogWindow*>(dlg.Native());
  if (!window) return true;  // nothing delivered: the table's messages fail the case
  const int handle = window->Handle();
  const auto put = [&](int kind, int x, int y, int id) {
    const int done = conformance_input(handle, kind, x, y, id);
    if (!done) std::fprintf(stderr, "input %d: no element for it\n", kind);
  };
  switch (input) {
    case Input::Press:
      put(0, where.point.x, where.point.y, 0);
      break;
    case Input::QuickSecondPress:
      put(1, where.point.x, where.point.y, 0);
      break;
    case Input::Enter:
      put(2, 0, 0, 0);
      break;
    case Input::Esc:
      put(3, 0, 0, 0);
      break;
    case Input::CloseBox:
      put(4, 0, 0, 0);
      break;
    case Input::PopupOpening:
      put(5, where.popup, 0, 0);
      // Closed again by a second press on its title, once it is open.
      closing = [handle, popup = where.popup] { conformance_input(handle, 5, popup, 0, 0); };
      break;
    case Input::MenuItem:
      put(5, where.popup, 0, 0);
      closing = [handle, item = where.item] {
        if (!conformance_input(handle, 6, 0, 0, static_cast<int>(item)))
          std::fprintf(stderr, "no item %u in the open popup\n", item);
      };
      break;
    case Input::RadioClick:
      put(7, 0, 0, where.radio);
      break;
    case Input::ButtonClick:
      put(7, 0, 0, where.button);
      break;
  }
  return true;
}

std::function<bool()> WindowGoneLater(CDialog& dlg) {
  auto* window = dynamic_cast<platform::web::DialogWindow*>(dlg.Native());
  const int handle = window ? window->Handle() : -1;
  if (handle >= 0) conformance_watch(handle);
  return [handle] { return handle >= 0 && !conformance_still_there(handle); };
}

const bool kRadioButtonsCheckThemselves = true;

Pixels Repainted(CDialog& dlg) {
  auto* window = dynamic_cast<platform::web::DialogWindow*>(dlg.Native());
  if (!window) return [](int, int) { return std::optional<COLORREF>(); };
  window->Repaint(true);
  const CRect client = window->ClientRect();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(client.Width() * client.Height()));
  const int width =
      conformance_read_canvas(window->Handle(), pixels.data(), client.Width(), client.Height());
  if (width < 0) std::fprintf(stderr, "dialog %d has no canvas of its size\n", window->Handle());
  return [pixels = std::move(pixels), width, height = client.Height()](
             int x, int y) -> std::optional<COLORREF> {
    if (width < 0 || x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
    const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
    // Mixed device pixels, or a see-through one: no colour the dialog painted.
    if ((p >> 24) != 0xFF) return std::nullopt;
    return p & 0xFFFFFFU;
  };
}

std::string Folder() {
  static const StoredFolder folder;
  return folder.path();
}

}  // namespace harness

// GoogleTest's own main would return into nothing: under ASYNCIFY the page's call of main
// returned at the first sleep. The status goes to the page through exit (Module.onExit), after
// the static objects, the harness's folder among them, are gone.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  emscripten_force_exit(RUN_ALL_TESTS());
}
