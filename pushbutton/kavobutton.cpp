#include "pushbutton/kavobutton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/QtBridge.h"
#include "pushbutton/kavobuttonDefs.h"

using namespace kavo;

namespace {

constexpr int kLeftButton = 1;
constexpr int kAltShift = 4;
constexpr int kPointerDefault = 0;
constexpr int kPointerCustom = 99;
// How long a Space release waits for the press that would make it a held
// key's repeat. X sends that press at the same moment; it reaches the control
// about a millisecond later.
constexpr int kSpaceRepeatWaitMs = 20;

// The pointer kinds a form offers by number, as Qt shapes.
Qt::CursorShape PointerShape(int kind) {
  switch (kind) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

kavobutton::kavobutton(QWidget* parent, const std::string& DisplayName, bool UserMode)
    : QWidget(parent), m_bUserMode(UserMode) {
  setObjectName(QString::fromStdString(DisplayName));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(kMinSide, kMinSide);
  m_surfaceBackColor = pvTranslateColor(kSysButtonFace);
  m_font = QFont(QStringLiteral("Tahoma"), 8);
  m_spaceUpWait = new QTimer(this);
  m_spaceUpWait->setSingleShot(true);
  m_spaceUpWait->setTimerType(Qt::PreciseTimer);
  m_spaceUpWait->setInterval(kSpaceRepeatWaitMs);
  connect(m_spaceUpWait, &QTimer::timeout, this, [this] { pvFinishSpaceRelease(); });

  // A new control: the designed defaults, then the colours of style 0.
  m_ShowFocusRect = true;
  m_Enabled = true;
  m_ButtonStyle = StyleStandard3D;
  m_Caption = DisplayName;
  m_PictureAlign = PicLeftOfCaption;
  m_UseMaskColor = false;
  m_MaskColor = 0xE0E0E0;
  m_CaptionAlign = CaptionCenter;
  pvParseAccessKey();
  pvRefreshSize();
  pvApplyStyleColors();
  if (m_bUserMode) pvStartTracking();
  pvRedraw();
}

kavobutton::~kavobutton() {
  if (m_shortcutId) releaseShortcut(m_shortcutId);
  pvReleaseCapture();
}

// ---- Properties ----

void kavobutton::SetBackColor(uint32_t New_BackColor) {
  m_BackColor = New_BackColor;
  pvRedraw();
  emit PropertyChanged("BackColor");
}

void kavobutton::SetButtonStyle(int New_ButtonStyle) {
  m_ButtonStyle = New_ButtonStyle;
  pvApplyStyleColors();
  pvApplyRegion();
  pvRedraw();
  emit PropertyChanged("ButtonStyle");
}

void kavobutton::SetCaption(const std::string& New_Caption) {
  m_Caption = New_Caption;
  pvParseAccessKey();
  pvRedraw();
  emit PropertyChanged("Caption");
}

void kavobutton::SetCaptionAlign(int New_CaptionAlign) {
  m_CaptionAlign = New_CaptionAlign;
  pvRedraw();
  emit PropertyChanged("CaptionAlign");
}

void kavobutton::SetCheckBoxMode(bool New_CheckBoxMode) {
  m_CheckBoxMode = New_CheckBoxMode;
  if (!New_CheckBoxMode) m_lState = StateNormal;
  pvRedraw();
  emit PropertyChanged("Value");
  emit PropertyChanged("CheckBoxMode");
}

void kavobutton::SetEnabled(bool New_Enabled) {
  m_Enabled = New_Enabled;
  setEnabled(New_Enabled);
  pvRedraw();
  emit PropertyChanged("Enabled");
}

void kavobutton::SetFont(const QFont& New_Font) {
  m_font = New_Font;
  pvRedraw();
  emit PropertyChanged("Font");
}

void kavobutton::SetForeColor(uint32_t New_ForeColor) {
  m_ForeColor = New_ForeColor;
  pvResizeHandling();
  emit PropertyChanged("ForeColor");
}

void kavobutton::SetHandPointer(bool New_HandPointer) {
  m_HandPointer = New_HandPointer;
  emit PropertyChanged("HandPointer");
  pvApplyPointer();
}

void kavobutton::SetMaskColor(uint32_t New_MaskColor) {
  m_MaskColor = New_MaskColor;
  pvRedraw();
  emit PropertyChanged("MaskColor");
}

void kavobutton::SetMouseIcon(const PictureRef& New_Icon) {
  // A picture that cannot serve as a pointer leaves the pointer picture as it was.
  if (!New_Icon) m_mouseIcon = nullptr;
  else if ((New_Icon->Type == PicTypeBitmap || New_Icon->Type == PicTypeIcon) && !New_Icon->Image.isNull())
    m_mouseIcon = New_Icon;
  m_mousePointer = New_Icon ? kPointerCustom : kPointerDefault;
  pvApplyPointer();
  emit PropertyChanged("MouseIcon");
}

void kavobutton::SetMousePointer(int New_Cursor) {
  m_mousePointer = New_Cursor;
  pvApplyPointer();
  emit PropertyChanged("MousePointer");
}

void kavobutton::SetPicture(const PictureRef& New_Picture) {
  m_Picture = New_Picture;
  if (!New_Picture) {
    pvResizeHandling();
    return;
  }
  pvRedraw();
  emit PropertyChanged("Picture");
}

void kavobutton::SetPictureAlign(int New_PictureAlign) {
  m_PictureAlign = New_PictureAlign;
  if (m_Picture) pvRedraw();
  emit PropertyChanged("PictureAlign");
}

void kavobutton::SetPictureHover(const PictureRef& New_PictureHover) {
  if (!m_Picture) {
    m_Picture = New_PictureHover;
    emit PropertyChanged("Picture");
  }
  m_PictureHover = New_PictureHover;
  if (!New_PictureHover) {
    pvResizeHandling();
    return;
  }
  pvRedraw();
  emit PropertyChanged("PictureHover");
}

void kavobutton::SetPictureSize(int New_Size) {
  m_PictureSize = New_Size;
  pvRedraw();
  emit PropertyChanged("PictureSize");
}

void kavobutton::SetShowFocusRect(bool New_ShowFocusRect) {
  m_ShowFocusRect = New_ShowFocusRect;
  emit PropertyChanged("ShowFocusRect");
}

void kavobutton::SetUseMaskColor(bool New_UseMaskColor) {
  m_UseMaskColor = New_UseMaskColor;
  if (m_Picture) pvRedraw();
  emit PropertyChanged("UseMaskColor");
}

void kavobutton::SetValue(bool New_Value) {
  if (!m_CheckBoxMode) {
    // Outside check-box mode the button holds no value; it only shows normal.
    m_lState = StateNormal;
    pvRedraw();
    return;
  }
  m_Value = New_Value;
  if (!New_Value) m_lState = StateNormal;
  pvRedraw();
  emit PropertyChanged("Value");
}

void kavobutton::About() {
  platform::MsgBox(this, "KavoButton\r\nA Multistyle Button Control", platform::BoxInformation, "About");
}

// ---- Stored properties ----

void kavobutton::ReadProperties(const PropertyBag& PropBag) {
  // Fields are set as stored: a setter here would undo what the stored data
  // says (a checked value read before its check-box mode, for one).
  const int32_t face = int32_t(pvTranslateColor(kSysButtonFace));
  const int32_t text = int32_t(pvTranslateColor(kSysButtonText));
  m_ButtonStyle = PropBag.ReadProperty<int32_t>("ButtonStyle", 1);
  m_ShowFocusRect = PropBag.ReadProperty("ShowFocusRect", false);
  m_font = PropBag.ReadProperty("Font", pvAmbientFont());
  m_BackColor = uint32_t(PropBag.ReadProperty<int32_t>("BackColor", face));
  m_Enabled = PropBag.ReadProperty("Enabled", true);
  m_Caption = PropBag.ReadProperty<std::string>("Caption", "kavobutton");
  m_Value = PropBag.ReadProperty("Value", false);
  m_mousePointer = PropBag.ReadProperty<int32_t>("MousePointer", kPointerDefault);
  m_HandPointer = PropBag.ReadProperty("HandPointer", false);
  m_mouseIcon = PropBag.ReadProperty<PictureRef>("MouseIcon", nullptr);
  m_Picture = PropBag.ReadProperty<PictureRef>("Picture", nullptr);
  m_PictureHover = PropBag.ReadProperty<PictureRef>("PictureHover", nullptr);
  m_PictureSize = PropBag.ReadProperty<int32_t>("PictureSize", PicSizeOwn);
  m_MaskColor = uint32_t(PropBag.ReadProperty<int32_t>("MaskColor", 0xE0E0E0));
  m_UseMaskColor = PropBag.ReadProperty("UseMaskCOlor", false);
  m_CheckBoxMode = PropBag.ReadProperty("CheckBoxMode", false);
  m_PictureAlign = PropBag.ReadProperty<int32_t>("PictureAlign", PicLeftOfCaption);
  m_CaptionAlign = PropBag.ReadProperty<int32_t>("CaptionAlign", CaptionCenter);
  m_ForeColor = uint32_t(PropBag.ReadProperty<int32_t>("ForeColor", text));

  setEnabled(m_Enabled);
  pvParseAccessKey();
  pvRefreshSize();
  pvResizeHandling();
  pvApplyPointer();
  if (m_bUserMode) pvStartTracking();
}

void kavobutton::WriteProperties(PropertyBag& PropBag) const {
  const int32_t face = int32_t(pvTranslateColor(kSysButtonFace));
  const int32_t text = int32_t(pvTranslateColor(kSysButtonText));
  PropBag.WriteProperty<int32_t>("ButtonStyle", m_ButtonStyle, 1);
  PropBag.WriteProperty("ShowFocusRect", m_ShowFocusRect, false);
  PropBag.WriteProperty("Enabled", m_Enabled, true);
  PropBag.WriteProperty("Font", m_font, pvAmbientFont());
  PropBag.WriteProperty<int32_t>("BackColor", int32_t(m_BackColor), face);
  PropBag.WriteProperty<std::string>("Caption", m_Caption, "kavobutton1");
  PropBag.WriteProperty<int32_t>("ForeColor", int32_t(m_ForeColor), text);
  PropBag.WriteProperty("CheckBoxMode", m_CheckBoxMode, false);
  PropBag.WriteProperty("Value", m_Value, false);
  PropBag.WriteProperty<int32_t>("MousePointer", m_mousePointer, kPointerDefault);
  PropBag.WriteProperty("HandPointer", m_HandPointer, false);
  PropBag.WriteProperty<PictureRef>("MouseIcon", m_mouseIcon, nullptr);
  PropBag.WriteProperty<PictureRef>("Picture", m_Picture, nullptr);
  PropBag.WriteProperty<PictureRef>("PictureHover", m_PictureHover, nullptr);
  PropBag.WriteProperty<int32_t>("PictureAlign", m_PictureAlign, PicLeftOfCaption);
  PropBag.WriteProperty<int32_t>("pictureSize", m_PictureSize, PicSizeOwn);
  PropBag.WriteProperty("UseMaskCOlor", m_UseMaskColor, false);
  PropBag.WriteProperty<int32_t>("MaskColor", int32_t(m_MaskColor), 0xE0E0E0);
  PropBag.WriteProperty<int32_t>("CaptionAlign", m_CaptionAlign, CaptionCenter);
}

// ---- Access key ----

void kavobutton::pvParseAccessKey() {
  if (m_shortcutId) releaseShortcut(m_shortcutId);
  m_shortcutId = 0;
  m_accessKey.clear();
  const QString s = QString::fromStdString(m_Caption);
  if (s.size() < 2) return;
  const qsizetype p = s.indexOf(QLatin1Char('&'));
  if (p < 0 || p == s.size() - 1) return;
  QChar key;
  if (s[p + 1] != QLatin1Char('&')) {
    key = s[p + 1];
  } else {
    // A doubled ampersand shows one; only the next single one can mark a key.
    const qsizetype q = s.indexOf(QLatin1Char('&'), p + 2);
    if (q < 0 || q == s.size() - 1 || s[q + 1] == QLatin1Char('&')) return;
    key = s[q + 1];
  }
  const QString lower = QString(key).toLower();
  m_accessKey = lower.toStdString();
  const QKeySequence seq = QKeySequence::mnemonic(QStringLiteral("&") + lower);
  if (!seq.isEmpty()) m_shortcutId = grabShortcut(seq);
}

void kavobutton::AccessKeyPress(int KeyAscii) {
  if (SpaceReleaseWaiting() && !pvFinishSpaceRelease()) return;
  if (!m_Enabled) return;
  if (m_bSpaceDown) pvDropHold();
  if (m_CheckBoxMode) {
    if (KeyAscii == platform::VK_ESCAPE || KeyAscii == platform::VK_RETURN) return;
    m_Value = !m_Value;
    if (!m_Value) m_lState = StateNormal;
    pvRedraw();
  }
  // Pending paints and moves run first; one of them may end the control.
  QPointer<kavobutton> self(this);
  QCoreApplication::processEvents();
  if (!self) return;
  emit Click();
}

// ---- Ambient properties ----

void kavobutton::SetDisplayAsDefault(bool DisplayAsDefault) {
  if (m_bIsDefault == DisplayAsDefault) return;
  m_bIsDefault = DisplayAsDefault;
  AmbientChanged("DisplayAsDefault");
}

void kavobutton::AmbientChanged(const std::string& Name) {
  if (Name == "DisplayAsDefault" || Name == "BackColor") pvRedraw();
}

uint32_t kavobutton::pvAmbientBackColor() const {
  const QWidget* host = parentWidget();
  if (!host) return pvTranslateColor(kSysButtonFace);
  return platform::ColorRefOf(host->palette().color(host->backgroundRole()));
}

QFont kavobutton::pvAmbientFont() const {
  const QWidget* host = parentWidget();
  return host ? host->font() : QApplication::font();
}

// ---- Pointer, capture and tracking ----

void kavobutton::pvApplyPointer() {
  if (m_HandPointer && m_bUserMode) setCursor(Qt::PointingHandCursor);
  else if (m_mousePointer == kPointerCustom && m_mouseIcon) setCursor(QCursor(QPixmap::fromImage(m_mouseIcon->Image)));
  else if (m_mousePointer == kPointerDefault || m_mousePointer == kPointerCustom) unsetCursor();
  else setCursor(PointerShape(m_mousePointer));
}

void kavobutton::pvCapture() {
  if (!isVisible() || QWidget::mouseGrabber() == this) return;
  grabMouse();
  m_bGrabbed = true;
}

void kavobutton::pvReleaseCapture() {
  if (!m_bGrabbed) return;
  m_bGrabbed = false;
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

void kavobutton::pvDropHold() {
  m_bLeftDown = false;
  m_bSpaceDown = false;
  pvReleaseCapture();
}

bool kavobutton::pvPointerOver(QPointF pos) const {
  if (pos.x() < 0 || pos.y() < 0 || pos.x() >= width() || pos.y() >= height()) return false;
  const QRegion region = mask();
  return region.isEmpty() || region.contains(QPoint(int(std::floor(pos.x())), int(std::floor(pos.y()))));
}

void kavobutton::pvStartTracking() { m_bTrackLeave = true; }

bool kavobutton::pvTrackLeave(bool pointerOver) {
  // Asked for while the pointer is already outside, the leave comes at once,
  // so moves captured outside the control never leave the hot look behind.
  return !(m_bTrackLeave && !pointerOver) || pvPointerLeft();
}

void kavobutton::pvPointerEntered() {
  if (m_bMouseInside) return;
  m_bMouseInside = true;
  if (!m_bSpaceDown) m_lState = StateHot;
  pvRedraw();
  emit MouseEnter();
}

bool kavobutton::pvPointerLeft(bool RaiseLater) {
  m_bMouseInside = false;
  if (m_bSpaceDown) return true;
  if (m_Enabled) m_lState = StateNormal;
  pvRedraw();
  if (!RaiseLater) return pvRaiseLeave();
  m_bLeavePending = true;
  QMetaObject::invokeMethod(this, [this] { pvRaisePendingLeave(); }, Qt::QueuedConnection);
  return true;
}

bool kavobutton::pvRaiseLeave() {
  QPointer<kavobutton> self(this);
  emit MouseLeave();
  return !self.isNull();
}

bool kavobutton::pvRaisePendingLeave() {
  if (!m_bLeavePending) return true;
  m_bLeavePending = false;
  return pvRaiseLeave();
}

void kavobutton::pvParentActivated(bool active) {
  if (active) {
    m_bParentActive = true;
    m_lState = StateNormal;
    if (m_bIsDefault) pvRedraw();
    pvRedraw();
    return;
  }
  m_bHasFocus = false;
  m_bParentActive = false;
  m_lState = StateNormal;
  pvDropHold();
  pvRedraw();
}

bool kavobutton::pvRaiseClick() {
  QPointer<kavobutton> self(this);
  emit Click();
  return !self.isNull();
}

// ---- Notifications ----

bool kavobutton::pvSettlesSpaceRelease(const QEvent& e) {
  // Input that a waiting release must precede. Plain pointer moves may come
  // between a repeat's release and press without changing what either does;
  // key presses are sorted out by keyPressEvent itself.
  switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Shortcut: return true;
    default: return false;
  }
}

bool kavobutton::pvSettlesLeave(const QEvent& e) {
  // The pointer's next doings on the control come after its leave.
  switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Hide: return true;
    default: return false;
  }
}

bool kavobutton::event(QEvent* e) {
  if (m_bLeavePending && pvSettlesLeave(*e) && !pvRaisePendingLeave()) return true;
  if (SpaceReleaseWaiting() && pvSettlesSpaceRelease(*e) && !pvFinishSpaceRelease()) return true;
  switch (e->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (m_bTrackLeave) pvParentActivated(e->type() == QEvent::WindowActivate);
      break;
    case QEvent::Shortcut: {
      const QString key = QString::fromStdString(m_accessKey);
      AccessKeyPress(key.isEmpty() ? 0 : int(key[0].unicode()));
      return true;
    }
    default: break;
  }
  return QWidget::event(e);
}

void kavobutton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, m_surface);
}

