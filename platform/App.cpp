#include "platform/App.h"

#include <QApplication>
#include <filesystem>

#include "platform/ExePath.h"
#include "platform/Sound.h"
#include "platform/Window.h"

namespace {
CWinApp* theApp = nullptr;

CString ExecutableName() {
  return CString::DisplayPath(std::filesystem::path(platform::ExecutablePath()).stem().string());
}
}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "") { theApp = this; }

CWinApp::~CWinApp() {
  if (theApp == this) theApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

CWinApp* AfxGetApp() { return theApp; }

CWnd* AfxGetMainWnd() { return theApp ? theApp->m_pMainWnd : nullptr; }

CString AfxAppName() {
  if (theApp && !theApp->m_pszAppName.IsEmpty()) return theApp->m_pszAppName;
  return ExecutableName();
}

int AfxWinMain(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!theApp) return 1;
  if (theApp->m_pszAppName.IsEmpty()) theApp->m_pszAppName = ExecutableName();
  QApplication::setApplicationName(platform::ToQString(theApp->m_pszAppName));
  platform::PrepareSound();
  // InitInstance runs the main dialog; no message loop follows it.
  theApp->InitInstance();
  return 0;
}
