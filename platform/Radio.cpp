// Radio groups (a WS_GROUP item starts one) and DDX_Radio over them, shared by data exchange
// and the back ends.
#include "platform/Radio.h"

#include "platform/Backend.h"
#include "platform/Wnd.h"

namespace platform {

// Translates between a group of radio buttons and the zero-based position of the checked one.
// RadioGroup collects the buttons with IsRadioButton, and DDX_Radio walks that list to set or read
// the checks, so the value counts radio buttons only.
bool IsRadioButton(const DialogItem& item) {
  const std::uint32_t type = item.style & BS_TYPEMASK;
  return item.cls == ItemClass::Button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

std::vector<const DialogItem*> RadioGroup(const DialogTemplate& t, int first) {
  std::vector<const DialogItem*> group;
  bool inGroup = false;
  for (const DialogItem& item : t.items) {
    // Tested only once inside the group, so the first item's own WS_GROUP does not end it.
    if (inGroup && (item.style & WS_GROUP)) break;
    if (!inGroup && item.id != first) continue;
    inGroup = true;
    if (IsRadioButton(item)) group.push_back(&item);
  }
  return group;
}

}  // namespace platform

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  auto* dialog = dynamic_cast<CDialog*>(pDX->m_pDlgWnd);
  const platform::DialogTemplate* t =
      dialog ? platform::FindDialogTemplate(static_cast<int>(dialog->TemplateId())) : nullptr;
  // Set before the template check, so a save without a template or a checked button yields -1.
  if (pDX->m_bSaveAndValidate) value = -1;
  if (!t) return;
  int index = 0;
  for (const platform::DialogItem* item : platform::RadioGroup(*t, id)) {
    CWnd* button = dialog->GetDlgItem(item->id);
    platform::NativeWindow* native = button ? button->Native() : nullptr;
    if (native) {
      if (!pDX->m_bSaveAndValidate) {
        native->SetCheck(index == value ? 1 : 0);
      } else if (native->GetCheck() && value == -1) {
        value = index;
      }
    }
    // Buttons without a native window count too, which keeps positions in step with the template.
    ++index;
  }
}
