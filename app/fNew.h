// The new-document dialog: icon or cursor. OK and Cancel only hide it, so the
// next showing starts with the last choice; its close box unloads it, and the
// next Get() loads it afresh in its design state.
#pragma once

#include "app/mMisc.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

// fNew::Get() returns the loaded dialog and fNew::Unload() unloads it.
class fNew : public cLoadedDialog<fNew> {
  Q_OBJECT

 public:
  // Cancel(): true when the dialog was closed by Cancel, Esc or its close box.
  // 1 icon when "Icon" is selected, else 2 cursor.
  int ResourceType() const;

  QGroupBox* fraType() const { return m_fraType; }
  QRadioButton* optType(int i) const { return m_optType[i]; }
  QPushButton* cmdOk() const { return m_cmdOk; }
  QPushButton* cmdCancel() const { return m_cmdCancel; }

 private:
  friend class cLoadedDialog<fNew>;
  fNew();

  QGroupBox* m_fraType = nullptr;
  QRadioButton* m_optType[2] = {};
  QPushButton* m_cmdOk = nullptr;
  QPushButton* m_cmdCancel = nullptr;
};
