// Beep and AfxMessageBox: the tone and the message box, the two ways the game speaks to the
// player outside a window.
#pragma once

#include "platform/CString.h"
#include "platform/Win.h"

// Sounds a tone and returns when it is over. On Windows the program defines kernel32's own
// Beep (declared by <windows.h>) instead, so every call of it reaches this tone.
#ifndef _WIN32
BOOL Beep(UINT frequency, UINT milliseconds);
#endif
// A modal message box with the application's name as caption; returns the button pressed.
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);
