// The application object: one global instance, run by the layer's entry point.
#pragma once

#include "platform/CString.h"
#include "platform/Win.h"

class CWnd;

class CWinApp {
 public:
  // Without a name the executable's name is the application's name.
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();

  CWnd* m_pMainWnd = nullptr;
  CString m_pszAppName;
};

// The application object, or null when none exists (tests).
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// The name that message boxes show as their caption.
CString AfxAppName();
// The program's entry: sets up the display and the sound, then runs InitInstance.
int AfxWinMain(int argc, char** argv);
