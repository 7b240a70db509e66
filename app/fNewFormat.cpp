/*
 * Builds the new-format dialog from two tables of option captions and positions, each with a
 * parallel table of values, and reads the choice back. The checked depth option's index selects
 * its bit count. The checked size option's index selects its side length, or the custom boxes'
 * values for the fifth size. pvSizeClick keeps the custom boxes enabled only while that option is
 * checked, and SetDialogMode narrows the sizes for a cursor.
 */
#include "app/fNewFormat.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app/mMisc.h"
#include "widgets/ucUpDownBox.h"

namespace {

struct OptionPlace {
  const char* caption;
  int left, top, width, height;
};

constexpr OptionPlace kDepths[5] = {
    {"黑白模式", 13, 21, 97, 19}, {"16色", 13, 42, 97, 19},   {"256色", 13, 63, 97, 19},
    {"真彩", 106, 21, 97, 19},    {"ARGB 色", 106, 42, 97, 19},
};
// Parallel to kDepths: option 3 gives 24 bits.
constexpr int kDepthBits[5] = {1, 4, 8, 24, 32};

constexpr OptionPlace kSizes[5] = {
    {"&16 x 16", 13, 23, 83, 15}, {"&24 x 24", 13, 43, 83, 15}, {"&32 x 32", 13, 64, 83, 15},
    {"&48 x 48", 13, 84, 83, 15}, {"自定义:", 86, 23, 62, 15},
};
// Only four entries: the custom option (index 4) is answered from the boxes before this table is
// read.
constexpr int kSizePixels[4] = {16, 24, 32, 48};
constexpr int kCustomSize = 4;
// An index into kSizes and kSizePixels: kSizePixels[2] is 32, the only size a cursor gets.
constexpr int kCursorSize = 2;

QRadioButton* MakeOption(const OptionPlace& p, QWidget* frame) {
  auto* option = new QRadioButton(QString::fromUtf8(p.caption), frame);
  option->setGeometry(p.left, p.top, p.width, p.height);
  return option;
}

}  // namespace

fNewFormat::fNewFormat() : cLoadedDialog("新建图像格式", 263, 262) {
  m_fraColorDepth = new QGroupBox("颜色深度", this);
  m_fraColorDepth->setGeometry(9, 10, 245, 91);
  for (int i = 0; i < 5; ++i) m_optBPP[i] = MakeOption(kDepths[i], m_fraColorDepth);
  m_optBPP[2]->setChecked(true);

  m_fraSize = new QGroupBox("大小", this);
  m_fraSize->setGeometry(9, 107, 245, 110);
  for (int i = 0; i < 5; ++i) {
    m_optSize[i] = MakeOption(kSizes[i], m_fraSize);
    connect(m_optSize[i], &QRadioButton::clicked, this, [this, i] { pvSizeClick(i); });
  }
  m_optSize[3]->setChecked(true);

  m_lblWidth = new QLabel("宽度", m_fraSize);
  m_lblWidth->setGeometry(151, 23, 41, 17);
  m_ucWidth = new ucUpDownBox(m_fraSize);
  m_ucWidth->setGeometry(186, 19, 47, 21);
  m_lblHeight = new QLabel("高度", m_fraSize);
  m_lblHeight->setGeometry(151, 47, 41, 17);
  m_ucHeight = new ucUpDownBox(m_fraSize);
  m_ucHeight->setGeometry(186, 43, 47, 21);
  for (ucUpDownBox* box : {m_ucWidth, m_ucHeight}) {
    box->SetFont(font());
    box->SetMin(1);
    box->SetMax(64);
    box->SetValue(64);
  }
  // Disabled to match the 48 x 48 option that is checked by default above.
  for (QWidget* w : {static_cast<QWidget*>(m_lblWidth), static_cast<QWidget*>(m_ucWidth),
                     static_cast<QWidget*>(m_lblHeight), static_cast<QWidget*>(m_ucHeight)})
    w->setEnabled(false);

  m_cmdOk = MakeDialogButton(*this, "确定", 108, 225);
  m_cmdCancel = MakeDialogButton(*this, "取消", 184, 225);
  m_cmdOk->setDefault(true);
  connect(m_cmdOk, &QPushButton::clicked, this, &fNewFormat::OkClick);
  connect(m_cmdCancel, &QPushButton::clicked, this, &fNewFormat::reject);
}

void fNewFormat::SetDialogMode(int ResourceType) {
  if (ResourceType == 1) {
    for (QRadioButton* option : m_optSize) option->setEnabled(true);
  } else if (ResourceType == 2) {
    // Formats added to a cursor are always 32 x 32.
    for (int i = 0; i < 5; ++i) m_optSize[i]->setEnabled(i == kCursorSize);
    m_optSize[kCursorSize]->setChecked(true);
    // setChecked does not emit clicked, so the boxes are brought in line here by hand. Without
    // this call, a custom size chosen earlier would leave them enabled.
    pvSizeClick(kCursorSize);
  }
}

void fNewFormat::pvSizeClick(int Index) {
  // The checked state decides, not Index, so any call brings the boxes in line.
  const bool custom = m_optSize[kCustomSize]->isChecked();
  m_lblWidth->setEnabled(custom);
  m_ucWidth->SetEnabled(custom);
  m_lblHeight->setEnabled(custom);
  m_ucHeight->SetEnabled(custom);
  if (Index == kCustomSize) m_ucWidth->setFocus();
}

int fNewFormat::pvSelectedSize() const {
  for (int i = 0; i < 5; ++i)
    if (m_optSize[i]->isChecked()) return i;
  return -1;
}

int fNewFormat::NewWidth() const {
  const int i = pvSelectedSize();
  if (i < 0) return 0;
  // Option 1 gives kSizePixels[1], which is 24; the custom option gives the width box's value,
  // from 1 to 64.
  return i == kCustomSize ? m_ucWidth->Value() : kSizePixels[i];
}

int fNewFormat::NewHeight() const {
  const int i = pvSelectedSize();
  if (i < 0) return 0;
  return i == kCustomSize ? m_ucHeight->Value() : kSizePixels[i];
}

int fNewFormat::NewBPP() const {
  for (int i = 0; i < 5; ++i)
    if (m_optBPP[i]->isChecked()) return kDepthBits[i];
  return 0;
}
