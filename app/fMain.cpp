// The main window's construction: its controls in their designed state, the
// option strips of the drawing tools, the wiring of the handlers,
// and the start-up, close request and shutdown that tie the window's life
// to the application's.
#include "app/fMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <utility>

#include "app/AppState.h"
#include "app/Form1.h"
#include "app/fCapture.h"
#include "app/mMain.h"
#include "app/mMisc.h"
#include "app/mSettings.h"
#include "app/mUndo.h"
#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "platform/SysColor.h"

namespace {

constexpr char kProductName[] = "Vexa";
constexpr int kStripHeight = 21;

// Each strip at the index of the tool its options serve.
template <class... Options>
void MakeStrips(DrawToolStrips& Strips, QWidget& Parent, fMain& Window) {
  static_assert(EachToolOnce<Options...>(), "each tool 1 to 10 needs exactly one options class");
  ((Strips[size_t(Options::kTool)] = new ToolStrip<Options>(Parent, Window)), ...);
}

// Builds the strips no one has reached yet once the window has painted for
// the first time: they are ready before the user can choose a tool, and the
// start does not wait for them.
class BuildStripsAfterFirstPaint : public QObject {
 public:
  explicit BuildStripsAfterFirstPaint(fMain& Window) : QObject(&Window), m_window(Window) {
    Window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window && event->type() == QEvent::Paint) {
      m_window.removeEventFilter(this);
      fMain& window = m_window;
      QMetaObject::invokeMethod(
          &window,
          [&window] {
            for (int i = 1; i <= fMain::kDrawToolStrips; ++i) window.fraDrawTools[size_t(i)]->Build();
          },
          Qt::QueuedConnection);
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  fMain& m_window;
};

}  // namespace

// ---- PictureBox ----

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PictureBox::SetBackColor(uint32_t New_BackColor) {
  m_backColor = New_BackColor;
  Cls();
}

void PictureBox::Cls() {
  const QSize inner = contentsRect().size().expandedTo(QSize(1, 1));
  if (m_surface.size() != inner) m_surface = QImage(inner, QImage::Format_RGB32);
  m_surface.fill(platform::SysQColorOf(m_backColor));
  update();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (m_surface.size() != contentsRect().size()) {
    Cls();
    emit Paint();
  }
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.drawImage(contentsRect().topLeft(), m_surface);
  p.end();
  QFrame::paintEvent(event);
}

// ---- fMain ----

fMain::fMain(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(kProductName);
  setFont(DesignFont());
  resize(637, 511);
  pvBuildControls();
  pvBuildMenus();
  pvConnectHandlers();
}

fMain::~fMain() = default;

std::string fMain::DrawToolsTag(int Index) const {
  if (Index < 1 || Index > kDrawToolStrips) return std::string();
  return fraDrawTools[size_t(Index)]->property("Tag").toString().toStdString();
}

void fMain::pvBuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName("client");
  client->setAutoFillBackground(true);
  setCentralWidget(client);
  client->installEventFilter(this);

  ucToolbarMain = new ucToolbar(client, true, BarHorizontal, BarStyleFlat, true);
  ucToolbarFormat = new ucToolbar(client, true, BarHorizontal, BarStyleFlat);
  ucToolbarDrawTools = new ucToolbar(client, true, BarHorizontal, BarStyleFlat);
  ucToolbarPixelMask = new ucToolbar(client, true, BarHorizontal, BarStyleFlat);

  ucIconList = new ::ucIconList(client, 64);
  ucIconList->resize(132, 240);

  picPreview = new PictureBox(client);
  picPreview->resize(132, 132);

  ucColorScreen = new ucColor(client, 0, true, true, true);
  ucColorScreen->setToolTip("Color Screen");
  ucColorScreen->resize(32, 32);
  ucColorA = new ucColor(client);
  ucColorA->setToolTip("Color A");
  ucColorA->resize(22, 32);
  ucColorB = new ucColor(client);
  ucColorB->setToolTip("Color B");
  ucColorB->resize(22, 32);

  ucAlphaPicker = new ucSlider(client);
  ucAlphaPicker->resize(88, kStripHeight);
  ucPalettePicker = new ::ucPalettePicker(client);
  ucPalettePicker->resize(88, 320);
  ucIconCanvas = new ::ucIconCanvas(client);
  ucIconCanvas->resize(360, 320);
  ucIconInfo = new ::ucIconInfo(client);

  pvBuildDrawToolStrips();
}

void fMain::pvBuildDrawToolStrips() {
  // The engine holds the options before any strip can show them.
  SetStartOptions(ucIconCanvas->CanvasEx);
  MakeStrips<SelectionOptions, PencilOptions, StraightLineOptions, BrushOptions, EraserOptions, ShapeOptions,
             FloodFillOptions, TextOptions, ColorSelectorOptions, HotSpotOptions>(fraDrawTools, *centralWidget(),
                                                                                  *this);
  for (int i : {ToolSelectionFrame, ToolColorSelector, ToolSetHotSpot})
    fraDrawTools[size_t(i)]->setProperty("Tag", "NoPixelMask");
  new BuildStripsAfterFirstPaint(*this);
}

