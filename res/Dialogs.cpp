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

const DialogTemplate kRankingDialog{
    IDD_RANKING,
    0,
    0,
    186,
    185,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT,
    0,
    0,
    "ハイスコア",
    8,
    "MS Shell Dlg",
    400,
    false,
    1,
    {
        {ItemClass::Edit, IDC_PLAYER_NAME, "", 24, 31, 96, 14,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {ItemClass::Button, IDOK, "OK", 129, 31, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {ItemClass::Static, IDC_RANKING_MESSAGE,
         "Great!あなたはランキング入りしました。名前を入れてください。", 21, 10, 138, 19,
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
        {ItemClass::Button, IDC_RANKING_GROUP, "レベル１のランキング", 7, 51, 172, 127,
         WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {ItemClass::ListView, IDC_RANKING_LIST, "", 21, 70, 147, 97,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT},
    }};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : {&kMainDialog, &kRankingDialog}) {
    if (t->id == id) return t;
  }
  return nullptr;
}

}  // namespace platform
