// What the Qt back end's control classes share with the table of item classes and the dialog.
#pragma once

#include <QString>
#include <vector>

#include "platform/Resources.h"
#include "platform/Win.h"

class QWidget;

namespace platform::qt {

class DialogWindow;

// Factories of the table of item classes: null for a style they cannot build.
QWidget* MakeEdit(DialogWindow& dialog, const DialogItem& item, QWidget* parent);
QWidget* MakeListView(DialogWindow& dialog, const DialogItem& item, QWidget* parent);

// Names each control that shows no text of its own (an edit box, a list view) after the
// control that labels it, for screen readers: the group box around it, or else the nearest
// static text above it. widgets[i] is the control built for t.items[i].
void NameByLabels(const DialogTemplate& t, const std::vector<QWidget*>& widgets);

// The family of the desktop's default sans-serif font for Japanese text.
QString JapaneseSansSerif();

}  // namespace platform::qt
