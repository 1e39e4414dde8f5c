// Menus in the page: the dialog's menu bar and its system menu. Each popup is shown from the
// front's CMenu as it stands after WM_INITMENUPOPUP has let the dialog check and grey it.
#include <string>

#include "platform/web/Web.h"

namespace platform::web {
namespace {

// One line per item: "flags\tid\ttext".
std::string Lines(const CMenu& menu) {
  std::string lines;
  for (const CMenu::Item& item : menu.Items()) {
    if (!lines.empty()) lines += '\n';
    lines +=
        std::to_string(item.flags) + '\t' + std::to_string(item.id) + '\t' + item.text.ToUtf8();
  }
  return lines;
}

}  // namespace

void DialogWindow::OpenPopup(int index, int at) {
  CMenu* popup = nullptr;
  bool system = index < 0;
  if (system) {
    popup = systemMenu_.get();
  } else if (menu_ && index < menu_->GetMenuItemCount()) {
    const CMenu::Item& item = menu_->Items()[static_cast<std::size_t>(index)];
    if (!item.popup) {
      // A command on the bar itself.
      if (!(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)))
        WindowLink::Send(wnd_, WM_COMMAND, MAKEWPARAM(item.id, 0));
      return;
    }
    popup = item.popup.get();
  }
  if (!popup) return;
  WindowLink::Send(wnd_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                   static_cast<LPARAM>(static_cast<std::uint16_t>(system ? 0 : index) |
                                       (static_cast<std::uint32_t>(system ? 1 : 0) << 16)));
  if (WindowLink::Abandoned() || modal_.ended) return;
  page::ShowPopup(Handle(), index, Lines(*popup), at);
}

}  // namespace platform::web
