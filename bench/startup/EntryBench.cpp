// From the press that clears the board to the entry dialog painted, beside a bare Qt dialog
// with the same controls shown the same way: both over the real main dialog, run modally on
// the offscreen platform and timed from inside its modal loop. A probe is alive, so the
// turn's tones are recorded and not played.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "bench/startup/WindowPainted.h"
#include "game/GameDlg.h"
#include "platform/Probe.h"
#include "platform/qt/TestHooks.h"
#include "ranking/RankingFile.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
const QString kTitle = "ハイスコア";

// Notes the moment every visible widget of the window titled kTitle has been painted once,
// then closes that window; one that is not painted within 5 s is closed all the same.
class FirstPaint : public QObject {
 public:
  FirstPaint() { qApp->installEventFilter(this); }
  ~FirstPaint() override { qApp->removeEventFilter(this); }

  void Reset() {
    painted_.Reset();
    at.reset();
  }
  std::optional<Clock::time_point> at;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      auto* d = qobject_cast<QDialog*>(o);
      if (d && d->windowTitle() == kTitle) QTimer::singleShot(5000, d, [d] { d->reject(); });
      return false;
    }
    if (e->type() != QEvent::Paint || at) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window()->windowTitle() != kTitle || !painted_.NoteAndCheckWhole(w)) return false;
    // The last one: let it paint, then take the time.
    static_cast<QObject*>(w)->event(e);
    at = Clock::now();
    QWidget* window = w->window();
    QTimer::singleShot(0, window, [window] { qobject_cast<QDialog*>(window)->reject(); });
    return true;
  }

 private:
  bench::PaintedWidgets painted_;
};

// Runs body inside the modal loop of a real main dialog, then closes it.
void InMainDialog(benchmark::State& state, const std::function<void(CGameDlg&)>& body) {
  CGameDlg dlg;
  QTimer::singleShot(0, [&] {
    if (QTest::qWaitForWindowExposed(platform::FrameOf(dlg)))
      body(dlg);
    else
      state.SkipWithError("the main dialog was never exposed");
    dlg.EndDialog(IDCANCEL);
  });
  if (dlg.DoModal() != IDCANCEL) state.SkipWithError("the main dialog did not run");
}

// A file whose full table of level 1 a score of 5000 enters at the top: the list shows ten
// rows. The game reads the file again before it decides, so the table goes into the file.
std::string TenEntriesFile() {
  LevelRanking tables[kLevelCount] = {};
  LevelRanking& t = tables[0];
  t.count = LevelRanking::kMaxEntries;
  for (int i = 0; i < t.count; ++i) {
    t.scores[i] = 1000 - 100 * i;
    std::snprintf(t.names[i], sizeof t.names[i], "player %d", i + 1);
  }
  return RankingFileBytes(tables);
}

void BM_EntryDialogAfterTheLastPress(benchmark::State& state) {
  support::TempFolder tmp{"quellmar-entry-bench"};
  InMainDialog(state, [&](CGameDlg& dlg) {
    Inside(Inside(dlg).store).rankingPath = CString(tmp / "ranking.txt");
    const std::string tenEntries = TenEntriesFile();
    QWidget* client = platform::WidgetOf(dlg);
    const QPoint last(Inside(dlg).originX + Inside(dlg).cellWidth / 2,
                      Inside(dlg).originY - Inside(dlg).cellHeight / 2);
    FirstPaint paint;
    platform::Probe probe;
    // The time from the press to the painted dialog, or empty when it did not come.
    auto once = [&]() -> std::optional<double> {
      Inside(dlg).board = testboard::OneBlockLeft(Inside(dlg).board, '1');
      std::ofstream(tmp / "ranking.txt", std::ios::binary | std::ios::trunc) << tenEntries;
      Inside(Inside(dlg).board).score = 5000;
      probe.events.clear();
      paint.Reset();
      const auto start = Clock::now();
      // The press takes the player's route: the widget, the message map, OnBoardClick.
      QTest::mouseClick(client, Qt::LeftButton, {}, last);
      if (!paint.at || Inside(Inside(dlg).store).rankings[0].scores[0] != 5000) return std::nullopt;
      return std::chrono::duration<double>(*paint.at - start).count();
    };
    once();  // warms the caches of fonts and styles, as a first run of the floor does
    for (auto _ : state) {
      const std::optional<double> seconds = once();
      if (!seconds) {
        state.SkipWithError("the press did not bring up the entry dialog");
        break;
      }
      state.SetIterationTime(*seconds);
    }
  });
}

// The same controls at the same places, without the layer: a line edit, a button, a label, a
// group box and a list of ten rows, made, filled, centred on the owner and run modally.
void RunBareDialog(QWidget* owner) {
  QDialog d(owner);
  d.setWindowTitle(kTitle);
  QFont font;
  // The font the layer gives the entry dialog here: the desktop's Japanese sans-serif, 11 px.
  font.setFamilies({"IPAGothic", "Sans Serif"});
  font.setPixelSize(11);
  d.setFont(font);
  d.setFixedSize(279, 278);
  auto* edit = new QLineEdit(&d);
  edit->setGeometry(36, 47, 144, 21);
  auto* ok = new QPushButton("OK", &d);
  ok->setGeometry(194, 47, 75, 21);
  ok->setDefault(true);
  auto* label = new QLabel("Great!あなたはランキング入りしました。名前を入れてください。", &d);
  label->setWordWrap(true);
  label->setGeometry(32, 15, 207, 29);
  auto* group = new QGroupBox("レベル 1 のランキング", &d);
  group->setGeometry(11, 77, 258, 190);
  auto* list = new QTreeWidget(&d);
  list->setGeometry(32, 105, 220, 146);
  list->setRootIsDecorated(false);
  list->setHeaderLabels({"順位", "得点", "名前"});
  list->header()->setStretchLastSection(false);
  list->header()->resizeSection(0, 50);
  list->header()->resizeSection(1, 50);
  list->header()->resizeSection(2, 120);
  for (int i = 0; i < 10; ++i) {
    auto* row = new QTreeWidgetItem(
        {QString::number(i + 1), QString::number(1000 - 100 * i), QString("player %1").arg(i + 1)});
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    list->addTopLevelItem(row);
  }
  edit->setFocus();
  const QRect o = owner->window()->frameGeometry();
  d.move(o.center() - QPoint(d.width() / 2, d.height() / 2));
  d.setWindowModality(Qt::WindowModal);
  d.show();
  d.exec();
}

void BM_BareDialogWithTheSameControls(benchmark::State& state) {
  InMainDialog(state, [&](CGameDlg& dlg) {
    QWidget* owner = platform::FrameOf(dlg);
    FirstPaint paint;
    RunBareDialog(owner);  // the same warming
    for (auto _ : state) {
      paint.Reset();
      const auto start = Clock::now();
      RunBareDialog(owner);
      if (!paint.at) {
        state.SkipWithError("the bare dialog was never painted");
        break;
      }
      state.SetIterationTime(std::chrono::duration<double>(*paint.at - start).count());
    }
  });
}

}  // namespace

BENCHMARK(BM_EntryDialogAfterTheLastPress)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareDialogWithTheSameControls)->Unit(benchmark::kMillisecond)->UseManualTime();
