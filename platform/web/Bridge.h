// The calls from the web back end into the page's side (js/), in C++ terms: texts go over
// as UTF-8, windows are named by a handle, controls by their place in the template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::web::page {

// What the player did, as the page queued it.
struct Event {
  enum Kind : int {
    Press = 1,
    Command = 2,
    SysCommand = 3,
    Menu = 4,
    Answer = 5,
    Repaint = 6,
    Moved = 7
  };
  int kind = 0;
  int handle = 0;  // the window it is for; 0 for all
  int a = 0;       // press, moved: x; command: wParam; menu: the popup's index, -1 the system menu
  int b = 0;       // press, moved: y; menu: where the system menu opens (x low, y high 16 bits)
};

// Waits until the player's next event and returns it; the program sleeps (ASYNCIFY) while
// nothing is queued.
Event NextEvent();

// The item kinds and flags of AddControl.
enum ControlKind : int {
  kPush = 1,
  kDefaultPush,
  kGroupBox,
  kRadio,
  kStatic,
  kIcon,
  kEdit,
  kMultiLine,
  kList
};
enum ControlFlag : int { kTabStop = 1, kNewGroup = 2, kBorder = 4, kNoPrefix = 8, kReadOnly = 16 };

void CreateDialog(int handle, int templateId, const std::string& caption, int width, int height,
                  const std::string& font, bool systemMenu);
// height: the bar's, its rule below included.
void SetMenuBar(int handle, const std::string& titles, int height);
int AddControl(int handle, int kind, int id, int x, int y, int width, int height,
               const std::string& text, int flags);
void Label(int handle, int index, int by);
// Names the control for a screen reader by text, in place of its label.
void Name(int handle, int index, const std::string& text);
// index -1: the dialog's caption.
void SetText(int handle, int index, const std::string& text);
std::string GetText(int handle, int index);
int GetCheck(int handle, int index);
void SetCheck(int handle, int index, int check);
bool Enable(int handle, int index, bool enable);
void Focus(int handle, int index);
// x, y: where the program would put the window, width x height its frame; the page puts it
// where the player can see it (the outermost one where the page lays out the game) and says
// where.
void Show(int handle, int& x, int& y, int width, int height, bool outermost);
void Destroy(int handle);
void Viewport(int& width, int& height);

// ops: 1 x0 y0 x1 y1 pen brush (a rectangle), 2 (the background), 3 x y icon-bytes size.
void Paint(int handle, const std::vector<std::int32_t>& ops, std::uint32_t background);
void IconStatic(int handle, int index, const unsigned char* bytes, std::size_t size);
void Accessible(int handle, const std::string& name, const std::string& description);

void ListInsertColumn(int handle, int index, int column, const std::string& heading, int align,
                      int width);
void ListInsertRow(int handle, int index, int row, const std::string& text);
void ListSetCell(int handle, int index, int row, int column, const std::string& text);
void SetLimit(int handle, int index, int bytes);
void SetSelection(int handle, int index, int start, int end);

// items: "flags\tid\ttext" lines.
void ShowPopup(int handle, int index, const std::string& items, int at);
void ClosePopup();
// buttons: "result\tlabel" lines, the default first; escape: the answer of Esc, 0 for none.
void MessageBox(int handle, const std::string& caption, const std::string& text,
                const std::string& icon, const std::string& buttons, int escape);
// The program has ended: the page says so and offers to start again.
void Ended();

}  // namespace platform::web::page
