#include "app/fCapture.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/cDIB.h"
#include "platform/FocusRect.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/QtBridge.h"
#include "platform/ScreenGrab.h"
#include "widgets/ucUpDownBox.h"

namespace {

// The longest wait for the window system to take the editor's windows off
// the screen, and the time the windows beneath then get to draw themselves.
constexpr int kUnmapWaitMs = 2000;
constexpr int kSettleMs = 150;

bool IsOnScreen(const QWidget* w) {
  const QWindow* window = w ? w->windowHandle() : nullptr;
  return window && window->isExposed();
}

// Runs the event loop for a while.
void ProcessEventsFor(int ms) {
  QEventLoop settle;
  QTimer::singleShot(ms, &settle, &QEventLoop::quit);
  settle.exec();
}

}  // namespace

// The frozen screen on a window over the whole screen: it shows the marks,
// hides the pointer and takes every press, move, release and key.
class fCapture::cOverlay : public QWidget {
 public:
  cOverlay(fCapture& owner, const QRect& geometry)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint),
        m_owner(owner) {
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(geometry);
  }

  // A point of this window in the grabbed screen's own pixels.
  QPoint ScreenPixel(QPointF local) const {
    const qreal ratio = width() > 0 ? m_owner.m_screen.width() / qreal(width()) : 1.0;
    return QPoint(int(std::floor(local.x() * ratio)), int(std::floor(local.y() * ratio)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(rect(), m_owner.m_marked);
  }
  void mousePressEvent(QMouseEvent* e) override {
    m_owner.pvMouseDown(platform::MouseButtonCode(int(e->button())), ScreenPixel(e->position()));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    m_owner.pvMouseDown(platform::MouseButtonCode(int(e->button())), ScreenPixel(e->position()));
    m_owner.pvDoubleClick();
  }
  void mouseMoveEvent(QMouseEvent* e) override { m_owner.pvMouseMove(ScreenPixel(e->position())); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    m_owner.pvMouseUp(platform::MouseButtonCode(int(e->button())), ScreenPixel(e->position()));
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) m_owner.pvEnd(true);
  }
  // However the window goes, the capture ends with it.
  void closeEvent(QCloseEvent*) override {
    if (!m_owner.m_bDone) m_owner.pvEnd(true);
  }

 private:
  fCapture& m_owner;
};

fCapture::fCapture() : cLoadedDialog("屏幕捕获", 317, 144) {
  m_fraOptions = new QGroupBox("捕获区域", this);
  m_fraOptions->setGeometry(11, 8, 214, 125);
  const char* const captions[6] = {"&16 x 16", "&24 x 24", "&32 x 32", "&48 x 48", "拖拽自定义", "自定义"};
  const QPoint places[6] = {{13, 25}, {13, 47}, {13, 69}, {13, 91}, {93, 25}, {93, 47}};
  for (int i = 0; i < 6; ++i) {
    m_optArea[i] = new QRadioButton(QString::fromUtf8(captions[i]), m_fraOptions);
    m_optArea[i]->setGeometry(QRect(places[i], QSize(i < 4 ? 76 : 112, 17)));
    connect(m_optArea[i], &QRadioButton::clicked, this, [this, i] { pvOptionClick(i); });
  }
  m_lblWidth = new QLabel("宽度", m_fraOptions);
  m_lblWidth->move(111, 71);
  m_lblWidth->setEnabled(false);
  m_lblHeight = new QLabel("高度", m_fraOptions);
  m_lblHeight->move(111, 95);
  m_lblHeight->setEnabled(false);
  m_ucWidth = new ucUpDownBox(m_fraOptions);
  m_ucWidth->setGeometry(146, 67, 55, 21);
  m_ucHeight = new ucUpDownBox(m_fraOptions);
  m_ucHeight->setGeometry(146, 91, 55, 21);
  connect(m_ucWidth, &ucUpDownBox::Change, this, [this] { m_lAreaWidth = m_ucWidth->Value(); });
  connect(m_ucHeight, &ucUpDownBox::Change, this, [this] { m_lAreaHeight = m_ucHeight->Value(); });
  // The custom size can reach the whole screen.
  const QSize screen = platform::ScreenSize();
  m_ucWidth->SetMin(1);
  m_ucWidth->SetMax(std::max(1, screen.width()));
  m_ucWidth->SetValue(64);
  m_ucHeight->SetMin(1);
  m_ucHeight->SetMax(std::max(1, screen.height()));
  m_ucHeight->SetValue(64);

  m_cmdCapture = MakeDialogButton(*this, "捕获!", 235, 14);
  m_cmdCancel = MakeDialogButton(*this, "取消", 235, 44);
  m_cmdCapture->setDefault(true);
  connect(m_cmdCapture, &QPushButton::clicked, this, &fCapture::pvCaptureClick);
  connect(m_cmdCancel, &QPushButton::clicked, this, &fCapture::reject);
}

