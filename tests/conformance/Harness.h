// What the contract suite needs of the back end under test that the layer's API cannot give:
// running a dialog with a script inside its modal loop, reading its pixels back, and a
// folder for files. Each back end's harness file defines these.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Wnd.h"

namespace harness {

// Runs dlg modally and calls script from inside the run; returns what DoModal returned.
INT_PTR Run(CDialog& dlg, const std::function<void()>& script);

// The colour of the running dialog's client pixel (x, y) after a repaint of the whole client
// area; none where the back end shows nothing painted there (the null back end's record).
using Pixels = std::function<std::optional<COLORREF>(int x, int y)>;
Pixels Repainted(CDialog& dlg);

// A folder of the suite's own that exists and takes new files, removed with what is in it at
// the end of the program.
std::string Folder();

}  // namespace harness
