// A cursor's hot spot through the main window while a selection over the
// whole format turns: the hot spot saved always belongs to the pixels saved,
// a turn that is dropped gives it back, one that is merged keeps it, and it
// changes only with an undo snapshot.
#include <QAction>
#include <QLabel>

#include <functional>

#include "tests/app/fMainCanvasInput.h"

using namespace mainfx;

namespace {

constexpr uint32_t kMark = 9;  // the palette entry of the pixel under the hot spot

class HotSpot : public CanvasWindow {
 protected:
  // A cursor of a 16 x 16 and a 32 x 32 format at 8 bits per pixel, each
  // with its hot spot at (3, 5) on a pixel of its own entry.
  void OpenCursor() {
    cIcon doc;
    doc.SetResourceType(rtCursor);
    for (int16_t side : {16, 32}) {
      const int16_t i = doc.AddFormat(side, side, 8);
      ASSERT_GE(i, 0);
      doc.SetHotSpotX(i, 3);
      doc.SetHotSpotY(i, 5);
      doc.oXORDIB(i).hDIB()->SetValue(3, 5, kMark);
      doc.oANDDIB(i).hDIB()->SetValue(3, 5, 0);
    }
    ASSERT_TRUE(doc.SaveToFile(Path("doc.cur")));
    // Opened with the File menu's Open, which a window already started takes.
    Load();
    if (!IsSaved()) answers.push_back(platform::AnswerNo);
    AnswerFile(Path("doc.cur"));
    w->mnuFile_Click(FileOpen);
    ASSERT_TRUE(IsSaved());
    ASSERT_EQ(Rows(), (std::vector<std::string>{"16x16 256 colors", "32x32 256 colors"}));
  }

  // A left click on a row of the format list, as the user picks a format.
  void ClickRow(int row) {
    ucIconList* list = w->ucIconList;
    const int y = list->contentsRect().top() + (row - list->TopIndex()) * list->RowHeight() + list->RowHeight() / 2;
    const QPointF at(list->width() / 2, y);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent e(type, at, list->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QCoreApplication::sendEvent(list, &e);
    }
  }

  static int16_t FormatOf(const cIcon& doc, int side) { return doc.GetFormatIndex(int16_t(side), int16_t(side), 8); }

  // The format of that side, in memory or in a file: its hot spot and where its marked pixel is.
  static std::string State(const cIcon& doc, int side) {
    const int16_t i = FormatOf(doc, side);
    if (i < 0) return "no format";
    std::string marks;
    const cDIB& d = doc.oXORDIB(i);
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x)
        if (d.hDIB()->Value(x, y) == kMark) marks += " " + std::to_string(x) + "," + std::to_string(y);
    return "hot spot " + std::to_string(doc.HotSpotX(i)) + "," + std::to_string(doc.HotSpotY(i)) + ", marked" + marks;
  }
  std::string SavedState(int side) {
    cIcon saved;
    if (!saved.LoadFromFile(Path("doc.cur"))) return "unreadable";
    return State(saved, side);
  }
};

// The ways a turned hot spot came apart from its pixels (another format
// chosen or added, a save before the merge, a merge after a drag) beside the
// plain drop and merge. Each starts with Ctrl+A and a flip left-right on one
// format; a hot spot at x turns to side - 1 - x: 12 on the 16 x 16 format,
// 28 on the 32 x 32.
TEST_F(HotSpot, TheSavedHotSpotBelongsToTheSavedPixels) {
  struct Case {
    const char* name;
    int side;                   // the format flipped
    std::function<void()> then;  // after the flip
    bool saved;                 // the saved flag afterwards
    bool undoable;              // the flipped format took a snapshot
    const char* state;          // that format afterwards, in memory and saved
    const char* label;          // the hot spot shown, of the current format
  };
  const Case cases[] = {
      {"the flip dropped by choosing another format", 16, [this] { ClickRow(1); }, true, false,
       "hot spot 3,5, marked 3,5", "3,5"},
      {"the flip dropped by choosing the pencil", 16, [this] { Tool(ToolPencil); }, true, false,
       "hot spot 3,5, marked 3,5", "3,5"},
      {"the flip dropped by adding a format", 16,
       [this] {
         AnswerNewFormat(4, 2);  // a 32 x 32 ARGB format, which becomes current
         w->ucToolbarFormat_ButtonClick(FormatAdd);
         ASSERT_EQ(g_oIcon.Count(), 3);
         // The offscreen session leaves the closed dialog active, where a
         // window system gives the activation back to the main window.
         w->activateWindow();
         QCoreApplication::processEvents();
       },
       false, false, "hot spot 3,5, marked 3,5", "0,0"},
      // What is saved is the format without the floating pixels, and so
      // the hot spot they have not given it yet.
      {"saved while the flip floats", 32, [this] { Key(Qt::Key_S, Qt::ControlModifier); }, true, false,
       "hot spot 3,5, marked 3,5", "3,5"},
      {"merged after a save while it floated", 32,
       [this] {
         Key(Qt::Key_S, Qt::ControlModifier);
         w->mnuFrameSelection[FrameSelectionMerge]->trigger();
       },
       false, true, "hot spot 28,5, marked 28,5", "28,5"},
      // The hot spot turned with the pixels stays where the flip put it;
      // the drag moves pixels only, as it does unturned.
      {"dragged 3 pixels right, merged, then the pencil", 32,
       [this] {
         Drag(10, 10, 13, 10);
         w->mnuFrameSelection[FrameSelectionMerge]->trigger();
         Tool(ToolPencil);
       },
       false, true, "hot spot 28,5, marked 31,5", "28,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenCursor();
    const int other = c.side == 16 ? 32 : 16;
    if (c.side == 32) ClickRow(1);
    ASSERT_EQ(g_oIcon.Width(g_nImageIdx), c.side);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(SelectionText(), "0,0 " + std::to_string(c.side) + "x" + std::to_string(c.side));
    Choose(w->mnuEffectTop, w->mnuEffect[EffectFlipHorizontal]);
    EXPECT_EQ(State(g_oIcon, c.side), "hot spot 3,5, marked 3,5") << "the format's own until a merge";
    c.then();

    EXPECT_EQ(State(g_oIcon, c.side), c.state);
    EXPECT_EQ(State(g_oIcon, other), "hot spot 3,5, marked 3,5");
    EXPECT_EQ(IsSaved(), c.saved);
    EXPECT_EQ(CanUndo(FormatOf(g_oIcon, c.side)), c.undoable);
    EXPECT_EQ(w->lblHotSpotV->text().toStdString(), c.label);

    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(IsSaved());
    EXPECT_EQ(SavedState(c.side), c.state);
    EXPECT_EQ(SavedState(other), "hot spot 3,5, marked 3,5");

    if (!c.undoable) continue;
    // Undo and Redo bring back both together, and leave the saved flag.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(State(g_oIcon, c.side), "hot spot 3,5, marked 3,5");
    EXPECT_EQ(w->lblHotSpotV->text(), "3,5");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(State(g_oIcon, c.side), c.state);
    EXPECT_EQ(w->lblHotSpotV->text().toStdString(), c.label);
    EXPECT_TRUE(IsSaved());
  }
}

}  // namespace
