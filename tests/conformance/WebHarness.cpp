// The contract suite over the web back end in a browser page: the script runs inside the
// dialog's modal loop, at the moment the loop takes its next event from the page's queue; the
// pixels are the dialog's canvas read back in logical pixels; the folder lives in the page's
// storage and goes with the program.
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

// What the next step in the modal loop does: the script, then, when the dialog is still
// running after it, the end that a script which stopped half-way did not reach.
const std::function<void()>* pending = nullptr;
CDialog* unfinished = nullptr;

// clang-format off
// While armed, each time a modal loop asks the page for its next event, the harness takes a
// step there, on the loop's own stack, and the loop is woken once so that it sees what the
// step did; armed until a step finds nothing to do.
EM_JS(void, conformance_arm, (void), {
  const ui = QuellmarUI;
  if (!ui.conformanceNext) {
    ui.conformanceNext = ui.next;
    ui.next = function () {
      if (ui.conformanceArmed) {
        if (_conformance_step()) ui.push(ui.REPAINT, 0, 0, 0);
        else ui.conformanceArmed = false;
      }
      return ui.conformanceNext();
    };
  }
  ui.conformanceArmed = true;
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
  if (const std::function<void()>* script = std::exchange(pending, nullptr)) {
    (*script)();
    return 1;
  }
  // The loop asks again: the script did not end the dialog, or the test would hang.
  if (CDialog* dlg = std::exchange(unfinished, nullptr)) {
    dlg->EndDialog(-2);
    return 1;
  }
  return 0;
}

namespace harness {

INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  pending = &script;
  unfinished = &dlg;
  conformance_arm();
  const INT_PTR result = dlg.DoModal();
  pending = nullptr;
  unfinished = nullptr;
  return result;
}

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
