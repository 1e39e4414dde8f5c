// The high-score dialog run for real: the list as the table holds it, the name box and its
// byte limit, the data exchange and its failure, keyboard order and names for screen readers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "game/GameDlg.h"
#include "platform/Probe.h"
#include "ranking/RankingDlg.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/ranking/Tables.h"
#include "tests/ui/Modal.h"

namespace {

using Rows = std::vector<std::vector<QString>>;

// GetDlgItem's result is dereferenced unchecked, so the id must belong to a control the dialog has
// at that moment. The tests call this and the helpers built on it from inside modal::Run, while
// the dialog is up.
QWidget* Item(CWnd& dlg, int id) { return platform::WidgetOf(*dlg.GetDlgItem(id)); }
// The cast yields null if the control is some other widget class, so a wrong class shows up as a
// null box.
QLineEdit* NameBox(CWnd& dlg) { return qobject_cast<QLineEdit*>(Item(dlg, IDC_PLAYER_NAME)); }
QTreeWidget* List(CWnd& dlg) { return qobject_cast<QTreeWidget*>(Item(dlg, IDC_RANKING_LIST)); }
// Asks the accessibility interface and not a particular widget class, so the check holds whatever
// widget stands for the group, and it sees the text a screen reader would get.
QString Caption(CWnd& dlg) {
  return QAccessible::queryAccessibleInterface(Item(dlg, IDC_RANKING_GROUP))
      ->text(QAccessible::Name);
}
QString NameFor(QWidget* w) {
  return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}
// Gives the bytes a CString holds for a UTF-8 literal, because table entries store bytes and not
// Unicode text.
std::string Bytes(const char* utf8) { return CString::Text(utf8).bytes(); }

// One key press per character, as a keyboard or a simple input method delivers them.
void Type(QWidget* w, const QString& text) {
  for (qsizetype i = 0; i < text.size();) {
    // QString counts UTF-16 units, so a character outside the BMP takes two. U+1F600 goes out as
    // one press with both halves; sent unit by unit, the box would see two lone surrogates instead
    // of a character.
    const qsizetype width = text[i].isHighSurrogate() ? 2 : 1;
    // The key code stays unknown, so the text is all the box can go by. A typed "\t" therefore
    // arrives as a character and not as the Tab key, which would move the focus.
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, width), Qt::NoModifier);
    i += width;
  }
}

// A press at a point of the dialog's client area that comes, as the player's would, through
// the window system, which holds it back from a window that a modal dialog blocks.
void PressOnWindow(CWnd& dlg, QPoint clientPos) {
  // The click goes to the frame's native window, so the point has to be mapped from the client
  // widget to the frame's coordinates first. Sending it to the widget directly would bypass the
  // blocking by a modal dialog.
  QDialog* frame = platform::FrameOf(dlg);
  QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {},
                    platform::WidgetOf(dlg)->mapTo(frame, clientPos));
}

// Collects the cell texts row by row in the order shown, so one comparison covers the row count,
// the order and the contents.
Rows ListRows(QTreeWidget* list) {
  Rows rows;
  for (int r = 0; r < list->topLevelItemCount(); ++r) {
    std::vector<QString> row;
    for (int c = 0; c < list->columnCount(); ++c) row.push_back(list->topLevelItem(r)->text(c));
    rows.push_back(row);
  }
  return rows;
}

// The dialog over the main dialog, listing one of its tables, as the game opens it.
class RankingDialog : public testing::Test {
 protected:
  // Prepares a dialog without running it; the test passes it to modal::Run. The level goes
  // unchecked into the index, so it must be 1 to 3: level 2 picks rankings[1]. The dialog gets the
  // address of the game's own table, and a second call destroys the dialog of the first.
  CRankingDlg& Open(bool entryMode, int level) {
    dlg_ = std::make_unique<CRankingDlg>(&game);
    dlg_->SetTable(&Inside(Inside(game).store).rankings[level - 1]);
    dlg_->SetEntryMode(entryMode);
    dlg_->SetLevel(level);
    return *dlg_;
  }

  // Declared before dlg_ and so destroyed after it: the dialog holds pointers to this game as its
  // owner and to a table in its store.
  CGameDlg game;
  std::unique_ptr<CRankingDlg> dlg_;
};

