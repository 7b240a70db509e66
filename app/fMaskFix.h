// The mask repair dialog: rebuilds the 1-bit mask of the current 32-bit
// format from its alpha channel and shows the format before and after, each
// drawn through its mask over the screen colour, as an icon is drawn. OK
// writes the repaired bitmaps into the format; Cancel and the close box leave
// it as it was.
#pragma once

#include "app/mMisc.h"
#include "editing/cIconCanvasEx.h"
#include "imaging/cDIB.h"
#include "imaging/cTile.h"
#include "platform/Gdi.h"

class QLabel;
class QPushButton;

// fMaskFix::Get() returns the loaded dialog and fMaskFix::Unload() unloads it.
class fMaskFix : public cLoadedDialog<fMaskFix> {
  Q_OBJECT

 public:
  // Copies the current format's bitmaps and rebuilds the copy's mask from
  // its alpha channel; called before every showing.
  void FixMask();
  // Cancel(): true after Cancel, Esc or the close box; false once OK has
  // written the repaired bitmaps into the format.

  // The repaired copies while the dialog is up (no image once it is hidden).
  const cDIB& RepairedXOR() const { return m_oXOR; }
  const cDIB& RepairedAND() const { return m_oAND; }
  // The two preview boxes in the client area, edge included.
  static constexpr platform::RECT m_rcBefore{10, 25, 140, 155};
  static constexpr platform::RECT m_rcAfter{150, 25, 280, 155};

  QLabel* lblBefore() const { return m_lblBefore; }
  QLabel* lblAfter() const { return m_lblAfter; }
  QPushButton* cmdOk() const { return m_cmdOk; }
  QPushButton* cmdCancel() const { return m_cmdCancel; }

  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class cLoadedDialog<fMaskFix>;
  fMaskFix();
  void cmdOk_Click();
  void pvDestroyCopies();
  // One box: its sunken edge, the screen colour inside, and the format drawn
  // through its mask, fitted into the box without enlarging.
  void pvPaintBox(QPainter& painter, const platform::RECT& box, const cDIB& oXOR, const cDIB& oAND);

  cDIB m_oXOR, m_oAND;
  cIconCanvasEx m_oCanvasEx;
  cTile m_oTile;
  QLabel* m_lblBefore = nullptr;
  QLabel* m_lblAfter = nullptr;
  QPushButton* m_cmdOk = nullptr;
  QPushButton* m_cmdCancel = nullptr;
};
