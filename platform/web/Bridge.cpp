// Each call of Bridge.h as one line of JavaScript into the page's side (js/).
#include "platform/web/Bridge.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

namespace {

// clang-format off
EM_ASYNC_JS(void, quellmar_next_event, (int* out), {
  var e = await QuellmarUI.next();
  for (var i = 0; i < 4; i++) HEAP32[(out >> 2) + i] = e[i];
});
// Unlike the event wait above, this call runs to its end before C++ goes on, so the pointers from
// c_str() need to live just as long as the call. UTF8ToString copies up to the first NUL; text
// after an embedded NUL would be lost.
EM_JS(void, quellmar_create_dialog, (int h, int t, const char* caption, int w, int ht, const char* font, int sys), {
  QuellmarUI.createDialog(h, t, UTF8ToString(caption), w, ht, UTF8ToString(font), sys !== 0);
});
EM_JS(void, quellmar_set_menu_bar, (int h, const char* titles, int height), {
  QuellmarUI.setMenuBar(h, UTF8ToString(titles), height);
});
EM_JS(int, quellmar_add_control, (int h, int kind, int id, int x, int y, int w, int ht, const char* text, int flags), {
  return QuellmarUI.addControl(h, kind, id, x, y, w, ht, UTF8ToString(text), flags);
});
EM_JS(void, quellmar_label, (int h, int index, int by), { QuellmarUI.label(h, index, by); });
EM_JS(void, quellmar_name, (int h, int index, const char* text), {
  QuellmarUI.name(h, index, UTF8ToString(text));
});
EM_JS(void, quellmar_set_text, (int h, int index, const char* text), {
  QuellmarUI.setText(h, index, UTF8ToString(text));
});
// The length is in UTF-8 bytes without the terminator; -1 keeps "no text to read" apart from an
// empty text, which gives 0.
EM_JS(int, quellmar_text_length, (int h, int index), {
  var t = QuellmarUI.getText(h, index);
  return t === null ? -1 : lengthBytesUTF8(t);
});
// size counts the terminator too: stringToUTF8 writes at most size bytes, NUL included, and cuts
// the text short if it needs more.
EM_JS(void, quellmar_copy_text, (int h, int index, char* out, int size), {
  stringToUTF8(QuellmarUI.getText(h, index), out, size);
});
EM_JS(int, quellmar_get_check, (int h, int index), { return QuellmarUI.getCheck(h, index); });
EM_JS(void, quellmar_set_check, (int h, int index, int on), { QuellmarUI.setCheck(h, index, on); });
EM_JS(int, quellmar_enable, (int h, int index, int on), { return QuellmarUI.enable(h, index, on !== 0); });
EM_JS(void, quellmar_focus, (int h, int index), { QuellmarUI.focus(h, index); });
EM_JS(int, quellmar_show, (int h, int x, int y, int w, int ht, int outermost), {
  return QuellmarUI.show(h, x, y, w, ht, outermost !== 0);
});
EM_JS(void, quellmar_destroy, (int h), { QuellmarUI.destroy(h); });
EM_JS(int, quellmar_viewport, (int which), { return QuellmarUI.viewport()[which]; });
// A pointer is a byte address while HEAP32 counts in 4-byte ints, hence the shift by 2. subarray
// is a view of the program's memory and not a copy, so it holds good only while the caller's
// vector does.
EM_JS(void, quellmar_paint, (int h, const int* ops, int count, unsigned background), {
  QuellmarUI.paint(h, HEAP32.subarray(ops >> 2, (ops >> 2) + count), background);
});
EM_JS(void, quellmar_icon_static, (int h, int index, const unsigned char* bytes, int size), {
  QuellmarUI.iconStatic(h, index, bytes, size);
});
EM_JS(void, quellmar_accessible, (int h, const char* name, const char* description), {
  QuellmarUI.accessible(h, UTF8ToString(name), UTF8ToString(description));
});
EM_JS(void, quellmar_list_insert_column, (int h, int index, int column, const char* heading, int align, int width), {
  QuellmarUI.listInsertColumn(h, index, column, UTF8ToString(heading), align, width);
});
EM_JS(void, quellmar_list_insert_row, (int h, int index, int row, const char* text), {
  QuellmarUI.listInsertRow(h, index, row, UTF8ToString(text));
});
EM_JS(void, quellmar_list_set_cell, (int h, int index, int row, int column, const char* text), {
  QuellmarUI.listSetCell(h, index, row, column, UTF8ToString(text));
});
EM_JS(void, quellmar_set_limit, (int h, int index, int bytes), { QuellmarUI.setLimit(h, index, bytes); });
EM_JS(void, quellmar_set_selection, (int h, int index, int start, int end), {
  QuellmarUI.setSelection(h, index, start, end);
});
EM_JS(void, quellmar_show_popup, (int h, int index, const char* items, int at), {
  QuellmarUI.showPopup(h, index, UTF8ToString(items), at);
});
EM_JS(void, quellmar_close_popup, (void), { QuellmarUI.closePopup(true); });
EM_JS(void, quellmar_message_box, (int h, const char* caption, const char* text, const char* icon, const char* buttons, int escape), {
  QuellmarUI.messageBox(h, UTF8ToString(caption), UTF8ToString(text), UTF8ToString(icon), UTF8ToString(buttons), escape);
});
EM_JS(void, quellmar_ended, (void), { QuellmarUI.ended(); });
// clang-format on

}  // namespace

