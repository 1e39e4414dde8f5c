// The application object: it runs the main dialog, and the program ends when that closes.
#pragma once

#include "platform/App.h"

class CGameApp : public CWinApp {
 public:
  CGameApp() : CWinApp("Quellmar") {}
  BOOL InitInstance() override;
};
