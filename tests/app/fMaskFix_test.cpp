// The mask repair dialog: the rebuild of a 32-bit format's mask from its
// alpha, the before and after previews as painted, OK and the three ways to
// cancel, and the command of the main window around it.
#include "app/fMaskFix.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/AppState.h"
#include "tests/app/DialogInput.h"
#include "tests/app/fMainFixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;  // ARGB
constexpr uint32_t kGreen = 0x0000FF00u;

platform::DibSection& ColourBits() { return *g_oIcon.oXORDIB(g_nImageIdx).hDIB(); }
platform::DibSection& MaskBits() { return *g_oIcon.oANDDIB(g_nImageIdx).hDIB(); }

// The document holds one 32-bit format, opaque red with a mask of all 0.
void OneFormat(int side) {
  g_oIcon.Destroy();
  g_oIcon.SetResourceType(rtIcon);
  g_oIcon.AddFormat(int16_t(side), int16_t(side), 32);
  g_nImageIdx = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      ColourBits().SetValue(x, y, kRed);
      MaskBits().SetValue(x, y, 0);
    }
}

// A 32 x 32 format whose mask has drifted from its alpha: a transparent
// border (one pixel of it still coloured), a faint black pixel and a faint red one.
void DriftedFormat() {
  OneFormat(32);
  for (int i = 0; i < 32; ++i)
    for (int edge : {0, 31}) {
      ColourBits().SetValue(i, edge, 0);
      ColourBits().SetValue(edge, i, 0);
    }
  ColourBits().SetValue(0, 5, kGreen);  // alpha 0
  ColourBits().SetValue(10, 10, 0x64000000u);
  ColourBits().SetValue(12, 12, 0x64FF0000u);
}

std::vector<uint8_t> Bytes(const platform::DibSection& d) { return {d.Bits(), d.Bits() + d.SizeBytes()}; }

QRgb Rgb(uint32_t colorref) {
  return qRgb(platform::GetRValue(colorref), platform::GetGValue(colorref), platform::GetBValue(colorref));
}

// Pixel (x, y) of the format as a box shows it, for a format shown 1:1.
QRgb InBox(const QImage& shot, const platform::RECT& box, int side, int x, int y) {
  const int offset = (128 - side) / 2;
  return shot.pixel(box.left + 1 + offset + x, box.top + 1 + offset + y) & 0xFFFFFF;
}

