// The page's own ranking.txt controls, below the game: a button that downloads the stored file
// as it is, and a file input that puts a player's ranking.txt (from a desktop build, say) in
// its place when it loads as one. The script reaches the stored file through the web files' own
// ways (Module.quellmarFiles, Module.quellmarFileLock, platform/webstorage/Files.cpp), under
// the lock of saves, so a save of this tab or another never interleaves with a load; the
// functions below only check and name it, since the script calls them while the game may be
// asleep in a modal loop, where none of them may wait for anything.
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
EM_JS(void, quellmar_ranking_file_install, (int limit), {
  const fill = () => {
    const section = document.getElementById("ranking-file");
    if (!section || section.dataset.filled) return;
    section.dataset.filled = "1";
    const call = (name, ...args) => Module["_quellmar_ranking_file_" + name](...args);
    const path = () => UTF8ToString(call("path"));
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

    save.addEventListener("click", async () => {
      const file = await Module.quellmarFiles.read(path());
      if (file.state === "missing" || file.state === "nostorage") {
        return say("none", "まだ保存されたランキングはありません。");
      }
      if (file.state !== "read" || file.bytes.length > limit) {
        return say("unreadable", "保存されたランキングを読み出せません。");
      }
      const blob = new Blob([file.bytes], {type: "application/octet-stream"});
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
        if (bytes.length > limit) return say("refused", refused);
        // The check needs the game's code; the store, the storage's.
        const room = call("buffer", bytes.length);
        HEAPU8.set(bytes, room);
        if (!call("accepts")) return say("refused", refused);
        const store = async () => {
          const written = await Module.quellmarFiles.write(path(), bytes);
          if (written === 0) call("replaced");
          return [0, 2, 3, 4][written];
        };
        let result;
        const lock = Module.quellmarFileLock;
        if (lock) {
          try {
            result = await lock(path(), store);
          } catch (e) {
            result = e && e.name === "SecurityError" ? 3 : 5;
          }
        } else {
          result = await store();
        }
        const texts = [
          ["stored", file.name + " を読み込みました。ハイスコアに表示されます。"],
          ["refused", refused],
          ["full", "ブラウザーの保存領域が足りません。" + kept],
          ["blocked", "このブラウザーはこのページのデータを保存しません。" + kept],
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

[[maybe_unused]] const bool installed =
    (quellmar_ranking_file_install(static_cast<int>(kRankingFileLimit)), true);

}  // namespace

extern "C" {

// The game's file, as the game finds it.
EMSCRIPTEN_KEEPALIVE const char* quellmar_ranking_file_path() { return RankingPath().c_str(); }

// Room for a player's file of size bytes; null when no ranking.txt is that large, so that a
// large file is never read.
EMSCRIPTEN_KEEPALIVE char* quellmar_ranking_file_buffer(int size) {
  if (size < 0 || static_cast<std::size_t>(size) > kRankingFileLimit) return nullptr;
  Transfer().assign(static_cast<std::size_t>(size), '\0');
  return Transfer().data();
}

// Whether the bytes of the buffer load as a ranking file; the buffer is emptied.
EMSCRIPTEN_KEEPALIVE int quellmar_ranking_file_accepts() {
  const std::string bytes = std::move(Transfer());
  Transfer().clear();
  return LoadsAsRankingFile(bytes) ? 1 : 0;
}

// The player's file has been stored in place of the game's.
EMSCRIPTEN_KEEPALIVE void quellmar_ranking_file_replaced() {
  RankingStore::PlayerReplacedFile(CString(RankingPath()));
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