// The address alone goes to the default browser; a failing page gives no message.
void fMain::pvShellOpen(const std::string& Target) {
  if (!Target.empty()) platform::OpenWebPage(Target);
}

// The about box is modeless and has no owner: it stays open after the main
// window closes, and the program ends with the last of them.
void fMain::pvShowAbout() {
  Form1::SetLinkSource(LinkAddress);
  Form1::ShowAbout();
}

// The capture dialog is modeless and keeps the main window disabled while shown.
void fMain::pvScreenCapture() { fCapture::Get().Start(this); }

void fMain::pvConnectHandlers() {
  connect(ucToolbarMain, &ucToolbar::ButtonClick, this, [this](int Index, int, int, int, int) {
    ucToolbarMain_ButtonClick(Index);
  });
  connect(ucToolbarFormat, &ucToolbar::ButtonClick, this, [this](int Index, int, int, int, int) {
    ucToolbarFormat_ButtonClick(Index);
  });
  connect(ucIconList, &::ucIconList::Click, this, [this] { ucIconList_Click(); });

  connect(ucAlphaPicker, &ucSlider::Change, this, [this](uint8_t Value) { ucAlphaPicker_Change(Value); });
  connect(ucToolbarDrawTools, &ucToolbar::ButtonClick, this, [this](int Index, int, int, int, int) {
    ucToolbarDrawTools_ButtonClick(Index);
  });

  connect(ucIconCanvas, &::ucIconCanvas::MouseDown, this,
          [this](int Button, int Shift, int X, int Y, bool InSelection) {
            ucIconCanvas_MouseDown(Button, Shift, X, Y, InSelection);
          });
  connect(ucIconCanvas, &::ucIconCanvas::IconChange, this, [this] { ucIconCanvas_IconChange(); });
  connect(ucIconCanvas, &::ucIconCanvas::CanvasChange, this, [this] { picPreview_Paint(); });
  connect(picPreview, &PictureBox::Paint, this, [this] { picPreview_Paint(); });
  pvConnectToolHandlers();
  pvConnectEditHandlers();

  pvConnectColorHandlers();
}

void fMain::Form_Load(const QStringList& Arguments) {
  std::vector<std::string> names;
  for (const QString& a : Arguments) names.push_back(QFile::encodeName(a).toStdString());
  Form_LoadArguments(names);
}

void fMain::Form_LoadArguments(const std::vector<std::string>& Arguments) {
  if (m_bLoaded) return;
  m_bLoaded = true;
  LoadSettings(*this);
  InitApplication(*this);

  const std::string path = CommandLinePath(Arguments);
  if (!path.empty()) {
    pvOpenFile(path);
  } else {
    g_oIcon.SetResourceType(rtIcon);
    pvInitDocument(true, true);
  }
  SetSaved(true);
}

void fMain::Form_QueryUnload(bool& Cancel) { pvQuerySaveChanges(Cancel); }

void fMain::pvQuerySaveChanges(bool& Cancel) {
  if (IsSaved() && !IsHistoryTruncated()) return;
  const std::string text = std::string("Current") + (g_oIcon.ResourceType() == rtIcon ? " icon " : " cursor ") +
                           "has been changed.\r\n\r\nSave changes before continuing ?";
  switch (platform::MsgBox(this, text, platform::BoxYesNoCancel | platform::BoxInformation)) {
    case platform::AnswerYes:
      // Going on after a cancelled or failed save would lose the changes.
      Cancel = !pvSaveAs();
      break;
    case platform::AnswerNo: Cancel = false; break;
    default: Cancel = true; break;
  }
}

void fMain::closeEvent(QCloseEvent* event) {
  if (m_bUnloaded) {
    event->accept();
    return;
  }
  bool Cancel = false;
  Form_QueryUnload(Cancel);
  if (Cancel) {
    event->ignore();
    return;
  }
  Form_Unload();
  event->accept();
}

void fMain::Form_Unload() {
  if (m_bUnloaded) return;
  m_bUnloaded = true;
  UndoClearAll();
  UndoTerminate();
  SaveSettings(*this);
  TerminateApplication(*this);
}

bool fMain::eventFilter(QObject* watched, QEvent* event) {
  // The client area is what the layout measures: the window less its menu bar.
  if (watched == centralWidget() && event->type() == QEvent::Resize) {
    pvLayout();
  }
  return QMainWindow::eventFilter(watched, event);
}

void fMain::pvLayout() {
  pvAlignBars();
  ArrangeMainControls(*this);
}

void fMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Controls that size themselves (the palette grid) do so only once shown;
  // the first showing lays the window out again with their own sizes.
  pvLayout();
}

void fMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Restoring a minimised window brings no resize; lay out what was skipped.
  if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
    pvLayout();
  }
}
