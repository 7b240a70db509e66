#include "widgets/ucUpDownBox.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "platform/Gdi.h"
#include "platform/NumericText.h"
#include "platform/Rounding.h"
#include "platform/SysColor.h"

using namespace platform;

namespace {

bool TextValue(const QString& text, double& v) { return ParseNumber(text.toStdString(), v); }

}  // namespace

ucUpDownBox::ucUpDownBox(QWidget* parent) : QFrame(parent) {
  m_txtValue = new QLineEdit(this);
  m_txtValue->setFrame(false);
  m_txtValue->installEventFilter(this);
  // Hosts give the box the focus; the text takes it.
  setFocusProxy(m_txtValue);
  // The bar runs from -1 to 1; its up arrow lowers Qt's value, so the step is the negated value.
  m_ucBar = new QScrollBar(Qt::Vertical, this);
  m_ucBar->setRange(-1, 1);
  m_ucBar->setSingleStep(1);
  m_ucBar->setPageStep(1);
  m_ucBar->setValue(0);
  m_ucBar->setFocusPolicy(Qt::NoFocus);
  m_barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_ucBar);
  if (m_barWidth <= 0) m_barWidth = 17;

  SetBorderStyle(1);
  SetBackColor(0x80000005u);
  SetForeColor(0x80000008u);
  SetFont(parent ? parent->font() : QApplication::font());
  SetAlignment(0);

  connect(m_txtValue, &QLineEdit::textChanged, this, [this] { pvTextChange(); });
  connect(m_ucBar, &QScrollBar::valueChanged, this, [this] { pvSpin(); });
  m_txtValue->setText(QString::number(m_min));
}

void ucUpDownBox::SetAlignment(int New_Alignment) {
  m_alignment = New_Alignment;
  Qt::Alignment a = Qt::AlignLeft;
  if (New_Alignment == 1) a = Qt::AlignRight;
  else if (New_Alignment == 2) a = Qt::AlignHCenter;
  m_txtValue->setAlignment(a | Qt::AlignVCenter);
}

void ucUpDownBox::pvApplyColors() {
  // From the editor's scheme, not the desktop's theme.
  QPalette own = SchemePalette();
  own.setColor(QPalette::Window, SysQColorOf(m_backColor));
  setPalette(own);
  setAutoFillBackground(true);
  QPalette text = SchemePalette();
  text.setColor(QPalette::Base, SysQColorOf(m_backColor));
  // A disabled box keeps the scheme's grey text, so it reads as disabled.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    text.setColor(g, QPalette::Text, SysQColorOf(m_foreColor));
  m_txtValue->setPalette(text);
}

void ucUpDownBox::SetBackColor(uint32_t New_BackColor) {
  m_backColor = New_BackColor;
  pvApplyColors();
}

void ucUpDownBox::SetForeColor(uint32_t New_ForeColor) {
  m_foreColor = New_ForeColor;
  pvApplyColors();
}

void ucUpDownBox::SetBorderStyle(int New_BorderStyle) {
  m_borderStyle = New_BorderStyle;
  if (New_BorderStyle == 1) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
  pvLayout();
}

void ucUpDownBox::SetEnabled(bool New_Enabled) {
  m_txtValue->setEnabled(New_Enabled);
  m_ucBar->setEnabled(New_Enabled);
  setEnabled(New_Enabled);
}

QFont ucUpDownBox::Font() const { return m_txtValue->font(); }

void ucUpDownBox::SetFont(const QFont& New_Font) {
  m_txtValue->setFont(New_Font);
  setFont(New_Font);
  pvLayout();
}

void ucUpDownBox::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  pvLayout();
}

void ucUpDownBox::pvLayout() {
  if (m_layingOut || !m_txtValue) return;
  m_layingOut = true;
  const int frame = frameWidth();
  int clientW = width() - 2 * frame;
  // Never narrower than the two halves the bar needs; always one text line high.
  if (2 * m_barWidth > clientW) clientW = 2 * m_barWidth;
  const int clientH = QFontMetrics(font()).height() + 4;
  setMinimumWidth(2 * m_barWidth + 2 * frame);
  setFixedHeight(clientH + 2 * frame);
  if (width() != clientW + 2 * frame) resize(clientW + 2 * frame, clientH + 2 * frame);
  const int textW = clientW - m_barWidth - 1;
  m_txtValue->setGeometry(frame + 1, frame + 2, textW, clientH - 2);
  m_ucBar->setGeometry(frame + textW + 1, frame, m_barWidth, clientH);
  m_layingOut = false;
}

bool ucUpDownBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_txtValue) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        pvSetStep(k->key() == Qt::Key_Up ? 1 : -1);
        return true;
      }
      // Keys that do not type a character (arrows, Delete, Tab...) pass.
      const QString t = k->text();
      // Delete edits the text like the arrows move the caret, though some
      // platforms give it the character U+007F.
      const bool navigation = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
                              k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                              k->key() == Qt::Key_Escape || k->key() == Qt::Key_Delete;
      if (!t.isEmpty() && !navigation) {
        const QChar c = t.at(0);
        const bool allowed = t.size() == 1 && ((c >= u'0' && c <= u'9') || c == u'-' || c == u'\b' ||
                                               k->key() == Qt::Key_Backspace);
        if (!allowed) return true;
      }
    } else if (e->type() == QEvent::FocusIn) {
      // Select after the line edit's own focus handling has placed the caret.
      QMetaObject::invokeMethod(m_txtValue, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
  }
  return QFrame::eventFilter(watched, e);
}

void ucUpDownBox::pvTextChange() {
  // With Min above Max the bounds meet at Min, so that a clamp never bounces between them.
  const int lo = m_min, hi = std::max(m_min, m_max);
  double v = 0;
  if (!TextValue(m_txtValue->text(), v)) {
    m_txtValue->setText(QString::number(lo));
    m_txtValue->selectAll();
    return;
  }
  if (v < lo) {
    m_txtValue->setText(QString::number(lo));
    m_txtValue->selectAll();
  } else if (v > hi) {
    m_txtValue->setText(QString::number(hi));
    m_txtValue->deselect();
    m_txtValue->setCursorPosition(int(m_txtValue->text().size()));
  }
  emit Change();
}

int ucUpDownBox::Value() const {
  double v = 0;
  if (!TextValue(m_txtValue->text(), v)) return m_min;
  return RoundEven(v);
}

void ucUpDownBox::SetValue(int New_Value) {
  int v = std::max(New_Value, m_min);
  v = std::min(v, m_max);
  m_txtValue->setText(QString::number(v));
}

int ucUpDownBox::pvStep() const { return -m_ucBar->value(); }

void ucUpDownBox::pvSetStep(int step) { m_ucBar->setValue(-step); }

void ucUpDownBox::pvSpin() {
  const int step = pvStep();
  if (step == 0) return;
  const int v = Value();
  if (step > 0) {
    if (v < m_max) m_txtValue->setText(QString::number(int64_t(v) + 1));
  } else {
    if (v > m_min) m_txtValue->setText(QString::number(int64_t(v) - 1));
  }
  m_txtValue->selectAll();
  pvSetStep(0);
}