// The entries are what the table stores, as bytes; the rows are the cells expected on screen, as
// Unicode text with the rank in front.
struct ViewCase {
  const char* name;
  int level;
  std::vector<tables::Entry> entries;
  Rows rows;
  // GoogleTest finds this through the argument's type and prints the case's name instead of a dump
  // of its bytes.
  friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RankingView : public RankingDialog, public testing::WithParamInterface<ViewCase> {};

// Fills the table before the dialog opens, inspects the widgets inside the modal loop, ends it
// with Return, and then checks what the dialog left behind in its result, its playerName and the
// table.
TEST_P(RankingView, ListsTheGivenTableAsStoredWithTheNameBoxDisabled) {
  const ViewCase& c = GetParam();
  Inside(Inside(game).store).rankings[c.level - 1] = tables::Make(c.entries);
  CRankingDlg& dlg = Open(false, c.level);
  const INT_PTR result = modal::Run(dlg, [&] {
    QTreeWidget* list = List(dlg);
    // An ASSERT here returns from the lambda alone. The checks after modal::Run are still carried
    // out when it fails.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 3);
    const QTreeWidgetItem* head = list->headerItem();
    EXPECT_EQ(QStringList({head->text(0), head->text(1), head->text(2)}),
              QStringList({"順位", "得点", "名前"}));
    EXPECT_EQ(list->header()->sectionSize(0), 50);
    EXPECT_EQ(list->header()->sectionSize(1), 50);
    EXPECT_EQ(list->header()->sectionSize(2), 120);
    EXPECT_EQ(ListRows(list), c.rows);
    // The rank column keeps to the left, as the first column of a Windows list view does.
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      // The mask leaves the horizontal bits, so a vertical alignment set along with them does not
      // matter to the comparison.
      EXPECT_EQ(list->topLevelItem(r)->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
      EXPECT_EQ(list->topLevelItem(r)->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
      EXPECT_EQ(list->topLevelItem(r)->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    EXPECT_EQ(Caption(dlg), QString("レベル %1 のランキング").arg(c.level));
    EXPECT_EQ(qobject_cast<QLabel*>(Item(dlg, IDC_RANKING_MESSAGE))->text(), QString());
    EXPECT_EQ(platform::FrameOf(dlg)->windowTitle(), QString("ハイスコア"));
    EXPECT_FALSE(NameBox(dlg)->isEnabled());
    EXPECT_EQ(NameBox(dlg)->text(), QString());
    // With the name box disabled, the focus has to start on OK.
    EXPECT_EQ(platform::FrameOf(dlg)->focusWidget(), Item(dlg, IDOK));
    QTest::keyClick(platform::FrameOf(dlg), Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.playerName, CString());  // no "no name" outside entry mode
  // The dialog only reads the table.
  EXPECT_EQ(tables::Describe(Inside(Inside(game).store).rankings[c.level - 1]),
            tables::Describe(c.entries));
}

// Scores fall from 1000 to 100 in steps of 100 and the names run from A to J, so i = 0 gives
// {1000, "A"} and i = 9 gives {100, "J"}.
std::vector<tables::Entry> TenEntries() {
  std::vector<tables::Entry> e;
  for (int i = 0; i < 10; ++i)
    e.push_back({1000 - 100 * i, std::string(1, static_cast<char>('A' + i))});
  return e;
}

// The same ten entries as the list should show them. The rank is the position counted from 1, so
// the last row is "10", "100", "J". A change to the entries above needs the same change here.
Rows TenRows() {
  Rows rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back(
        {QString::number(i + 1), QString::number(1000 - 100 * i), QString(QChar('A' + i))});
  return rows;
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made of letters, digits or underscores. In the 29-byte case, 14 kana of two bytes each plus
// "x" make 29. In the replacement case, 0x85 starts a double-byte character but 0x30 cannot end
// one, so the first becomes U+FFFD and the second stays "0".
INSTANTIATE_TEST_SUITE_P(
    Tables, RankingView,
    testing::Values(ViewCase{"Empty", 1, {}, {}},
                    ViewCase{"FullInTableOrder", 2, TenEntries(), TenRows()},
                    ViewCase{"NegativeScoreWithItsSign",
                             1,
                             {{5, "a"}, {-42, "b"}},
                             {{"1", "5", "a"}, {"2", "-42", "b"}}},
                    ViewCase{"StoredNameOf29BytesWhole",
                             1,
                             {{7, Bytes("あいうえおかきくけこさしすせ") + "x"}},
                             {{"1", "7", "あいうえおかきくけこさしすせx"}}},
                    ViewCase{"MarkupShownLiterally",
                             1,
                             {{3, "<b>x</b>"}, {2, "&amp;"}, {1, "&x"}},
                             {{"1", "3", "<b>x</b>"}, {"2", "2", "&amp;"}, {"3", "1", "&x"}}},
                    ViewCase{"BytesThatAreNotCp932ShowTheReplacementMark",
                             1,
                             {{9, "a\x85\x30z"}, {8, "\xFF"}},
                             {{"1", "9", "a\uFFFD0z"}, {"2", "8", "\uFFFD"}}},
                    ViewCase{"CaptionAtLevel3", 3, {{12, "no name"}}, {{"1", "12", "no name"}}},
                    ViewCase{"AnEmptyNameIsAnEmptyCell", 1, {{0, ""}}, {{"1", "0", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RankingDialog, AClickOnAHeadingSortsNothing) {
  // Scores 10, 30, 20 and names b, a, c are out of order both upwards and downwards, so sorting by
  // either column would move rows. Sorting the ranks upwards would not, as they are already 1, 2,
  // 3; the two checks after the loop cover that.
  Inside(Inside(game).store).rankings[0] =
      tables::Make({{10, "b"}, {30, "a"}, {20, "c"}});  // a hand-edited order
  CRankingDlg& dlg = Open(false, 1);
  modal::Run(dlg, [&] {
    QTreeWidget* list = List(dlg);
    const Rows before = ListRows(list);
    for (int column = 0; column < 3; ++column) {
      // Ten pixels in from the section's left edge keeps the click clear of the border, where a
      // press would start a resize.
      const int x = list->header()->sectionViewportPosition(column) + 10;
      // A header is a scroll area and takes its mouse input through the viewport, so the click is
      // sent there.
      QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
      EXPECT_EQ(ListRows(list), before) << "after a click on heading " << column;
    }
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_FALSE(list->header()->isSortIndicatorShown());
  });
}

// --- Entry mode ---

struct EndCase {
  const char* name;
  // Typed into the box before the dialog is ended, also in the cases that then cancel; they show
  // that typed text does not survive a cancel.
  const char* typed;  // UTF-8
  // Runs inside the modal loop after the typing and has to end the dialog by the way under test.
  std::function<void(CRankingDlg&)> close;
  INT_PTR result;
  const char* playerName;  // UTF-8
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class RankingEntryEnd : public RankingDialog, public testing::WithParamInterface<EndCase> {};

// One path for five endings. The name is read after the dialog has closed, since the outcome
// depends on how it was closed: OK keeps the text or puts "no name" for an empty box, while a
// cancel leaves an empty name.
TEST_P(RankingEntryEnd, LeavesTheNameThePlayerChose) {
  CRankingDlg& dlg = Open(true, 1);
  const INT_PTR result = modal::Run(dlg, [&] {
    QLineEdit* box = NameBox(dlg);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(platform::FrameOf(dlg)->focusWidget(), box);
    EXPECT_EQ(qobject_cast<QLabel*>(Item(dlg, IDC_RANKING_MESSAGE))->text(),
              QString("Great!あなたはランキング入りしました。名前を入れてください。"));
    Type(box, QString::fromUtf8(GetParam().typed));
    GetParam().close(dlg);
  });
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(dlg.playerName, CString::Text(GetParam().playerName));
}

// The key goes to the name box and not to the button, as it would for a player who has just typed
// a name.
void PressEnter(CRankingDlg& d) { QTest::keyClick(NameBox(d), Qt::Key_Return); }
void ClickOk(CRankingDlg& d) { QTest::mouseClick(Item(d, IDOK), Qt::LeftButton); }

// Two blanks come back as two blanks: the text is not trimmed, and "no name" stands in for an
// empty box alone. "ひかり" followed by Esc or the close box gives an empty name, not the typed one
// and not "no name".
INSTANTIATE_TEST_SUITE_P(
    Ways, RankingEntryEnd,
    testing::Values(EndCase{"EnterWithATypedName", "ひかり", PressEnter, IDOK, "ひかり"},
                    EndCase{"OkWithAnEmptyBoxGivesNoName", "", ClickOk, IDOK, "no name"},
                    EndCase{"BlanksAreAName", "  ", ClickOk, IDOK, "  "},
                    EndCase{"EscGivesAnEmptyName", "ひかり",
                            [](CRankingDlg& d) {
                              QTest::keyClick(platform::FrameOf(d), Qt::Key_Escape);
                            },
                            IDCANCEL, ""},
                    EndCase{"TheCloseBoxGivesAnEmptyName", "ひかり",
                            [](CRankingDlg& d) { platform::FrameOf(d)->close(); }, IDCANCEL, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What reaches the name box, and how.
// CommitOverTwo: an input method's commit that replaces the two characters before the cursor
// (as a reconversion does).
enum class Way { Type, Paste, MenuPaste, Commit, CommitOverTwo };

struct InputCase {
  const char* name;
  const char* before;  // typed first (UTF-8)
  bool selectAll;      // the text is selected when the input comes
  Way way;
  // A QString and not a C string, because one case has a NUL in the middle of its input, where a C
  // string would end.
  QString input;
  const char* after;  // what the box then holds (UTF-8)
  friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

class RankingNameBox : public RankingDialog, public testing::WithParamInterface<InputCase> {};

// Returns void because ASSERT needs it. A failed ASSERT leaves this function only, and the caller
// goes on to compare the box's text.
void Deliver(QLineEdit* box, Way way, const QString& input) {
  switch (way) {
    case Way::Type:
      Type(box, input);
      break;
    case Way::Paste:
      QGuiApplication::clipboard()->setText(input);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      break;
    case Way::MenuPaste: {
      QGuiApplication::clipboard()->setText(input);
      // The event is sent directly and handled before sendEvent returns, so the menu is already
      // the active popup on the next line. The global position matches the local one, as with a
      // real right click.
      QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(box, &e);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr) << "no context menu";
      QAction* paste = nullptr;
      for (QAction* a : menu->actions()) {
        // Compares the start of the label because the shortcut may follow it in the same text; the
        // "&" marks the mnemonic.
        if (a->text().startsWith("&Paste")) paste = a;
      }
      ASSERT_NE(paste, nullptr) << "no paste item";
      // Triggering the action does not close the menu, so it is closed by hand. Left open, the
      // popup would go on taking the input meant for the dialog.
      paste->trigger();
      menu->close();
      break;
    }
    case Way::Commit:
    case Way::CommitOverTwo: {
      QInputMethodEvent e;
      // The start is relative to the cursor, so -2 and 2 remove the two characters before it. With
      // "abcdefghijkl" in the box, "kl" goes and 10 bytes stay, which leaves room for "あ" but not
      // for "い" after it.
      if (way == Way::CommitOverTwo)
        e.setCommitString(input, -2, 2);
      else
        e.setCommitString(input);
      QApplication::sendEvent(box, &e);
      break;
    }
  }
}

// The starting text is typed by key presses too and is held to the same limit, so a case's
// "before" must itself fit into 12 bytes.
TEST_P(RankingNameBox, TakesAtMost12BytesOfCp932WholeCharactersOnly) {
  const InputCase& c = GetParam();
  CRankingDlg& dlg = Open(true, 1);
  modal::Run(dlg, [&] {
    QLineEdit* box = NameBox(dlg);
    Type(box, QString::fromUtf8(c.before));
    if (c.selectAll) box->selectAll();
    Deliver(box, c.way, c.input);
    EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
    // Reads the text back as the program does, in bytes, besides the widget's own Unicode text.
    EXPECT_EQ(dlg.GetDlgItemText(IDC_PLAYER_NAME), CString::Text(c.after));
  });
}

// The limit counts bytes: "abcdefghijk" is 11, and "あ" would make 13, so it stays out whole. A
// paste of "x" and ten kana stops at 11 bytes for the same reason. Input holding a character CP932
// lacks is refused as a whole when pasted or committed, and what it would replace stays; typed,
// each character is judged alone, so "é€c" after "ab" still adds the "c". Control characters are
// left out and the rest goes in.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankingNameBox,
    testing::Values(
        InputCase{"The13thByteIsRefused", "", false, Way::Type, "abcdefghijklm", "abcdefghijkl"},
        InputCase{"SixDoubleByteCharactersFillIt", "", false, Way::Type, "あいうえおかき",
                  "あいうえおか"},
        InputCase{"ADoubleByteCharacterIsNeverSplit", "abcdefghijk", false, Way::Type, "あ",
                  "abcdefghijk"},
        InputCase{"Cp932ExtensionsAndHalfWidthKanaFit", "", false, Way::Type, "①髙ｱｲ", "①髙ｱｲ"},
        InputCase{"ACharacterCp932LacksIsRefusedWhereTyped", "ab", false, Way::Type, "é€c", "abc"},
        InputCase{"ACharacterOutsideTheBmpIsRefused", "ab", false, Way::Type, "\U0001F600", "ab"},
        InputCase{"APasteOf20BytesStopsAt12", "", false, Way::Paste, "abあいうえおかきくけ",
                  "abあいうえお"},
        InputCase{"APasteStopsBeforeADoubleByteCharacterThatWouldPass12", "", false, Way::Paste,
                  "xあいうえおかきくけこ", "xあいうえお"},
        InputCase{"APasteFillsWhatIsLeft", "abcdefgh", false, Way::Paste, "あいう", "abcdefghあい"},
        InputCase{"APasteReplacesTheSelection", "abcdefghijkl", true, Way::Paste, "あいう",
                  "あいう"},
        InputCase{"APasteTakesItsFirstLineOnly", "", false, Way::Paste, "ab\r\ncd", "ab"},
        InputCase{"APasteWithACharacterCp932LacksIsRefused", "zz", false, Way::Paste, "aéb", "zz"},
        // A tab would split the name's line of ranking.txt.
        InputCase{"APasteLeavesItsTabOut", "", false, Way::Paste, "AA\tBB", "AABB"},
        InputCase{"APasteLeavesEveryControlCharacterOut", "", false, Way::Paste,
                  QString::fromUtf8("a\x01"
                                    "b\x1b"
                                    "c\x7f"
                                    "d\0e",
                                    10),
                  "abcde"},
        InputCase{"ThePasteOfTheContextMenuLeavesControlCharactersOut", "", false, Way::MenuPaste,
                  "AA\tBB\x1b", "AABB"},
        InputCase{"TypedControlCharactersPutNothingIn", "", false, Way::Type,
                  "a\x01\x1b\x7f\t\x1f"
                  "b",
                  "ab"},
        InputCase{"ThePasteOfTheContextMenuStopsAt12", "", false, Way::MenuPaste,
                  "abあいうえおかきくけ", "abあいうえお"},
        InputCase{"ACommitStopsAt12", "", false, Way::Commit, "あいうえおかき", "あいうえおか"},
        InputCase{"ACommitFillsWhatIsLeftInWholeCharacters", "abc", false, Way::Commit,
                  "あいうえお", "abcあいうえ"},
        InputCase{"ACommitWithACharacterCp932LacksIsRefused", "ab", false, Way::Commit, "名é",
                  "ab"},
        InputCase{"ACommitLeavesControlCharactersOut", "ab", false, Way::Commit, "名\t前\x1b",
                  "ab名前"},
        InputCase{"ACommitThatReplacesFitsInTheRoomItFrees", "abcdefghijkl", false,
                  Way::CommitOverTwo, "あい", "abcdefghijあ"},
        InputCase{"ARefusedCommitKeepsWhatItWouldReplace", "abcd", false, Way::CommitOverTwo, "名é",
                  "abcd"},
        InputCase{"ARefusedCommitKeepsTheSelection", "abcd", true, Way::Commit, "é", "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven double-byte characters are 14 bytes, over the limit of 12, so OK must fail first and
// succeed after the text is replaced. Both attempts happen in a single run of the dialog.
TEST_F(RankingDialog, ANameTooLongForTheBoxFailsOkWithTheFrameworksMessage) {
  CRankingDlg& dlg = Open(true, 1);
  bool boxSeen = false;
  const INT_PTR result = modal::Run(dlg, [&] {
    QLineEdit* box = NameBox(dlg);
    // Only a program can put this much in: SetDlgItemText is not held to the limit.
    dlg.SetDlgItemText(IDC_PLAYER_NAME, CString::Text("あいうえおかき"));
    // Has to be set up before the click on OK: that click does not return until the message box is
    // closed, and this handler is what closes it.
    modal::WhenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                     [&](QWidget* w) {
                       auto* mb = qobject_cast<QMessageBox*>(w);
                       boxSeen = true;
                       EXPECT_EQ(mb->text(), QString("Please enter no more than 12 characters."));
                       EXPECT_EQ(mb->icon(), QMessageBox::Warning);
                       EXPECT_EQ(mb->windowTitle(), QString("ui_tests"));
                       EXPECT_EQ(mb->standardButtons(), QMessageBox::Ok);
                       mb->button(QMessageBox::Ok)->click();
                     });
    QTest::mouseClick(Item(dlg, IDOK), Qt::LeftButton);
    EXPECT_TRUE(boxSeen);
    // Still open, the box has the focus with its whole text selected.
    ASSERT_NE(platform::FrameOf(dlg), nullptr);
    EXPECT_TRUE(platform::FrameOf(dlg)->isVisible());
    // The failed check puts the player back at the text to correct, so the next key press replaces
    // all of it.
    EXPECT_EQ(platform::FrameOf(dlg)->focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QString("あいうえおかき"));
    // Typing replaces the selection, and OK then goes through.
    QTest::keyClicks(box, "ok");
    QTest::mouseClick(Item(dlg, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.playerName, CString("ok"));
}

TEST_F(RankingDialog, TheFailedExchangeStopsWhereItFailed) {
  CRankingDlg& dlg = Open(true, 1);
  modal::Run(dlg, [&] {
    // Thirteen bytes, one over the limit. The group's caption is changed as well, so that reading
    // it would be visible in dlg.title.
    dlg.SetDlgItemText(IDC_PLAYER_NAME, CString("abcdefghijklm"));
    dlg.SetDlgItemText(IDC_RANKING_GROUP, CString("changed"));
    platform::Probe probe;  // answers the message box with OK
    // With TRUE the controls are read into the members. The probe has to exist before this call,
    // since it answers the message box that the failure raises.
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(probe.events, std::vector<platform::Event>{platform::MessageBoxEvent(
                                "Please enter no more than 12 characters.", MB_ICONEXCLAMATION)});
    // The name is copied into its member before its length is checked, so the overlong text is
    // already there after the failure. Callers must go by the return value and not by the member.
    EXPECT_EQ(dlg.playerName, CString("abcdefghijklm"));
    EXPECT_EQ(dlg.title, CString::Text("レベル 1 のランキング"));  // not read after the failure
  });
}

TEST_F(RankingDialog, TabFollowsTheTemplateAndEveryControlHasAName) {
  CRankingDlg& dlg = Open(true, 2);
  modal::Run(dlg, [&] {
    QDialog* frame = platform::FrameOf(dlg);
    QWidget* box = NameBox(dlg);
    QWidget* ok = Item(dlg, IDOK);
    QWidget* list = List(dlg);
    // An ASSERT, because the order below is counted from this starting point.
    ASSERT_EQ(frame->focusWidget(), box);
    // Three presses make the full round from the name box to OK, to the list and back, so the
    // group and the message are shown not to be stops.
    for (QWidget* next : {ok, list, box}) {
      // The target is looked up anew for each press, since the key must go to whichever control
      // now has the focus.
      QTest::keyClick(frame->focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(frame->focusWidget(), next);
    }
    const QString congratulation("Great!あなたはランキング入りしました。名前を入れてください。");
    // Its own name, the same as in the view, where the message above it is empty.
    EXPECT_EQ(NameFor(box), QString("名前"));
    EXPECT_EQ(NameFor(ok), QString("OK"));
    EXPECT_EQ(NameFor(Item(dlg, IDC_RANKING_MESSAGE)), congratulation);
    EXPECT_EQ(NameFor(Item(dlg, IDC_RANKING_GROUP)), QString("レベル 2 のランキング"));
    // The list has no caption of its own on screen and is announced by the group's, with the level
    // in it.
    EXPECT_EQ(NameFor(list), QString("レベル 2 のランキング"));
  });
}

TEST_F(RankingDialog, InViewModeTabSkipsTheDisabledNameBox) {
  CRankingDlg& dlg = Open(false, 1);
  modal::Run(dlg, [&] {
    QDialog* frame = platform::FrameOf(dlg);
    ASSERT_EQ(frame->focusWidget(), Item(dlg, IDOK));
    // The cast gives both elements the same type; an initializer list of a QTreeWidget* and a
    // QWidget* would not compile.
    for (QWidget* next : {static_cast<QWidget*>(List(dlg)), Item(dlg, IDOK)}) {
      QTest::keyClick(frame->focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(frame->focusWidget(), next);
    }
  });
}

TEST_F(RankingDialog, IsCentredOnItsOwnerWhichTakesNoClicksMeanwhile) {
  // Two modal loops, one inside the other: the game runs first, and the ranking dialog then runs
  // over it. The inner one ends with Esc, which leaves the game running for the last check.
  modal::Run(game, [&] {
    CRankingDlg& dlg = Open(true, 1);
    const int clearedBefore = Inside(game).board.ClearedCount();
    modal::Run(dlg, [&] {
      QDialog* frame = platform::FrameOf(dlg);
      EXPECT_EQ(QApplication::activeModalWidget(), frame);
      EXPECT_EQ(frame->parentWidget(), platform::FrameOf(game));
      // The framework centres the window rectangle on the owner's.
      CRect owner, own;
      game.GetWindowRect(&owner);
      dlg.GetWindowRect(&own);
      // Each half is rounded on its own, and the order matters for odd sizes. With an owner from
      // 100 to 500 and a dialog 201 wide, 300 - 100 puts it at 200; halving the difference of the
      // widths instead would give 199.
      EXPECT_EQ(frame->pos(), QPoint((owner.left + owner.right) / 2 - own.Width() / 2,
                                     (owner.top + owner.bottom) / 2 - own.Height() / 2));
      // A press on the board plays no turn while the dialog runs.
      platform::Probe probe;
      PressOnWindow(game, QPoint(Inside(game).originX + 5, Inside(game).originY - 5));
      EXPECT_EQ(probe.events, std::vector<platform::Event>{});
      EXPECT_EQ(Inside(game).board.ClearedCount(), clearedBefore);
      QTest::keyClick(frame, Qt::Key_Escape);
    });
    // Closed, the owner plays again.
    platform::Probe probe;
    // The same point as before, now with events. This shows that the earlier silence came from the
    // modal dialog and not from a press that missed the board.
    PressOnWindow(game, QPoint(Inside(game).originX + 5, Inside(game).originY - 5));
    EXPECT_FALSE(probe.events.empty());
  });
}

// The table comes from the caller alone: none, or a level outside 1 to 3, lists nothing.
TEST_F(RankingDialog, WithoutATableOrOutsideTheLevelsTheListIsEmpty) {
  // The table is full, so an empty list cannot be put down to an empty table.
  Inside(Inside(game).store).rankings[0] = tables::Make(TenEntries());
  const std::pair<const LevelRanking*, int> cases[] = {
      {nullptr, 1}, {&Inside(Inside(game).store).rankings[0], 4}};
  for (const auto& [table, level] : cases) {
    // Built directly and not through Open, which would index the tables with the level: level 4
    // would reach past the third one.
    CRankingDlg dlg(&game);
    dlg.SetTable(table);
    dlg.SetLevel(level);
    modal::Run(dlg, [&] {
      ASSERT_NE(List(dlg), nullptr);
      EXPECT_EQ(List(dlg)->topLevelItemCount(), 0) << level;
      QTest::keyClick(platform::FrameOf(dlg), Qt::Key_Escape);
    });
  }
}

}  // namespace
