// The game as it ships, but for a paint observer that tells the start-up benchmark when the
// first board is on the screen.
#include "bench/startup/FirstPaint.h"
#include "platform/App.h"
#include "platform/qt/Access.h"

int main(int argc, char** argv) {
  platform::SetPaintObserver(&bench::SignalFirstPaint);
  return AfxWinMain(argc, argv);
}
