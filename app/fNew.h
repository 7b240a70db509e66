// The new-document dialog: icon or cursor. OK and Cancel only hide it, so the
// next showing starts with the last choice; its close box unloads it, and the
// next Get() loads it afresh in its design state.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

class fNew : public QDialog {
  Q_OBJECT

 public:
  // The loaded dialog; loads it when it was never loaded or was unloaded.
  static fNew& Get();
  // Unloads the dialog (at exit).
  static void Unload();

  // True when the dialog was closed by Cancel, Esc or its close box.
  bool Cancel() const { return m_bCancel; }
  // 1 icon when "Icon" is selected, else 2 cursor.
  int ResourceType() const;

  QGroupBox* fraType() const { return m_fraType; }
  QRadioButton* optType(int i) const { return m_optType[i]; }
  QPushButton* cmdOk() const { return m_cmdOk; }
  QPushButton* cmdCancel() const { return m_cmdCancel; }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  fNew();
  void pvOk();

  QGroupBox* m_fraType = nullptr;
  QRadioButton* m_optType[2] = {};
  QPushButton* m_cmdOk = nullptr;
  QPushButton* m_cmdCancel = nullptr;
  bool m_bCancel = false;
  bool m_bUnloaded = false;
};
