// The program's resource ids, shared by the resource tables of res/ and the game's code.
// Plain #defines, so that a Windows resource script can include this header too.
#pragma once

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_QUELLMAR_DIALOG 102
#define IDD_RANKING 138
#define IDD_HELP 140

// Icon, menu and strings.
#define IDR_MAINFRAME 128
#define IDR_MENU 129
#define IDS_ABOUTBOX 101

// Controls of the main dialog.
#define IDC_BOARD_FRAME 1001
#define IDC_SCORE 1002
// Controls of the ranking dialog.
#define IDC_RANKING_GROUP 1001
#define IDC_RANKING_MESSAGE 1002
#define IDC_PLAYER_NAME 1003
#define IDC_RANKING_LIST 1004
// Controls of the help dialog.
#define IDC_HELP_TEXT 1005
#define IDC_RULES_PAGE 1006
#define IDC_OPERATION_PAGE 1007

// Menu commands.
#define ID_LEVEL1 130
#define ID_LEVEL2 131
#define ID_LEVEL3 132
#define ID_EXIT 133
#define ID_HOW_TO_PLAY 134
#define ID_ABOUT 135
#define ID_HIGH_SCORE 137
#define ID_NEW_GAME 141

// The about item of the system menu.
#define IDM_ABOUTBOX 0x0010
