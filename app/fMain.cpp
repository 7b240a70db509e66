// The main window's construction: its controls in their designed state, the
// option strips of the drawing tools, the menus, the wiring of the handlers,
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

void fMain::pvBuildMenus() {
  QMenuBar* bar = menuBar();
  auto top = [bar](const char* caption) { return bar->addMenu(QString::fromUtf8(caption)); };
  auto item = [](QMenu* menu, const char* caption, const QKeySequence& key = QKeySequence()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  auto sub = [](QMenu* menu, const char* caption) { return menu->addMenu(QString::fromUtf8(caption)); };

  mnuFileTop = top("文件");
  mnuFile = {item(mnuFileTop, "新建...", QKeySequence("Ctrl+N")),
             item(mnuFileTop, "打开...", QKeySequence("Ctrl+O")),
             mnuFileTop->addSeparator(),
             item(mnuFileTop, "保存", QKeySequence("Ctrl+S")),
             item(mnuFileTop, "另存为..."),
             mnuFileTop->addSeparator(),
             item(mnuFileTop, "导入文件..."),
             item(mnuFileTop, "导入到剪切板..."),
             item(mnuFileTop, "资源管理器..."),
             mnuFileTop->addSeparator(),
             item(mnuFileTop, "退出")};
  mnuFile[FileResourceExplorer]->setVisible(false);

  mnuEditTop = top("编辑");
  mnuEdit = {item(mnuEditTop, "撤销", QKeySequence("Ctrl+Z")),
             item(mnuEditTop, "恢复", QKeySequence("Ctrl+Y")),
             mnuEditTop->addSeparator(),
             item(mnuEditTop, "剪切", QKeySequence("Ctrl+X")),
             item(mnuEditTop, "复制", QKeySequence("Ctrl+C")),
             item(mnuEditTop, "粘贴", QKeySequence("Ctrl+V")),
             item(mnuEditTop, "清除", QKeySequence(Qt::Key_Delete)),
             mnuEditTop->addSeparator(),
             item(mnuEditTop, "全选", QKeySequence("Ctrl+A"))};

  mnuPaletteTop = top("调色板");
  mnuPalette[PaletteLoad] = item(mnuPaletteTop, "载入...");
  mnuPalette[PaletteSave] = item(mnuPaletteTop, "保存...");
  mnuPalette[PaletteSeparator1] = mnuPaletteTop->addSeparator();
  QMenu* predefined = sub(mnuPaletteTop, "预定义");
  mnuPalette[PalettePredefined] = predefined->menuAction();
  mnuPalettePredefined = {item(predefined, "灰度 216"), item(predefined, "灰色标度"),
                          item(predefined, "光谱"),     item(predefined, "Windows XP"),
                          predefined->addSeparator(),   item(predefined, "最优的")};

  mnuCanvasTop = top("画布");
  mnuCanvas = {item(mnuCanvasTop, "屏幕色彩...", QKeySequence(Qt::Key_F11)),
               item(mnuCanvasTop, "像素网格", QKeySequence(Qt::Key_F12)), mnuCanvasTop->addSeparator(),
               item(mnuCanvasTop, "抗锯齿")};
  mnuCanvas[CanvasPixelGrid]->setCheckable(true);
  mnuCanvas[CanvasAntialias]->setCheckable(true);

  mnuEffectTop = top("特效");
  mnuEffect[EffectFlipHorizontal] = item(mnuEffectTop, "水平旋转");
  mnuEffect[EffectFlipVertical] = item(mnuEffectTop, "垂直旋转");
  mnuEffect[EffectSeparator1] = mnuEffectTop->addSeparator();
  mnuEffect[EffectRotateLeft] = item(mnuEffectTop, "左旋90度");
  mnuEffect[EffectRotateRight] = item(mnuEffectTop, "右旋90度");
  mnuEffect[EffectSeparator2] = mnuEffectTop->addSeparator();
  QMenu* alpha = sub(mnuEffectTop, "不透明度");
  mnuEffect[EffectOpacity] = alpha->menuAction();
  mnuAlpha = {item(alpha, "阴影"), item(alpha, "模糊阴影"), item(alpha, "衰减"), item(alpha, "扫描线")};
  QMenu* color = sub(mnuEffectTop, "颜色");
  mnuEffect[EffectColor] = color->menuAction();
  mnuColor = {item(color, "上色 A"), item(color, "灰度"), item(color, "负片")};
  QMenu* enhance = sub(mnuEffectTop, "增益");
  mnuEffect[EffectEnhance] = enhance->menuAction();
  mnuEnhance = {item(enhance, "柔和"), item(enhance, "锐化"), item(enhance, "去斑")};
  mnuEffect[EffectSeparator3] = mnuEffectTop->addSeparator();
  mnuEffect[EffectMask] = item(mnuEffectTop, "蒙板...");

  mnuHelpTop = top("帮助");
  mnuHelp = {item(mnuHelpTop, "关于"), mnuHelpTop->addSeparator()};
  gov = item(mnuHelpTop, "更多产品...");
  wei = sub(mnuHelpTop, "社交网页");
  t = item(wei, "微博页面 1...");
  s = item(wei, "微博页面 2...");
  ad = item(wei, "推广...");
  mu = item(wei, "产品页面 1...");
  go = item(wei, "产品页面 2...");
  gi = sub(mnuHelpTop, "捐助");
  g = item(gi, "捐助...");
  vi = item(gi, "会员...");
  up = sub(mnuHelpTop, "升级");
  mo = item(up, "升级版本...");

  // Shown at the pointer by the canvas, never in the bar.
  mnuFrameSelectionTop = new QMenu(QString::fromUtf8("选区"), this);
  mnuFrameSelection = {item(mnuFrameSelectionTop, "合并"), mnuFrameSelectionTop->addSeparator(),
                       item(mnuFrameSelectionTop, "剪切"), item(mnuFrameSelectionTop, "复制"),
                       item(mnuFrameSelectionTop, "粘贴"), mnuFrameSelectionTop->addSeparator(),
                       item(mnuFrameSelectionTop, "取消")};

  // Every item carries its control's name, "mnuEdit_5" for item 5 of mnuEdit,
  // so that tests and Qt's tooling find it without counting.
  auto names = [](auto& items, const char* control) {
    for (size_t i = 0; i < items.size(); ++i)
      items[i]->setObjectName(QString::fromLatin1(control) + '_' + QString::number(i));
  };
  names(mnuFile, "mnuFile");
  names(mnuEdit, "mnuEdit");
  names(mnuPalette, "mnuPalette");
  names(mnuPalettePredefined, "mnuPalettePredefined");
  names(mnuCanvas, "mnuCanvas");
  names(mnuEffect, "mnuEffect");
  names(mnuAlpha, "mnuAlpha");
  names(mnuColor, "mnuColor");
  names(mnuEnhance, "mnuEnhance");
  names(mnuHelp, "mnuHelp");
  names(mnuFrameSelection, "mnuFrameSelection");
  for (const LinkItem& link : LinkItems()) link.item->setObjectName(QString::fromLatin1(link.key));
  const std::pair<QMenu*, const char*> menus[] = {
      {mnuFileTop, "mnuFileTop"},     {mnuEditTop, "mnuEditTop"},     {mnuPaletteTop, "mnuPaletteTop"},
      {mnuCanvasTop, "mnuCanvasTop"}, {mnuEffectTop, "mnuEffectTop"}, {mnuHelpTop, "mnuHelpTop"},
      {wei, "wei"},                   {gi, "gi"},                     {up, "up"},
      {mnuFrameSelectionTop, "mnuFrameSelectionTop"}};
  for (const auto& [menu, name] : menus) menu->setObjectName(QString::fromLatin1(name));
}

std::array<fMain::LinkItem, 9> fMain::LinkItems() const {
  return {{{gov, "gov"}, {t, "t"}, {s, "s"}, {ad, "ad"}, {mu, "mu"}, {go, "go"}, {g, "g"}, {vi, "vi"}, {mo, "mo"}}};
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
  for (size_t i = 0; i < mnuFile.size(); ++i)
    connect(mnuFile[i], &QAction::triggered, this, [this, i] { mnuFile_Click(int(i)); });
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

  connect(mnuHelp[HelpAbout], &QAction::triggered, this, [this] { pvShowAbout(); });
  for (const LinkItem& link : LinkItems()) {
    const std::string key = link.key;
    connect(link.item, &QAction::triggered, this, [this, key] { pvShellOpen(LinkAddress(key)); });
  }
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

  // The command line names files as they are: a double quote is a legal
  // character of a file name here, so nothing is stripped.
  if (!Arguments.empty() && !Arguments.front().empty()) {
    pvOpenFile(Arguments.front());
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
