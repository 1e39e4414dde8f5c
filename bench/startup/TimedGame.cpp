// The game as it ships, but for a watcher that tells the start-up benchmark when the first
// window is wholly on the screen.
#include <QCoreApplication>

#include "bench/startup/WindowPainted.h"
#include "platform/App.h"

namespace {
// Installed as the game's QApplication is made, before any window exists.
void WatchPaints() { bench::WindowPainted::Install(); }
Q_COREAPP_STARTUP_FUNCTION(WatchPaints)
}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
