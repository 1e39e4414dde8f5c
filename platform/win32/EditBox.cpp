// The single-line edit box. Its limit counts bytes of CP932, as CString counts
// every length, and it takes only characters that CP932 can hold: the box refuses anything
// else where it is typed, pasted or composed, and keeps what it had. It takes no control
// character at all: a tab or a line break in a name would split its line of ranking.txt. The
// real control holds UTF-16 and counts characters, so a subclass checks every way text comes
// in.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/win32/Text.h"
#include "platform/win32/Window.h"
// After <windows.h>.
#include <imm.h>

namespace platform::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x5143;  // "QC"

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

// The control characters that the control takes as commands: Backspace and Ctrl+C, V, X and Z.
bool IsEditCommand(WPARAM c) {
  return c == 0x08 || c == 0x03 || c == 0x16 || c == 0x18 || c == 0x1A;
}

struct State {
  int limit = EditBox::kDefaultLimit;  // bytes
  std::wstring name;                   // for a screen reader; empty: the system's (its label)
};

std::wstring TextOf(HWND edit) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  const int n = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return text;
}

// How many bytes may still go in where the selection is: it is replaced by what is typed.
int Room(HWND edit, const State& state) {
  std::wstring kept = TextOf(edit);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  start = std::min<DWORD>(start, static_cast<DWORD>(kept.size()));
  end = std::clamp<DWORD>(end, start, static_cast<DWORD>(kept.size()));
  kept.erase(start, end - start);
  return state.limit - Cp932Length(kept).value_or(state.limit);
}

// The part of inserted that fits into room bytes: whole characters from its start up to its
// first line break, as a single-line box takes a paste, without its other control characters.
// Nothing when a character that would go in cannot be held by CP932: then nothing goes in.
std::optional<std::wstring> Fit(std::wstring_view inserted, int room) {
  std::wstring taken;
  int used = 0;
  for (std::size_t i = 0; i < inserted.size() && used < room;) {
    if (inserted[i] == L'\r' || inserted[i] == L'\n') break;
    if (IsControl(inserted[i])) {
      ++i;
      continue;
    }
    const bool pair = IS_HIGH_SURROGATE(inserted[i]) && i + 1 < inserted.size();
    const std::wstring_view character = inserted.substr(i, pair ? 2 : 1);
    const std::optional<int> bytes = Cp932Length(character);
    if (!bytes) return std::nullopt;
    if (used + *bytes > room) break;  // a double-byte character is never split
    taken += character;
    used += *bytes;
    i += character.size();
  }
  return taken;
}

void Insert(HWND edit, const State& state, std::wstring_view text) {
  const std::optional<std::wstring> fitted = Fit(text, Room(edit, state));
  if (fitted && !fitted->empty())
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(fitted->c_str()));
}

std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// The finished text of an input method's composition, or nothing.
std::optional<std::wstring> CompositionResult(HWND edit) {
  HIMC context = ImmGetContext(edit);
  if (!context) return std::nullopt;
  std::optional<std::wstring> result;
  const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  if (bytes >= 0) {
    std::wstring text(static_cast<std::size_t>(bytes) / sizeof(wchar_t), L'\0');
    ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
    result = std::move(text);
  }
  ImmReleaseContext(edit, context);
  return result;
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR data) {
  auto* state = reinterpret_cast<State*>(data);
  const bool readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
  switch (message) {
    case EM_LIMITTEXT:
      state->limit = wParam == 0
                         ? EditBox::kLargestLimit
                         : static_cast<int>(std::min<WPARAM>(wParam, EditBox::kLargestLimit));
      // The control's own limit in characters never bites first: a character takes a byte
      // at least.
      return DefSubclassProc(edit, message, static_cast<WPARAM>(state->limit), 0);
    case EM_GETLIMITTEXT:
      return state->limit;
    case WM_CHAR:
    case WM_IME_CHAR:
      if (IsControl(static_cast<wchar_t>(wParam))) {
        if (IsEditCommand(wParam)) break;
        // Ctrl+A selects everything, as the version 6 control does. Any other control
        // character (Ctrl+Backspace gives DEL) would go into the text as it is.
        if (wParam == 0x01) SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
      }
      if (readOnly) break;
      // CP932 has no character outside the Basic Multilingual Plane: both halves of a
      // surrogate pair are refused.
      if (IS_HIGH_SURROGATE(wParam) || IS_LOW_SURROGATE(wParam)) return 0;
      {
        const wchar_t c = static_cast<wchar_t>(wParam);
        const std::optional<int> bytes = Cp932Length(std::wstring_view(&c, 1));
        if (!bytes || *bytes > Room(edit, *state)) return 0;
      }
      break;
    case WM_PASTE:
      if (!readOnly) Insert(edit, *state, ClipboardText(edit));
      return 0;
    case WM_IME_COMPOSITION:
      // The finished text goes in as far as it fits; the composition itself goes on.
      if ((lParam & GCS_RESULTSTR) && !readOnly) {
        if (const std::optional<std::wstring> result = CompositionResult(edit))
          Insert(edit, *state, *result);
        lParam &= ~static_cast<LPARAM>(GCS_RESULTSTR);
        if (!(lParam & (GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS))) return 0;
      }
      break;
    case WM_GETOBJECT:
      if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT) && !state->name.empty())
        return ClientObject(edit, wParam, state->name);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, &EditProc, kSubclassId);
      delete state;
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// The character index at a CP932 byte offset of text.
std::size_t IndexAtByte(std::wstring_view text, int byteOffset) {
  int bytes = 0;
  std::size_t i = 0;
  while (i < text.size() && bytes < byteOffset) {
    const std::size_t width = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() ? 2 : 1;
    bytes += Cp932Length(text.substr(i, width)).value_or(1);
    i += width;
  }
  return i;
}

}  // namespace

void MakeByteLimited(HWND edit) {
  auto* state = new State;
  if (!SetWindowSubclass(edit, &EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state)))
    delete state;
}

// The subclass of MakeByteLimited keeps the limit in bytes.
void EditBoxOps::LimitText(int bytes) {
  SendMessageW(edit_, EM_LIMITTEXT, static_cast<WPARAM>(bytes), 0);
}

// Byte offsets; 0 and -1 select everything, a start of -1 selects nothing.
void EditBoxOps::SetSelection(int start, int end) {
  if (start == -1) {
    SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  const std::wstring text = TextOf(edit_);
  const std::size_t from = IndexAtByte(text, start);
  const std::size_t to = end < 0 ? text.size() : IndexAtByte(text, end);
  SendMessageW(edit_, EM_SETSEL, from, static_cast<LPARAM>(to));
}

void EditBoxOps::SetAccessibleName(const CString& name) {
  DWORD_PTR data = 0;
  if (!GetWindowSubclass(edit_, &EditProc, kSubclassId, &data) || !data) return;
  reinterpret_cast<State*>(data)->name = Wide(name);
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, edit_, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace platform::win32