void kavobutton::resizeEvent(QResizeEvent*) {
  pvApplyRegion();
  pvRedraw();
}

void kavobutton::pvResizeHandling() {
  if (width() < kMinSide || height() < kMinSide) resize(std::max(width(), kMinSide), std::max(height(), kMinSide));
  pvApplyRegion();
  pvRedraw();
}

void kavobutton::pvMousePress(int Button, int Shift, float X, float Y) {
  m_iDownButton = Button;
  m_iDownShift = Shift;
  m_sngDownX = X;
  m_sngDownY = Y;
  if (Button != kLeftButton) return;
  m_bHasFocus = true;
  m_bLeftDown = true;
  if (m_bMouseInside) m_lState = StatePressed;
  pvRedraw();
  emit MouseDown(Button, Shift, X, Y);
}

void kavobutton::mousePressEvent(QMouseEvent* e) {
  pvMousePress(platform::MouseButtonCode(int(e->button())), platform::ShiftStateCode(int(e->modifiers())),
               float(e->position().x()), float(e->position().y()));
}

void kavobutton::mouseMoveEvent(QMouseEvent* e) {
  const bool over = pvPointerOver(e->position());
  // Each MouseLeave handler may end the control; nothing of it is read after.
  QPointer<kavobutton> self(this);
  if (!over) {
    m_bMouseInside = false;
    emit MouseLeave();
    if (!self) return;
  }
  if (!pvTrackLeave(over)) return;
  if (m_bMouseInside) {
    if (m_bLeftDown) m_lState = StatePressed;
    else if (!m_bSpaceDown) m_lState = StateHot;
    pvRedraw();
  }
  emit MouseMove(platform::MouseButtonCode(int(e->buttons())), platform::ShiftStateCode(int(e->modifiers())),
                 float(e->position().x()), float(e->position().y()));
  // The entry is seen after the move's own handling, and only over the control.
  if (self && m_bTrackLeave && over) pvPointerEntered();
}

