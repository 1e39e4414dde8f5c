// Logical and device pixels: the rounding both ways at the dpis of scaled screens, and the
// layout that the back end gives the dialogs on a scaled screen, which at 96 dpi must be the
// one the dialog manager itself makes.
#include <gtest/gtest.h>

#include <string>

#include "platform/Resources.h"
#include "platform/win32/Scale.h"
#include "platform/win32/TestHooks.h"
#include "res/resource.h"
#include "tests/win32/Support.h"

namespace {

using platform::win32::DeviceCoordinate;
using platform::win32::LogicalCoordinate;

TEST(Scale, EachDevicePixelBelongsToTheLogicalPixelThatCoversIt) {
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    // Left of and above the screen too, where a window may stand.
    for (int d = -400; d <= 4000; ++d) {
      const int l = LogicalCoordinate(d, dpi);
      ASSERT_LE(DeviceCoordinate(l, dpi), d) << d;
      ASSERT_GT(DeviceCoordinate(l + 1, dpi), d) << d;
    }
    for (int l = -300; l <= 3000; ++l)
      ASSERT_EQ(LogicalCoordinate(DeviceCoordinate(l, dpi), dpi), l);
  }
  // Halves round up: a 25-pixel block at 144 dpi is 38 or 37 device pixels, by where it starts.
  EXPECT_EQ(DeviceCoordinate(25, 144), 38);
  EXPECT_EQ(DeviceCoordinate(50, 144) - DeviceCoordinate(25, 144), 37);
  EXPECT_EQ(DeviceCoordinate(1, 144), 2);
  EXPECT_EQ(DeviceCoordinate(-25, 144), -37);
}

// Every dialog at 96 dpi, as the dialog manager placed it: the client area and each control,
// in template order, where the layout for scaled screens puts them in logical pixels.
TEST(Scale, TheLayoutIsTheDialogManagersAt96Dpi) {
  ASSERT_EQ(platform::win32::Dpi(), 96) << "the tests' prefix runs at 96 dpi";
  for (int id : {IDD_QUELLMAR_DIALOG, IDD_RANKING, IDD_HELP, IDD_ABOUTBOX}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
    ASSERT_TRUE(t);
    const platform::win32::TemplateLayout layout = platform::win32::LayOut(*t);
    CDialog dlg(static_cast<UINT>(id));
    win32test::modal::Run(dlg, [&] {
      HWND hwnd = platform::HwndOf(dlg);
      RECT client{};
      GetClientRect(hwnd, &client);
      EXPECT_EQ(client.right, layout.client.right);
      EXPECT_EQ(client.bottom, layout.client.bottom);
      std::size_t i = 0;
      for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ASSERT_LT(i, t->items.size());
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        const CRect& want = layout.items[i];
        EXPECT_EQ(r.left, want.left) << "item " << i;
        EXPECT_EQ(r.top, want.top) << "item " << i;
        // An icon takes the size of its icon.
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON ||
            t->items[i].cls != platform::ItemClass::Static) {
          EXPECT_EQ(r.right, want.right) << "item " << i;
          EXPECT_EQ(r.bottom, want.bottom) << "item " << i;
        }
        ++i;
      }
      EXPECT_EQ(i, t->items.size());
    });
  }
}

}  // namespace
