// The list view's operations, on the back end's report list.
#include "platform/ListCtrl.h"

#include "platform/Backend.h"

namespace {

// Null when the control has no native window or when that window offers no report list, so each
// operation below needs a single test.
platform::ReportList* ReportListOf(const CWnd& wnd) {
  return wnd.Native() ? wnd.Native()->AsReportList() : nullptr;
}

// The mask keeps the two justification bits, so other format flags do not matter; LVCFMT_RIGHT |
// LVCFMT_CENTER matches neither case and gives left.
platform::ColumnAlign AlignOf(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return platform::ColumnAlign::Right;
    case LVCFMT_CENTER:
      return platform::ColumnAlign::Center;
    default:
      return platform::ColumnAlign::Left;
  }
}

}  // namespace

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  platform::ReportList* list = ReportListOf(*this);
  return list ? list->InsertColumn(column, CString(heading), AlignOf(format), width) : -1;
}

int CListCtrl::InsertItem(int item, const char* text) {
  platform::ReportList* list = ReportListOf(*this);
  return list ? list->InsertRow(item, CString(text)) : -1;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  platform::ReportList* list = ReportListOf(*this);
  // A missing list gives FALSE without a call.
  return list && list->SetCellText(item, subItem, CString(text)) ? TRUE : FALSE;
}
