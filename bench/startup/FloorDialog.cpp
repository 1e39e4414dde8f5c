// The floor for any Qt program: a modal dialog as large as the game's client area that paints
// one rectangle and signals its first paint through the same hook as the game.
#include <QApplication>
#include <QDialog>
#include <QPainter>

#include "bench/startup/FirstPaint.h"

namespace {

class Floor : public QDialog {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Outline and inside, as one block of the board is drawn, over the board's area.
    p.fillRect(QRect(26, 42, 500, 300), QColor(245, 140, 140));
    p.fillRect(QRect(27, 43, 498, 298), QColor(255, 150, 150));
    bench::SignalFirstPaint();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Floor dialog;
  dialog.setWindowTitle("Floor");
  dialog.setFixedSize(560, 396);
  return dialog.exec();
}
