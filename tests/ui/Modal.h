// Runs a dialog modally while a script acts on it from inside its modal loop.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

#include "platform/Wnd.h"
#include "platform/qt/Access.h"

namespace modal {

// What DoModal returns when the script left the dialog open.
constexpr INT_PTR kLeftOpen = -2;

inline INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  QTimer::singleShot(0, [&] {
    script();
    // Whatever the script did, the modal loop must end, or the test would hang. The timer
    // belongs to the window, so it dies with it when the script has closed the dialog.
    if (QDialog* frame = platform::FrameOf(dlg)) {
      QTimer::singleShot(0, frame, [&dlg] { dlg.EndDialog(kLeftOpen); });
    }
  });
  return dlg.DoModal();
}

}  // namespace modal