void kavobutton::mouseReleaseEvent(QMouseEvent* e) {
  const int button = platform::MouseButtonCode(int(e->button()));
  const int shift = platform::ShiftStateCode(int(e->modifiers()));
  const float x = float(e->position().x()), y = float(e->position().y());
  if (button == kLeftButton) {
    m_bLeftDown = false;
    pvReleaseCapture();
    // The look follows the pointer at once rather than at the next move.
    if (!m_bSpaceDown) m_lState = pvPointerOver(e->position()) && m_bMouseInside ? StateHot : StateNormal;
    const bool inside = x > 0 && x < width() && y > 0 && y < height();
    if (inside && m_CheckBoxMode) m_Value = !m_Value;
    pvRedraw();
    if (inside && !pvRaiseClick()) return;
  }
  emit MouseUp(button, shift, x, y);
}

void kavobutton::mouseDoubleClickEvent(QMouseEvent*) {
  if (m_iDownButton != kLeftButton) return;
  pvCapture();
  m_lState = StatePressed;
  pvRedraw();
  QPointer<kavobutton> self(this);
  pvMousePress(m_iDownButton, m_iDownShift, m_sngDownX, m_sngDownY);
  if (self) emit DblClick();
}

void kavobutton::keyPressEvent(QKeyEvent* e) {
  const int code = platform::VirtualKeyOf(*e);
  const int shift = platform::ShiftStateCode(int(e->modifiers()));
  // A held key repeats its press; only the first one flips or presses. A
  // press with the timestamp of the last release is X's repeat too: it
  // cancels the waiting release, or, when the release was handled already
  // (the wait ran out first), it still takes no second press.
  bool repeat = e->isAutoRepeat() && m_bSpaceDown;
  if (code == platform::VK_SPACE && e->timestamp() != 0 && e->timestamp() == m_spaceUpTime) {
    m_spaceUpWait->stop();
    repeat = true;
  } else if (SpaceReleaseWaiting() && !pvFinishSpaceRelease()) {
    return;
  }
  e->ignore();
  switch (code) {
    case platform::VK_RETURN:
      e->accept();
      if (!pvRaiseClick()) return;
      break;
    case platform::VK_SPACE:
      // Alt+Space belongs to the window.
      if (!m_bLeftDown && shift == kAltShift) return;
      e->accept();
      if (!m_bLeftDown) {
        if (!repeat) {
          m_bSpaceDown = true;
          if (m_CheckBoxMode) {
            m_Value = !m_Value;
          } else if (m_lState != StatePressed) {
            m_lState = StatePressed;
            pvRedraw();
          }
        }
      }
      pvCapture();
      break;
    case platform::VK_LEFT:
    case platform::VK_UP:
      e->accept();
      focusNextPrevChild(false);
      break;
    case platform::VK_RIGHT:
    case platform::VK_DOWN:
      e->accept();
      focusNextPrevChild(true);
      break;
    default: break;
  }
  emit KeyDown(code, shift);
}

