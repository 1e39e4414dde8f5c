// Acts on the next modal dialog that opens over another one, from inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

#include "tests/ui/Modal.h"

namespace nested {

// The dialog shown over below: the modal one, else any other window that is a dialog.
inline QDialog* Above(QWidget* below) {
  auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (modal && modal != below && modal->isVisible()) return modal;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(w);
    if (d && d != below && d->isVisible()) return d;
  }
  return nullptr;
}

// Runs act on the first dialog other than below that opens within five seconds; a dialog
// that act leaves open is ended, so that no test hangs on it. Returns at once: call it before
// the action that opens the dialog. *seen (if given) tells whether one opened.
inline void WhenOpens(QWidget* below, std::function<void(QDialog*)> act, bool* seen = nullptr) {
  if (seen) *seen = false;
  // Gone with below, so that a dialog of a later test is never taken for this one.
  auto* poll = new QTimer(below);
  QElapsedTimer clock;
  clock.start();
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    if (QDialog* dialog = Above(below)) {
      poll->stop();
      if (seen) *seen = true;
      act(dialog);
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        dialog->done(static_cast<int>(modal::kLeftOpen));
      }
    } else if (clock.elapsed() < 5000) {
      return;
    }
    poll->stop();
    poll->deleteLater();
  });
  poll->start(5);
}

}  // namespace nested
