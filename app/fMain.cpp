// The main window's construction: its controls in their designed state, the
// option strips of the drawing tools, the wiring of the handlers,
// and the start-up, close request and shutdown that tie the window's life
// to the application's.
#include "app/fMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <algorithm>
#include <functional>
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
constexpr int kStripWidth = 315;
constexpr int kStripHeight = 21;
constexpr int kComboHeight = 21;

// Sizes a strip's captions to their text when the strip first shows, then
// runs what depends on those sizes: measuring the captions of strips nobody
// opens would load and shape faces that no visible text needs.
void FitCaptions(QWidget& strip) {
  for (QLabel* l : strip.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) l->adjustSize();
  for (QCheckBox* c : strip.findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) c->adjustSize();
}

class FitCaptionsOnFirstShow : public QObject {
 public:
  FitCaptionsOnFirstShow(QWidget& strip, std::function<void()> after) : QObject(&strip), m_after(std::move(after)) {
    strip.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      watched->removeEventFilter(this);
      FitCaptions(*static_cast<QWidget*>(watched));
      if (m_after) m_after();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_after;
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
  QWidget* client = centralWidget();
  for (int i = 1; i <= kDrawToolStrips; ++i) {
    auto* fra = new QFrame(client);
    fra->setFrameShape(QFrame::NoFrame);
    fra->resize(kStripWidth, kStripHeight);
    fra->hide();
    fraDrawTools[size_t(i)] = fra;
  }
  for (int i : {ToolSelectionFrame, ToolColorSelector, ToolSetHotSpot})
    fraDrawTools[size_t(i)]->setProperty("Tag", "NoPixelMask");
}

void fMain::pvEnsureDrawToolStrips() {
  if (m_bStripsBuilt) return;
  m_bStripsBuilt = true;
  pvBuildDrawToolStripControls();
  pvConnectStripHandlers();
  pvEnableStripControls();
  if (IsFormatIndex(g_nImageIdx)) pvShowHotSpot(g_nImageIdx);
  pvInitDrawToolStrips();
}

void fMain::pvInitDrawToolStrips() {
  if (!m_bStripsBuilt || !m_bApplicationReady || m_bStripsInitialised) return;
  m_bStripsInitialised = true;
  InitDrawToolStrips(*this);
}

void fMain::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // Built once the window is on the screen, before the user can reach them.
  if (!m_bStripsBuilt && !m_bStripsQueued) {
    m_bStripsQueued = true;
    QMetaObject::invokeMethod(this, [this] { pvEnsureDrawToolStrips(); }, Qt::QueuedConnection);
  }
}

void fMain::pvBuildDrawToolStripControls() {
  auto check = [](QFrame* fra, const char* caption, int x, int y) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), fra);
    c->move(x, y);
    return c;
  };
  auto label = [](QFrame* fra, const char* caption, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(caption), fra);
    l->move(x, y);
    return l;
  };
  // Drop-down lists that cannot be typed into.
  auto list = [](QFrame* fra, int x, int width) {
    auto* c = new QComboBox(fra);
    c->setEditable(false);
    c->setGeometry(x, 0, width, kComboHeight);
    return c;
  };
  auto upDown = [](QFrame* fra, int x, int min, int max) {
    auto* u = new ucUpDownBox(fra);
    u->setGeometry(x, 0, 50, kComboHeight);
    u->SetAlignment(2);
    u->SetMin(min);
    u->SetMax(max);
    return u;
  };

  QFrame* f1 = fraDrawTools[ToolSelectionFrame];
  chkImportColorBAsScreen = check(f1, "导入 B 到屏幕", 0, 4);
  chkImport32bppOpaque = check(f1, "不透明的", 115, 4);
  chkExportScreenAsColorB = check(f1, "导出屏幕到 B", 190, 4);

  lblStraightLineWidth = label(fraDrawTools[ToolStraightLine], "线宽", 1, 4);
  cbStraightLineWidth = list(fraDrawTools[ToolStraightLine], 66, 51);

  lblBrushLineWidth = label(fraDrawTools[ToolBrush], "画笔宽度", 1, 4);
  cbBrushLineWidth = list(fraDrawTools[ToolBrush], 66, 51);

  QFrame* f5 = fraDrawTools[ToolEraser];
  lblEraserBrushLineWidth = label(f5, "橡皮宽度", 1, 4);
  cbEraserBrushLineWidth = list(f5, 66, 51);
  lblEraserTolerance = label(f5, "容差", 126, 4);
  ucEraserTolerance = upDown(f5, 178, 0, 100);

  QFrame* f6 = fraDrawTools[ToolShape];
  lblShape = label(f6, "形状类型", 1, 4);
  cbShape = list(f6, 62, 106);
  lblShapeLineWidth = label(f6, "形状宽度", 176, 4);
  cbShapeLineWidth = list(f6, 240, 51);

  QFrame* f7 = fraDrawTools[ToolFloodFill];
  lblTolerance = label(f7, "AHSL容差", 1, 4);
  const int toleranceX[4] = {80, 134, 188, 242};
  const int toleranceMax[4] = {255, 360, 100, 100};
  for (size_t k = 0; k < 4; ++k) ucARGBTolerance[k] = upDown(f7, toleranceX[k], 0, toleranceMax[k]);

  QFrame* f8 = fraDrawTools[ToolText];
  txtText = new QLineEdit(f8);
  txtText->setGeometry(0, 0, 57, kComboHeight);
  txtText->setMaxLength(25);
  cbFont = list(f8, 62, 132);
  cbFontSize = list(f8, 198, 47);
  ucToolbarFont = new ucToolbar(f8, true, BarHorizontal, BarStyleFlat);
  ucToolbarFont->move(250, -1);

  chkPickAlpha = check(fraDrawTools[ToolColorSelector], "选择不透明度", 0, 4);

  lblHotSpot = label(fraDrawTools[ToolSetHotSpot], "Hot spot coord.:", 0, 5);
  lblHotSpotV = label(fraDrawTools[ToolSetHotSpot], "", 84, 5);

  // Beside the caption, which the interface font may make wider than its
  // designed 84 pixels.
  auto placeHotSpotValue = [this] {
    lblHotSpotV->move(std::max(84, lblHotSpot->x() + lblHotSpot->width() + 2), 5);
    lblHotSpotV->resize(80, lblHotSpot->height());
  };
  for (int i = 1; i <= kDrawToolStrips; ++i) {
    QFrame* strip = fraDrawTools[size_t(i)];
    // Controls added to a window already shown stay hidden until shown.
    for (QWidget* control : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) control->show();
    std::function<void()> after;
    if (i == ToolSetHotSpot) after = placeHotSpotValue;
    if (strip->isVisible()) {
      FitCaptions(*strip);
      if (after) after();
    } else {
      new FitCaptionsOnFirstShow(*strip, std::move(after));
    }
  }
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
  m_bApplicationReady = true;
  pvInitDrawToolStrips();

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
