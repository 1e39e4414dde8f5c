// The end of a game through the turn: the last block is clicked, the entry dialog opens over
// the empty board and is answered, and ranking.txt is written (or the score only reported).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameDlg.h"
#include "ranking/RankingFile.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/ranking/Tables.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/Modal.h"

namespace {

namespace fs = std::filesystem;

std::string Cp932(const char* utf8) { return CString::Text(utf8).bytes(); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool IsEntryDialog(QWidget* w) { return w->windowTitle() == QString("ハイスコア"); }
bool IsMessageBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }

// A game whose board holds one block, at the bottom left, with ranking.txt in a folder of
// the test's own. The last click and all that follows happen inside the game's modal loop.
class ScoreEntry : public testing::Test {
 protected:
  void PlayLastBlock(const std::function<void()>& beforeClick) {
    modal::Run(game, [&] {
      Inside(Inside(game).store).rankingPath = CString(file.string());
      Inside(game).board = testboard::OneBlockLeft(Inside(game).board);
      beforeClick();
      QTest::mouseClick(platform::WidgetOf(game), Qt::LeftButton, {},
                        QPoint(Inside(game).originX + Inside(game).cellWidth / 2,
                               Inside(game).originY - Inside(game).cellHeight / 2));
      // The next board is dealt once the score has been dealt with.
      EXPECT_EQ(Inside(game).board.ClearedCount(), 0);
      EXPECT_GE(Inside(game).board.At(0, 0), 0);
    });
  }

  // Whether the main dialog shows the emptied board: where the last block was is background.
  bool BoardShownEmpty() {
    QWidget* client = platform::WidgetOf(game);
    const QImage img = client->grab().toImage();
    const QPoint last(Inside(game).originX + Inside(game).cellWidth / 2,
                      Inside(game).originY - Inside(game).cellHeight / 2);
    return img.pixel(last) == client->palette().color(QPalette::Window).rgb();
  }

  support::TempFolder tmp{"quellmar-entry"};
  fs::path file = tmp.path() / "ranking.txt";
  CGameDlg game;
};

struct EntryCase {
  const char* name;
  int level;
  std::vector<tables::Entry> before;  // the level's table
  int score;
  std::function<void(QWidget* frame, QLineEdit* box)> answer;
  std::string bytes;  // ranking.txt afterwards
  friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class ScoreEntryEnters : public ScoreEntry, public testing::WithParamInterface<EntryCase> {};

TEST_P(ScoreEntryEnters, TheDialogComesOverTheEmptyBoardThenTheFileIsWritten) {
  const EntryCase& c = GetParam();
  bool answered = false;
  std::string stored = "<none>";
  PlayLastBlock([&] {
    if (c.level != 1) {
      Inside(game).level = c.level;
      Inside(game).Deal();
      Inside(game).board = testboard::OneBlockLeft(Inside(game).board);
    }
    // The table is the file's, whatever the game read at its start.
    if (!c.before.empty()) {
      LevelRanking tables[3] = {};
      tables[c.level - 1] = tables::Make(c.before);
      stored = RankingFileBytes(tables);
      std::ofstream(file, std::ios::binary) << stored;
    }
    Inside(Inside(game).store).rankings[c.level - 1] = tables::Make({{999999, "stale"}});
    Inside(Inside(game).board).score = c.score;
    modal::WhenModal(IsEntryDialog, [&](QWidget* frame) {
      answered = true;
      EXPECT_TRUE(BoardShownEmpty());
      EXPECT_EQ(ReadFile(file), stored);  // nothing is written before the dialog closes
      // The table as it was, without the new score, under the level that was played.
      auto* list = frame->findChild<QTreeWidget*>();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->topLevelItemCount(), static_cast<int>(c.before.size()));
      EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                QString("レベル %1 のランキング").arg(c.level));
      auto* box = frame->findChild<QLineEdit*>();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(frame->focusWidget(), box);
      c.answer(frame, box);
    });
  });
  EXPECT_TRUE(answered);
  EXPECT_EQ(tables::Escape(ReadFile(file)), tables::Escape(c.bytes));
  EXPECT_EQ(tables::Escape(RankingFileBytes(Inside(Inside(game).store).rankings)),
            tables::Escape(c.bytes));
}

