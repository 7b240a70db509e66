// An integer entry box: a borderless text box with a small vertical scroll
// bar at its right used as spin buttons. Typing takes digits, "-" and
// Backspace; the number is kept within Min and Max as the user types.
#pragma once

#include <QFont>
#include <QFrame>
#include <cstdint>

class QLineEdit;
class QScrollBar;

class ucUpDownBox : public QFrame {
  Q_OBJECT

 public:
  explicit ucUpDownBox(QWidget* parent = nullptr);

  int Alignment() const { return m_alignment; }
  void SetAlignment(int New_Alignment);
  uint32_t BackColor() const { return m_backColor; }
  void SetBackColor(uint32_t New_BackColor);
  int BorderStyle() const { return m_borderStyle; }
  void SetBorderStyle(int New_BorderStyle);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool New_Enabled);
  QFont Font() const;
  void SetFont(const QFont& New_Font);
  uint32_t ForeColor() const { return m_foreColor; }
  void SetForeColor(uint32_t New_ForeColor);
  int Max() const { return m_max; }
  void SetMax(int New_Max) { m_max = New_Max; }
  int Min() const { return m_min; }
  void SetMin(int New_Min) { m_min = New_Min; }
  int Value() const;
  void SetValue(int New_Value);

  // The children, for hosts that place focus and for tests.
  QLineEdit* txtValue() const { return m_txtValue; }
  QScrollBar* ucBar() const { return m_ucBar; }

 signals:
  void Change();

 protected:
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void pvLayout();
  void pvTextChange();
  void pvSpin();
  // +1 for the up arrow, -1 for the down arrow, 0 at rest.
  int pvStep() const;
  void pvSetStep(int step);
  void pvApplyColors();

  QLineEdit* m_txtValue = nullptr;
  QScrollBar* m_ucBar = nullptr;
  int m_barWidth = 17;
  int m_alignment = 0;
  uint32_t m_backColor = 0x80000005u;
  uint32_t m_foreColor = 0x80000008u;
  int m_borderStyle = 1;
  int m_min = 0;
  int m_max = 100;
  bool m_layingOut = false;
};