namespace platform::web::page {

// The order of the four ints is the order of Event's fields: kind, handle, a, b. The page's queue
// must deliver them in that order.
Event NextEvent() {
  int out[4] = {};
  quellmar_next_event(out);
  return {out[0], out[1], out[2], out[3]};
}

void CreateDialog(int handle, int templateId, const std::string& caption, int width, int height,
                  const std::string& font, bool systemMenu) {
  quellmar_create_dialog(handle, templateId, caption.c_str(), width, height, font.c_str(),
                         systemMenu ? 1 : 0);
}

// Build keeps the same height in barHeight_, from which ClientOrigin works out screen positions,
// so the bar on the page has to be exactly this high.
void SetMenuBar(int handle, const std::string& titles, int height) {
  quellmar_set_menu_bar(handle, titles.c_str(), height);
}

// The index returned is what ControlWindow passes to later calls, while NameByLabels passes places
// in the template. The two agree only if the page numbers controls from 0 in the order they are
// added.
int AddControl(int handle, int kind, int id, int x, int y, int width, int height,
               const std::string& text, int flags) {
  return quellmar_add_control(handle, kind, id, x, y, width, height, text.c_str(), flags);
}

void Label(int handle, int index, int by) { quellmar_label(handle, index, by); }

void Name(int handle, int index, const std::string& text) {
  quellmar_name(handle, index, text.c_str());
}

void SetText(int handle, int index, const std::string& text) {
  quellmar_set_text(handle, index, text.c_str());
}

// Asks for the length first, then copies into a buffer one byte longer for the terminator, which
// resize drops again. For "あ" the length is 3, the buffer 4 bytes and the result 3 bytes. A null
// text on the page comes back as an empty string.
std::string GetText(int handle, int index) {
  const int length = quellmar_text_length(handle, index);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  quellmar_copy_text(handle, index, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

int GetCheck(int handle, int index) { return quellmar_get_check(handle, index); }
void SetCheck(int handle, int index, int check) { quellmar_set_check(handle, index, check); }
bool Enable(int handle, int index, bool enable) {
  return quellmar_enable(handle, index, enable ? 1 : 0) != 0;
}
void Focus(int handle, int index) { quellmar_focus(handle, index); }
// The page packs the position into one int, x in the low and y in the high 16 bits. The cast
// restores x's sign, and the shift of a signed int keeps y's: 0x0008FFFE gives x = -2 and y = 8.
// Both must therefore fit in -32768 to 32767.
void Show(int handle, int& x, int& y, int width, int height, bool outermost) {
  const int at = quellmar_show(handle, x, y, width, height, outermost ? 1 : 0);
  x = static_cast<std::int16_t>(at & 0xFFFF);
  y = at >> 16;
}
void Destroy(int handle) { quellmar_destroy(handle); }
void Viewport(int& width, int& height) {
  width = quellmar_viewport(0);
  height = quellmar_viewport(1);
}

// The count passed is of ints, not of drawing operations. An icon operation carries the address of
// its bytes, so those must still be in memory when the page reads them.
void Paint(int handle, const std::vector<std::int32_t>& ops, std::uint32_t background) {
  quellmar_paint(handle, ops.data(), static_cast<int>(ops.size()), background);
}

void IconStatic(int handle, int index, const unsigned char* bytes, std::size_t size) {
  quellmar_icon_static(handle, index, bytes, static_cast<int>(size));
}

void Accessible(int handle, const std::string& name, const std::string& description) {
  quellmar_accessible(handle, name.c_str(), description.c_str());
}

void ListInsertColumn(int handle, int index, int column, const std::string& heading, int align,
                      int width) {
  quellmar_list_insert_column(handle, index, column, heading.c_str(), align, width);
}
void ListInsertRow(int handle, int index, int row, const std::string& text) {
  quellmar_list_insert_row(handle, index, row, text.c_str());
}
void ListSetCell(int handle, int index, int row, int column, const std::string& text) {
  quellmar_list_set_cell(handle, index, row, column, text.c_str());
}
void SetLimit(int handle, int index, int bytes) { quellmar_set_limit(handle, index, bytes); }
// start and end count characters, not CP932 bytes; ControlWindow::SetSelection converts them
// first. In "あb" byte offset 2 becomes character 1.
void SetSelection(int handle, int index, int start, int end) {
  quellmar_set_selection(handle, index, start, end);
}

void ShowPopup(int handle, int index, const std::string& items, int at) {
  quellmar_show_popup(handle, index, items.c_str(), at);
}
void ClosePopup() { quellmar_close_popup(); }

// Does not wait for the player. The answer arrives later as an Answer event, whose a becomes the
// result of the modal loop. RunLoop drops events for any window but the innermost, so handle must
// be that of the loop run for this box.
void MessageBox(int handle, const std::string& caption, const std::string& text,
                const std::string& icon, const std::string& buttons, int escape) {
  quellmar_message_box(handle, caption.c_str(), text.c_str(), icon.c_str(), buttons.c_str(),
                       escape);
}

// RunApplication calls this once the program's body has returned, so no modal loop is left to take
// events.
void Ended() { quellmar_ended(); }

}  // namespace platform::web::page
