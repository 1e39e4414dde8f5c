// What a back end provides to the portable front of the layer, and the few doors through
// which a back end calls the front. Nothing outside platform/ includes this header.
//
// On Linux three back ends share the work: qt/ (windows, controls, painting, message boxes
// and the application's event loop), posix/ (files, the executable's path, text conversion)
// and pulse/ (tones). On Windows win32/ supplies all of it alone. The build picks one set;
// the front stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/CString.h"
#include "platform/Resources.h"
#include "platform/Win.h"

class CDialog;
class CMenu;
class CWnd;

namespace platform {

// --- Text (posix/) ---

// What an unconvertible sequence becomes: append to out what stands for it and return how
// many input bytes to pass over, or return 0 to refuse the whole text.
using InvalidSequence = std::size_t (*)(std::string& out, unsigned char lead);
enum class Encoding { Cp932, Utf8 };
// One conversion over the whole input; false when onInvalid refused it.
bool ConvertText(Encoding to, Encoding from, std::string_view in, std::string& out,
                 InvalidSequence onInvalid);

// --- Tones (pulse/) ---

// Sounds a tone on the default output and returns when it has been heard; false when it
// may not have been: no output, or none ready or answering within the tone's length.
bool PlayTone(UINT frequency, UINT milliseconds);
// Called once at start-up, before the first window: starts connecting to the output in the
// background and returns at once.
void StartSound();

// --- Message boxes (qt/) ---

// A modal box over the active window. type has its icon bits filled in; returns the
// IDOK/IDCANCEL/IDYES/... of the button pressed, or 0 when no box could be shown.
int ShowMessageBox(const CString& text, const CString& caption, UINT type);

// --- The application (qt/) ---

// Sets up the display for the application called name, runs body and returns its result.
int RunApplication(int argc, char** argv, const CString& name, int (*body)());
// Ends every modal loop that is running: the program cannot go on.
void AbandonAllDialogs();

// --- Windows (qt/) ---

// A back end's drawing surface for one WM_PAINT. Coordinates are client pixels.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // The pixels from (x0, y0) to (x1, y1), both included and x0 <= x1, y0 <= y1: a one-pixel
  // outline in pen and the inside in brush, without antialiasing.
  virtual void Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) = 0;
  virtual void DrawIcon(int x, int y, HICON icon) = 0;
};

// The icon resource with that id of the program, at the system's large icon size, or null.
// Loaded once; the icon lives as long as the program.
HICON LoadIconResource(int id);

// A real window behind a CWnd: a dialog or one of its controls, alive while DoModal runs.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual CString GetText() const = 0;
  virtual void SetText(const CString& text) = 0;
  // A radio button's state: 1 when selected, else 0. Setting it notifies nothing.
  virtual int GetCheck() const = 0;
  virtual void SetCheck(int check) = 0;
  // Repaints the client area: at once when now is true, else at the next chance.
  virtual void Repaint(bool now) = 0;
  // Screen and client rectangles in pixels, as the framework reports them.
  virtual CRect WindowRect() const = 0;
  virtual CRect ClientRect() const = 0;
  virtual bool IsIconic() const = 0;
  virtual void SetIcon(HICON icon, bool big) = 0;
  // The dialog's control with that id, or null.
  virtual CWnd* Item(int id) const = 0;
  // The dialog's system menu, or null when its template has none.
  virtual CMenu* SystemMenu() = 0;
  // Ends the modal loop of the dialog with result.
  virtual void End(int result) = 0;
  // The canvas of the WM_PAINT in progress, or null outside one.
  virtual Canvas* PaintCanvas() = 0;
  // Lets the window take input or not; true when it was disabled before.
  virtual bool Enable(bool enable) = 0;
  // Gives the window the keyboard focus.
  virtual void Focus() = 0;
  // What the window system does with a message that no handler of the window took: a
  // dialog's system commands, a control's own class messages (the edit box's EM_*, the list
  // view's LVM_*). 0 for a message it does not know.
  virtual LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Builds dialog's window from its template, attaches it, runs the dialog's initialisation
// through WindowLink::InitDialog and then the modal loop. Returns EndDialog's result, or -1
// when no window can be made (no display, or a control the back end cannot build).
INT_PTR RunModalDialog(CDialog& dialog, const DialogTemplate& t, CWnd* owner);

// The doors from a back end into the front.
struct WindowLink {
  static void Attach(CWnd& wnd, NativeWindow* native);
  // Runs OnInitDialog; its result says whether the first tab stop takes the focus.
  static BOOL InitDialog(CDialog& dialog);
  // The window is gone: the CWnd is detached (and a dialog's PostNcDestroy runs).
  static void Destroyed(CWnd& wnd);
  // A message from the window system. This is where the toolkit calls into the game, so an
  // exception stops here: it is reported and every dialog is ended.
  static LRESULT Send(CWnd& wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // The window's accessible name or description from the front (empty: none of its own).
  static CString AccessibleText(CWnd& wnd, bool description);
  // True once an exception has ended the run: no dialog or message box opens any more.
  static bool Abandoned();
  // A new outermost dialog starts: what ended the last run is forgotten.
  static void StartOver();
};

}  // namespace platform