void kavobutton::keyReleaseEvent(QKeyEvent* e) {
  const int code = platform::VirtualKeyOf(*e);
  if (code != platform::VK_SPACE || e->isAutoRepeat()) {
    e->ignore();
    return;
  }
  e->accept();
  // A held key reaches X clients as a release and a press with the same
  // timestamp at every repeat, and Qt flags the pair only when the press is
  // queued already, which it often is not. So the release waits a moment; a
  // press of its timestamp cancels it (keyPressEvent), and any other input
  // finishes it first (event).
  m_spaceUpTime = e->timestamp();
  m_spaceUpShift = platform::ShiftStateCode(int(e->modifiers()));
  m_spaceUpWait->start();
}

bool kavobutton::SpaceReleaseWaiting() const { return m_spaceUpWait && m_spaceUpWait->isActive(); }

bool kavobutton::pvFinishSpaceRelease() {
  m_spaceUpWait->stop();
  QPointer<kavobutton> self(this);
  pvSpaceReleased(m_spaceUpShift);
  return !self.isNull();
}

void kavobutton::pvSpaceReleased(int Shift) {
  const int code = platform::VK_SPACE;
  if (m_bSpaceDown) {
    if (m_bMouseInside && m_bLeftDown) {
      m_lState = StatePressed;
      pvRedraw();
    } else {
      m_lState = m_bMouseInside ? StateHot : StateNormal;
      pvRedraw();
      // Only a press this control took ends in a click.
      if (!pvRaiseClick()) return;
    }
    m_bLeftDown = false;
  }
  m_bSpaceDown = false;
  if (!m_bLeftDown) pvReleaseCapture();
  emit KeyUp(code, Shift);
}

