#include "app/mMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/fMainMenus.h"
#include "app/fCapture.h"
#include "app/fImport.h"
#include "app/fNew.h"
#include "app/fMaskFix.h"
#include "app/fNewFormat.h"
#include "app/mMisc.h"
#include "app/mSettings.h"
#include "app/mUndo.h"
#include "platform/Resources.h"

namespace {

// Keeps the main window's outer size within its limits. The frame's extent
// is known only once the window system has framed the window, so the limits
// of the inner size follow it whenever the window is shown, moved or resized.
class MainWindowHook : public QObject {
 public:
  explicit MainWindowHook(QWidget& window) : m_window(&window) {
    window.installEventFilter(this);
    ApplyLimits();
  }
  ~MainWindowHook() override {
    if (m_window) m_window->removeEventFilter(this);
  }

  void ApplyLimits() {
    if (!m_window) return;
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    const QSize minimum(kMainMinWidth - frame.width(), kMainMinHeight - frame.height());
    const QSize maximum(kMainMaxSize - frame.width(), kMainMaxSize - frame.height());
    if (m_window->minimumSize() != minimum) m_window->setMinimumSize(minimum);
    if (m_window->maximumSize() != maximum) m_window->setMaximumSize(maximum);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        ApplyLimits();
        FitOnceFramed();
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The start-up fitted the window to its screen before it had a frame; the
  // first time the window system reports one, the frame is fitted as well.
  void FitOnceFramed() {
    if (!m_unframed || !m_window || !m_window->isVisible() || m_window->frameGeometry() == m_window->geometry())
      return;
    m_unframed = false;
    const QScreen* screen = m_window->screen();
    if (screen && m_window->windowState() == Qt::WindowNoState) FitWindowToScreen(*m_window, *screen);
  }

  QPointer<QWidget> m_window;
  bool m_unframed = true;
};

struct MainModule {
  std::unique_ptr<MainWindowHook> hook;
  QMetaObject::Connection clipboardWatch;
};

MainModule& Module() {
  static MainModule m;
  return m;
}

// A toolbar strip of the program's resources, cut into its images.
void BuildToolbarFromResource(ucToolbar& bar, const char* name, int w, int h, const char* format,
                              const char* tooltips) {
  bar.BuildToolbar(platform::LoadResourcePicture(name), 0xFF00FF, w, h, format);
  bar.SetTooltips(tooltips);
}

// Qt offers the generic names of the font configuration as families of
// their own; each stands for whichever installed family the configuration
// prefers, so none is a face of its own.
bool IsGenericFamily(const QString& Family) {
  static const QStringList generic = {"Serif", "Sans Serif", "Monospace"};
  return generic.contains(Family) && QFontInfo(QFont(Family)).family() != Family;
}

// Web-page items with no address in the settings stay disabled.
void EnableLinkItems(fMain& Main) {
  const auto links = Main.LinkItems();
  std::vector<std::string> keys;
  for (const fMain::LinkItem& link : links) keys.push_back(link.key);
  const std::vector<std::string> addresses = LinkAddresses(keys);
  for (size_t i = 0; i < links.size(); ++i) links[i].item->setEnabled(!addresses[i].empty());
}

}  // namespace

void InitApplication(fMain& Main) {
  Main.setWindowIcon(QIcon(QPixmap::fromImage(platform::LoadResourceIcon("ICO"))));
  g_oIcon.Destroy();
  g_oIcon.SetResourceType(rtIcon);
  UndoInitialize();

  BuildToolbarFromResource(*Main.ucToolbarMain, "TB_MAIN", 16, 16, "BBB|BB|BBB|B",
                           "New|Load|Save as...|Undo|Redo|Cut|Copy|Paste|Screen capture");
  BuildToolbarFromResource(*Main.ucToolbarFormat, "TB_FORMAT", 18, 18, "BB", "Add format|Remove format");
  BuildToolbarFromResource(*Main.ucToolbarDrawTools, "TB_DRAWTOOLS", 22, 18, "OOOOOOOOOO",
                           "Selection frame|Pencil|Straight line|Brush|Eraser|Shape|Flood fill|Text|"
                           "Color selector|Set hot spot");
  Main.ucToolbarDrawTools->CheckButton(ToolPencil, true);
  BuildToolbarFromResource(*Main.ucToolbarPixelMask, "TB_PIXELMASK", 13, 13, "OOO",
                           "Paint all pixels|Paint even pixels|Paint odd pixels");

  fMainMenus::AppendShiftLabels(Main);
  EnableLinkItems(Main);

  Main.ucIconList->SetIconSource(&g_oIcon);
  Main.ucIconList->SetColorScreen(g_lColorScreen);
  Main.ucIconCanvas->SetIconSource(g_oIcon);
  Main.ucIconCanvas->CanvasEx.SetColorScreen(g_lColorScreen);
  Main.ucIconCanvas->SetTool(ToolPencil);
  g_lLastTool = ToolPencil;
  Main.picPreview->SetBackColor(g_lColorScreen);
  Main.ucColorScreen->SetColor(g_lColorScreen);

  Main.ucAlphaPicker->SetMax(255);
  Main.ucAlphaPicker->SetValue(255);
  Main.fraDrawTools[ToolPencil]->show();
  Main.ucToolbarPixelMask->CheckButton(PixelMaskPaintAll, true);

  SetBorderStyle(*Main.ucIconList, 1);
  SetBorderStyle(*Main.ucIconCanvas, 1);
  SetBorderStyle(*Main.picPreview, 1);

  QCoreApplication::processEvents();
  HookMainWindow(Main);
}

std::string CommandLinePath(const std::vector<std::string>& Arguments) {
  std::string path;
  for (size_t i = 0; i < Arguments.size(); ++i) {
    if (i > 0) path += ' ';
    path += Arguments[i];
  }
  return path;
}

void HookMainWindow(fMain& Main) {
  MainModule& m = Module();
  m.hook = std::make_unique<MainWindowHook>(Main);
  QObject::disconnect(m.clipboardWatch);
  QPointer<fMain> window(&Main);
  m.clipboardWatch = QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &Main, [window] {
    if (window) window->pvClipboardChanged();
  });
  // Joining the watch reports the clipboard as it stands.
  Main.pvClipboardChanged();
}

