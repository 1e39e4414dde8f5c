// One turn with its repaint beside a bare repaint of the same board, both in the real main
// dialog run modally on the offscreen platform, timed from inside its modal loop. A probe is
// alive throughout, so the turn's tones are recorded and not played: what the turn costs
// beside its tones.
//
// Then the turn as the player has it, with its tones played on a null sink of the
// benchmark's own (tests/support/SoundServer.h), beside its floor: the tones' lengths plus
// the sink's latency, as the server reports it for the stream, once for each tone. A press
// that scores plays two tones, one that does not the press tone alone. Counters: floor_ms,
// mean_ms and worst_ms of a press, and their ratios to the floor.
#include <benchmark/benchmark.h>

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/GameDlg.h"
#include "platform/Probe.h"
#include "platform/pulse/Sound.h"
#include "platform/qt/TestHooks.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/SoundServer.h"

namespace {

// A deal from a fixed seed, so every run plays the same turn on the same board.
void FixedDeal(CGameDlg& dlg) {
  std::mt19937 rng(20240611);
  for (int c = 0; c < Inside(dlg).board.Columns(); ++c) {
    for (int r = 0; r < Inside(dlg).board.Rows(); ++r)
      Inside(Inside(dlg).board).grid[c][r] = static_cast<std::int16_t>(rng() % 4);
  }
}

int GroupSize(const CGameDlg& dlg, int column, int row) {
  std::vector<bool> seen(
      static_cast<std::size_t>(Inside(dlg).board.Columns() * Inside(dlg).board.Rows()));
  std::vector<std::pair<int, int>> todo{{column, row}};
  const int colour = Inside(dlg).board.At(column, row);
  int size = 0;
  while (!todo.empty()) {
    const auto [c, r] = todo.back();
    todo.pop_back();
    if (c < 0 || r < 0 || c >= Inside(dlg).board.Columns() || r >= Inside(dlg).board.Rows() ||
        Inside(dlg).board.At(c, r) != colour)
      continue;
    const std::size_t at = static_cast<std::size_t>(c * Inside(dlg).board.Rows() + r);
    if (seen[at]) continue;
    seen[at] = true;
    ++size;
    todo.insert(todo.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
  }
  return size;
}

struct Target {
  int column = 0, row = 0, size = 0;
};

// The middle of the target's cell, in the client area's pixels.
QPoint CentreOf(const CGameDlg& dlg, const Target& t) {
  return {Inside(dlg).originX + t.column * Inside(dlg).cellWidth + Inside(dlg).cellWidth / 2,
          Inside(dlg).originY - t.row * Inside(dlg).cellHeight - Inside(dlg).cellHeight / 2};
}

Target LargestGroup(const CGameDlg& dlg) {
  Target best;
  for (int c = 0; c < Inside(dlg).board.Columns(); ++c) {
    for (int r = 0; r < Inside(dlg).board.Rows(); ++r) {
      const int n = GroupSize(dlg, c, r);
      if (n > best.size) best = {c, r, n};
    }
  }
  return best;
}

// A group that does not score: the first of one to three blocks.
Target SmallGroup(const CGameDlg& dlg) {
  for (int c = 0; c < Inside(dlg).board.Columns(); ++c) {
    for (int r = 0; r < Inside(dlg).board.Rows(); ++r) {
      const int n = GroupSize(dlg, c, r);
      if (n < 4) return {c, r, n};
    }
  }
  return {};
}

// Counts the paint events a widget gets, so a benchmark can tell that it really painted.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) : w_(w) { w_->installEventFilter(this); }
  ~PaintCounter() override { w_->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == w_ && e->type() == QEvent::Paint) ++count;
    return false;
  }

 private:
  QWidget* w_;
};

// Runs body inside the modal loop of a real main dialog, then closes it.
void InDialog(benchmark::State& state, const std::function<void(CGameDlg&)>& body) {
  CGameDlg dlg;
  QTimer::singleShot(0, [&] {
    // Until its first expose the window is not mapped, and Qt drops repaints; the game's
    // own turns always come after it.
    if (QTest::qWaitForWindowExposed(platform::FrameOf(dlg)))
      body(dlg);
    else
      state.SkipWithError("the main dialog was never exposed");
    dlg.EndDialog(IDCANCEL);
  });
  if (dlg.DoModal() != IDCANCEL) state.SkipWithError("the main dialog did not run");
}