void kavobutton::focusInEvent(QFocusEvent* e) {
  m_bHasFocus = true;
  if (m_bMouseInside) m_lState = StateHot;
  else if (!m_bLeftDown) m_lState = StateNormal;
  // Redrawn so that a control reached by Tab shows its focus marks.
  pvRedraw();
  QWidget::focusInEvent(e);
}

void kavobutton::focusOutEvent(QFocusEvent* e) {
  m_bHasFocus = false;
  pvDropHold();
  m_lState = m_bParentActive && m_bMouseInside ? StateHot : StateNormal;
  pvRedraw();
  if (m_bIsDefault) pvRedraw();
  QWidget::focusOutEvent(e);
}

void kavobutton::leaveEvent(QEvent* e) {
  // A release outside the control ends its capture and brings a leave for a
  // pointer that has left already; that one raises nothing more. The platform
  // tells of a leave from within its own enter and leave dispatch, which reads
  // the control again afterwards: MouseLeave, whose handler may end the
  // control, is raised once that dispatch is over.
  if (m_bTrackLeave && m_bMouseInside) pvPointerLeft(true);
  QWidget::leaveEvent(e);
}

void kavobutton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) {
    // A disabled control holds nothing down and shows no hot or pressed look.
    m_lState = StateNormal;
    pvDropHold();
    pvRedraw();
  } else if (e->type() == QEvent::PaletteChange) {
    // The container's colour came with it: the looks that show it take it over.
    AmbientChanged("BackColor");
  }
  QWidget::changeEvent(e);
}

void kavobutton::hideEvent(QHideEvent* e) {
  pvReleaseCapture();
  QWidget::hideEvent(e);
}
