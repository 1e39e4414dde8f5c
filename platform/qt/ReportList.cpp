// The list view in report mode (LVS_REPORT): columns with headings, rows of plain text in the
// order they were inserted. Headings can be pressed but sort nothing, as a list view without
// a sorting style does.
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "platform/qt/Controls.h"
#include "platform/qt/Window.h"

namespace platform::qt {
namespace {

class ReportListWidget : public QTreeWidget, public ReportList {
 public:
  explicit ReportListWidget(QWidget* parent) : QTreeWidget(parent) {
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

  int InsertColumn(int index, const CString& heading, ColumnAlign columnAlign, int width) override {
    if (index < 0) return -1;
    index = std::min(index, columnCount());
    // The first column's text stays at the left whatever it asks for, as the Windows list view
    // keeps it, so that a list looks as players know it from there.
    Qt::Alignment align = Qt::AlignLeft;
    if (index > 0) {
      switch (columnAlign) {
        case ColumnAlign::Right:
          align = Qt::AlignRight;
          break;
        case ColumnAlign::Center:
          align = Qt::AlignHCenter;
          break;
        case ColumnAlign::Left:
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
    head->setText(index, ToQString(heading));
    if (width != -1) header()->resizeSection(index, std::max(width, 0));
    return index;
  }

  int InsertRow(int index, const CString& text) override {
    if (index < 0 || columnCount() == 0) return -1;
    index = std::min(index, topLevelItemCount());
    auto* row = new QTreeWidgetItem();
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    for (int c = 0; c < columnCount(); ++c)
      row->setTextAlignment(c, aligns_[static_cast<std::size_t>(c)]);
    row->setText(0, ToQString(text));
    insertTopLevelItem(index, row);
    return index;
  }

  bool SetCellText(int index, int column, const CString& text) override {
    QTreeWidgetItem* row = topLevelItem(index);
    if (!row || column < 0 || column >= columnCount()) return false;
    row->setText(column, ToQString(text));
    return true;
  }

 private:
  // Moves the cells index..last-1 of a row to index+1..last; the cell at index is emptied.
  void ShiftRight(QTreeWidgetItem* row, int index, int last) {
    for (int col = last; col > index; --col) row->setText(col, row->text(col - 1));
    row->setText(index, QString());
    for (int col = index; col <= last; ++col)
      row->setTextAlignment(col, aligns_[static_cast<std::size_t>(col)]);
  }

  std::vector<Qt::Alignment> aligns_;  // per column
};

}  // namespace

QWidget* MakeListView(DialogWindow&, const DialogItem& item, QWidget* parent) {
  // Only the report view.
  if ((item.style & 0x3U) != LVS_REPORT) return nullptr;
  auto* list = new ReportListWidget(parent);
  list->setFrameShape((item.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  return list;
}

}  // namespace platform::qt
