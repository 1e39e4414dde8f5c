// The shape of a program's resources: dialog templates, string tables and icons as plain
// tables. The layer defines the shape and reads the tables; the program supplies them by
// defining the Find… functions below (as a Windows executable carries its own resources).
// Sizes are dialog units; texts are UTF-8 source text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Win.h"

namespace platform {

// The kinds of control that a template can name; the back end builds each from one table.
enum class ItemClass { Button, Static, Edit, ListView };

struct DialogItem {
  ItemClass cls;
  int id;
  const char* text;
  int x, y, cx, cy;
  std::uint32_t style;
  std::uint32_t exStyle = 0;
};

struct DialogTemplate {
  int id;
  int x, y, cx, cy;
  std::uint32_t style;
  std::uint32_t exStyle;
  int menu;  // 0: none
  const char* caption;
  int pointSize;
  const char* face;
  int weight;
  bool italic;
  int charset;
  std::vector<DialogItem> items;  // template order, which is the tab order
};

// A menu: its items in order, each a command, a separator or a popup with items of its own.
struct MenuItemTemplate {
  UINT flags;  // MF_STRING, MF_SEPARATOR or MF_POPUP, with MF_CHECKED and MF_GRAYED
  UINT id;     // 0 for separators and popups
  const char* text;
  std::vector<MenuItemTemplate> items;  // a popup's items
};

struct MenuTemplate {
  int id;
  std::vector<MenuItemTemplate> items;
};

// An icon resource: the bytes of an .ico file.
struct IconResource {
  const unsigned char* bytes;
  std::size_t size;
};

// Supplied by the program's resources. Each returns null when there is no such resource.
const DialogTemplate* FindDialogTemplate(int id);
const char* FindStringResource(int id);
const IconResource* FindIconResource(int id);
const MenuTemplate* FindMenuTemplate(int id);

}  // namespace platform

#ifndef _WIN32
// Window and control styles.
#define WS_POPUP 0x80000000U
#define WS_CHILD 0x40000000U
#define WS_VISIBLE 0x10000000U
#define WS_BORDER 0x00800000U
#define WS_DLGFRAME 0x00400000U
#define WS_CAPTION 0x00C00000U
#define WS_VSCROLL 0x00200000U
#define WS_HSCROLL 0x00100000U
#define WS_SYSMENU 0x00080000U
#define WS_GROUP 0x00020000U
#define WS_TABSTOP 0x00010000U
#define DS_SETFONT 0x00000040U
#define DS_MODALFRAME 0x00000080U
#define DS_FIXEDSYS 0x00000008U
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#define WS_EX_APPWINDOW 0x00040000U
#define BS_DEFPUSHBUTTON 0x00000001U
#define BS_GROUPBOX 0x00000007U
#define BS_RADIOBUTTON 0x00000004U
#define BS_AUTORADIOBUTTON 0x00000009U
#define BS_TYPEMASK 0x0000000FU
#define SS_LEFT 0x00000000U
#define SS_ICON 0x00000003U
#define SS_TYPEMASK 0x0000001FU
#define SS_NOPREFIX 0x00000080U
#define ES_LEFT 0x00000000U
#define ES_MULTILINE 0x00000004U
#define ES_AUTOVSCROLL 0x00000040U
#define ES_AUTOHSCROLL 0x00000080U
#define ES_READONLY 0x00000800U
#define LVS_REPORT 0x00000001U
#define LVS_ALIGNLEFT 0x00000800U
// Menu item flags.
#define MF_STRING 0x0000U
#define MF_ENABLED 0x0000U
#define MF_UNCHECKED 0x0000U
#define MF_BYCOMMAND 0x0000U
#define MF_GRAYED 0x0001U
#define MF_DISABLED 0x0002U
#define MF_CHECKED 0x0008U
#define MF_POPUP 0x0010U
#define MF_BYPOSITION 0x0400U
#define MF_SEPARATOR 0x0800U
#endif