void fCapture::Start(QWidget* MainWindow) {
  m_pMainWindow = MainWindow;
  if (MainWindow) MainWindow->setEnabled(false);
  // In front of the main window without being its child, which would disable it too.
  winId();
  if (MainWindow && MainWindow->window()->windowHandle())
    windowHandle()->setTransientParent(MainWindow->window()->windowHandle());
  if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

void fCapture::pvOptionClick(int Index) {
  m_bDragMode = false;
  static constexpr int kSides[4] = {16, 24, 32, 48};
  if (Index < 4) {
    m_lAreaWidth = m_lAreaHeight = kSides[Index];
  } else if (Index == 4) {
    m_bDragMode = true;
  } else {
    m_lAreaWidth = m_ucWidth->Value();
    m_lAreaHeight = m_ucHeight->Value();
  }
  const bool custom = Index == 5;
  m_lblWidth->setEnabled(custom);
  m_lblHeight->setEnabled(custom);
  m_ucWidth->SetEnabled(custom);
  m_ucHeight->SetEnabled(custom);
  if (custom) m_ucWidth->txtValue()->setFocus();
}

void fCapture::reject() {
  if (m_bCapturing) return;
  cLoadedDialog::reject();
}

void fCapture::hideEvent(QHideEvent* e) {
  cLoadedDialog::hideEvent(e);
  if (!m_bCapturing && m_pMainWindow) m_pMainWindow->setEnabled(true);
}

void fCapture::pvRestoreMainWindow() {
  if (!m_pMainWindow) return;
  m_pMainWindow->setEnabled(true);
  // Normal, also when it was maximised before.
  m_pMainWindow->showNormal();
}

void fCapture::pvLeaveScreen() {
  // Hidden rather than minimised: without a window manager (a bare X server,
  // a kiosk) nothing minimises a window, and the grab would show the editor.
  hide();
  if (m_pMainWindow) m_pMainWindow->hide();
  // A window is off the screen once the window system reports it unexposed.
  QElapsedTimer waited;
  waited.start();
  while ((IsOnScreen(this) || IsOnScreen(m_pMainWindow)) && waited.elapsed() < kUnmapWaitMs)
    ProcessEventsFor(10);
  ProcessEventsFor(kSettleMs);
}

void fCapture::pvCaptureClick() {
  if (m_bCapturing) return;
  m_bCapturing = true;
  m_bPressed = true;  // armed: the user's press starts the area, the release ends it
  m_bAreaStarted = m_bDone = m_bEscaped = false;
  pvLeaveScreen();
  const bool chosen = pvChooseArea();
  const bool copied = chosen && !m_bEscaped && pvCaptureToClipboard();
  m_screen = QImage();
  m_marked = QImage();
  if (!m_bEscaped) {
    if (copied)
      platform::MsgBox(nullptr,
                       "Bitmap (" + std::to_string(m_lAreaWidth) + "x" + std::to_string(m_lAreaHeight) +
                           " pixels) successfully captured to Clipboard.",
                       platform::BoxInformation);
    else
      platform::MsgBox(nullptr, "Unexpexted error capturing area to Clipboard.", platform::BoxExclamation);
  }
  m_bCapturing = false;
  pvRestoreMainWindow();
  hide();
}

bool fCapture::pvChooseArea() {
  const platform::ScreenShot shot = platform::GrabScreen();
  if (shot.image.isNull() || shot.geometry.isEmpty()) return false;
  m_screen = shot.image;
  m_marked = shot.image.copy();
  auto* overlay = new cOverlay(*this, shot.geometry);
  m_overlay = overlay;
  m_ptAnchor = m_ptLast = m_ptCursor = overlay->ScreenPixel(QCursor::pos() - shot.geometry.topLeft());
  pvDrawMarks(m_ptLast);
  overlay->show();
  overlay->raise();
  overlay->activateWindow();
  overlay->grabMouse();
  overlay->grabKeyboard();
  if (!m_bDone) {
    QEventLoop loop;
    m_pLoop = &loop;
    loop.exec();
    m_pLoop = nullptr;
  }
  overlay->releaseKeyboard();
  overlay->releaseMouse();
  delete overlay;
  return true;
}

void fCapture::pvEnd(bool Escaped) {
  if (m_bDone) return;
  m_bEscaped = Escaped;
  m_bDone = true;
  if (m_pLoop) m_pLoop->quit();
}

// The marks are drawn inverted: every pixel they touch shows the opposite
// colour, and drawing the same mark again erases it.
void fCapture::pvDrawCrosshair(QPoint pt) {
  // Two lines of 11 pixels; the centre, inverted twice, keeps its colour.
  for (int d = -5; d <= 5; ++d) {
    platform::InvertPixel(m_marked, pt.x() + d, pt.y());
    platform::InvertPixel(m_marked, pt.x(), pt.y() + d);
  }
}

void fCapture::pvDrawFrame(QPoint a, QPoint b) {
  // The outline of the rectangle between two corners, right and bottom edges excluded.
  platform::InvertOutline(m_marked, std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                          std::max(a.y(), b.y()));
}

void fCapture::pvDrawMarks(QPoint at) {
  if (m_bDragMode) {
    pvDrawCrosshair(at);
    if (m_bAreaStarted) pvDrawFrame(m_ptAnchor, at);
  } else {
    pvDrawFrame(at, at + QPoint(m_lAreaWidth, m_lAreaHeight));
  }
}

void fCapture::pvTrackCursor() {
  if (m_ptCursor == m_ptLast) return;
  pvDrawMarks(m_ptLast);
  pvDrawMarks(m_ptCursor);
  m_ptLast = m_ptCursor;
  if (m_overlay) m_overlay->update();
}

void fCapture::pvMouseMove(QPoint pt) {
  if (!m_bCapturing || m_bDone) return;
  m_ptCursor = pt;
  pvTrackCursor();
}

void fCapture::pvMouseDown(int Button, QPoint pt) {
  if (!m_bCapturing || m_bDone) return;
  pvMouseMove(pt);
  if (m_bAreaStarted) return;
  m_ptAnchor = pt;
  if (Button == 1) {
    if (m_bPressed) m_bAreaStarted = true;
    m_bPressed = true;
  }
}

void fCapture::pvDoubleClick() {
  if (m_bCapturing) m_bAreaStarted = true;
}

void fCapture::pvMouseUp(int Button, QPoint pt) {
  if (Button != 1 || !m_bCapturing || !m_bPressed || m_bDone) return;
  pvMouseMove(pt);
  pvDrawMarks(m_ptCursor);
  if (m_overlay) m_overlay->update();
  pvEnd(false);
}

bool fCapture::pvCaptureToClipboard() {
  if (m_bDragMode) {
    // Both corner pixels belong to the area.
    const QPoint topLeft(std::min(m_ptAnchor.x(), m_ptCursor.x()), std::min(m_ptAnchor.y(), m_ptCursor.y()));
    m_lAreaWidth = std::abs(m_ptCursor.x() - m_ptAnchor.x()) + 1;
    m_lAreaHeight = std::abs(m_ptCursor.y() - m_ptAnchor.y()) + 1;
    m_ptAnchor = topLeft;
  }
  if (m_lAreaWidth <= 0 || m_lAreaHeight <= 0) return false;
  cDIB area;
  if (!area.Create(m_lAreaWidth, m_lAreaHeight, 32)) return false;
  // What lies beyond the screen's edge stays transparent black.
  const QImage pixels = m_screen.copy(QRect(m_ptAnchor, QSize(m_lAreaWidth, m_lAreaHeight)));
  return platform::CopyArgbInto(pixels, *area.hDIB()) && area.CopyToClipboard() != 0;
}
