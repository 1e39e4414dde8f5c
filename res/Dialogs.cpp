// Dialog templates.
#include "platform/Resources.h"
#include "res/resource.h"

// A resource named by its number in a control's text, as "#128".
#define QUELLMAR_NUMBER_TEXT(id) QUELLMAR_NUMBER_TEXT_(id)
// The second step is needed because # does not expand its operand. The outer macro has already
// turned IDR_MAINFRAME into 128, so the result is "#128"; in one step it would be
// "#IDR_MAINFRAME".
#define QUELLMAR_NUMBER_TEXT_(id) "#" #id

namespace platform {
namespace {

// The values are positional: id, x, y, cx, cy, style, exStyle, menu, caption, pointSize, face,
// weight, italic, charset, items. IDR_MENU therefore has to stay in the eighth place. The frame
// ends at 16 + 214 = 230, just above the button at 237.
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

// Control ids need to be unique within one dialog only: the group and the message here have the
// numbers 1001 and 1002, as the main dialog's frame and score do. The list (21 to 168 across, 70
// to 167 down) lies inside the group box (7 to 179, 51 to 178).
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

// WS_GROUP on the first radio button and its absence on the second put both in one group, so that
// choosing one clears the other. Keep them next to each other and in this order.
const DialogTemplate kHelpDialog{
    IDD_HELP,
    0,
    0,
    227,
    149,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    "遊び方HELP",
    10,
    "MS UI Gothic",
    400,
    false,
    128,
    {
        {ItemClass::Button, IDOK, "OK", 90, 128, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {ItemClass::Edit, IDC_HELP_TEXT, "", 11, 36, 202, 83,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_READONLY},
        {ItemClass::Button, IDC_RULES_PAGE, "ルール", 18, 16, 36, 10,
         WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
        {ItemClass::Button, IDC_OPERATION_PAGE, "操作", 74, 16, 32, 10,
         WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON},
        {ItemClass::Button, -1, "", 12, 8, 116, 21, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    }};

// With SS_ICON the first control's text names a resource, here icon 128, instead of being shown.
// The controls with id -1 cannot be told apart by id.
const DialogTemplate kAboutBox{
    IDD_ABOUTBOX,
    0,
    0,
    235,
    55,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    "バージョン情報 Quellmar",
    9,
    "MS UI Gothic",
    0,
    false,
    1,
    {
        {ItemClass::Static, -1, QUELLMAR_NUMBER_TEXT(IDR_MAINFRAME), 11, 17, 20, 20,
         WS_CHILD | WS_VISIBLE | SS_ICON},
        {ItemClass::Static, -1, "Quellmar Version 1.0", 40, 10, 119, 8,
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX},
        {ItemClass::Static, -1, "(C) 2026 Quellmar 開発チーム", 40, 25, 119, 8,
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
        {ItemClass::Button, IDOK, "OK", 178, 7, 50, 16,
         WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    }};

}  // namespace

// A new template is found only once it is added to this list too. The pointer is to a constant
// that lives as long as the program; an unknown id gives null.
const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : {&kMainDialog, &kRankingDialog, &kHelpDialog, &kAboutBox}) {
    if (t->id == id) return t;
  }
  return nullptr;
}

}  // namespace platform
