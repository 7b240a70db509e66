// A self-drawn push button with sixteen looks: a caption and an optional
// picture and hover picture, the hot look while the pointer is over it, the
// pressed look while the left button or Space holds it, a two-state check-box
// mode and an access key. It draws every change into a persistent image of
// its own size and shows that image; rounded looks give the window a region.
#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

class QTimer;

#include "platform/Gdi.h"
#include "pushbutton/PictureObject.h"
#include "pushbutton/PropertyBag.h"

enum ButtonStyleKind {
  StyleStandard3D = 0,
  StyleThinRaised = 1,
  StyleRoundedLight = 2,
  StyleTwoToneGradient = 3,
  StyleGlossyLight = 4,
  StyleBlueFramed = 5,
  StyleDoubleFrame = 6,
  StyleGlossyOrange = 7,
  StylePaleBlueGradient = 8,
  StyleFlatHover = 9,
  StyleLightBlue = 10,
  StyleSunken3D = 11,
  StyleThinEdge = 12,
  StyleNavyFrame = 13,
  StylePixelSkin = 14,
  StyleGreyFrame = 15
};
enum PictureAlignKind {
  PicLeftEdge = 0,
  PicLeftOfCaption = 1,
  PicRightEdge = 2,
  PicRightOfCaption = 3,
  PicBehindCaption = 4,
  PicTopEdge = 5,
  PicAboveCaption = 6,
  PicBottomEdge = 7,
  PicBelowCaption = 8
};
enum CaptionAlignKind { CaptionLeft = 0, CaptionCenter = 1, CaptionRight = 2 };
enum PictureSizeKind { PicSizeOwn = 0, PicSize16 = 1, PicSize24 = 2, PicSize32 = 3 };
enum ButtonDrawState { StateNormal = 0, StateHot = 1, StatePressed = 2 };

class kavobutton : public QWidget {
  Q_OBJECT

 public:
  // A new control as a form places it: DisplayName is the host's name for it
  // (its first caption). In a form designer (UserMode false) the control
  // neither tracks the pointer nor the parent window's activation.
  explicit kavobutton(QWidget* parent = nullptr, const std::string& DisplayName = "kavobutton1", bool UserMode = true);
  ~kavobutton() override;

