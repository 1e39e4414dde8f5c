// The first picture of a window, as the benchmarks count it: every widget of it that can be
// seen has painted once. The game and the floor both signal their start-up through
// WindowPainted, so that neither is timed before its button and texts are drawn; the entry
// benchmark times its dialog with PaintedWidgets.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <set>

#include "bench/startup/FirstPaint.h"

namespace bench {

// The widgets of a window that have painted so far.
class PaintedWidgets {
 public:
  // Notes that w paints now; true when every widget of its window that can be seen has.
  bool NoteAndCheckWhole(QWidget* w) {
    painted_.insert(w);
    QWidget* window = w->window();
    if (Shows(window) && !painted_.count(window)) return false;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (Shows(child) && !painted_.count(child)) return false;
    }
    return true;
  }
  void Reset() { painted_.clear(); }

 private:
  // Whether some of w can be seen: visible, not empty, not wholly covered by a child of its
  // own (as a scroll area's frame, or a header view, is by its viewport).
  static bool Shows(QWidget* w) {
    if (!w->isVisible() || w->rect().isEmpty()) return false;
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisible() && child->geometry().contains(w->rect())) return false;
    }
    return true;
  }

  std::set<QWidget*> painted_;
};

class WindowPainted : public QObject {
 public:
  // Watches every paint of the application from now on.
  static void Install() {
    static WindowPainted* watcher = nullptr;
    if (!watcher) {
      watcher = new WindowPainted;
      QCoreApplication::instance()->installEventFilter(watcher);
    }
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (done_ || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!window_) window_ = w->window();
    if (w->window() != window_ || !painted_.NoteAndCheckWhole(w)) return false;
    // The last one: let it paint, then signal.
    done_ = true;
    static_cast<QObject*>(w)->event(e);
    SignalFirstPaint();
    return true;
  }

 private:
  bool done_ = false;
  QWidget* window_ = nullptr;
  PaintedWidgets painted_;
};

}  // namespace bench
