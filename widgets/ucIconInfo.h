// The main window's status bar: four sunken text panels (the file name,
// compacted to fit, then three information panels) and a size grip that
// resizes the window from its bottom-right corner.
#pragma once

#include <string>

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "platform/Gdi.h"

class ucIconInfo : public QWidget {
  Q_OBJECT

 public:
  explicit ucIconInfo(QWidget* parent = nullptr);

  void Refresh();

  const std::string& TextFile() const { return m_textFile; }
  void SetTextFile(const std::string& New_TextFile) { m_textFile = New_TextFile; }
  const std::string& TextInfo1() const { return m_textInfo1; }
  void SetTextInfo1(const std::string& New_TextInfo1) { m_textInfo1 = New_TextInfo1; }
  const std::string& TextInfo2() const { return m_textInfo2; }
  void SetTextInfo2(const std::string& New_TextInfo2) { m_textInfo2 = New_TextInfo2; }
  const std::string& TextInfo3() const { return m_textInfo3; }
  void SetTextInfo3(const std::string& New_TextInfo3) { m_textInfo3 = New_TextInfo3; }

  // The width the file name is compacted to: panel 1's text width.
  int pvTextFileWidth() const { return m_text[0].right - m_text[0].left; }

  // Layout read-outs: panel k (1 to 4), its text rectangle, the grip.
  platform::RECT PanelRect(int k) const { return m_panel[k - 1]; }
  platform::RECT TextRect(int k) const { return m_text[k - 1]; }
  platform::RECT GripRect() const { return m_grip; }
  // The file name as the last Refresh drew it.
  const std::string& DrawnTextFile() const { return m_drawnFile; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  QSize sizeHint() const override;

 private:
  void pvLayout();
  bool pvOnGrip(QPointF pos) const;

  std::string m_textFile, m_textInfo1, m_textInfo2, m_textInfo3, m_drawnFile;
  platform::RECT m_bar{}, m_grip{};
  platform::RECT m_panel[4]{}, m_text[4]{};
  QImage m_buffer;

  // A grip drag that the window system would not take over: the window's
  // size at the press and the pointer's global position then.
  bool m_dragging = false;
  QPoint m_dragStart;
  QSize m_dragSize;
  QPointer<QObject> m_watched;
};