bool IsMainWindowHooked() { return Module().hook != nullptr; }

void TerminateApplication(fMain& Main) {
  MainModule& m = Module();
  QObject::disconnect(m.clipboardWatch);
  m.clipboardWatch = {};
  m.hook.reset();
  fCapture::Unload();
  fImport::Unload();
  fNew::Unload();
  fNewFormat::Unload();
  fMaskFix::Unload();
}

int EnumFontFamProc(const std::string& FaceName, bool IsOutline, QComboBox& cbFont) {
  if (!IsOutline || FaceName.empty()) return 1;
  const QString face = QString::fromStdString(FaceName);
  // A sorted list: each face goes where the alphabet puts it, case aside,
  // and a face already listed is not listed again.
  int at = 0;
  while (at < cbFont.count() && QString::compare(cbFont.itemText(at), face, Qt::CaseInsensitive) < 0) ++at;
  for (int k = at; k < cbFont.count() && QString::compare(cbFont.itemText(k), face, Qt::CaseInsensitive) == 0; ++k)
    if (cbFont.itemText(k) == face) return 1;
  cbFont.insertItem(at, face);
  return 1;
}

std::string PlainFamilyName(const std::string& Family) {
  // "C059 [urw]": a family that several foundries make is listed once per
  // foundry, with the foundry in brackets; the plain name selects any of them.
  if (Family.size() < 4 || Family.back() != ']') return Family;
  const size_t open = Family.rfind(" [");
  if (open == std::string::npos || open == 0) return Family;
  return Family.substr(0, open);
}

void EnumFontFamilies(QComboBox& cbFont) {
  // One offer per family by its plain name, an outline face when any of its
  // foundries has one.
  std::vector<std::pair<std::string, bool>> offers;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family) || IsGenericFamily(family)) continue;
    const std::string name = PlainFamilyName(family.toStdString());
    const bool outline = QFontDatabase::isSmoothlyScalable(family);
    auto same = std::find_if(offers.begin(), offers.end(), [&name](const auto& o) { return o.first == name; });
    if (same == offers.end()) offers.emplace_back(name, outline);
    else same->second = same->second || outline;
  }
  for (const auto& [name, outline] : offers)
    if (EnumFontFamProc(name, outline, cbFont) == 0) break;
}
