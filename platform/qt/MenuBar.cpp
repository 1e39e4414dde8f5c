// Menus on Qt: a dialog's menu bar and the popups it opens. The items are the front's CMenu;
// each popup is filled from it again when it is about to open, after WM_INITMENUPOPUP has let
// the dialog set check marks and grey states.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "platform/qt/Window.h"

namespace platform::qt {
namespace {

LPARAM PopupParam(int position, bool systemMenu) {
  return static_cast<LPARAM>(static_cast<std::uint16_t>(position) |
                             (static_cast<std::uint32_t>(systemMenu ? 1 : 0) << 16));
}

// qmenu shows popup: before it opens, the dialog updates popup and qmenu is filled anew.
void ShowOnOpen(QMenu* qmenu, CMenu& popup, int position, CWnd& wnd) {
  CMenu* model = &popup;
  CWnd* target = &wnd;
  QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, model, target, position] {
    WindowLink::Send(*target, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(model),
                     PopupParam(position, false));
    FillMenu(qmenu, *model, *target, WM_COMMAND);
  });
  // Filled already, so that a screen reader finds the items before the popup first opens.
  FillMenu(qmenu, popup, wnd, WM_COMMAND);
}

}  // namespace

// The window whose menu qmenu is: the posted command dies with it.
QWidget* OwnerWindow(QMenu* qmenu) {
  QWidget* owner = qmenu;
  while (owner && qobject_cast<QMenu*>(owner)) owner = owner->parentWidget();
  return owner ? owner->window() : qmenu;
}

void FillMenu(QMenu* qmenu, CMenu& menu, CWnd& wnd, UINT message) {
  for (QMenu* sub : qmenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
  qmenu->clear();
  CWnd* target = &wnd;
  QWidget* owner = OwnerWindow(qmenu);
  int position = 0;
  for (const CMenu::Item& item : menu.Items()) {
    const QString text = ToQString(item.text);
    const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
    if (item.flags & MF_SEPARATOR) {
      qmenu->addSeparator();
    } else if (item.popup) {
      auto* sub = new QMenu(text, qmenu);
      sub->menuAction()->setEnabled(enabled);
      ShowOnOpen(sub, *item.popup, position, wnd);
      qmenu->addMenu(sub);
    } else {
      QAction* action = qmenu->addAction(text);
      // Only a checked item shows the mark's place, as on Windows.
      action->setCheckable((item.flags & MF_CHECKED) != 0);
      action->setChecked((item.flags & MF_CHECKED) != 0);
      action->setEnabled(enabled);
      const UINT id = item.id;
      const WPARAM wParam = message == WM_COMMAND ? MAKEWPARAM(id, CN_COMMAND) : id;
      // Posted, as Windows posts a menu's command: the menu has closed when it runs, and
      // whoever chose the item (a screen reader too) has its answer before a dialog opens.
      QObject::connect(action, &QAction::triggered, qmenu, [owner, target, message, wParam] {
        QTimer::singleShot(
            0, owner, [target, message, wParam] { WindowLink::Send(*target, message, wParam); });
      });
    }
    ++position;
  }
}

QMenuBar* BuildMenuBar(CWnd& wnd, CMenu& menu, QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  // In the window, as on Windows, never moved to a desktop's global menu.
  bar->setNativeMenuBar(false);
  // The desktop's menu size in the dialog's own face: Windows shows a Japanese program's menus
  // in its Japanese interface font, which the dialog font stands in for here; and the
  // window then loads one Japanese face, not two.
  QFont font = QApplication::font("QMenuBar");
  font.setFamilies(parent->font().families());
  bar->setFont(font);
  CWnd* target = &wnd;
  int position = 0;
  for (const CMenu::Item& item : menu.Items()) {
    const QString text = ToQString(item.text);
    if (item.flags & MF_SEPARATOR) {
      bar->addSeparator();
    } else if (item.popup) {
      auto* popup = new QMenu(text, bar);
      popup->setFont(font);  // a window of its own, which inherits no font
      ShowOnOpen(popup, *item.popup, position, wnd);
      bar->addMenu(popup);
    } else {
      const UINT id = item.id;
      QObject::connect(bar->addAction(text), &QAction::triggered, bar, [bar, target, id] {
        QTimer::singleShot(0, bar->window(), [target, id] {
          WindowLink::Send(*target, WM_COMMAND, MAKEWPARAM(id, CN_COMMAND));
        });
      });
    }
    ++position;
  }
  return bar;
}

}  // namespace platform::qt
