// The new-format dialog: colour depth and size of a format to add. Like fNew,
// OK and Cancel hide it and its close box unloads it.
#pragma once

#include "app/mMisc.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ucUpDownBox;

// fNewFormat::Get() returns the loaded dialog and fNewFormat::Unload() unloads it.
class fNewFormat : public cLoadedDialog<fNewFormat> {
  Q_OBJECT

 public:
  // 1 icon: every size; 2 cursor: only 32 x 32, selected. Others: nothing.
  void SetDialogMode(int ResourceType);
  // The selected size (the custom boxes for "自定义:"), 0 when none is selected.
  int NewWidth() const;
  int NewHeight() const;
  // 1, 4, 8, 24 or 32; 0 when none is selected.
  int NewBPP() const;

  QGroupBox* fraColorDepth() const { return m_fraColorDepth; }
  QGroupBox* fraSize() const { return m_fraSize; }
  QRadioButton* optBPP(int i) const { return m_optBPP[i]; }
  QRadioButton* optSize(int i) const { return m_optSize[i]; }
  QLabel* lblWidth() const { return m_lblWidth; }
  QLabel* lblHeight() const { return m_lblHeight; }
  ucUpDownBox* ucWidth() const { return m_ucWidth; }
  ucUpDownBox* ucHeight() const { return m_ucHeight; }
  QPushButton* cmdOk() const { return m_cmdOk; }
  QPushButton* cmdCancel() const { return m_cmdCancel; }


 private:
  friend class cLoadedDialog<fNewFormat>;
  fNewFormat();
  void pvSizeClick(int Index);
  int pvSelectedSize() const;

  QGroupBox* m_fraColorDepth = nullptr;
  QGroupBox* m_fraSize = nullptr;
  QRadioButton* m_optBPP[5] = {};
  QRadioButton* m_optSize[5] = {};
  QLabel* m_lblWidth = nullptr;
  QLabel* m_lblHeight = nullptr;
  ucUpDownBox* m_ucWidth = nullptr;
  ucUpDownBox* m_ucHeight = nullptr;
  QPushButton* m_cmdOk = nullptr;
  QPushButton* m_cmdCancel = nullptr;
};
