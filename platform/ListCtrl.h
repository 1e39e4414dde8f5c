// The list view control in report mode: columns with headings, rows of plain text.
#pragma once

#include "platform/Wnd.h"

#ifndef _WIN32
// A column's alignment, with the values of <commctrl.h>.
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#endif

class CListCtrl : public CWnd {
 public:
  // A column at index column: its heading, its alignment (LVCFMT_LEFT, LVCFMT_RIGHT) and its
  // width in pixels (-1: the control's default). Returns its index, or -1.
  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
  // A row at index item with text in its first column. Returns its index, or -1.
  int InsertItem(int item, const char* text);
  // The text of one cell of row item; subItem 0 is the first column.
  BOOL SetItemText(int item, int subItem, const char* text);
};
