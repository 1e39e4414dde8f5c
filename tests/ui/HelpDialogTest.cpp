// The help dialog: its two pages byte for byte, the radio buttons however they are chosen,
// and the read-only box.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <functional>

#include "dialogs/HelpDlg.h"
#include "tests/ui/Modal.h"

// Texts in failure messages as the player reads them.
static void PrintTo(const CString& text, std::ostream* os) { *os << '"' << text.ToUtf8() << '"'; }

namespace {

const CString kRules = CString::Text(
    "・クエルマーは、連続した同じ色のブロックを、クリックすることで消していき、全部消去したときの"
    "得点を競うゲームです。\r\n\r\n"
    "・得点は、連続ブロックが４つ以上でないと得られません。４つのとき１６点、５つのとき２５点…と"
    "いうふうに、消したブロック数の２乗が得点になるので、一度にたくさん消したほうが高得点になりま"
    "す。\r\n\r\n"
    "・レベルを変えると、ブロックの大きさが変わりますが、ルールは基本的に同じです。");

const CString kOperation = CString::Text(
    "　[ファイル]-[新規]　途中でやめてブロックを再配置するときに使います。\r\n"
    "　[ファイル]-[ハイスコア]　現在のレベルのハイスコア（TOP10）を表示します。\r\n"
    "　[ファイル]-[QuellMarの終了]　ゲームを終わります。\r\n"
    "　[レベル]　レベルを切り替えます。\r\n"
    "　[ヘルプ]-[遊び方]　この画面を表示します。\r\n"
    "　[ヘルプ]-[QuellMarについて]　バージョンと著作権を表示します。\r\n");

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

QWidget* Item(CWnd& dlg, int id) { return platform::WidgetOf(*dlg.GetDlgItem(id)); }
QRadioButton* Radio(CWnd& dlg, int id) { return qobject_cast<QRadioButton*>(Item(dlg, id)); }
QTextEdit* Box(CWnd& dlg) { return qobject_cast<QTextEdit*>(Item(dlg, IDC_HELP_TEXT)); }

// The page as shown and as read back from the box, and which radio button is selected.
void ExpectPage(CHelpDlg& dlg, int page) {
  const CString& want = page ? kOperation : kRules;
  EXPECT_EQ(dlg.page, page);
  EXPECT_EQ(dlg.helpText, want);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_HELP_TEXT), want) << "the box reads back byte for byte";
  EXPECT_EQ(Box(dlg)->toPlainText(), QString::fromStdString(want.ToUtf8()).replace("\r\n", "\n"));
  EXPECT_EQ(Radio(dlg, IDC_RULES_PAGE)->isChecked(), page == 0);
  EXPECT_EQ(Radio(dlg, IDC_OPERATION_PAGE)->isChecked(), page == 1);
}

TEST(HelpPages, AreTheirPiecesJoinedByteForByte) {
  CHelpDlg dlg;
  dlg.ShowRulesPage();
  EXPECT_EQ(dlg.helpText, kRules);
  const std::string rules = dlg.helpText.bytes();
  // Three paragraphs, an empty line between them, and no line break at the end.
  EXPECT_EQ(Lines(rules).size(), 5u);
  EXPECT_EQ(Lines(rules)[1], "");
  EXPECT_EQ(Lines(rules)[3], "");
  EXPECT_NE(rules.substr(rules.size() - 2), "\r\n");
  EXPECT_NE(rules.find(CString::Text("…というふうに、消したブロック数").bytes()),
            std::string::npos);

  dlg.ShowOperationPage();
  EXPECT_EQ(dlg.helpText, kOperation);
  const std::vector<std::string> lines = Lines(dlg.helpText.bytes());
  ASSERT_EQ(lines.size(), 7u) << "six lines, each ending with CR LF";
  EXPECT_EQ(lines[6], "");
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[i].substr(0, 3), "\x81\x40[") << "an ideographic space starts line " << i;
  }
}

