// The list view in report mode is the real SysListView32 of the common controls; the front's
// CListCtrl sends the 8-bit forms of its messages with CP932 texts, which become the wide
// forms here, so the system's ANSI code page plays no part.
#include <string>

#include "platform/ListCtrl.h"
#include "platform/win32/Scale.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace platform::win32 {
namespace {

std::wstring WideText(const char* text) { return text ? Wide(CString(text)) : std::wstring(); }

LVITEMW WideItem(const LVITEMA& a, std::wstring& text) {
  LVITEMW w{};
  w.mask = a.mask;
  w.iItem = a.iItem;
  w.iSubItem = a.iSubItem;
  w.state = a.state;
  w.stateMask = a.stateMask;
  w.iImage = a.iImage;
  w.lParam = a.lParam;
  text = WideText(a.pszText);
  w.pszText = a.pszText ? text.data() : nullptr;
  return w;
}

}  // namespace

LRESULT ListViewMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_INSERTCOLUMNA: {
      if (!lParam) return -1;
      const auto& a = *reinterpret_cast<const LVCOLUMNA*>(lParam);
      LVCOLUMNW w{};
      w.mask = a.mask;
      w.fmt = a.fmt;
      w.cx = DeviceCoordinate(a.cx);
      w.iSubItem = a.iSubItem;
      w.iImage = a.iImage;
      w.iOrder = a.iOrder;
      std::wstring text = WideText(a.pszText);
      w.pszText = a.pszText ? text.data() : nullptr;
      return SendMessageW(list, LVM_INSERTCOLUMNW, wParam, reinterpret_cast<LPARAM>(&w));
    }
    case LVM_INSERTITEMA: {
      if (!lParam) return -1;
      std::wstring text;
      LVITEMW w = WideItem(*reinterpret_cast<const LVITEMA*>(lParam), text);
      return SendMessageW(list, LVM_INSERTITEMW, wParam, reinterpret_cast<LPARAM>(&w));
    }
    case LVM_SETITEMTEXTA: {
      if (!lParam) return FALSE;
      std::wstring text;
      LVITEMW w = WideItem(*reinterpret_cast<const LVITEMA*>(lParam), text);
      return SendMessageW(list, LVM_SETITEMTEXTW, wParam, reinterpret_cast<LPARAM>(&w));
    }
    case LVM_SETCOLUMNWIDTH: {
      // Negative widths ask the list to fit the column itself.
      const int cx = static_cast<int>(lParam);
      return SendMessageW(list, message, wParam, cx < 0 ? cx : DeviceCoordinate(cx));
    }
    case LVM_GETCOLUMNWIDTH:
      return LogicalCoordinate(static_cast<int>(SendMessageW(list, message, wParam, lParam)));
    default:
      return SendMessageW(list, message, wParam, lParam);
  }
}

}  // namespace platform::win32
