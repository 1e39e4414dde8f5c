// Dialog templates and string tables: plain tables in res/, read by the layer when it
// builds a dialog. Sizes are dialog units; texts are UTF-8 source text.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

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

// Null when the module holds no such resource.
const DialogTemplate* FindDialogTemplate(int id);
const char* FindStringResource(int id);

}  // namespace platform

// Window and control styles.
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr std::uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t DS_SETFONT = 0x00000040;
inline constexpr std::uint32_t DS_MODALFRAME = 0x00000080;
inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x00000001;
inline constexpr std::uint32_t BS_GROUPBOX = 0x00000007;
inline constexpr std::uint32_t SS_LEFT = 0x00000000;
inline constexpr std::uint32_t SS_ICON = 0x00000003;
inline constexpr std::uint32_t SS_NOPREFIX = 0x00000080;