TEST(HelpDialog, OpensOnTheRulesPageWithTheTemplatesControls) {
  CHelpDlg dlg;
  const INT_PTR result = modal::Run(dlg, [&] {
    QDialog* frame = platform::FrameOf(dlg);
    EXPECT_EQ(frame->windowTitle(), QString("遊び方HELP"));
    EXPECT_EQ(frame->size(), QSize(341, 224));
    ExpectPage(dlg, 0);
    auto* ok = qobject_cast<QPushButton*>(Item(dlg, IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(frame->focusWidget(), ok);
    EXPECT_EQ(Radio(dlg, IDC_RULES_PAGE)->text(), QString("ルール"));
    EXPECT_EQ(Radio(dlg, IDC_OPERATION_PAGE)->text(), QString("操作"));
    QTest::keyClick(frame, Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
}

TEST(HelpDialog, OpensOnTheRulesPageEveryTime) {
  for (int run = 0; run < 2; ++run) {
    CHelpDlg dlg;
    modal::Run(dlg, [&] {
      ExpectPage(dlg, 0);
      QTest::mouseClick(Radio(dlg, IDC_OPERATION_PAGE), Qt::LeftButton);
      ExpectPage(dlg, 1);
      QTest::keyClick(platform::FrameOf(dlg), Qt::Key_Escape);
    });
  }
}

// The ways a player selects a radio button; each must reach OnPageRadio as BN_CLICKED.
struct SelectCase {
  const char* name;
  void (*select)(QRadioButton* from, QRadioButton* to);
  friend void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }
};

void ByClick(QRadioButton*, QRadioButton* to) { QTest::mouseClick(to, Qt::LeftButton); }
void ByArrowKey(QRadioButton* from, QRadioButton* to) {
  from->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(from->window(), 2000));
  from->setFocus();
  const bool forward = to->geometry().x() > from->geometry().x();
  QTest::keyClick(from, forward ? Qt::Key_Right : Qt::Key_Left);
}
void BySpaceKey(QRadioButton*, QRadioButton* to) {
  to->setFocus();
  QTest::keyClick(to, Qt::Key_Space);
}
void ByToggleAction(QRadioButton*, QRadioButton* to) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(to);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->actionInterface(), nullptr);
  ASSERT_TRUE(
      a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

class HelpRadio : public testing::TestWithParam<SelectCase> {};

TEST_P(HelpRadio, SwitchesThePageThereAndBackToTheSameBytes) {
  CHelpDlg dlg;
  modal::Run(dlg, [&] {
    QRadioButton* rules = Radio(dlg, IDC_RULES_PAGE);
    QRadioButton* operation = Radio(dlg, IDC_OPERATION_PAGE);
    GetParam().select(rules, operation);
    ExpectPage(dlg, 1);
    GetParam().select(operation, rules);
    ExpectPage(dlg, 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Ways, HelpRadio,
                         testing::Values(SelectCase{"Click", &ByClick},
                                         SelectCase{"ArrowKey", &ByArrowKey},
                                         SelectCase{"SpaceKey", &BySpaceKey},
                                         SelectCase{"ToggleAction", &ByToggleAction}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HelpDialog, AClickOnTheSelectedButtonShowsItsPageAgain) {
  CHelpDlg dlg;
  modal::Run(dlg, [&] {
    // Something else in the box, as if the page had been lost: the click builds it again.
    dlg.SetDlgItemText(IDC_HELP_TEXT, "x");
    QTest::mouseClick(Radio(dlg, IDC_RULES_PAGE), Qt::LeftButton);
    ExpectPage(dlg, 0);
  });
}

TEST(HelpDialog, DataExchangeSelectsByIndexAndReadsMinusOneWhenNoneIsSelected) {
  CHelpDlg dlg;
  modal::Run(dlg, [&] {
    const int values[] = {1, 0, -1, 5};
    for (int value : values) {
      dlg.page = value;
      dlg.UpdateData(FALSE);
      EXPECT_EQ(Radio(dlg, IDC_RULES_PAGE)->isChecked(), value == 0) << value;
      EXPECT_EQ(Radio(dlg, IDC_OPERATION_PAGE)->isChecked(), value == 1) << value;
      dlg.page = 42;
      dlg.UpdateData(TRUE);
      EXPECT_EQ(dlg.page, value == 0 || value == 1 ? value : -1);
    }
    // Selected by the program: no notification, so the box keeps what it had.
    EXPECT_EQ(dlg.GetDlgItemText(IDC_HELP_TEXT), kRules);
  });
}

TEST(HelpDialog, TheBoxIsReadOnlyAndWrapsWithNoHorizontalScrollBar) {
  CHelpDlg dlg;
  const INT_PTR result = modal::Run(dlg, [&] {
    QTextEdit* box = Box(dlg);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(box->geometry(), QRect(QPoint(17, 54), QPoint(319, 178)));
    // CR LF breaks a line: the five lines of the rules page, the first wrapped.
    EXPECT_EQ(box->document()->blockCount(), 5);
    EXPECT_GT(box->document()->firstBlock().layout()->lineCount(), 1);

    box->setFocus();
    QTest::keyClicks(box, "abc");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    ExpectPage(dlg, 0);
    dlg.UpdateData(TRUE);
    EXPECT_EQ(dlg.helpText, kRules);
    // A box that does not want Enter passes it to the default button.
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
}

// The lines of the text in the box as it lays them out: where each starts in the viewport
// and whether it holds text (the line after a final CR LF holds none).
struct ShownLine {
  int top;
  bool text;
};
std::vector<ShownLine> ShownLines(QTextEdit* box) {
  std::vector<ShownLine> lines;
  QAbstractTextDocumentLayout* layout = box->document()->documentLayout();
  const int scrolled = box->verticalScrollBar()->value();
  for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
    const qreal blockTop = layout->blockBoundingRect(b).top();
    for (int i = 0; i < b.layout()->lineCount(); ++i) {
      const QTextLine line = b.layout()->lineAt(i);
      lines.push_back({qRound(blockTop + line.y()) - scrolled, line.textLength() > 0});
    }
  }
  return lines;
}

// The box is sized for MS UI Gothic at 10 points: 13-pixel lines, nine of them in its 125
// pixels. The stand-in font must space its lines the same, or the last line of the
// operation page falls below the edge. (The rules page wraps to eleven lines in the
// stand-in; its first nine must show.)
TEST(HelpDialog, TheBoxShowsNineWholeLinesOneEmApart) {
  constexpr int kLineHeight = 13;
  constexpr std::size_t kWholeLines = 9;
  struct PageCase {
    const char* name;
    int radio;
    bool allText;  // every line that holds text is in view
  };
  const PageCase pages[] = {{"rules", IDC_RULES_PAGE, false},
                            {"operation", IDC_OPERATION_PAGE, true}};
  CHelpDlg dlg;
  modal::Run(dlg, [&] {
    QTextEdit* box = Box(dlg);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(QFontInfo(box->font()).pixelSize(), kLineHeight);
    const int bottom = box->viewport()->height();
    for (const PageCase& page : pages) {
      SCOPED_TRACE(page.name);
      QTest::mouseClick(Radio(dlg, page.radio), Qt::LeftButton);
      const std::vector<ShownLine> lines = ShownLines(box);
      ASSERT_GE(lines.size(), kWholeLines);
      std::vector<int> tops, evenTops, cutOff;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        tops.push_back(lines[i].top);
        evenTops.push_back(lines[0].top + static_cast<int>(i) * kLineHeight);
        const bool wanted = i < kWholeLines || (page.allText && lines[i].text);
        if (wanted && lines[i].top + kLineHeight > bottom) cutOff.push_back(static_cast<int>(i));
      }
      EXPECT_GE(lines[0].top, 0);
      EXPECT_EQ(tops, evenTops) << "lines " << kLineHeight << " pixels apart";
      EXPECT_EQ(cutOff, std::vector<int>{})
          << "lines below the edge of a box " << bottom << " pixels high";
    }
  });
}

// Where a page does not fit its box, a vertical scroll bar shows, and scrolled to its end
// the box shows the last line whole; where it fits, no bar. The order matters: a page laid
// out beside the bar of the one before wraps into more lines.
TEST(HelpDialog, AVerticalScrollBarShowsExactlyWhereTheTextDoesNotFit) {
  struct BarCase {
    const char* what;
    std::function<void(CHelpDlg&)> show;
    bool bar;
  };
  auto page = [](int radio) {
    return [radio](CHelpDlg& d) { QTest::mouseClick(Radio(d, radio), Qt::LeftButton); };
  };
  const BarCase cases[] = {
      {"the rules page on opening", [](CHelpDlg&) {}, true},
      {"the operation page after the rules page", page(IDC_OPERATION_PAGE), false},
      {"the rules page again", page(IDC_RULES_PAGE), true},
      {"one short line", [](CHelpDlg& d) { d.SetDlgItemText(IDC_HELP_TEXT, "x"); }, false},
      {"the rules page after it", page(IDC_RULES_PAGE), true},
  };
  CHelpDlg dlg;
  modal::Run(dlg, [&] {
    QTextEdit* box = Box(dlg);
    ASSERT_NE(box, nullptr);
    // Where the last line that holds text ends, in the viewport.
    auto lastTextBottom = [box] {
      int bottom = 0;
      for (const ShownLine& line : ShownLines(box)) {
        if (line.text) bottom = line.top + QFontInfo(box->font()).pixelSize();
      }
      return bottom;
    };
    for (const BarCase& c : cases) {
      SCOPED_TRACE(c.what);
      c.show(dlg);
      QScrollBar* bar = box->verticalScrollBar();
      EXPECT_EQ(bar->isVisibleTo(box), c.bar);
      bar->setValue(0);
      EXPECT_EQ(lastTextBottom() > box->viewport()->height(), c.bar)
          << "the last line below the edge";
      bar->setValue(bar->maximum());
      EXPECT_LE(lastTextBottom(), box->viewport()->height()) << "scrolled to the end";
    }
  });
}

}  // namespace
