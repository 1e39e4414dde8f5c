// The page's own ranking.txt controls, below the game: a button that downloads the stored file
// as it is, and a file input that puts a player's ranking.txt (from a desktop build, say) in
// its place when it loads as one. The script reaches the game's file through the functions
// below; it calls them while the game may be asleep in a modal loop, so none of them waits for
// anything. The lock of saves is taken around the store in the script instead, by the web
// files' own way to it (Module.quellmarFileLock), so a save of this tab or another never
// interleaves with a load.
// Only the web build compiles it; the check of the game's sources against Windows reads it too.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "platform/Files.h"
#include "ranking/RankingFile.h"
#include "ranking/RankingStore.h"

namespace {

const std::string& RankingPath() {
  static const std::string path = [] {
    RankingStore store;
    store.FindRankingFile(CString(platform::ExecutablePath()));
    return store.RankingPath().bytes();
  }();
  return path;
}

// The bytes on their way between the page and the file.
std::string& Transfer() {
  static std::string bytes;
  return bytes;
}

// Fills the page's section at start-up, once the page has it.
// clang-format off
EM_JS(void, quellmar_ranking_file_install, (), {
  const fill = () => {
    const section = document.getElementById("ranking-file");
    if (!section || section.dataset.filled) return;
    section.dataset.filled = "1";
    const call = (name, ...args) => Module["_quellmar_ranking_file_" + name](...args);
    const say = (result, text) => {
      section.dataset.result = result;
      status.textContent = text;
    };

    const save = document.createElement("button");
    save.type = "button";
    save.textContent = "ranking.txt を保存";
    const choose = document.createElement("button");
    choose.type = "button";
    choose.textContent = "ranking.txt を読み込む";
    const load = document.createElement("input");
    load.type = "file";
    load.hidden = true;
    choose.addEventListener("click", () => load.click());
    const status = document.createElement("p");
    status.setAttribute("role", "status");
    status.setAttribute("aria-live", "polite");
    section.append(save, " ", choose, load, status);

    save.addEventListener("click", () => {
      const length = call("read");
      if (length === -1) return say("none", "まだ保存されたランキングはありません。");
      if (length < 0) return say("unreadable", "保存されたランキングを読み出せません。");
      const pointer = call("bytes");
      const blob = new Blob([HEAPU8.slice(pointer, pointer + length)],
                            {type: "application/octet-stream"});
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = "ranking.txt";
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      say("saved", "ranking.txt を保存しました。");
    });

    const kept = "保存済みのランキングはそのままです。";
    load.addEventListener("change", async () => {
      const file = load.files[0];
      if (!file) return;
      load.disabled = choose.disabled = true;
      section.dataset.result = "loading";
      try {
        const pointer = call("buffer", Math.min(file.size, 0x7fffffff));
        const refused = file.name + " は ranking.txt として読み込めません。" + kept;
        if (!pointer) return say("refused", refused);
        let bytes;
        try {
          bytes = new Uint8Array(await file.arrayBuffer());
        } catch (e) {
          return say("unreadable", file.name + " を読めませんでした。" + kept);
        }
        const store = () => {
          const room = call("buffer", bytes.length);
          if (!room) return 1;
          HEAPU8.set(bytes, room);
          return call("store");
        };
        let result;
        const lock = Module.quellmarFileLock;
        if (lock) {
          try {
            result = await lock(UTF8ToString(call("path")), store);
          } catch (e) {
            result = 5;
          }
        } else {
          result = store();
        }
        const texts = [
          ["stored", file.name + " を読み込みました。ハイスコアに表示されます。"],
          ["refused", refused],
          ["full", "ブラウザーの保存領域が足りません。" + kept],
          ["blocked", "ブラウザーの保存領域を使えません。" + kept],
          ["failed", "保存できませんでした。" + kept],
          ["busy", "ほかのQuellmarが保存を終えません。" + kept],
        ];
        say(...texts[result] || texts[4]);
      } finally {
        load.value = "";
        load.disabled = choose.disabled = false;
      }
    });
  };
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", fill);
  } else {
    fill();
  }
});
// clang-format on

[[maybe_unused]] const bool installed = (quellmar_ranking_file_install(), true);

}  // namespace

extern "C" {

// The game's file, as the game finds it.
EMSCRIPTEN_KEEPALIVE const char* quellmar_ranking_file_path() { return RankingPath().c_str(); }

// Reads the stored file for a download: its length (its bytes at quellmar_ranking_file_bytes),
// -1 when none is stored, -2 when it cannot be read whole.
EMSCRIPTEN_KEEPALIVE int quellmar_ranking_file_read() {
  platform::FileContents file = platform::ReadFileContents(RankingPath(), kRankingFileLimit);
  Transfer() = std::move(file.bytes);
  if (file.state == platform::FileContents::State::Missing) return -1;
  if (file.state == platform::FileContents::State::Failed) return -2;
  return static_cast<int>(Transfer().size());
}

EMSCRIPTEN_KEEPALIVE const char* quellmar_ranking_file_bytes() { return Transfer().data(); }

// Room for a player's file of size bytes; null when no ranking.txt is that large, so that a
// large file is never read.
EMSCRIPTEN_KEEPALIVE char* quellmar_ranking_file_buffer(int size) {
  if (size < 0 || static_cast<std::size_t>(size) > kRankingFileLimit) return nullptr;
  Transfer().assign(static_cast<std::size_t>(size), '\0');
  return Transfer().data();
}

// Puts the bytes of the buffer in place of the game's file, whole, if they load as a ranking
// file: 0 stored, 1 not a ranking file (the file left as it was), 2 storage full, 3 storage not
// allowed, 4 another failure.
EMSCRIPTEN_KEEPALIVE int quellmar_ranking_file_store() {
  const std::string bytes = std::move(Transfer());
  Transfer().clear();
  if (!LoadsAsRankingFile(bytes)) return 1;
  switch (platform::ReplaceFileContents(RankingPath(), bytes)) {
    case platform::FileError::None:
      RankingStore::PlayerReplacedFile(CString(RankingPath()));
      return 0;
    case platform::FileError::NoSpace:
      return 2;
    case platform::FileError::NoPermission:
      return 3;
    default:
      return 4;
  }
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
