// An owner-drawn toolbar built at run time from one strip of button pictures
// and a format string: push, check and option buttons with separators, drawn
// flat, thin or 3D, with a hot button under the pointer and a tooltip each.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QBrush>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/Gdi.h"
#include "platform/ImageList.h"
#include "platform/Picture.h"

enum ToolbarButtonKind { ButtonKindPlain = 0, ButtonKindCheck = 1, ButtonKindOption = 2 };
enum ToolbarButtonState { ButtonStateSunken = -1, ButtonStateFlat = 0, ButtonStateRaised = 1 };
enum ToolbarStyle { BarStyle3D = 0, BarStyleThin = 1, BarStyleFlat = 2 };
enum ToolbarOrientation { BarHorizontal = 0, BarVertical = 1 };

struct ToolbarButton {
  int Kind = ButtonKindPlain;
  int State = ButtonStateFlat;
  bool Enabled = true;
  bool Checked = false;
  bool Hot = false;                // the last update said the pointer was inside
  platform::RECT Separator{};      // drawn after this button; empty when none follows
};

class ucToolbar : public QWidget {
  Q_OBJECT

 public:
  // The designed settings of the host form are the constructor's arguments.
  explicit ucToolbar(QWidget* parent = nullptr, bool Enabled = true, int BarOrientation = BarHorizontal,
                     int BarStyle = BarStyle3D, bool BarEdge = false);
  ~ucToolbar() override;

  void Refresh();
  // Cuts the picture into ImageWidth x ImageHeight images keyed by MaskColor
  // (system colour values allowed) and adds one button per "B", "C" or "O" of
  // FormatMask ("|" a separator; empty: one plain button per image). True when
  // at least one button was built.
  bool BuildToolbar(const platform::Picture& Image, uint32_t MaskColor, int ImageWidth, int ImageHeight,
                    const std::string& FormatMask = std::string());
  void SetTooltips(const std::string& TooltipsList);
  // Index is the 0-based position in the tooltip list (button Index + 1).
  void SetTooltip(int Index, const std::string& Tooltip);
  std::string GetTooltip(int Index) const;
  void EnableButton(int Index, bool Enable);
  bool IsButtonEnabled(int Index) const;
  bool IsButtonChecked(int Index) const;
  void CheckButton(int Index, bool Check);

  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool New_Enabled);
  int BarStyle() const { return m_barStyle; }
  int BarOrientation() const { return m_barOrientation; }
  bool BarEdge() const { return m_barEdge; }
  void SetBarEdge(bool New_BarEdge);
  int ButtonsCount() const { return m_count; }

  // Read-outs of one button (1 to ButtonsCount) for hosts that place popups.
  const ToolbarButton& Button(int Index) const { return m_buttons[size_t(Index - 1)]; }
  platform::RECT ButtonRect(int Index) const { return m_rects[size_t(Index - 1)]; }
  int HotButton() const { return m_hot; }
  // The tooltip shown at a point of the control ("" for none).
  std::string TooltipAt(QPoint pos) const;

  // The hover timer's tick, also callable directly.
  void HoverTick();
  bool HoverTimerActive() const { return m_timer.isActive(); }
  // Answers "is the pointer still over this bar?" for the hover timer; the
  // default asks the application which widget lies under the pointer.
  void SetPointerOverBarProbe(std::function<bool()> probe) { m_probe = std::move(probe); }

 signals:
  void ButtonClick(int Index, int x1, int y1, int x2, int y2);
  void ButtonCheck(int Index, int x1, int y1, int x2, int y2);
  void MouseDown(int Index, int MouseButton, int x1, int y1, int x2, int y2);
  void MouseUp(int Index, int MouseButton, int x1, int y1, int x2, int y2);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;
  QSize sizeHint() const override;

 private:
  enum class Action { Press, Move, Release };

  void pvUpdateButton(int i, bool inside, int button, Action action);
  void pvReleaseGroup(int i);
  void pvDrawButton(QPainter& p, int i);
  void pvRedrawButton(int i);
  void pvRedrawAll();
  void pvEnsureBuffer();
  void pvPlaceTip(int i);
  bool pvOnTip(QPointF pos) const;
  QPoint pvTipToControl(QPointF pos) const;
  void pvTipPress(QPoint pt, int button);
  void pvTipMove(QPoint pt, int button);
  void pvTipRelease(QPoint pt, int button);
  void pvRaise(void (ucToolbar::*signal)(int, int, int, int, int), int i);

  std::unique_ptr<platform::ImageList> m_images;
  int m_imageWidth = 0, m_imageHeight = 0;
  int m_bw = 0, m_bh = 0;
  int m_count = 0;
  int m_hot = 0;
  std::vector<ToolbarButton> m_buttons;
  std::vector<platform::RECT> m_rects, m_inner;
  platform::RECT m_bar{};
  std::vector<std::string> m_tooltips;
  QBrush m_checker;
  int m_barStyle = BarStyle3D;
  int m_barOrientation = BarHorizontal;
  bool m_barEdge = false;
  QSize m_builtSize;

  // The tip label over the hot button: it takes the mouse events there (and
  // keeps them from a press to the release) and carries the tooltip.
  platform::RECT m_tip{};
  std::string m_tipText;
  bool m_tipGrab = false;

  QTimer m_timer;
  std::function<bool()> m_probe;
  QImage m_buffer;
};
