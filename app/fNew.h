// The new-document dialog: icon or cursor. OK and Cancel only hide it, so the
// next showing starts with the last choice; its close box unloads it, and the
// next Get() loads it afresh in its design state.
#pragma once

#include "app/mMisc.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

class fNew : public cFixedDialog {
  Q_OBJECT

 public:
  // The loaded dialog; loads it when it was never loaded or was unloaded.
  static fNew& Get();
  // Unloads the dialog (at exit).
  static void Unload();

  // Cancel(): true when the dialog was closed by Cancel, Esc or its close box.
  // 1 icon when "Icon" is selected, else 2 cursor.
  int ResourceType() const;

  QGroupBox* fraType() const { return m_fraType; }
  QRadioButton* optType(int i) const { return m_optType[i]; }
  QPushButton* cmdOk() const { return m_cmdOk; }
  QPushButton* cmdCancel() const { return m_cmdCancel; }

 private:
  fNew();
  static QPointer<fNew>& Slot();

  QGroupBox* m_fraType = nullptr;
  QRadioButton* m_optType[2] = {};
  QPushButton* m_cmdOk = nullptr;
  QPushButton* m_cmdCancel = nullptr;
};
