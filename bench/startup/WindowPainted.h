// The first picture of a program's window, as the start-up benchmark counts it: every widget
// of the first window shown that can be seen has painted once. The game and the floor both
// signal through this, so that neither is timed before its button and texts are drawn.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <set>

#include "bench/startup/FirstPaint.h"

namespace bench {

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
    QWidget* window = w->window();
    if (!window_) window_ = window;
    if (window != window_) return false;
    painted_.insert(w);
    if (Shows(window) && !painted_.count(window)) return false;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (Shows(child) && !painted_.count(child)) return false;
    }
    // The last one: let it paint, then signal.
    done_ = true;
    static_cast<QObject*>(w)->event(e);
    SignalFirstPaint();
    return true;
  }

 private:
  // Whether some of w can be seen: visible, not empty, not wholly covered by a child of its
  // own (as a scroll area's frame is by its viewport).
  static bool Shows(QWidget* w) {
    if (!w->isVisible() || w->rect().isEmpty()) return false;
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisible() && child->geometry().contains(w->rect())) return false;
    }
    return true;
  }

  bool done_ = false;
  QWidget* window_ = nullptr;
  std::set<QWidget*> painted_;
};

}  // namespace bench
