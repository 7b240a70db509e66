// The zoomable preview of a 32-bit picture with alpha over a grey-and-white
// checkerboard: shrunk to fit the control, or enlarged by a whole-number zoom
// and panned by dragging. Mouse positions reach the host in picture pixels.
#pragma once

#include <QCursor>
#include <QFrame>
#include <cstdint>
#include <optional>

#include "imaging/cDIB.h"
#include "imaging/cTile.h"

enum Canvas32WorkMode { WorkModeScroll = 0, WorkModeColorSelector = 1 };

class ucCanvas32 : public QFrame {
  Q_OBJECT

 public:
  explicit ucCanvas32(QWidget* parent = nullptr, uint32_t BackColor = 0x8000000Cu, bool Enabled = true);

  // The picture shown; the host creates and fills it, then calls Resize and Repaint.
  cDIB DIB;

  void Repaint();
  // Lays out for the current picture, Zoom and FitMode; does not paint.
  void Resize();

  uint32_t BackColor() const { return m_backColor; }
  void SetBackColor(uint32_t New_BackColor);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool New_Enabled) { setEnabled(New_Enabled); }
  bool FitMode() const { return m_fitMode; }
  void SetFitMode(bool New_FitMode) { m_fitMode = New_FitMode; }
  std::optional<QCursor> UserIcon() const { return m_userIcon; }
  void SetUserIcon(const QCursor& New_UserIcon);
  int WorkMode() const { return m_workMode; }
  void SetWorkMode(int New_WorkMode);
  int Zoom() const { return m_zoom; }
  void SetZoom(int New_Zoom) { m_zoom = New_Zoom < 1 ? 1 : New_Zoom; }
  // The client area, inside any border the host gives the control.
  int CanvasWidth() const { return contentsRect().width(); }
  int CanvasHeight() const { return contentsRect().height(); }
  QWidget* hwnd() { return this; }

  // The layout in force: shown size, centring offsets, scroll maxima and positions.
  struct LayoutValues {
    int vw = 0, vh = 0, ox = 0, oy = 0, mx = 0, my = 0, sx = 0, sy = 0;
  };
  LayoutValues Layout() const { return m_layout; }
  // A client point in picture pixels (may lie outside the picture; 0 without one).
  QPoint ImagePoint(int x, int y) const;

 signals:
  void MouseDown(int& Button, int& Shift, int& X, int& Y);
  void MouseMove(int& Button, int& Shift, int& X, int& Y);
  void MouseUp(int& Button, int& Shift, int& X, int& Y);
  void KeyDown(int& KeyCode, int& Shift);
  void KeyUp(int& KeyCode, int& Shift);
  void Scroll();
  void Resized();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  bool pvHasPicture() const { return DIB.hDIB() != nullptr; }
  void pvRender();
  void pvUpdateCursor();
  // A widget position as a client pixel, rounded.
  QPoint pvClientPoint(QPointF pos) const;

  cDIB m_buffer;
  cTile m_checker;
  uint32_t m_backColor;
  bool m_fitMode = false;
  int m_workMode = WorkModeScroll;
  int m_zoom = 1;
  std::optional<QCursor> m_userIcon;
  LayoutValues m_layout;
  float m_prevSx = 0, m_prevSy = 0, m_prevMx = 0, m_prevMy = 0;
  bool m_dragging = false;
  int m_lastX = 0, m_lastY = 0;
};
