// The Qt side of a running dialog and of its controls. Only the layer sees this.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"

class QDialog;
class QPainter;
class QWidget;

namespace platform {

struct Icon {
  int id;
  QIcon Get() const;
};

class Painter {
 public:
  QPainter* painter;
  QColor background;
};

class Window {
 public:
  // The frame the layer reports around the client area, as a dialog frame on Windows.
  static constexpr int kBorder = 3;
  static constexpr int kCaption = 22;

  // Builds a dialog's widgets from its template; owner may be null.
  Window(CDialog& dialog, const DialogTemplate& t, CWnd* owner);
  // A control of dialog.
  Window(CWnd& control, Window& dialog, QWidget* widget);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // After OnInitDialog: focus, centring, then the modal loop. Returns EndDialog's result.
  int Run(bool focusFirstControl);
  void End(int result);

  QPoint ClientOriginOnScreen() const;
  CRect WindowRect() const;
  void ShowSystemMenu(QPoint globalPos);
  bool IsOnControl(QPoint clientPos) const;

  CWnd& wnd;
  Window* dialog;                              // the top-level window; this for a dialog
  QPointer<QWidget> widget;                    // the client area of a dialog, or the control
  QDialog* frame = nullptr;                    // dialogs only; owns every widget
  std::map<int, std::unique_ptr<CWnd>> items;  // controls by id
  std::unique_ptr<CMenu> systemMenu;
  QPoint windowPos;             // the window rectangle's top-left until the window is shown
  Painter* painting = nullptr;  // set during WM_PAINT
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  std::uint32_t style = 0;  // a control's template style

 private:
  CWnd* owner_ = nullptr;
  QWidget* firstTabStop_ = nullptr;
  bool ended_ = false;
  int result_ = 0;
};

// Text for Qt: the one place where the layer hands CP932 text over as Unicode.
inline QString ToQString(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

// A static control's text as shown: '&' marks a mnemonic unless SS_NOPREFIX is set.
QString StaticText(const CString& text, std::uint32_t style);

// Called after every paint of a dialog's client area, for benchmarks; null by default.
void SetPaintObserver(void (*observer)());

// The widget of a window that is running, for tests; null when none.
QWidget* WidgetOf(const CWnd& wnd);
QDialog* FrameOf(const CWnd& wnd);

}  // namespace platform
