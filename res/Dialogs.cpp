// Dialog templates.
#include "platform/Resources.h"
#include "res/resource.h"

namespace platform {
namespace {

const DialogTemplate kMainDialog{
    IDD_QUELLMAR_DIALOG,
    0,
    0,
    373,
    264,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    WS_EX_APPWINDOW,
    IDR_MENU,
    "Quellmar",
    8,
    "MS UI Gothic",
    0,
    false,
    1,
    {
        {ItemClass::Button, IDOK, "終了", 265, 237, 50, 16,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {ItemClass::Button, IDC_BOARD_FRAME, "", 15, 16, 337, 214,
         WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {ItemClass::Static, IDC_SCORE, "スタティック", 47, 241, 117, 13,
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
    }};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : {&kMainDialog}) {
    if (t->id == id) return t;
  }
  return nullptr;
}

}  // namespace platform
