#include "app/fNew.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app/mMisc.h"

namespace {
QPointer<fNew>& Loaded() {
  static QPointer<fNew> dialog;
  return dialog;
}
}  // namespace

fNew& fNew::Get() {
  QPointer<fNew>& d = Loaded();
  if (d && d->m_bUnloaded) delete d.data();
  if (!d) d = new fNew();
  return *d;
}

void fNew::Unload() { delete Loaded().data(); }

fNew::fNew() {
  SetFixedDialogFrame(*this, "新建资源", 206, 88);

  m_fraType = new QGroupBox("文件类型", this);
  m_fraType->setGeometry(9, 10, 102, 64);
  m_optType[0] = new QRadioButton("Icon", m_fraType);
  m_optType[0]->setGeometry(13, 19, 78, 16);
  m_optType[1] = new QRadioButton("Cursor", m_fraType);
  m_optType[1]->setGeometry(13, 39, 78, 16);
  m_optType[0]->setChecked(true);

  m_cmdOk = MakeDialogButton(*this, "确定", 126, 16);
  m_cmdCancel = MakeDialogButton(*this, "取消", 126, 48);
  m_cmdOk->setDefault(true);
  connect(m_cmdOk, &QPushButton::clicked, this, &fNew::pvOk);
  connect(m_cmdCancel, &QPushButton::clicked, this, &fNew::reject);
}

int fNew::ResourceType() const { return m_optType[0]->isChecked() ? 1 : 2; }

void fNew::pvOk() {
  m_bCancel = false;
  accept();
}

void fNew::reject() {
  m_bCancel = true;
  QDialog::reject();
}

void fNew::closeEvent(QCloseEvent* e) {
  // The close box cancels like the button, then unloads rather than hides.
  reject();
  m_bUnloaded = true;
  e->accept();
}
