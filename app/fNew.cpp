/*
 * Builds the new-document dialog: Icon and Cursor options in one group box, with Icon checked at
 * load, and OK wired to OkClick and Cancel to reject. ResourceType maps the checked option to 1 or
 * 2.
 */
#include "app/fNew.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

fNew::fNew() : cLoadedDialog("新建资源", 206, 88) {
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
  connect(m_cmdOk, &QPushButton::clicked, this, &fNew::OkClick);
  connect(m_cmdCancel, &QPushButton::clicked, this, &fNew::reject);
}

int fNew::ResourceType() const { return m_optType[0]->isChecked() ? 1 : 2; }