  uint32_t BackColor() const { return m_BackColor; }
  void SetBackColor(uint32_t New_BackColor);
  int ButtonStyle() const { return m_ButtonStyle; }
  void SetButtonStyle(int New_ButtonStyle);
  std::string Caption() const { return m_Caption; }
  void SetCaption(const std::string& New_Caption);
  int CaptionAlign() const { return m_CaptionAlign; }
  void SetCaptionAlign(int New_CaptionAlign);
  bool CheckBoxMode() const { return m_CheckBoxMode; }
  void SetCheckBoxMode(bool New_CheckBoxMode);
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool New_Enabled);
  QFont Font() const { return m_font; }
  void SetFont(const QFont& New_Font);
  uint32_t ForeColor() const { return m_ForeColor; }
  void SetForeColor(uint32_t New_ForeColor);
  bool HandPointer() const { return m_HandPointer; }
  void SetHandPointer(bool New_HandPointer);
  // The control's window.
  QWidget* hwnd() { return this; }
  uint32_t MaskColor() const { return m_MaskColor; }
  void SetMaskColor(uint32_t New_MaskColor);
  PictureRef MouseIcon() const { return m_mouseIcon; }
  void SetMouseIcon(const PictureRef& New_Icon);
  int MousePointer() const { return m_mousePointer; }
  void SetMousePointer(int New_Cursor);
  PictureRef Picture() const { return m_Picture; }
  void SetPicture(const PictureRef& New_Picture);
  int PictureAlign() const { return m_PictureAlign; }
  void SetPictureAlign(int New_PictureAlign);
  PictureRef PictureHover() const { return m_PictureHover; }
  void SetPictureHover(const PictureRef& New_PictureHover);
  int PictureSize() const { return m_PictureSize; }
  void SetPictureSize(int New_Size);
  bool ShowFocusRect() const { return m_ShowFocusRect; }
  void SetShowFocusRect(bool New_ShowFocusRect);
  bool UseMaskColor() const { return m_UseMaskColor; }
  void SetUseMaskColor(bool New_UseMaskColor);
  bool Value() const { return m_Value; }
  void SetValue(bool New_Value);

  // The control's about box.
  void About();

  // The designed properties: read when a form loads the control, written when
  // it saves it. Reading sets the fields as stored (no setter runs) and then
  // sizes, shapes and draws the control.
  void ReadProperties(const PropertyBag& PropBag);
  void WriteProperties(PropertyBag& PropBag) const;

  // The host's notification that the control's access key (or, for a host
  // that makes it its default or cancel button, Enter 13 or Esc 27) was pressed.
  void AccessKeyPress(int KeyAscii);
  // The host's ambient properties: whether it shows the control as its
  // default button, and the notification that one of them changed by name
  // ("DisplayAsDefault", "BackColor").
  void SetDisplayAsDefault(bool DisplayAsDefault);
  void AmbientChanged(const std::string& Name);

  // Read-outs for hosts and tests.
  const QImage& Surface() const { return m_surface; }
  int DrawState() const { return m_lState; }
  std::string AccessKey() const { return m_accessKey; }
  bool IsMouseInside() const { return m_bMouseInside; }
  bool IsParentActive() const { return m_bParentActive; }
  // A Space release waits to be told from a held key's repeat.
  bool SpaceReleaseWaiting() const;
  int PictureWidth() const { return m_lPicWidth; }
  // Where the last redraw put the picture's and the caption's top-left corners.
  QPoint PicturePos() const { return m_picPos; }
  QPoint CaptionPos() const { return m_captionPos; }

  // The colour helpers of the looks, exposed for their own checks.
  static uint32_t pvTranslateColor(uint32_t Color);
  static uint32_t pvLightenColor(uint32_t Color, float Factor);
  static uint32_t pvAverageColor(uint32_t ColorA, uint32_t ColorB);

 signals:
  void Click();
  void DblClick();
  void MouseEnter();
  void MouseLeave();
  void MouseMove(int Button, int Shift, float X, float Y);
  void MouseUp(int Button, int Shift, float X, float Y);
  void MouseDown(int Button, int Shift, float X, float Y);
  void KeyDown(int KeyCode, int Shift);
  void KeyUp(int KeyCode, int Shift);
  // A stored property changed (a form designer saves it).
  void PropertyChanged(const std::string& Name);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  // Events and state (kavobutton.cpp).
  void pvParseAccessKey();
  void pvMousePress(int Button, int Shift, float X, float Y);
  void pvResizeHandling();
  void pvApplyPointer();
  void pvCapture();
  void pvReleaseCapture();
  // Lets go of a held mouse button or space key and of the capture it took.
  void pvDropHold();
  bool pvPointerOver(QPointF pos) const;
  // The leave functions return false when a MouseLeave handler destroyed the
  // control meanwhile. RaiseLater leaves MouseLeave to a queued call.
  bool pvTrackLeave(bool pointerOver);
  void pvPointerEntered();
  bool pvPointerLeft(bool RaiseLater = false);
  bool pvRaiseLeave();
  bool pvRaisePendingLeave();
  void pvParentActivated(bool active);
  void pvStartTracking();
  // Raises Click; false when a handler destroyed the control meanwhile.
  bool pvRaiseClick();
  // The Space release: its handling waits a moment for X's repeated press
  // (see keyReleaseEvent). Finishing returns false when a handler destroyed
  // the control meanwhile.
  void pvSpaceReleased(int Shift);
  bool pvFinishSpaceRelease();
  static bool pvSettlesSpaceRelease(const QEvent& e);
  static bool pvSettlesLeave(const QEvent& e);
  uint32_t pvAmbientBackColor() const;
  QFont pvAmbientFont() const;

  // Drawing frame (kavobuttonDraw.cpp).
  void pvRedraw();
  void pvApplyStyleColors();
  void pvApplyRegion();
  void pvDrawCaptionAndPicture();
  void pvDrawPictureGrey(const PictureObject& Pic, int X, int Y, int Width, int Height);
  void pvRefreshSize();
  void pvSetSurfaceBackColor(uint32_t Color);
  void pvFillGradient(int X, int Y, int Width, int Height, uint32_t Color1, uint32_t Color2, int Direction);
  void pvFillBox(uint32_t Color, const platform::RECT& Rect);
  void pvDrawLine(int X1, int Y1, int X2, int Y2, uint32_t Color);
  void pvPutCornerPixels(uint32_t Color);
  void pvSetPixel(int X, int Y, uint32_t Color);
  void pvDrawEdge(const platform::RECT& Rect, unsigned Edge);
  void pvDrawFocusRect(const platform::RECT& Rect);
  // The frame of a rectangle as the looks name it: one-pixel outline inside it.
  void pvFrame(const platform::RECT& Rect, uint32_t Color);
  bool pvFocusOrDefault() const { return m_bHasFocus || m_bIsDefault; }
  // Whether the dotted focus rectangle belongs on the button now.
  bool pvShowsFocusRect() const { return m_bParentActive && m_ShowFocusRect && pvFocusOrDefault(); }
  bool pvChecked() const { return m_CheckBoxMode && m_Value; }

  // The looks (kavobuttonStyles.cpp) and the skins of style 14 (kavobuttonSkin.cpp).
  // What every look starts from: the size the redraw read, the client
  // rectangle and the resolved BackColor.
  struct LookFrame {
    int W, H;
    platform::RECT C;
    uint32_t B;
  };
  LookFrame pvBeginLook();
  void pvDrawStyleStandard(int State);
  void pvDrawStyle2(int State);
  void pvDrawStyle3(int State);
  void pvDrawStyle4(int State);
  void pvDrawStyle5(int State);
  void pvDrawStyle6(int State);
  void pvDrawStyle7(int State);
  void pvDrawStyle8(int State);
  void pvDrawStyle9(int State);
  void pvDrawStyle10(int State);
  void pvDrawStyle13(int State);
  void pvDrawStyle14(int State);
  void pvDrawStyle15(int State);
  void pvDrawSkin(int Skin);  // 0 normal, 1 hot, 2 pressed

  // Properties.
  uint32_t m_BackColor = 0;
  int m_ButtonStyle = 0;
  std::string m_Caption;
  int m_CaptionAlign = CaptionCenter;
  bool m_CheckBoxMode = false;
  bool m_Enabled = true;
  uint32_t m_ForeColor = 0;
  bool m_HandPointer = false;
  uint32_t m_MaskColor = 0xE0E0E0;
  PictureRef m_Picture, m_PictureHover;
  int m_PictureAlign = PicLeftOfCaption;
  int m_PictureSize = PicSizeOwn;
  bool m_ShowFocusRect = true;
  bool m_UseMaskColor = false;
  bool m_Value = false;

  // The drawing surface: its image, font, colours and pointer settings.
  QImage m_surface;
  QFont m_font;
  uint32_t m_surfaceBackColor = 0;
  int m_mousePointer = 0;
  PictureRef m_mouseIcon;

  // State.
  int m_lState = StateNormal;
  bool m_bMouseInside = false;
  bool m_bLeftDown = false;
  bool m_bSpaceDown = false;
  bool m_bHasFocus = false;
  bool m_bIsDefault = false;
  bool m_bParentActive = false;
  bool m_bTrackLeave = false;
  bool m_bUserMode = true;
  bool m_bGrabbed = false;
  int m_lWidth = 0, m_lHeight = 0;
  int m_iDownButton = 0, m_iDownShift = 0;
  float m_sngDownX = 0, m_sngDownY = 0;
  std::string m_accessKey;
  int m_shortcutId = 0;
  // The latest Space release: its timestamp and Shift, and the wait before
  // it is handled.
  quint64 m_spaceUpTime = 0;
  int m_spaceUpShift = 0;
  QTimer* m_spaceUpWait = nullptr;
  // A MouseLeave still to be raised for a leave the platform reported.
  bool m_bLeavePending = false;

  // Drawing fields.
  int m_lPicWidth = 0, m_lPicHeight = 0;
  platform::RECT m_rcCaptionFocus{};
  QPoint m_picPos, m_captionPos;
};
