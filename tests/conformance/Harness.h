// What the contract suite needs of the back end under test that the layer's API cannot give:
// running a dialog with a script inside its modal loop, input delivered as the toolkit
// delivers the player's, reading its pixels back, and a folder for files. Each back end's
// harness file defines these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Wnd.h"

namespace harness {

// Runs dlg modally and calls the steps in turn from inside its modal loop, each once the
// window system has handled what the step before delivered; a dialog still open after the
// last step is ended with -2. Returns what DoModal returned.
INT_PTR Run(CDialog& dlg, const std::vector<std::function<void()>>& steps);
inline INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  return Run(dlg, std::vector<std::function<void()>>{script});
}

// The player's inputs of the contract's protocol.
enum class Input {
  Press,             // the left button on the client area, at point
  QuickSecondPress,  // two presses at point, quick enough to be a double click
  Enter,             // the Enter key, the focus on a control that is no button
  Esc,               // the Esc key
  CloseBox,          // the frame's close box
  MenuItem,          // item of popup of the menu bar, chosen with the mouse
  PopupOpening,      // popup of the menu bar opened with the mouse, then closed again
  RadioClick,        // a click on the radio button radio
  ButtonClick,       // a click on the push button button
};
struct Where {
  CPoint point;
  int popup;
  UINT item;
  int radio;
  int button;
  int focus;  // the control that holds the focus for Enter and Esc
};

// Delivers input to the running dialog through the toolkit, as the player's would come; the
// window system handles it before the next step. False where this back end leaves the input
// out (says which in its header).
bool Deliver(CDialog& dlg, Input input, const Where& where);

// Called while dlg runs: a check that, once the run has ended, the toolkit's own window is
// gone too (destroyed, not only detached from the dialog).
std::function<bool()> WindowGoneLater(CDialog& dlg);

// Whether a click on a radio button selects it and clears the others of its group, as the
// toolkit's own radio buttons do (the null back end keeps checks only as the front sets them).
extern const bool kRadioButtonsCheckThemselves;

// The colour of the running dialog's client pixel (x, y) after a repaint of the whole client
// area; none where the back end shows nothing painted there (the null back end's record).
using Pixels = std::function<std::optional<COLORREF>(int x, int y)>;
Pixels Repainted(CDialog& dlg);

// A folder of the suite's own that exists and takes new files, removed with what is in it at
// the end of the program.
std::string Folder();

}  // namespace harness
