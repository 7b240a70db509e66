// The main window's menu bar and popup menu, built from the menu tables, with
// the File and Help tables and the web-page items.
#include "app/fMainMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <utility>

#include "app/fMain.h"
#include "app/mSettings.h"

// The table is built once, at its first call, and every later call returns the same rows; the
// Resource Explorer row has a caption but no handler, so Build connects nothing to it, and
// pvBuildMenus hides its item.
const std::array<MenuRow, FileItemCount>& fMainMenus::File() {
  static constexpr std::array<MenuRow, FileItemCount> rows{{
      Item(FileNew, "新建...", [](fMain& m) { m.pvNew(); }, "Ctrl+N"),
      Item(FileOpen, "打开...", [](fMain& m) { m.pvOpen(); }, "Ctrl+O"),
      Separator(FileSeparator1),
      Item(FileSave, "保存", [](fMain& m) { m.pvSave(); }, "Ctrl+S"),
      Item(FileSaveAs, "另存为...", [](fMain& m) { m.pvSaveAs(); }),
      Separator(FileSeparator2),
      Item(FileImport, "导入文件...", [](fMain& m) { m.pvImportFromFile(); }),
      Item(FileImportClipboard, "导入到剪切板...", [](fMain& m) { m.pvImportFromClipboard(); }),
      // Hidden: there is no resource explorer.
      Item(FileResourceExplorer, "资源管理器...", nullptr),
      Separator(FileSeparator3),
      Item(FileExit, "退出", [](fMain& m) { m.close(); }),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

// The first items of the Help menu; the web-page items follow them.
const std::array<MenuRow, HelpItemCount>& fMainMenus::Help() {
  static constexpr std::array<MenuRow, HelpItemCount> rows{{
      Item(HelpAbout, "关于", [](fMain& m) { m.pvShowAbout(); }),
      Separator(HelpSeparator1),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

void fMainMenus::Build(fMain& Window, QMenu& Menu, std::span<const MenuRow> Rows, std::span<QAction*> Items,
                       const char* Control) {
  // The loop stops at the shorter span, so rows beyond the size of Items are never built and
  // nothing is written past its end.
  for (size_t i = 0; i < Rows.size() && i < Items.size(); ++i) {
    const MenuRow& row = Rows[i];
    QAction* item = nullptr;
    // A row without a caption becomes a separator and one marked submenu gets an empty menu of its
    // own; Build fills neither.
    if (!row.caption) item = Menu.addSeparator();
    else if (row.submenu) item = Menu.addMenu(QString::fromUtf8(row.caption))->menuAction();
    else item = Menu.addAction(QString::fromUtf8(row.caption));
    if (row.shortcut) item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
    // With each row at its enumerator's place, the Opacity row of the Effect table, sixth counted
    // from zero, becomes "mnuEffect_6".
    item->setObjectName(QString::fromLatin1(Control) + '_' + QString::number(i));
    // The handler pointer is copied into the lambda, and Window as the context object drops the
    // connection when the window is destroyed.
    if (row.run) QObject::connect(item, &QAction::triggered, &Window, [&Window, run = row.run] { run(Window); });
    Items[i] = item;
  }
}

void fMainMenus::Run(std::span<const MenuRow> Rows, int Index, fMain& Window) {
  // A negative index, one past the table or a row without a handler runs nothing; Run on
  // FrameSelectionCancel, for example, only returns.
  if (Index < 0 || size_t(Index) >= Rows.size() || !Rows[size_t(Index)].run) return;
  Rows[size_t(Index)].run(Window);
}

const MenuRow* fMainMenus::EffectOfShiftLetter(char Letter) {
  // The Alpha, Color and Enhance tables are searched in that order and the first match wins; the
  // Canvas table is not searched, so Shift+A for antialiasing is handled by Form_KeyDown itself.
  for (std::span<const MenuRow> rows : {std::span<const MenuRow>(Alpha()), std::span<const MenuRow>(Color()),
                                        std::span<const MenuRow>(Enhance())})
    for (const MenuRow& row : rows)
      if (row.shiftLetter != 0 && row.shiftLetter == Letter) return &row;
  // A letter no row has, including 0, gives nullptr; a row found lives in a static table and stays
  // valid.
  return nullptr;
}

void fMainMenus::AppendShiftLabels(fMain& Window) {
  auto label = [](std::span<const MenuRow> rows, std::span<QAction*> items) {
    for (size_t i = 0; i < rows.size() && i < items.size(); ++i)
      if (rows[i].shiftLetter != 0) items[i]->setText(items[i]->text() + "\tShift+" + QChar(rows[i].shiftLetter));
  };
  label(Canvas(), Window.mnuCanvas);
  label(Alpha(), Window.mnuAlpha);
  label(Color(), Window.mnuColor);
  label(Enhance(), Window.mnuEnhance);
}

void fMain::mnuFile_Click(int Index) { fMainMenus::Run(fMainMenus::File(), Index, *this); }

void fMain::pvBuildMenus() {
  QMenuBar* bar = menuBar();
  auto top = [bar](const char* caption) { return bar->addMenu(QString::fromUtf8(caption)); };
  auto build = [this](QMenu* menu, std::span<const MenuRow> rows, std::span<QAction*> items, const char* control) {
    fMainMenus::Build(*this, *menu, rows, items, control);
  };
  auto submenu = [](QAction* item) { return item->menu(); };

  mnuFileTop = top("文件");
  build(mnuFileTop, fMainMenus::File(), mnuFile, "mnuFile");
  // The item is built like the others, so its place and name stay in step with the table.
  mnuFile[FileResourceExplorer]->setVisible(false);

  mnuEditTop = top("编辑");
  build(mnuEditTop, fMainMenus::Edit(), mnuEdit, "mnuEdit");

  mnuPaletteTop = top("调色板");
  build(mnuPaletteTop, fMainMenus::Palette(), mnuPalette, "mnuPalette");
  // The submenu is reached through the item that Build has just stored, so the Palette table must
  // be built before the Predefined one.
  build(submenu(mnuPalette[PalettePredefined]), fMainMenus::Predefined(), mnuPalettePredefined,
        "mnuPalettePredefined");

  mnuCanvasTop = top("画布");
  build(mnuCanvasTop, fMainMenus::Canvas(), mnuCanvas, "mnuCanvas");
  // Build leaves every item uncheckable; the Canvas handlers read isChecked, which stays false
  // unless the item is made checkable.
  mnuCanvas[CanvasPixelGrid]->setCheckable(true);
  mnuCanvas[CanvasAntialias]->setCheckable(true);

  // pvConnectEditHandlers connects to this menu's aboutToShow, so it has to run after pvBuildMenus
  // has set the menu.
  mnuEffectTop = top("特效");
  build(mnuEffectTop, fMainMenus::Effect(), mnuEffect, "mnuEffect");
  build(submenu(mnuEffect[EffectOpacity]), fMainMenus::Alpha(), mnuAlpha, "mnuAlpha");
  build(submenu(mnuEffect[EffectColor]), fMainMenus::Color(), mnuColor, "mnuColor");
  build(submenu(mnuEffect[EffectEnhance]), fMainMenus::Enhance(), mnuEnhance, "mnuEnhance");

  mnuHelpTop = top("帮助");
  build(mnuHelpTop, fMainMenus::Help(), mnuHelp, "mnuHelp");
  auto item = [](QMenu* menu, const char* caption) { return menu->addAction(QString::fromUtf8(caption)); };
  auto sub = [](QMenu* menu, const char* caption) { return menu->addMenu(QString::fromUtf8(caption)); };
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
  // Each item takes its key as object name, and its address is looked up by that key at the moment
  // of the click.
  for (const LinkItem& link : LinkItems()) {
    link.item->setObjectName(QString::fromLatin1(link.key));
    const std::string key = link.key;
    connect(link.item, &QAction::triggered, this, [this, key] { pvShellOpen(LinkAddress(key)); });
  }

  // Shown at the pointer by the canvas, never in the bar.
  mnuFrameSelectionTop = new QMenu(QString::fromUtf8("选区"), this);
  // Built last and parented to the window, the popup is never added to the bar.
  build(mnuFrameSelectionTop, fMainMenus::FrameSelection(), mnuFrameSelection, "mnuFrameSelection");

  const std::pair<QMenu*, const char*> menus[] = {
      {mnuFileTop, "mnuFileTop"},     {mnuEditTop, "mnuEditTop"},     {mnuPaletteTop, "mnuPaletteTop"},
      {mnuCanvasTop, "mnuCanvasTop"}, {mnuEffectTop, "mnuEffectTop"}, {mnuHelpTop, "mnuHelpTop"},
      {wei, "wei"},                   {gi, "gi"},                     {up, "up"},
      {mnuFrameSelectionTop, "mnuFrameSelectionTop"}};
  for (const auto& [menu, name] : menus) menu->setObjectName(QString::fromLatin1(name));
}

std::array<fMain::LinkItem, 9> fMain::LinkItems() const {
  // Nine items in Help menu order, each paired with the key that names it and finds its address.
  return {{{gov, "gov"}, {t, "t"}, {s, "s"}, {ad, "ad"}, {mu, "mu"}, {go, "go"}, {g, "g"}, {vi, "vi"}, {mo, "mo"}}};
}
