// The about box: what it shows, and every way it closes.
#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialogs/VersionDlg.h"
#include "platform/Resources.h"
#include "tests/ui/Modal.h"

namespace {

// Runs the about box modally and works on it from a lambda while it is open; modal::Run then hands
// back the dialog's result. The first test compares frame, labels, icon pixels and default button,
// and ends by clicking OK. The parameterized suite closes a new dialog in a different way for each
// case and compares the result. The prefix suite opens no dialog: it passes text and style
// straight to platform::StaticText.
TEST(AboutBox, ShowsTheIconTheVersionLineAndTheNotice) {
  CVersionDlg dlg;
  modal::Run(dlg, [&] {
    QDialog* frame = platform::FrameOf(dlg);
    EXPECT_EQ(frame->windowTitle(), QString("バージョン情報 Quellmar"));
    EXPECT_EQ(frame->size(), QSize(353, 83));
    QStringList texts;
    for (QLabel* label : frame->findChildren<QLabel*>()) texts << label->text();
    // The list comparison covers order and count, so a third QLabel, even one with empty text,
    // would fail here.
    EXPECT_EQ(texts, (QStringList{"Quellmar Version 1.0", "(C) 2026 Quellmar 開発チーム"}));

    // The icon static: icon 128 at its own 32 x 32 pixels, where the template puts it.
    QWidget* icon = nullptr;
    for (QWidget* w : platform::WidgetOf(dlg)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->size() == QSize(32, 32)) icon = w;
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pos(), QPoint(17, 26));
    // Format_RGB32 makes every pixel opaque, so it can be compared directly with the QRgb of the
    // palette colour, whose alpha is 255 too.
    const QImage shown = icon->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = platform::WidgetOf(dlg)->palette().color(QPalette::Window).rgb();
    int coloured = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) coloured += shown.pixel(x, y) != face;
    }
    // The staircase fills about half of the square; above it the face shows through.
    EXPECT_GT(coloured, 200);
    // With 1024 pixels in the square, the count must lie between 201 and 823: neither a blank icon
    // nor a fully painted square passes.
    EXPECT_LT(coloured, 32 * 32 - 200);
    EXPECT_EQ(shown.pixel(0, 0), face);

    auto* ok = qobject_cast<QPushButton*>(platform::WidgetOf(*dlg.GetDlgItem(IDOK)));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(frame->focusWidget(), ok);
    // The click comes last because it closes the dialog, and the widgets above are only there to
    // inspect while it is open.
    QTest::mouseClick(ok, Qt::LeftButton);
  });
}

struct CloseCase {
  const char* name;
  // A plain function pointer: the lambdas in the table convert to it only as long as they capture
  // nothing.
  void (*close)(CDialog&);
  INT_PTR result;
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class AboutBoxCloses : public testing::TestWithParam<CloseCase> {};

TEST_P(AboutBoxCloses, WithItsResultAndNothingElse) {
  CVersionDlg dlg;
  EXPECT_EQ(modal::Run(dlg, [&] { GetParam().close(dlg); }), GetParam().result);
  // The CVersionDlg object outlives its window, so after the run it must report no frame.
  EXPECT_EQ(platform::FrameOf(dlg), nullptr);
}

// Enter and Esc are sent to the frame rather than to a button, so the dialog itself has to turn
// them into IDOK and IDCANCEL.
INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxCloses,
    testing::Values(
        CloseCase{"Enter",
                  [](CDialog& d) { QTest::keyClick(platform::FrameOf(d), Qt::Key_Return); }, IDOK},
        CloseCase{"Esc", [](CDialog& d) { QTest::keyClick(platform::FrameOf(d), Qt::Key_Escape); },
                  IDCANCEL},
        CloseCase{"OkButton",
                  [](CDialog& d) {
                    QTest::mouseClick(platform::WidgetOf(*d.GetDlgItem(IDOK)), Qt::LeftButton);
                  },
                  IDOK},
        CloseCase{"CloseBox", [](CDialog& d) { platform::FrameOf(d)->close(); }, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrefixCase {
  const char* name;
  const char* text;
  std::uint32_t style;
  const char* shown;
  friend void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }
};

class StaticPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(StaticPrefix, AmpersandMarksAMnemonicUnlessNoPrefix) {
  // Without SS_NOPREFIX a single ampersand disappears and a doubled one becomes one: "R&D" gives
  // "RD", "R&&D" gives "R&D". With the flag the text comes back unchanged.
  EXPECT_EQ(platform::StaticText(CString::Text(GetParam().text), GetParam().style),
            QString(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaticPrefix,
    testing::Values(PrefixCase{"Mnemonic", "R&D", SS_LEFT, "RD"},
                    PrefixCase{"DoubledAmpersand", "R&&D", SS_LEFT, "R&D"},
                    PrefixCase{"AmpersandAtTheEnd", "end&", SS_LEFT, "end"},
                    PrefixCase{"NoPrefix", "R&D", SS_LEFT | SS_NOPREFIX, "R&D"},
                    PrefixCase{"NoPrefixDoubled", "R&&D", SS_LEFT | SS_NOPREFIX, "R&&D"},
                    PrefixCase{"NoPrefixKanji", "版&数", SS_LEFT | SS_NOPREFIX, "版&数"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
