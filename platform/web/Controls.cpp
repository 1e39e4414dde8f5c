// The controls of a dialog template as the page's elements, one kind per item class and
// style; the report list and the single-line edit box with their typed operations.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/DialogUnits.h"
#include "platform/Gdi.h"
#include "platform/Labels.h"
#include "platform/web/Web.h"

namespace platform::web {
namespace {

// One character's UTF-8 from the page, for the edit box's check.
char textBuffer[16];

// The number of characters (each one UTF-16 unit: CP932 holds nothing beyond the BMP) in the
// first byteOffset bytes of text.
int CharsAtByte(const CString& text, int byteOffset) {
  const std::string& b = text.bytes();
  int chars = 0;
  std::size_t i = 0;
  while (i < b.size() && static_cast<int>(i) < byteOffset) {
    i += IsDBCSLeadByte(static_cast<BYTE>(b[i])) && i + 1 < b.size() ? 2 : 1;
    ++chars;
  }
  return chars;
}

}  // namespace

int ControlKindOf(const DialogItem& item) {
  switch (item.cls) {
    case ItemClass::Button:
      switch (item.style & BS_TYPEMASK) {
        case 0:  // BS_PUSHBUTTON
          return page::kPush;
        case BS_DEFPUSHBUTTON:
          return page::kDefaultPush;
        case BS_GROUPBOX:
          return page::kGroupBox;
        case BS_AUTORADIOBUTTON:
          return page::kRadio;
        default:
          return 0;
      }
    case ItemClass::Static:
      if ((item.style & SS_TYPEMASK) == SS_ICON)
        return item.text && item.text[0] == '#' &&
                       ::LoadIcon(static_cast<UINT>(std::atoi(item.text + 1)))
                   ? page::kIcon
                   : 0;
      return (item.style & SS_TYPEMASK) == SS_LEFT ? page::kStatic : 0;
    case ItemClass::Edit:
      if (item.style & ES_MULTILINE) return page::kMultiLine;
      // Only the single-line box that scrolls its text sideways.
      return (item.style & 0xFFFFU) == ES_AUTOHSCROLL ? page::kEdit : 0;
    case ItemClass::ListView:
      return (item.style & 0x3U) == LVS_REPORT ? page::kList : 0;
  }
  return 0;
}

void NameByLabels(int handle, const DialogTemplate& t) {
  for (std::size_t k = 0; k < t.items.size(); ++k) {
    const int at = LabelOf(t, k);
    if (at >= 0) page::Label(handle, static_cast<int>(k), at);
  }
}

ControlWindow::ControlWindow(DialogWindow& dialog, int index, const DialogItem& item, int kind)
    : dialog_(dialog),
      index_(index),
      kind_(kind),
      rect_{DluX(item.x), DluY(item.y), DluX(item.x + item.cx), DluY(item.y + item.cy)},
      text_(CString::Text(item.text ? item.text : "")) {
  if (kind == page::kIcon) rect_ = {rect_.left, rect_.top, rect_.left + 32, rect_.top + 32};
}

// Controls whose text the player can change are read live; the others hold what was set.
CString ControlWindow::GetText() const {
  if (kind_ == page::kEdit || kind_ == page::kMultiLine)
    return CString::FromUtf8(page::GetText(dialog_.Handle(), index_)).value_or(text_);
  return text_;
}

void ControlWindow::SetText(const CString& text) {
  text_ = text;
  page::SetText(dialog_.Handle(), index_, text.ToUtf8());
}

int ControlWindow::GetCheck() const { return page::GetCheck(dialog_.Handle(), index_); }

void ControlWindow::SetCheck(int check) { page::SetCheck(dialog_.Handle(), index_, check != 0); }

CRect ControlWindow::WindowRect() const {
  const CPoint o = dialog_.ClientOrigin();
  return {o.x + rect_.left, o.y + rect_.top, o.x + rect_.right, o.y + rect_.bottom};
}

CRect ControlWindow::ClientRect() const { return {0, 0, rect_.Width(), rect_.Height()}; }

bool ControlWindow::Enable(bool enable) { return page::Enable(dialog_.Handle(), index_, enable); }

void ControlWindow::Focus() {
  if (dialog_.Shown())
    page::Focus(dialog_.Handle(), index_);
  else
    dialog_.FocusLater(index_);
}

int ControlWindow::InsertColumn(int index, const CString& heading, ColumnAlign align, int width) {
  if (index < 0) return -1;
  index = std::min(index, columns_);
  // The first column aligns left whatever it asks, as the Windows list view keeps it.
  if (index == 0) align = ColumnAlign::Left;
  page::ListInsertColumn(dialog_.Handle(), index_, index, heading.ToUtf8(), static_cast<int>(align),
                         width);
  ++columns_;
  return index;
}

int ControlWindow::InsertRow(int index, const CString& text) {
  if (index < 0 || columns_ == 0) return -1;
  index = std::min(index, rows_);
  page::ListInsertRow(dialog_.Handle(), index_, index, text.ToUtf8());
  ++rows_;
  return index;
}

bool ControlWindow::SetCellText(int row, int column, const CString& text) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return false;
  page::ListSetCell(dialog_.Handle(), index_, row, column, text.ToUtf8());
  return true;
}

void ControlWindow::LimitText(int bytes) {
  page::SetLimit(dialog_.Handle(), index_, bytes <= 0 ? kLargestLimit : bytes);
}

void ControlWindow::SetSelection(int start, int end) {
  if (start == -1) {
    page::SetSelection(dialog_.Handle(), index_, -1, -1);
    return;
  }
  const CString text = GetText();
  page::SetSelection(dialog_.Handle(), index_, CharsAtByte(text, start),
                     end < 0 ? -1 : CharsAtByte(text, end));
}

void ControlWindow::SetAccessibleName(const CString& name) {
  page::Name(dialog_.Handle(), index_, name.ToUtf8());
}

}  // namespace platform::web

// For the page's edit box: where it writes one character, and that character's length in
// CP932 bytes, or -1 when CP932 cannot hold it.
extern "C" EMSCRIPTEN_KEEPALIVE char* quellmar_web_text_buffer() {
  return platform::web::textBuffer;
}

extern "C" EMSCRIPTEN_KEEPALIVE int quellmar_web_cp932_length() {
  platform::web::textBuffer[sizeof platform::web::textBuffer - 1] = '\0';
  const std::optional<CString> bytes = CString::FromUtf8(platform::web::textBuffer);
  return bytes ? bytes->GetLength() : -1;
}
