// The list view control in report mode: columns with headings, rows of plain text.
#pragma once

#include "platform/Wnd.h"

#ifndef _WIN32
// The list view's messages and records, with the values and fields of <commctrl.h>.
#define LVM_FIRST 0x1000U
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)

#define LVCF_FMT 0x0001U
#define LVCF_WIDTH 0x0002U
#define LVCF_TEXT 0x0004U
#define LVCF_SUBITEM 0x0008U
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVIF_TEXT 0x0001U

struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  char* pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
};

struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  char* pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
#endif

class CListCtrl : public CWnd {
 public:
  // A column at index column: its heading, its alignment (LVCFMT_LEFT, LVCFMT_RIGHT) and its
  // width in pixels (-1: the control's default). Returns its index, or -1.
  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1,
                   int subItem = -1);
  // A row at index item with text in its first column. Returns its index, or -1.
  int InsertItem(int item, const char* text);
  // The text of one cell of row item; subItem 0 is the first column.
  BOOL SetItemText(int item, int subItem, const char* text);
};
