// Window-style helpers over Qt widgets, and the frame shared by the editor's
// small fixed dialogs.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>

class QCloseEvent;
class QComboBox;
class QFont;
class QPushButton;
class QWidget;

// Draws the command button as a standard push button.
void SetPushButtonStyle(QPushButton& Button);
// 0 flat, 1 thin, 2 sunken; other values change nothing. A QFrame takes the
// style as its own frame; other widgets get a frame laid over their edge.
void SetBorderStyle(QWidget& Window, int Style);
// The dropped list DropWidth pixels wide at least, and about DropHeight
// pixels high together with the combo itself.
void SetComboDropSize(QComboBox& Combo, int DropWidth, int DropHeight);

// The windows' designed font: Tahoma 8.25 where it is installed, else a face
// of nearly its widths, so that texts fit the designed layouts; Chinese
// captions take their glyphs from whichever installed font has them.
QFont DesignFont();

// A fixed dialog: the caption, a client area of width x height pixels at 96
// dpi, the designed font, a close box and no minimise or maximise box.
void SetFixedDialogFrame(QDialog& Dialog, const std::string& Caption, int Width, int Height);
// A 70 x 26 command button at (Left, Top), drawn as a standard push button.
QPushButton* MakeDialogButton(QDialog& Dialog, const std::string& Caption, int Left, int Top);

// The modal pattern of the editor's small dialogs: OK and Cancel (and Esc)
// only hide the dialog, so its controls keep their choices for the next
// showing; the close box cancels and unloads it, so the next Get() loads it
// afresh. Cancel keeps its value after either, for the caller to read once
// the modal showing returns.
class cFixedDialog : public QDialog {
 public:
  bool Cancel() const { return m_bCancel; }
  void reject() override;

 protected:
  cFixedDialog(const std::string& Caption, int Width, int Height);
  void OkClick();
  void closeEvent(QCloseEvent* e) override;

  bool IsUnloaded() const { return m_bUnloaded; }

 private:
  bool m_bCancel = false;
  bool m_bUnloaded = false;
};

// One loaded instance of a dialog class T (which befriends this class):
// Get() returns it, loading it when it was never loaded or was unloaded by
// its close box; Unload() unloads it (at exit).
template <class T>
class cLoadedDialog : public cFixedDialog {
 public:
  static T& Get() {
    QPointer<T>& slot = Slot();
    if (slot && slot->IsUnloaded()) delete slot.data();
    if (!slot) slot = new T();
    return *slot;
  }
  static void Unload() { delete Slot().data(); }

 protected:
  using cFixedDialog::cFixedDialog;

 private:
  static QPointer<T>& Slot() {
    static QPointer<T> slot;
    return slot;
  }
};
