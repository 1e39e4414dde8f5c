// Message boxes as the page's alert dialogs: the buttons and icon of the type, plain text.
#include <string>

#include "platform/web/Web.h"

namespace platform {

int ShowMessageBox(const CString& text, const CString& caption, UINT type) {
  if (WindowLink::Abandoned()) return 0;
  struct Kind {
    UINT type;
    const char* buttons;  // "result\tlabel" lines, the default first
    int escape;           // what Esc and the close box answer; 0: they do nothing
  };
  static const Kind kinds[] = {
      {MB_OK, "1\tOK", IDOK},
      {MB_OKCANCEL, "1\tOK\n2\tキャンセル", IDCANCEL},
      {MB_ABORTRETRYIGNORE, "3\t中止\n4\t再試行\n5\t無視", 0},
      {MB_YESNOCANCEL, "6\tはい\n7\tいいえ\n2\tキャンセル", IDCANCEL},
      {MB_YESNO, "6\tはい\n7\tいいえ", 0},
      {MB_RETRYCANCEL, "4\t再試行\n2\tキャンセル", IDCANCEL},
  };
  Kind kind = kinds[0];
  for (const Kind& k : kinds) {
    if (k.type == (type & MB_TYPEMASK)) kind = k;
  }
  const char* icon = "";
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      icon = "error";
      break;
    case MB_ICONQUESTION:
      icon = "question";
      break;
    case MB_ICONEXCLAMATION:
      icon = "warning";
      break;
    case MB_ICONASTERISK:
      icon = "information";
      break;
    default:
      break;
  }
  web::Modal modal{web::NewHandle()};
  web::page::MessageBox(modal.handle, caption.ToUtf8(), text.ToUtf8(), icon, kind.buttons,
                        kind.escape);
  web::RunLoop(modal);
  web::page::Destroy(modal.handle);
  // Abandoned: no button was pressed.
  return modal.result == IDABORT && WindowLink::Abandoned() ? 0 : modal.result;
}

}  // namespace platform
