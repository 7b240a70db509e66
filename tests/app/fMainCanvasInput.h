// The main window with a document of chosen formats, the pointer on its
// canvas in image pixels and keys as the window system delivers them: to the
// top-level window first, which hands them to the focused control.
#pragma once

#include <QKeyEvent>
#include <QWindow>

#include "tests/app/fMainFixture.h"

namespace mainfx {

class CanvasWindow : public MainWindow {
 protected:
  // Opens a document of these formats; the first one is current.
  void Open(const std::vector<Fmt>& formats, int type = rtIcon) {
    const std::string path = Path(type == rtIcon ? "doc.ico" : "doc.cur");
    ASSERT_TRUE(WriteDocument(path, formats, type));
    Load({QString::fromStdString(path)});
    ASSERT_EQ(g_oIcon.Count(), int(formats.size()));
  }

  void Tool(int tool) {
    w->ucToolbarDrawTools->CheckButton(tool, true);
    w->ucToolbarDrawTools_ButtonClick(tool);
  }

  // Picture-box position of the centre of image pixel (x, y).
  QPointF At(int x, int y) const {
    const int z = w->ucIconCanvas->Zoom();
    return QPointF(2 + x * z + z / 2, 2 + y * z + z / 2);
  }
  static Qt::MouseButton QtButton(int b) { return b == 2 ? Qt::RightButton : b == 1 ? Qt::LeftButton : Qt::NoButton; }
  void Send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* pic = w->ucIconCanvas->picCanvas();
    QMouseEvent e(type, pos, pic->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(pic, &e);
  }
  void Press(int x, int y, int b = 1) { Send(QEvent::MouseButtonPress, At(x, y), QtButton(b), QtButton(b)); }
  void Move(int x, int y, int b = 1) { Send(QEvent::MouseMove, At(x, y), Qt::NoButton, QtButton(b)); }
  void Hover(int x, int y) { Send(QEvent::MouseMove, At(x, y), Qt::NoButton, Qt::NoButton); }
  void Release(int x, int y, int b = 1) { Send(QEvent::MouseButtonRelease, At(x, y), QtButton(b), Qt::NoButton); }
  void Click(int x, int y, int b = 1) {
    Hover(x, y);
    Press(x, y, b);
    Release(x, y, b);
  }
  void Drag(int x0, int y0, int x1, int y1, int b = 1) {
    Hover(x0, y0);
    Press(x0, y0, b);
    Move(x1, y1, b);
    Release(x1, y1, b);
  }

  // One key press and release through the window.
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QWindow* window = w->windowHandle();
    ASSERT_NE(window, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(window, &release);
  }
  void ShiftKey(char letter) { Key(letter, Qt::ShiftModifier, QString(QChar(letter))); }

  // The current format's bitmaps, and a pixel of both set at once.
  cDIB& Color() { return g_oIcon.oXORDIB(g_nImageIdx); }
  cDIB& Mask() { return g_oIcon.oANDDIB(g_nImageIdx); }
  void SetPixel(int x, int y, uint32_t value, int maskBit = 0) {
    Color().hDIB()->SetValue(x, y, value);
    Mask().hDIB()->SetValue(x, y, uint32_t(maskBit));
    Reopened();
  }
  // After the bitmaps were set directly: the document as if opened so, with
  // a first state of its own and saved.
  void Reopened() {
    w->ucIconCanvas->Initialize();
    UndoClearAll();
    UndoResetAll();
    SetSaved(true);
    // Choosing the format in the list again refreshes Undo and Redo.
    w->ucIconList_Click();
  }
  std::vector<uint8_t> ColorBytes() { return {Color().lpBits(), Color().lpBits() + Color().Size()}; }
  std::vector<uint8_t> MaskBytes() { return {Mask().lpBits(), Mask().lpBits() + Mask().Size()}; }

  // The canvas's selection, named as the position panel names it: "X,Y WxH".
  bool HasSelection() const {
    int x = 0, y = 0, width = 0, height = 0;
    w->ucIconCanvas->GetSelectionInfo(x, y, width, height);
    return width > 0 && height > 0;
  }
  std::string SelectionText() const {
    int x = 0, y = 0, width = 0, height = 0;
    w->ucIconCanvas->GetSelectionInfo(x, y, width, height);
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
  }

  std::string Info2() const { return w->ucIconInfo->TextInfo2(); }
  std::string Info3() const { return w->ucIconInfo->TextInfo3(); }
  bool UndoEnabled() const { return w->mnuEdit[EditUndo]->isEnabled() && w->ucToolbarMain->IsButtonEnabled(MainUndo); }
  bool RedoEnabled() const { return w->mnuEdit[EditRedo]->isEnabled() && w->ucToolbarMain->IsButtonEnabled(MainRedo); }
};

}  // namespace mainfx
