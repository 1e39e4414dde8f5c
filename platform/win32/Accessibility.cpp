// The dialog's client area as a screen reader sees it: the name and the description that the
// dialog gives it (WindowLink::AccessibleText), else the system's own; and a control's client
// with a name of its own (an edit box's, EditBox.cpp). The system's standard
// object does everything else; this one only answers those two for the area itself.
#include <oleacc.h>

#include <string>
#include <utility>

#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace platform::win32 {
namespace {

class ClientAccessible final : public IAccessible {
 public:
  ClientAccessible(HWND hwnd, IAccessible* standard, std::wstring name = {})
      : hwnd_(hwnd), standard_(standard), name_(std::move(name)) {}
  ClientAccessible(const ClientAccessible&) = delete;
  ClientAccessible& operator=(const ClientAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // Anything else (IEnumVARIANT, IOleWindow...) is the standard object's.
    return standard_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --references_;
    if (left == 0) {
      standard_->Release();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    return standard_->GetTypeInfoCount(n);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return standard_->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID l,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, n, l, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID l, WORD flags, DISPPARAMS* p,
                                   VARIANT* r, EXCEPINFO* e, UINT* a) override {
    return standard_->Invoke(id, iid, l, flags, p, r, e, a);
  }

  // IAccessible: the name and the description are the dialog's own where it gives one.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (Own(child, false, name)) return S_OK;
    return standard_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (Own(child, true, description)) return S_OK;
    return standard_->get_accDescription(child, description);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
    return standard_->get_accParent(p);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
    return standard_->get_accChildCount(n);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override {
    return standard_->get_accChild(c, p);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override {
    return standard_->get_accValue(c, v);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override {
    return standard_->get_accRole(c, r);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override {
    return standard_->get_accState(c, s);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override {
    return standard_->get_accHelp(c, h);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, LONG* t) override {
    return standard_->get_accHelpTopic(f, c, t);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
    return standard_->get_accKeyboardShortcut(c, k);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override { return standard_->get_accFocus(c); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override {
    return standard_->get_accSelection(c);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
    return standard_->get_accDefaultAction(c, a);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG f, VARIANT c) override {
    return standard_->accSelect(f, c);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override {
    return standard_->accLocation(x, y, w, h, c);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG d, VARIANT s, VARIANT* e) override {
    return standard_->accNavigate(d, s, e);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* c) override {
    return standard_->accHitTest(x, y, c);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override {
    return standard_->accDoDefaultAction(c);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override {
    return standard_->put_accName(c, n);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override {
    return standard_->put_accValue(c, v);
  }

 private:
  // The dialog's own text for the area itself, while its window runs; false to leave it to
  // the standard object (a screen reader may hold this object after the dialog has ended).
  bool Own(const VARIANT& child, bool description, BSTR* out) const {
    if (!out || child.vt != VT_I4 || child.lVal != CHILDID_SELF) return false;
    if (!description && !name_.empty()) {
      *out = SysAllocString(name_.c_str());
      return *out != nullptr;
    }
    CWnd* wnd = DialogWindow::WndOf(hwnd_);
    if (!wnd) return false;
    const CString text = WindowLink::AccessibleText(*wnd, description);
    if (text.IsEmpty()) return false;
    *out = SysAllocString(Wide(text).c_str());
    return *out != nullptr;
  }

  HWND hwnd_;
  IAccessible* standard_;
  std::wstring name_;  // a control's own name, in place of the one the system finds
  long references_ = 1;
};

}  // namespace

LRESULT ClientObject(HWND hwnd, WPARAM wParam, const std::wstring& name) {
  // Handing the object to another process needs COM on this thread.
  static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  (void)com;
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible,
                                       reinterpret_cast<void**>(&standard))))
    return 0;
  auto* own = new ClientAccessible(hwnd, standard, name);
  const LRESULT result = LresultFromObject(IID_IAccessible, wParam, own);
  own->Release();
  return result;
}

}  // namespace platform::win32
