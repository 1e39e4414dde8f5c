// CWinApp and AfxWinMain: starts the tones, runs the application object's InitInstance inside
// the back end's application, and names the program after its executable when it has no name.
#include "platform/App.h"

#include <filesystem>

#include "platform/Backend.h"
#include "platform/Files.h"

namespace {
CWinApp* theApp = nullptr;

CString ExecutableName() {
  return CString::DisplayPath(std::filesystem::path(platform::ExecutablePath()).stem().string());
}
}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "") { theApp = this; }

CWinApp::~CWinApp() {
  // A later object may have taken over the pointer; it then stays registered.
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
  if (!theApp) return 1;
  if (theApp->m_pszAppName.IsEmpty()) theApp->m_pszAppName = ExecutableName();
  // The lambda captures nothing because RunApplication takes a plain function pointer.
  return platform::RunApplication(argc, argv, theApp->m_pszAppName, [] {
    platform::StartSound();
    // InitInstance runs the main dialog; no message loop follows it.
    theApp->InitInstance();
    return platform::WindowLink::Abandoned() ? 1 : 0;
  });
}
