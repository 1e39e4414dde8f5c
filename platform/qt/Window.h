// The Qt back end of the window layer: dialogs and their controls as Qt widgets. Of
// platform/Backend.h it implements the windows (RunModalDialog, LoadIconResource,
// GetSystemMetrics, the NativeWindow, Canvas, ReportList and EditBox that the front drives),
// painting, message boxes (ShowMessageBox) and the application's loop (RunApplication,
// AbandonAllDialogs). It leaves out files (posix/), text (iconv/) and tones (pulse/).
#pragma once

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Backend.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"
#include "platform/qt/TestHooks.h"

class QButtonGroup;
class QDialog;
class QMenu;
class QMenuBar;
class QMessageBox;
class QWidget;

namespace platform::qt {

class QtCanvas;

// Text for Qt: the one place where the layer hands CP932 text over as Unicode.
inline QString ToQString(const CString& text) { return QString::fromStdString(text.ToUtf8()); }
// Unicode from Qt back to CP932; null when CP932 cannot hold it.
std::optional<CString> FromQString(const QString& text);

// The icon's images from its .ico bytes.
QIcon ToQIcon(HICON icon);

class DialogWindow;

// A control of a running dialog.
class ControlWindow : public ControlBase {
 public:
  ControlWindow(DialogWindow& dialog, QWidget* widget, const DialogItem& item);

  CString GetText() const override;
  void SetText(const CString& text) override;
  int GetCheck() const override;
  void SetCheck(int check) override;
  void Repaint(bool now) override;
  CRect WindowRect() const override;
  CRect ClientRect() const override;
  bool Enable(bool enable) override;
  void Focus() override;
  // The widget itself, when it is a list view or an edit box.
  ReportList* AsReportList() override;
  EditBox* AsEditBox() override;

  QWidget* Widget() const { return widget_; }

 private:
  DialogWindow& dialog_;
  QPointer<QWidget> widget_;
  std::uint32_t style_;
  CString text_;
};

// A running dialog: its frame, its client area and its controls.
class DialogWindow : public DialogBase {
 public:
  // Builds the widgets; null (with the reason on standard error) when the template names a
  // control that this back end cannot build.
  static std::unique_ptr<DialogWindow> Build(CDialog& dialog, const DialogTemplate& t, CWnd* owner);
  ~DialogWindow() override;

  CString GetText() const override;
  void SetText(const CString& text) override;
  void Repaint(bool now) override;
  CRect WindowRect() const override;
  CRect ClientRect() const override;
  bool IsIconic() const override;
  void SetIcon(HICON icon, bool big) override;
  CWnd* Item(int id) const override;
  CMenu* SystemMenu() override { return systemMenu_.get(); }
  void End(int result) override;
  Canvas* PaintCanvas() override;
  bool Enable(bool enable) override;
  void Focus() override;
  // The close command cancels, the move command lets the user move the window, and the icon's
  // background is the window's; nothing else has a default.
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;

  // After OnInitDialog: focus, centring, then the modal loop. Returns EndDialog's result.
  int Run(bool focusFirstControl);
  // Ends every running dialog's modal loop, innermost first, and any open message box.
  static void EndAll(int result);
  static void TrackBox(QMessageBox* box);

  CWnd& Wnd() const { return wnd_; }
  QWidget* Client() const { return client_; }
  QDialog* Frame() const { return frame_; }
  QPoint ClientOriginOnScreen() const;
  void ShowSystemMenu(QPoint globalPos);
  bool IsOnControl(QPoint clientPos) const;
  void SetCanvas(QtCanvas* canvas) { canvas_ = canvas; }
  QMenuBar* MenuBar() const { return menuBar_; }
  // The exclusive group that a radio button being built joins: a new one after each item with
  // WS_GROUP.
  QButtonGroup* RadioGroup();

 private:
  DialogWindow(CDialog& dialog, CWnd* owner);

  CDialog& wnd_;
  CWnd* owner_;
  QDialog* frame_ = nullptr;  // owns every widget
  QWidget* client_ = nullptr;
  std::map<int, std::unique_ptr<CWnd>> items_;  // controls by id
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  std::unique_ptr<CMenu> systemMenu_;
  std::unique_ptr<CMenu> menu_;
  QMenuBar* menuBar_ = nullptr;  // outside the client area, above it
  QButtonGroup* radioGroup_ = nullptr;
  QPoint windowPos_;  // the window rectangle's top-left until the window is shown
  QtCanvas* canvas_ = nullptr;
  std::vector<QWidget*> tabStops_;  // in template order
  bool ended_ = false;
  int result_ = 0;
};

// A control widget for one template item, made by the table of item classes.
QWidget* BuildControl(DialogWindow& dialog, const DialogItem& item, QWidget* parent);

// The menu bar of wnd's window with menu's popups. Each popup sends WM_INITMENUPOPUP before
// it opens and then shows menu's items as they stand.
QMenuBar* BuildMenuBar(CWnd& wnd, CMenu& menu, QWidget* parent);
// Puts menu's items into qmenu; a chosen item sends message (WM_COMMAND or WM_SYSCOMMAND)
// with its id to wnd.
void FillMenu(QMenu* qmenu, CMenu& menu, CWnd& wnd, UINT message);

}  // namespace platform::qt
