// Dialog data exchange: the members of a dialog and the texts and windows of its controls.
#include <string>

#include "platform/Backend.h"
#include "platform/ToneAndMessageBox.h"
#include "platform/Wnd.h"

namespace {

// The framework's own string 61716, the prompt of a failed DDV_MaxChars, and its help id.
constexpr UINT kStringTooLongId = 61716;
constexpr const char* kStringTooLong = "Please enter no more than %1 characters.";

// The framework's %1 insertion: every "%1" of format becomes argument.
CString FormatString1(const char* format, const std::string& argument) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    // At the last character p[1] is the terminating null, so a trailing % is copied as it stands.
    // With "20" as argument the prompt reads "Please enter no more than 20 characters."
    if (p[0] == '%' && p[1] == '1') {
      out += argument;
      ++p;
    } else {
      out += *p;
    }
  }
  return CString(std::move(out));
}

platform::EditBox* EditBoxOf(const CWnd* wnd) {
  return wnd && wnd->Native() ? wnd->Native()->AsEditBox() : nullptr;
}

}  // namespace

void CDataExchange::PrepareEditCtrl(int id) {
  m_idLastControl = id;
  m_bEditLastControl = TRUE;
}

void CDataExchange::PrepareCtrl(int id) {
  m_idLastControl = id;
  m_bEditLastControl = FALSE;
}

// Records the failure in a flag instead of throwing, so control returns to the caller; the DDX and
// DDV functions here test Failed() first and then do nothing. The focus moves only when saving, to
// the control last named by PrepareCtrl or PrepareEditCtrl.
void CDataExchange::Fail() {
  failed_ = true;
  if (!m_bSaveAndValidate || m_idLastControl == 0) return;
  CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl);
  if (!control) return;
  control->SetFocus();
  if (platform::EditBox* edit = m_bEditLastControl ? EditBoxOf(control) : nullptr)
    edit->SetSelection(0, -1);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  if (pDX->Failed()) return;
  pDX->PrepareEditCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    value = pDX->m_pDlgWnd->GetDlgItemText(id);
  } else {
    pDX->m_pDlgWnd->SetDlgItemText(id, value);
  }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (pDX->Failed()) return;
  pDX->PrepareCtrl(id);
  if (control.Native()) return;  // attached by an earlier exchange
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
  if (!item || !item->Native()) return;
  // The control takes over the item's window, and the item keeps the address of control itself,
  // not a copy of it.
  control.window_ = item->window_;
  item->subclass_ = &control;
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars) {
  if (pDX->Failed()) return;
  // GetLength counts CP932 bytes, so a double-byte character uses up two: a limit of 20 holds ten
  // of them.
  if (pDX->m_bSaveAndValidate && value.GetLength() > maxChars) {
    AfxMessageBox(FormatString1(kStringTooLong, std::to_string(maxChars)), MB_ICONEXCLAMATION,
                  kStringTooLongId);
    // Must follow the DDX_Text of the same field, whose PrepareEditCtrl call tells Fail which edit
    // box to focus and select.
    pDX->Fail();
  } else if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
    if (platform::EditBox* edit = EditBoxOf(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl)))
      edit->LimitText(maxChars);
  }
}