QImage Shot(fMaskFix& d) { return d.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The fitted picture inside a box: the bounding rectangle of the pixels
// that are not the screen colour.
QRect Drawn(const QImage& shot, const platform::RECT& box) {
  QRect r;
  for (int y = box.top + 1; y < box.bottom - 1; ++y)
    for (int x = box.left + 1; x < box.right - 1; ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != (Rgb(g_lColorScreen) & 0xFFFFFF)) r |= QRect(x, y, 1, 1);
  return r.translated(-box.left - 1, -box.top - 1);
}

class MaskFix : public ::testing::Test {
 protected:
  void SetUp() override { g_lColorScreen = kDefaultColorScreen; }
  void TearDown() override {
    fMaskFix::Unload();
    g_oIcon.Destroy();
  }
  // The dialog as the main window shows it, FixMask first.
  bool Show(const std::function<void(fMaskFix&)>& user) {
    return test_input::ShowAsTheMainWindowDoes<fMaskFix>(user, [](fMaskFix& d) { d.FixMask(); });
  }
};

TEST_F(MaskFix, OkWritesTheMaskRebuiltFromAlphaThatTheAfterBoxShowed) {
  DriftedFormat();
  const QRgb screen = Rgb(g_lColorScreen) & 0xFFFFFF;
  QImage shot;
  const bool cancelled = Show([&](fMaskFix& d) {
    shot = Shot(d);
    test_input::ClickOn(d.cmdOk());
  });
  ASSERT_FALSE(cancelled);
  const platform::RECT before = fMaskFix::m_rcBefore, after = fMaskFix::m_rcAfter;

  // Before: the old mask shows every pixel, the alpha ignored.
  EXPECT_EQ(InBox(shot, before, 32, 0, 0), 0u) << "the transparent border shows black";
  EXPECT_EQ(InBox(shot, before, 32, 0, 5), 0x00FF00u);
  EXPECT_EQ(InBox(shot, before, 32, 10, 10), 0u);
  EXPECT_EQ(InBox(shot, before, 32, 12, 12), 0xFF0000u);
  // After: mask 1 and black colour show the screen.
  EXPECT_EQ(InBox(shot, after, 32, 0, 0), screen);
  EXPECT_EQ(InBox(shot, after, 32, 0, 5), screen) << "alpha 0 loses its colour";
  EXPECT_EQ(InBox(shot, after, 32, 10, 10), screen) << "faint black turns transparent";
  EXPECT_EQ(InBox(shot, after, 32, 12, 12), 0xFF0000u) << "faint red stays opaque";
  EXPECT_EQ(InBox(shot, after, 32, 5, 5), 0xFF0000u);
  EXPECT_EQ(shot.pixel(before.left + 1, before.top + 1) & 0xFFFFFF, screen) << "the screen colour round the format";

  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(MaskBits().Value(i, 0), 1u);
    EXPECT_EQ(MaskBits().Value(31, i), 1u);
  }
  EXPECT_EQ(MaskBits().Value(10, 10), 1u);
  EXPECT_EQ(MaskBits().Value(12, 12), 0u);
  EXPECT_EQ(MaskBits().Value(5, 5), 0u);
  EXPECT_EQ(ColourBits().Value(0, 5), 0u);
  EXPECT_EQ(ColourBits().Value(12, 12), 0x64FF0000u) << "alpha stays as it was";
  EXPECT_FALSE(fMaskFix::Get().RepairedXOR().hDIB()) << "the copies are released";
}

