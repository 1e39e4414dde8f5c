// Dialog templates.
#include "platform/Resources.h"

namespace platform {
namespace {

const DialogTemplate kMainDialog{
    102,
    0,
    0,
    373,
    264,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    WS_EX_APPWINDOW,
    129,
    "Quellmar",
    8,
    "MS UI Gothic",
    0,
    false,
    1,
    {
        {ItemClass::Button, 1, "終了", 265, 237, 50, 16,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {ItemClass::Button, 1001, "", 15, 16, 337, 214, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {ItemClass::Static, 1002, "スタティック", 47, 241, 117, 13,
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
