// The list view in report mode is the real SysListView32 of the common controls; the front's
// CP932 texts go to it as the wide forms of its messages, so the system's ANSI code page plays
// no part.
#include <string>

#include "platform/win32/Scale.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace platform::win32 {

int ListViewOps::InsertColumn(int index, const CString& heading, ColumnAlign align, int width) {
  std::wstring text = Wide(heading);
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = text.data();
  c.fmt = align == ColumnAlign::Right    ? LVCFMT_RIGHT
          : align == ColumnAlign::Center ? LVCFMT_CENTER
                                         : LVCFMT_LEFT;
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = DeviceCoordinate(width);
  }
  return static_cast<int>(SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(&c)));
}

int ListViewOps::InsertRow(int index, const CString& text) {
  // The contract's answer for a list without columns, which the list view itself would take.
  if (Header_GetItemCount(ListView_GetHeader(list_)) <= 0) return -1;
  std::wstring wide = Wide(text);
  LVITEMW i{};
  i.mask = LVIF_TEXT;
  i.iItem = index;
  i.pszText = wide.data();
  return static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&i)));
}

bool ListViewOps::SetCellText(int row, int column, const CString& text) {
  std::wstring wide = Wide(text);
  LVITEMW i{};
  i.iSubItem = column;
  i.pszText = wide.data();
  return SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&i)) != 0;
}

}  // namespace platform::win32
