// A dialog template of res/ as the window system's DLGTEMPLATEEX, built in memory: the
// header, the font, then each control in template order (the tab order), each starting on a
// 32-bit boundary.
#include <optional>

#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace platform::win32 {
namespace {

class Writer {
 public:
  void Word(unsigned value) { words_.push_back(static_cast<WORD>(value)); }
  void Dword(std::uint32_t value) {
    Word(value & 0xFFFF);
    Word(value >> 16);
  }
  void Coordinate(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
  void Text(const char* utf8) {
    for (wchar_t c : Utf8ToWide(utf8 ? utf8 : "")) Word(c);
    Word(0);
  }
  void Wide(const wchar_t* text) {
    for (; *text; ++text) Word(static_cast<WORD>(*text));
    Word(0);
  }
  void Align() {
    if (words_.size() % 2) Word(0);
  }
  std::vector<WORD> Take() { return std::move(words_); }

 private:
  std::vector<WORD> words_;
};

// The resource number of an icon static's "#128", or nothing.
std::optional<WORD> IconNumber(const DialogItem& item) {
  if (item.cls != ItemClass::Static || (item.style & SS_TYPEMASK) != SS_ICON) return std::nullopt;
  const char* text = item.text;
  if (!text || text[0] != '#' || !text[1]) return std::nullopt;
  unsigned n = 0;
  for (const char* c = text + 1; *c; ++c) {
    if (*c < '0' || *c > '9' || n > 0xFFFF) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(*c - '0');
  }
  if (n > 0xFFFF) return std::nullopt;
  return static_cast<WORD>(n);
}

}  // namespace

std::vector<WORD> BuildTemplate(const DialogTemplate& t) {
  Writer w;
  w.Word(1);       // dlgVer
  w.Word(0xFFFF);  // signature: the extended template
  w.Dword(0);      // helpID
  w.Dword(t.exStyle);
  w.Dword(t.style);
  w.Word(static_cast<unsigned>(t.items.size()));
  w.Coordinate(t.x);
  w.Coordinate(t.y);
  w.Coordinate(t.cx);
  w.Coordinate(t.cy);
  // No menu here: the dialog manager would load it from the module's resources, and the
  // program's menus are tables of res/.
  w.Word(0);
  w.Word(0);  // the system's dialog class
  w.Text(t.caption);
  if (t.style & DS_SETFONT) {
    w.Word(static_cast<unsigned>(t.pointSize));
    w.Word(static_cast<unsigned>(t.weight));
    w.Word((t.italic ? 1u : 0u) | (static_cast<unsigned>(t.charset) << 8));
    w.Text(t.face);
  }
  for (const DialogItem& item : t.items) {
    w.Align();
    w.Dword(0);  // helpID
    w.Dword(item.exStyle);
    w.Dword(CreationStyle(item));
    w.Coordinate(item.x);
    w.Coordinate(item.y);
    w.Coordinate(item.cx);
    w.Coordinate(item.cy);
    w.Dword(static_cast<std::uint32_t>(item.id));
    const ControlClass* cls = FindControlClass(item);
    if (cls->atom) {
      w.Word(0xFFFF);
      w.Word(cls->atom);
    } else {
      w.Wide(cls->name);
    }
    // An icon static names its icon resource by number ("#128"); the dialog manager loads it
    // from the program's module.
    if (const std::optional<WORD> icon = IconNumber(item)) {
      w.Word(0xFFFF);
      w.Word(*icon);
    } else {
      w.Text(item.text);
    }
    w.Word(0);  // no creation data
  }
  return w.Take();
}

}  // namespace platform::win32
