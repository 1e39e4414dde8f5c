// The floor for any Qt program that shows the game's kind of window: a modal dialog as large
// as the game's client area, in the game's Japanese dialog font, with a push button that says
// "終了" and a label, that paints one block of the board and signals its first picture as the
// game does.
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "bench/startup/WindowPainted.h"

namespace {

class Floor : public QDialog {
 public:
  Floor() : button_("終了", this), label_("POINT: 0", this) {
    // Where the game's template puts its button and score line, in pixels.
    button_.setGeometry(398, 356, 75, 24);
    button_.setDefault(true);
    label_.setGeometry(71, 362, 176, 20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Outline and inside, as one block of the board is drawn, over the board's area.
    p.fillRect(QRect(26, 42, 500, 300), QColor(245, 140, 140));
    p.fillRect(QRect(27, 43, 498, 298), QColor(255, 150, 150));
  }

 private:
  QPushButton button_;
  QLabel label_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::WindowPainted::Install();
  // The stand-ins for the game's dialog font, as the game's window layer picks them.
  QFont font;
  font.setFamilies({"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "MS UI Gothic"});
  font.setPixelSize(11);  // 8 points at 96 dpi, as the layer sizes it
  QApplication::setFont(font);
  Floor dialog;
  dialog.setWindowTitle("Floor");
  dialog.setFixedSize(560, 396);
  return dialog.exec();
}