TEST_F(MaskFix, CancelEscAndTheCloseBoxLeaveTheFormatByteIdentical) {
  struct Case {
    const char* name;
    std::function<void(fMaskFix&)> cancel;
  };
  const Case cases[] = {
      {"Cancel", [](fMaskFix& d) { test_input::ClickOn(d.cmdCancel()); }},
      {"Esc", [](fMaskFix& d) { test_input::Key(&d, Qt::Key_Escape); }},
      {"close box", [](fMaskFix& d) { d.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriftedFormat();
    const std::vector<uint8_t> colour = Bytes(ColourBits()), mask = Bytes(MaskBits());
    bool prepared = false;
    EXPECT_TRUE(Show([&](fMaskFix& d) {
      prepared = d.RepairedAND().hDIB() != nullptr;
      c.cancel(d);
    }));
    EXPECT_TRUE(prepared);
    EXPECT_EQ(Bytes(ColourBits()), colour);
    EXPECT_EQ(Bytes(MaskBits()), mask);
  }
}

TEST_F(MaskFix, ThePreviewFitsTheFormatWithoutEnlargingIt) {
  struct Case {
    int side;
    QRect drawn;  // inside the box's 128 x 128
  };
  const Case cases[] = {{16, QRect(56, 56, 16, 16)}, {64, QRect(32, 32, 64, 64)}, {256, QRect(0, 0, 128, 128)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    OneFormat(c.side);
    QImage shot;
    Show([&](fMaskFix& d) { shot = Shot(d); });
    EXPECT_EQ(Drawn(shot, fMaskFix::m_rcBefore), c.drawn);
    EXPECT_EQ(Drawn(shot, fMaskFix::m_rcAfter), c.drawn);
  }
}

// The dialog stays loaded between showings; each showing takes the screen
// colour as it is then, as the rest of the editor does.
TEST_F(MaskFix, EachShowingUsesTheScreenColourOfThatMoment) {
  DriftedFormat();
  QImage first, second;
  Show([&](fMaskFix& d) {
    first = Shot(d);
    test_input::ClickOn(d.cmdCancel());
  });
  g_lColorScreen = platform::RGB(200, 30, 40);
  Show([&](fMaskFix& d) {
    second = Shot(d);
    test_input::ClickOn(d.cmdCancel());
  });
  EXPECT_EQ(InBox(first, fMaskFix::m_rcAfter, 32, 0, 0), Rgb(kDefaultColorScreen) & 0xFFFFFF);
  EXPECT_EQ(InBox(second, fMaskFix::m_rcAfter, 32, 0, 0), 0xC81E28u);
  EXPECT_EQ(second.pixel(fMaskFix::m_rcBefore.left + 1, fMaskFix::m_rcBefore.top + 1) & 0xFFFFFF, 0xC81E28u);
}

TEST_F(MaskFix, TheDialogIsLaidOutAsDesigned) {
  fMaskFix& d = fMaskFix::Get();
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("蒙板"));
  EXPECT_EQ(d.lblBefore()->text(), QString::fromUtf8("之前"));
  EXPECT_EQ(d.lblBefore()->geometry(), QRect(10, 8, 60, 15));
  EXPECT_EQ(d.lblAfter()->geometry(), QRect(150, 8, 60, 15));
  EXPECT_EQ(d.cmdOk()->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(d.cmdOk()->geometry(), QRect(134, 173, 70, 25));
  EXPECT_EQ(d.cmdCancel()->geometry(), QRect(210, 173, 70, 25));
  EXPECT_TRUE(d.cmdOk()->isDefault());
}

// ---- The main window's command ----

using MainMaskFix = mainfx::MainWindow;

TEST_F(MainMaskFix, AConfirmedRepairIsOneChangeThatUndoTakesBack) {
  const std::string path = Path("drift.ico");
  {
    cIcon doc;
    doc.AddFormat(32, 32, 32);
    for (int i = 0; i < 32; ++i) doc.oXORDIB(0).hDIB()->SetValue(i, 0, 0);  // transparent top row
    for (int y = 1; y < 32; ++y)
      for (int x = 0; x < 32; ++x) doc.oXORDIB(0).hDIB()->SetValue(x, y, kRed);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) doc.oANDDIB(0).hDIB()->SetValue(x, y, 0);
    ASSERT_TRUE(doc.SaveToFile(path));
  }
  Load({QString::fromStdString(path)});
  const std::vector<uint8_t> drifted = Bytes(MaskBits());

  dialogActions.push_back([](QDialog& d) { test_input::ClickOn(static_cast<fMaskFix&>(d).cmdCancel()); });
  Choose(w->mnuEffectTop, w->mnuEffect[EffectMask]);
  EXPECT_EQ(dialogs, std::vector<std::string>{"fMaskFix"});
  EXPECT_EQ(Bytes(MaskBits()), drifted);
  EXPECT_FALSE(CanUndo(0));
  EXPECT_TRUE(IsSaved());

  dialogActions.push_back([](QDialog& d) { test_input::ClickOn(static_cast<fMaskFix&>(d).cmdOk()); });
  Choose(w->mnuEffectTop, w->mnuEffect[EffectMask]);
  EXPECT_EQ(MaskBits().Value(5, 0), 1u);
  EXPECT_EQ(MaskBits().Value(5, 1), 0u);
  EXPECT_TRUE(CanUndo(0));
  EXPECT_TRUE(w->mnuEdit[EditUndo]->isEnabled());
  EXPECT_FALSE(IsSaved());

  // The canvas took the repaired format as its own: a stroke keeps the mask.
  const std::vector<uint8_t> repaired = Bytes(MaskBits());
  Stroke(3, 10, 20, 10);
  EXPECT_EQ(ColourBits().Value(10, 10) & 0xFFFFFFu, 0u) << "the stroke is drawn";
  EXPECT_EQ(Bytes(MaskBits()), repaired);

  ASSERT_TRUE(Undo(0));
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Bytes(MaskBits()), drifted) << "undo returns to the state before the repair";
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
