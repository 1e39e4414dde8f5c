// The contract between the portable front of the layer and a back end, all in one place:
// every duty of a back end, where the contract suite (tests/conformance/ContractTest.cpp, run
// over each back end with its harness) checks it, and what a back end may leave out. Nothing
// outside platform/ includes this header; the game calls the files of platform/Files.h and
// the GetSystemMetrics of platform/Win.h directly.
//
// The sets, one picked by the CMake option QUELLMAR_BACKEND (the front stays as it is):
//   qt     qt/ (windows, painting, message boxes, the application, GetSystemMetrics),
//          posix/ (files, the executable's path), iconv/ (text), pulse/ (tones)
//   win32  win32/ alone: all of it, over user32, gdi32, comctl32, winmm and kernel32
//   web    web/ (windows as the page's elements), webstorage/ (files), webaudio/ (tones),
//          cp932/ (text)
//   null   null/ (windows in memory, a recording canvas, files in memory), iconv/ (text),
//          the front's silent tones: the tests' set
//
// Duties ("suite:" names the suite's cases; "not in the suite" where only a back end's own
// tests check it):
//   text       ConvertText. Suite: every case with Japanese text (captions, control texts).
//   files      every function of platform/Files.h and FileLock::Release. Suite: Contract.
//              AReplacedFileReadsBackByteForByte..., LockIsHeldUntilReleased.
//   tones      PlayTone, StartSound (the samples: ToneSample of platform/Tone.h); a set
//              without an output links the front's silent tones. Suite: ATonePlayed....
//   boxes      ShowMessageBox. Not in the suite (a box needs a player or the toolkit's own
//              hooks): null/'s records, tests/ui, tests/win32, tests/browser.
//   the app    RunApplication, AbandonAllDialogs. Not in the suite: the smoke and play tests.
//   windows    RunModalDialog: builds the dialog and its controls from the template, attaches
//              them, runs WindowLink::InitDialog, then the modal loop; detaches them with
//              WindowLink::Destroyed when it ends. Suite: ADialogFromItsTemplate....
//              Canvas (the WM_PAINT surface): RectangleFills.... ReportList and EditBox (a
//              list view's and a single-line edit box's typed operations):
//              TheListViewAndTheEditBox.... LoadIconResource and GetSystemMetrics (SM_CXICON,
//              SM_CYICON; under _WIN32 the system's own): not in the suite.
//   the frame  WindowRect and ClientRect such that the window's frame around the client area
//              is a Windows dialog frame at 96 dpi (DialogBase::kBorder and kCaption for a
//              back end that draws its own frame): the game measures its board from them
//              (CGameDlg::MeasureBoardArea). Not in the suite: the window tests' geometry.
//   messages   what the table below says, for each input of the player. Suite: every case of
//              Inputs/Protocol (the player's input delivered through the toolkit, and the
//              messages and probe events it must give: nothing more, WM_PAINT aside).
//   defaults   what DefaultHandling answers (below). Suite: Protocol/TheCloseBoxIsCancel;
//              SC_MOVE and WM_ICONERASEBKGND not in the suite.
//   controls   ReportUnbuildableControl and -1 from RunModalDialog for a control it cannot
//              build. Not in the suite.
//
// The template's meaning, which a back end honours with its toolkit's own means:
//   tab order        the template's order of the WS_TABSTOP items; RunModalDialog gives the
//                    first the focus when InitDialog returns TRUE.
//   radio groups     a WS_GROUP item starts a group, which runs to the next WS_GROUP item; a
//                    click on a BS_AUTORADIOBUTTON selects it and clears the others of its
//                    group (suite: Protocol/ARadioClick), and sends BN_CLICKED.
//   default button   BS_DEFPUSHBUTTON: Enter, with the focus on a control that is no push
//                    button, sends its id (suite: Protocol/EnterIsTheDefaultButton); Esc sends
//                    IDCANCEL whether or not the template has such a button.
//   mnemonics        '&' marks the next character as the control's or menu item's access key
//                    (the '&' itself is not shown); "&&" shows one '&'; a static with
//                    SS_NOPREFIX shows its text as it is.
//   dialog units     pixels with the base units of the template's font, as the dialog manager
//                    measures them (win32/), or the fixed 6 x 12 of platform/DialogUnits.h
//                    (qt/, web/, null/), each edge rounded on its own; win32/ then scales to
//                    the system's dpi.
//   accessible names an edit box or a list view is named by the item that platform/Labels.h
//                    finds for it (its group box, else the nearest left-aligned static above
//                    it, as Windows finds it); a dialog's client area has the name and
//                    description of WindowLink::AccessibleText when the front gives them.
//
// A back end sends, through WindowLink::Send to the dialog's CWnd (coordinates in logical
// pixels, 96 dpi):
//   WM_PAINT            0, 0: the client area is to be painted; PaintCanvas() is the canvas
//                       while it runs
//   WM_LBUTTONDOWN      MK_LBUTTON, the client point (x in the low, y in the high signed
//                       16 bits): a press of the left button on the client area, a quick
//                       second press included (no double-click message)
//   WM_COMMAND          MAKEWPARAM(id, BN_CLICKED), 0: a push or radio button was clicked
//                       (Enter: the default button); MAKEWPARAM(id, 0), 0: a menu item was
//                       chosen; IDCANCEL, 0: Esc
//   WM_SYSCOMMAND       the command, 0: an item of the system menu was chosen, or SC_CLOSE
//                       for the close box
//   WM_INITMENUPOPUP    the front's CMenu* of the popup (never the system's), MAKELPARAM(index,
//                       system menu ? 1 : 0): before a popup opens, so the update walk can
//                       check and grey its items, which the back end then shows
// The Win32 back end passes every other message of the dialog's window on as it is: its
// controls' other notifications (EN_CHANGE and the like) and the system's own way into its
// menu loop (WM_SYSCOMMAND SC_MOUSEMENU, SC_KEYMENU), which a handler passes to Default.
//
// A back end answers in the dialog's DefaultHandling (what CWnd::Default reaches):
//   WM_SYSCOMMAND       SC_CLOSE: cancels the dialog (WM_COMMAND IDCANCEL); SC_MOVE: lets
//                       the user move the window
//   WM_ICONERASEBKGND   erases the paint's background with the window's colour
// A control's DefaultHandling answers 0: its operations are the typed ones below.
//
// What a back end may leave out, said in its header's opening ("implements / leaves out"),
// and skipped by its harness (tests/conformance/<Name>Harness.cpp, whose Deliver returns
// false): null/ has no menu bars, system menus or keyboard (Enter, Esc and the menu inputs
// are skipped), keeps a radio button's check only as the front sets it, and paints into a
// record instead of pixels; a set without sound links the silent tones.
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

