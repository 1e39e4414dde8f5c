// The application and its modal loops: every loop sleeps until the page queues the player's
// next event and sends it to the window it is for.
#include <vector>

#include "platform/web/Web.h"

namespace platform::web {
namespace {

std::vector<Modal*> loops;  // innermost last
int lastHandle = 0;

}  // namespace

int NewHandle() { return ++lastHandle; }

void RunLoop(Modal& modal) {
  loops.push_back(&modal);
  while (!modal.ended && !WindowLink::Abandoned()) {
    // Repaints that are due happen before the program waits, once per change.
    DialogWindow::PaintAllDue();
    if (modal.ended) break;
    const page::Event e = page::NextEvent();
    if (e.kind == page::Event::Repaint) {
      DialogWindow::RepaintAll();
      continue;
    }
    // A dialog the page moved (laid out again, or dragged): its place, whichever window it is.
    if (e.kind == page::Event::Moved) {
      if (DialogWindow* w = DialogWindow::Find(e.handle)) w->Dispatch(e);
      continue;
    }
    // Only the innermost window takes input: what the player did to one under it is dropped,
    // as a desktop's modal dialog disables its owner.
    if (e.handle != loops.back()->handle) continue;
    if (e.kind == page::Event::Answer) {
      modal.ended = true;
      modal.result = e.a;
      break;
    }
    if (DialogWindow* w = DialogWindow::Find(e.handle)) w->Dispatch(e);
  }
  if (WindowLink::Abandoned() && !modal.ended) {
    modal.ended = true;
    modal.result = IDABORT;
  }
  loops.pop_back();
}

}  // namespace platform::web

namespace platform {

int RunApplication(int, char**, const CString&, int (*body)()) {
  const int result = body();
  web::page::Ended();
  return result;
}

void AbandonAllDialogs() {
  web::DialogWindow::EndAll(IDABORT);
  web::page::ClosePopup();
}

}  // namespace platform