void TypeAndEnter(QLineEdit* box, const QString& name) {
  for (QChar ch : name) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), {});
  QTest::keyClick(box, Qt::Key_Return);
}

std::vector<tables::Entry> Ten() {
  std::vector<tables::Entry> e;
  for (int i = 0; i < 10; ++i)
    e.push_back({1000 - 100 * i, std::string(1, static_cast<char>('a' + i))});
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ScoreEntryEnters,
    testing::Values(
        EntryCase{"ATypedName",
                  1,
                  {},
                  123,
                  [](QWidget*, QLineEdit* box) { TypeAndEnter(box, "ひかり"); },
                  "Level 1\r\n1\t123\t" + Cp932("ひかり") + "\r\nLevel 2\r\nLevel 3\r\n"},
        EntryCase{"NoPointsAndAnEmptyBoxGiveNoName",
                  1,
                  {},
                  0,
                  [](QWidget* frame, QLineEdit*) {
                    for (auto* b : frame->findChildren<QPushButton*>()) {
                      if (b->text() == "OK") QTest::mouseClick(b, Qt::LeftButton);
                    }
                  },
                  "Level 1\r\n1\t0\tno name\r\nLevel 2\r\nLevel 3\r\n"},
        EntryCase{"EscEntersAnEmptyName",
                  1,
                  {{500, "a"}},
                  77,
                  [](QWidget* frame, QLineEdit* box) {
                    QTest::keyClicks(box, "typed");
                    QTest::keyClick(frame, Qt::Key_Escape);
                  },
                  "Level 1\r\n1\t500\ta\r\n2\t77\t\r\nLevel 2\r\nLevel 3\r\n"},
        EntryCase{"TheCloseBoxEntersAnEmptyName",
                  1,
                  {},
                  5,
                  [](QWidget* frame, QLineEdit*) { frame->close(); },
                  "Level 1\r\n1\t5\t\r\nLevel 2\r\nLevel 3\r\n"},
        EntryCase{"ATieGoesBelow",
                  1,
                  {{100, "a"}, {50, "b"}},
                  50,
                  [](QWidget*, QLineEdit* box) { TypeAndEnter(box, "new"); },
                  "Level 1\r\n1\t100\ta\r\n2\t50\tb\r\n3\t50\tnew\r\nLevel 2\r\nLevel 3\r\n"},
        EntryCase{"OnePointAboveTheTenthReplacesIt", 1, Ten(), 101,
                  [](QWidget*, QLineEdit* box) { TypeAndEnter(box, "new"); },
                  "Level 1\r\n1\t1000\ta\r\n2\t900\tb\r\n3\t800\tc\r\n4\t700\td\r\n5\t600\te\r\n"
                  "6\t500\tf\r\n7\t400\tg\r\n8\t300\th\r\n9\t200\ti\r\n10\t101\tnew\r\n"
                  "Level 2\r\nLevel 3\r\n"},
        EntryCase{"APastedTabNeverReachesTheFile",
                  1,
                  {},
                  691,
                  [](QWidget*, QLineEdit* box) {
                    QGuiApplication::clipboard()->setText("AA\tBB");
                    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                    QTest::keyClick(box, Qt::Key_Return);
                  },
                  "Level 1\r\n1\t691\tAABB\r\nLevel 2\r\nLevel 3\r\n"},
        EntryCase{"TheLevelThatWasPlayed",
                  2,
                  {},
                  9,
                  [](QWidget*, QLineEdit* box) { TypeAndEnter(box, "two"); },
                  "Level 1\r\nLevel 2\r\n1\t9\ttwo\r\nLevel 3\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreEntry, AFullTableTieOnlyShowsTheScoreAndLeavesTheFileAlone) {
  LevelRanking full[3] = {tables::Make(Ten())};
  // Hand-edited, so that a rewrite would show.
  const std::string stored = RankingFileBytes(full) + "Level 9\r\n";
  std::ofstream(file, std::ios::binary) << stored;
  std::vector<std::string> seen;
  PlayLastBlock([&] {
    Inside(Inside(game).board).score = 100;  // equal to the tenth
    modal::WhenModal(IsMessageBox, [&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      seen.push_back(box->text().toStdString());
      EXPECT_TRUE(BoardShownEmpty());
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      EXPECT_EQ(box->windowTitle(), QString("ui_tests"));
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      box->button(QMessageBox::Ok)->click();
    });
  });
  EXPECT_EQ(seen, std::vector<std::string>{"完了。得点は 100 点でした。"});
  EXPECT_EQ(tables::Describe(Inside(Inside(game).store).rankings[0]), tables::Describe(full[0]));
  EXPECT_EQ(ReadFile(file), stored);
}

TEST_F(ScoreEntry, ASaveThatFailsIsReportedAfterTheDialogAndTheEntryStaysInMemory) {
  file = tmp.path() / "missing" / "ranking.txt";  // a folder that does not exist
  std::vector<std::string> seen;
  PlayLastBlock([&] {
    Inside(Inside(game).store).rankings[0] = LevelRanking{};
    Inside(Inside(game).board).score = 42;
    modal::WhenModal(IsEntryDialog, [&](QWidget* frame) {
      seen.push_back("dialog");
      TypeAndEnter(frame->findChild<QLineEdit*>(), "kept");
    });
    modal::WhenModal(IsMessageBox, [&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      seen.push_back("message");
      // The dialog has gone; the board is still the empty one.
      for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(top->isVisible() && IsEntryDialog(top)) << "the entry dialog is still open";
      }
      EXPECT_TRUE(BoardShownEmpty());
      EXPECT_TRUE(box->text().contains(QString::fromStdString(file.string())))
          << box->text().toStdString();
      box->button(QMessageBox::Ok)->click();
    });
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog", "message"}));
  EXPECT_EQ(tables::Describe(Inside(Inside(game).store).rankings[0]),
            tables::Describe({{42, "kept"}}));
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

// Another running game saves while the entry dialog waits for the name: its entries stay,
// and the place of this one is found again in the table as the file now holds it.
TEST_F(ScoreEntry, AnotherGamesSaveWhileTheDialogIsOpenIsKept) {
  const struct {
    const char* what;
    std::vector<tables::Entry> meanwhile;  // the table the other game saved over {100, old}
    int score;
    std::vector<std::string> seen;
    std::string bytes;  // ranking.txt afterwards; empty: as the other game left it
  } cases[] = {
      {"a higher entry",
       {{900, "other"}, {100, "old"}},
       500,
       {"dialog"},
       "Level 1\r\n1\t900\tother\r\n2\t500\tmine\r\n3\t100\told\r\nLevel 2\r\nLevel 3\r\n"},
      {"ten higher ones: no place left", Ten(), 50, {"dialog", "完了。得点は 50 点でした。"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelRanking start[3] = {tables::Make({{100, "old"}})};
    std::ofstream(file, std::ios::binary) << RankingFileBytes(start);
    LevelRanking other[3] = {tables::Make(c.meanwhile)};
    const std::string saved = RankingFileBytes(other);
    std::vector<std::string> seen;
    PlayLastBlock([&] {
      Inside(Inside(game).board).score = c.score;
      modal::WhenModal(IsEntryDialog, [&](QWidget* frame) {
        seen.push_back("dialog");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << saved;
        TypeAndEnter(frame->findChild<QLineEdit*>(), "mine");
      });
      if (c.seen.size() > 1) {  // a watcher for a box that never comes would outlive the test
        modal::WhenModal(IsMessageBox, [&](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          seen.push_back(box->text().toStdString());
          box->button(QMessageBox::Ok)->click();
        });
      }
    });
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(tables::Escape(ReadFile(file)), tables::Escape(c.bytes.empty() ? saved : c.bytes));
  }
}

}  // namespace
