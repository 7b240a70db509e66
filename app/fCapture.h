// The screen capture dialog: copies an area of the screen to the clipboard as
// a 32-bit bitmap: a square of 16, 24, 32 or 48 pixels, a custom size, or a
// rectangle dragged with the mouse. The main window shows it without waiting
// and stays disabled while it is shown.
//
// Programs may not draw on or read the windows of others here, so the capture
// grabs the screen once and shows it frozen on a full-screen window of its own
// that takes the presses and the release and carries the inverted marks (the
// frame of the area, or a crosshair and a rubber band). The main window and
// the dialog are hidden before the grab, since without a window manager
// nothing minimises a window. Esc gives up without touching the clipboard;
// the pointer and the main window come back however the capture ends.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>

#include "app/mMisc.h"

class QEventLoop;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ucUpDownBox;

// fCapture::Get() returns the loaded dialog and fCapture::Unload() unloads it (at exit).
class fCapture : public cLoadedDialog<fCapture> {
  Q_OBJECT

 public:
  // Shows the dialog without waiting, in front of the main window, which is
  // disabled until the dialog hides again.
  void Start(QWidget* MainWindow);

  QGroupBox* fraOptions() const { return m_fraOptions; }
  QRadioButton* optArea(int i) const { return m_optArea[i]; }
  QLabel* lblWidth() const { return m_lblWidth; }
  QLabel* lblHeight() const { return m_lblHeight; }
  ucUpDownBox* ucWidth() const { return m_ucWidth; }
  ucUpDownBox* ucHeight() const { return m_ucHeight; }
  QPushButton* cmdCapture() const { return m_cmdCapture; }
  QPushButton* cmdCancel() const { return m_cmdCancel; }

  // The frozen screen with its marks while an area is being chosen, else null.
  QWidget* Overlay() const { return m_overlay; }
  const QImage& MarkedScreen() const { return m_marked; }

  void reject() override;

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  class cOverlay;
  friend class cOverlay;

  friend class cLoadedDialog<fCapture>;
  fCapture();

  void pvOptionClick(int Index);
  void pvCaptureClick();
  void pvLeaveScreen();
  bool pvChooseArea();
  void pvTrackCursor();
  void pvDrawCrosshair(QPoint pt);
  void pvDrawFrame(QPoint a, QPoint b);
  void pvDrawMarks(QPoint at);
  bool pvCaptureToClipboard();
  void pvEnd(bool Escaped);
  void pvRestoreMainWindow();

  // Overlay input, in screen pixels.
  void pvMouseDown(int Button, QPoint pt);
  void pvMouseUp(int Button, QPoint pt);
  void pvMouseMove(QPoint pt);
  void pvDoubleClick();

  QGroupBox* m_fraOptions = nullptr;
  QRadioButton* m_optArea[6] = {};
  QLabel* m_lblWidth = nullptr;
  QLabel* m_lblHeight = nullptr;
  ucUpDownBox* m_ucWidth = nullptr;
  ucUpDownBox* m_ucHeight = nullptr;
  QPushButton* m_cmdCapture = nullptr;
  QPushButton* m_cmdCancel = nullptr;

  QPointer<QWidget> m_pMainWindow;
  bool m_bCapturing = false;
  bool m_bDragMode = false;
  int m_lAreaWidth = 0;
  int m_lAreaHeight = 0;
  bool m_bPressed = false;
  bool m_bAreaStarted = false;
  bool m_bDone = false;
  bool m_bEscaped = false;
  QPoint m_ptAnchor, m_ptCursor, m_ptLast;
  // The grabbed screen, and the same with the marks as the overlay shows it.
  QImage m_screen;
  QImage m_marked;
  QPointer<QWidget> m_overlay;
  QEventLoop* m_pLoop = nullptr;
};
