// The tone and the message box, the two ways the game speaks to the player outside a window.
#pragma once

#include "platform/CString.h"
#include "platform/Win.h"

// Sounds a tone and returns when it is over.
BOOL Beep(UINT frequency, UINT milliseconds);
// A modal message box with the application's name as caption; returns the button pressed.
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);
