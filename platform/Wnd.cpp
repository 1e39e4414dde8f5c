#include "platform/Wnd.h"

#include "platform/Probe.h"

CWnd::~CWnd() = default;

LRESULT CWnd::Default() {
  if (platform::Probe* probe = platform::Probe::Active()) probe->Record(platform::DefaultEvent());
  return current_ ? DefWindowProc(current_->message, current_->wParam, current_->lParam) : 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, AfxSig::end, {}}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->sig != AfxSig::end; ++e) {
      if (e->message != message) continue;
      if (message == WM_COMMAND && e->id != (wParam & 0xFFFF)) continue;
      const CurrentMessage here{message, wParam, lParam};
      const CurrentMessage* outer = current_;
      current_ = &here;
      *result = 0;
      switch (e->sig) {
        case AfxSig::v_v:
          (this->*e->pfn.v_v)();
          break;
        case AfxSig::v_u_pt: {
          // Signed 16-bit halves, as GET_X_LPARAM and GET_Y_LPARAM read them.
          CPoint p{static_cast<std::int16_t>(lParam & 0xFFFF),
                   static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
          (this->*e->pfn.v_u_pt)(static_cast<UINT>(wParam), p);
          break;
        }
        case AfxSig::v_u_l: {
          (this->*e->pfn.v_u_l)(static_cast<UINT>(wParam), lParam);
          break;
        }
        case AfxSig::h_v: {
          *result = reinterpret_cast<LRESULT>((this->*e->pfn.h_v)());
          break;
        }
        case AfxSig::end:
          break;
      }
      current_ = outer;
      return true;
    }
  }
  return false;
}

CString CWnd::GetDlgItemText(int id) const {
  auto it = itemText_.find(id);
  return it == itemText_.end() ? CString() : it->second;
}

CDialog::~CDialog() = default;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::PostNcDestroy() {}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  if (pDX->m_bSaveAndValidate) {
    value = pDX->m_pDlgWnd->GetDlgItemText(id);
  } else {
    pDX->m_pDlgWnd->SetDlgItemText(id, value);
  }
}