void BM_TurnWithRepaint(benchmark::State& state) {
  InDialog(state, [&](CGameDlg& dlg) {
    FixedDeal(dlg);
    const Target t = LargestGroup(dlg);
    if (t.size < 4) {
      state.SkipWithError("the fixed deal has no group of 4");
      return;
    }
    const Board board = Inside(dlg).board;
    const QPoint centre = CentreOf(dlg, t);
    const std::string points = "POINT: " + std::to_string(t.size * t.size);
    const std::vector<platform::Event> expected{
        platform::BeepEvent(50, 3), platform::BeepEvent(25, 30),
        platform::ControlTextEvent(IDC_SCORE, CString(points)),
        platform::RepaintEvent(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW)};
    QWidget* client = platform::WidgetOf(dlg);
    PaintCounter paints(client);
    platform::Probe probe;
    for (auto _ : state) {
      const int before = paints.count;
      // The press takes the player's route: the widget, the message map, OnBoardClick.
      QTest::mouseClick(client, Qt::LeftButton, {}, centre);
      state.PauseTiming();
      if (paints.count != before + 1) {
        state.SkipWithError("the turn's repaint did not paint");
        break;
      }
      if (Inside(dlg).board.ClearedCount() != t.size || probe.events != expected) {
        state.SkipWithError("the click did not play the turn it was meant to");
        break;
      }
      Inside(dlg).board = board;
      probe.events.clear();
      state.ResumeTiming();
    }
    state.counters["blocks"] = t.size;
  });
}

void BM_BareRepaint(benchmark::State& state) {
  InDialog(state, [&](CGameDlg& dlg) {
    FixedDeal(dlg);
    const Board board = Inside(dlg).board;
    const std::vector<platform::Event> expected{
        platform::RepaintEvent(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW)};
    PaintCounter paints(platform::WidgetOf(dlg));
    platform::Probe probe;
    for (auto _ : state) {
      const int before = paints.count;
      dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      // The same pause, checks and reset as the turn, so both carry the same overhead.
      state.PauseTiming();
      if (paints.count != before + 1) {
        state.SkipWithError("the repaint did not paint");
        break;
      }
      if (probe.events != expected) {
        state.SkipWithError("the repaint was not asked for");
        break;
      }
      Inside(dlg).board = board;
      probe.events.clear();
      state.ResumeTiming();
    }
  });
}

// A press with its tones played: the scoring press of BM_TurnWithRepaint (argument 1) or a
// press on a group of one to three blocks (argument 0).
void BM_TurnWithTones(benchmark::State& state) {
  const bool scoring = state.range(0) != 0;
  support::TestSink sink;
  platform::CloseSound();
  if (const std::string error = sink.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!platform::PrepareSound()) {
    state.SkipWithError("no stream on the sink");
    return;
  }
  const auto info = support::SoundControl(sink.address()).SinkInfo(sink.name());
  const double latency = info ? static_cast<double>(info->configuredLatency) / 1000 : 0;
  InDialog(state, [&](CGameDlg& dlg) {
    FixedDeal(dlg);
    const Target t = scoring ? LargestGroup(dlg) : SmallGroup(dlg);
    if (t.size == 0 || (t.size >= 4) != scoring) {
      state.SkipWithError("the fixed deal has no such group");
      return;
    }
    const Board board = Inside(dlg).board;
    const QPoint centre = CentreOf(dlg, t);
    QWidget* client = platform::WidgetOf(dlg);
    PaintCounter paints(client);
    double total = 0, worst = 0;
    int presses = 0;
    unsigned pause = 1;
    for (auto _ : state) {
      const int before = paints.count;
      const auto start = std::chrono::steady_clock::now();
      QTest::mouseClick(client, Qt::LeftButton, {}, centre);
      const double took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      state.PauseTiming();
      total += took;
      worst = std::max(worst, took);
      ++presses;
      if (paints.count != before + 1) {
        state.SkipWithError("the turn's repaint did not paint");
        break;
      }
      if (Inside(dlg).board.ClearedCount() != t.size ||
          Inside(dlg).board.Score() != (scoring ? t.size * t.size : 0)) {
        state.SkipWithError("the click did not play the turn it was meant to");
        break;
      }
      Inside(dlg).board = board;
      // The next press at another moment of the sink's cycle.
      pause = pause * 1103515245 + 12345;
      std::this_thread::sleep_for(std::chrono::microseconds(20000 + pause % 10000));
      state.ResumeTiming();
    }
    if (presses == 0) return;
    const double floor = scoring ? 3 + 30 + 2 * latency : 3 + latency;
    state.counters["blocks"] = t.size;
    state.counters["floor_ms"] = floor;
    state.counters["mean_ms"] = total / presses;
    state.counters["worst_ms"] = worst;
    state.counters["mean/floor"] = total / presses / floor;
    state.counters["worst/floor"] = worst / floor;
  });
  platform::CloseSound();
}

}  // namespace

BENCHMARK(BM_TurnWithRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TurnWithTones)
    ->ArgName("scoring")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
