// Runs a dialog modally while a script acts on it from inside its modal loop, and answers
// modal windows that open later (a nested dialog, a message box).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "platform/Wnd.h"
#include "platform/qt/TestHooks.h"

namespace modal {

// What DoModal returns when the script left the dialog open.
constexpr INT_PTR kLeftOpen = -2;

// Once timeoutMs have passed, fails the test and closes every modal window that stands above
// keep, so that a window nobody answers cannot hang the test. Lives for a scope.
class Watchdog {
 public:
  explicit Watchdog(QWidget* keep, int timeoutMs = 10000) {
    QObject::connect(&timer_, &QTimer::timeout, [keep, deadline = QDeadlineTimer(timeoutMs)] {
      if (!deadline.hasExpired()) return;
      QWidget* w = QApplication::activeModalWidget();
      if (w && w != keep) {
        ADD_FAILURE() << "a modal window was left open: " << w->windowTitle().toStdString();
        w->close();
      }
    });
    timer_.start(50);
  }

 private:
  QTimer timer_;
};

inline INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  QTimer::singleShot(0, [&] {
    const Watchdog watchdog(platform::FrameOf(dlg));
    script();
    // Whatever the script did, the modal loop must end, or the test would hang. The timer
    // belongs to the window, so it dies with it when the script has closed the dialog.
    if (QDialog* frame = platform::FrameOf(dlg)) {
      QTimer::singleShot(0, frame, [&dlg] { dlg.EndDialog(kLeftOpen); });
    }
  });
  return dlg.DoModal();
}

// Once the innermost modal window is one that match accepts, act runs on it (from inside its
// modal loop). When none comes within timeoutMs the test fails and the innermost modal
// window is closed, so that no loop is left waiting. Returns at once.
inline void WhenModal(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> act,
                      int timeoutMs = 5000) {
  auto* timer = new QTimer;
  const QDeadlineTimer deadline(timeoutMs);
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && match(w)) {
      timer->stop();
      timer->deleteLater();
      act(w);
    } else if (deadline.hasExpired()) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected modal window did not open";
      if (w) w->close();
    }
  });
  timer->start(5);
}

}  // namespace modal