// --- Text (iconv/ on glibc, cp932/ in the page, win32/ on Windows) ---

// What an unconvertible sequence becomes: append to out what stands for it and return how
// many input bytes to pass over, or return 0 to refuse the whole text.
using InvalidSequence = std::size_t (*)(std::string& out, unsigned char lead);
enum class Encoding { Cp932, Utf8 };
// One conversion over the whole input; false when onInvalid refused it.
bool ConvertText(Encoding to, Encoding from, std::string_view in, std::string& out,
                 InvalidSequence onInvalid);

// --- Tones (pulse/, webaudio/, win32/; the front's silent tones for a set without) ---

// Sounds a tone on the default output and returns when it has been heard; false when it
// may not have been: no output, or none ready or answering within the tone's length.
bool PlayTone(UINT frequency, UINT milliseconds);
// Called once at start-up, before the first window: starts connecting to the output in the
// background and returns at once.
void StartSound();

// --- Message boxes (qt/, web/, win32/, null/) ---

// A modal box over the active window. type has its icon bits filled in; returns the
// IDOK/IDCANCEL/IDYES/... of the button pressed, or 0 when no box could be shown.
int ShowMessageBox(const CString& text, const CString& caption, UINT type);

// --- The application (qt/, web/, win32/, null/) ---

// Sets up the display for the application called name, runs body and returns its result.
int RunApplication(int argc, char** argv, const CString& name, int (*body)());
// Ends every modal loop that is running: the program cannot go on.
void AbandonAllDialogs();

// --- Windows (qt/, web/, win32/, null/) ---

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

// How a report list's column aligns its texts.
enum class ColumnAlign { Left, Right, Center };

// A list view in report mode (LVS_REPORT): columns with headings, rows of plain text.
class ReportList {
 public:
  virtual ~ReportList() = default;
  // A column at index (at most the count of columns) with heading, align and width in
  // pixels (-1: the control's default). The first column aligns left whatever it asks, as
  // the Windows list view keeps it. Returns its index, or -1.
  virtual int InsertColumn(int index, const CString& heading, ColumnAlign align, int width) = 0;
  // A row at index (at most the count of rows) with text in its first column. Returns its
  // index, or -1 (a negative index, or no column yet).
  virtual int InsertRow(int index, const CString& text) = 0;
  // The text of one cell; column 0 is the first. False when there is no such row or column.
  virtual bool SetCellText(int row, int column, const CString& text) = 0;
};

// A single-line edit box. Its limit and offsets count CP932 bytes, as CString counts them.
class EditBox {
 public:
  // The limit before any LimitText, and the largest, which LimitText(0) sets: the Windows
  // edit control's, in bytes here.
  static constexpr int kDefaultLimit = 30000;
  static constexpr int kLargestLimit = 0x7FFFFFFE;

  virtual ~EditBox() = default;
  // At most bytes bytes of text from now on; 0 sets the largest limit.
  virtual void LimitText(int bytes) = 0;
  // Selects from byte start to byte end (end -1: to the end); a start of -1 selects nothing.
  virtual void SetSelection(int start, int end) = 0;
  // The box's name for a screen reader from now on, in place of its label's text (which may
  // be empty, or change with what the dialog shows).
  virtual void SetAccessibleName(const CString& name) = 0;
};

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
  // dialog's system commands and the like (see the top of this header). 0 for a message it
  // does not know.
  virtual LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The control's typed operations, or null when it is no such control.
  virtual ReportList* AsReportList() { return nullptr; }
  virtual EditBox* AsEditBox() { return nullptr; }
};

// What every control has in common, so that a back end writes only what its controls do.
class ControlBase : public NativeWindow {
 public:
  bool IsIconic() const override { return false; }
  void SetIcon(HICON, bool) override {}
  CWnd* Item(int) const override { return nullptr; }
  CMenu* SystemMenu() override { return nullptr; }
  void End(int) override {}
  Canvas* PaintCanvas() override { return nullptr; }
  LRESULT DefaultHandling(UINT, WPARAM, LPARAM) override { return 0; }
};

// What every dialog has in common: it is no button.
class DialogBase : public NativeWindow {
 public:
  // The frame that a back end drawing its own reports around the client area: a Windows
  // dialog frame at 96 dpi, so that the board lies where it does there.
  static constexpr int kBorder = 3;
  static constexpr int kCaption = 22;

  int GetCheck() const override { return 0; }
  void SetCheck(int) override {}
};

// A back end cannot build the control for item of t: says so on standard error, for the one
// who wrote the template.
void ReportUnbuildableControl(const DialogTemplate& t, const DialogItem& item);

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
