// The list view in report mode (LVS_REPORT): columns with headings, rows of plain text in the
// order they were inserted. Headings can be pressed but sort nothing, as a list view without
// a sorting style does.
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "platform/ListCtrl.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Window.h"

namespace platform::qt {
namespace {

class ReportList : public QTreeWidget, public ClassControl {
 public:
  explicit ReportList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }

  LRESULT ClassMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case LVM_INSERTCOLUMNA:
        if (!lParam) return -1;
        return InsertColumn(static_cast<int>(wParam), *reinterpret_cast<const LVCOLUMNA*>(lParam));
      case LVM_INSERTITEMA:
        if (!lParam) return -1;
        return InsertRow(*reinterpret_cast<const LVITEMA*>(lParam));
      case LVM_SETITEMTEXTA:
        if (!lParam) return FALSE;
        return SetCellText(static_cast<int>(wParam), *reinterpret_cast<const LVITEMA*>(lParam));
      default:
        return 0;
    }
  }

 private:
  static QString Text(const char* bytes) { return ToQString(CString(bytes)); }

  int InsertColumn(int index, const LVCOLUMNA& c) {
    if (index < 0) return -1;
    index = std::min(index, columnCount());
    // The first column's text stays at the left whatever it asks for, as the Windows list view
    // keeps it, so that a list looks as players know it from there.
    Qt::Alignment align = Qt::AlignLeft;
    if (index > 0 && (c.mask & LVCF_FMT)) {
      switch (c.fmt & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT:
          align = Qt::AlignRight;
          break;
        case LVCFMT_CENTER:
          align = Qt::AlignHCenter;
          break;
        default:
          break;
      }
    }
    align |= Qt::AlignVCenter;
    // A new last column, then the cells from index on move one to the right.
    const int last = columnCount();
    setColumnCount(last + 1);
    aligns_.insert(aligns_.begin() + index, align);
    for (int col = last; col > index; --col)
      header()->resizeSection(col, header()->sectionSize(col - 1));
    QTreeWidgetItem* head = headerItem();
    ShiftRight(head, index, last);
    for (int r = 0; r < topLevelItemCount(); ++r) ShiftRight(topLevelItem(r), index, last);
    head->setText(index, (c.mask & LVCF_TEXT) && c.pszText ? Text(c.pszText) : QString());
    if (c.mask & LVCF_WIDTH) header()->resizeSection(index, std::max(c.cx, 0));
    return index;
  }

  // Moves the cells index..last-1 of a row to index+1..last; the cell at index is emptied.
  void ShiftRight(QTreeWidgetItem* row, int index, int last) {
    for (int col = last; col > index; --col) row->setText(col, row->text(col - 1));
    row->setText(index, QString());
    for (int col = index; col <= last; ++col)
      row->setTextAlignment(col, aligns_[static_cast<std::size_t>(col)]);
  }

  int InsertRow(const LVITEMA& i) {
    if (i.iItem < 0 || i.iSubItem != 0 || columnCount() == 0) return -1;
    const int index = std::min(i.iItem, topLevelItemCount());
    auto* row = new QTreeWidgetItem();
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    for (int c = 0; c < columnCount(); ++c)
      row->setTextAlignment(c, aligns_[static_cast<std::size_t>(c)]);
    if ((i.mask & LVIF_TEXT) && i.pszText) row->setText(0, Text(i.pszText));
    insertTopLevelItem(index, row);
    return index;
  }

  BOOL SetCellText(int index, const LVITEMA& i) {
    QTreeWidgetItem* row = topLevelItem(index);
    if (!row || i.iSubItem < 0 || i.iSubItem >= columnCount()) return FALSE;
    row->setText(i.iSubItem, i.pszText ? Text(i.pszText) : QString());
    return TRUE;
  }

  std::vector<Qt::Alignment> aligns_;  // per column
};

}  // namespace

QWidget* MakeListView(DialogWindow&, const DialogItem& item, QWidget* parent) {
  // Only the report view.
  if ((item.style & 0x3U) != LVS_REPORT) return nullptr;
  auto* list = new ReportList(parent);
  list->setFrameShape((item.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  return list;
}

}  // namespace platform::qt
