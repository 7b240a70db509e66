// The main window's documents and formats: the File commands, adding and
// removing formats, selecting a format, and the list, status texts and
// command states that follow the document.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>

#include <algorithm>

#include "app/AppState.h"
#include "app/fImport.h"
#include "app/fMain.h"
#include "app/fNew.h"
#include "app/fNewFormat.h"
#include "app/mDialogFile.h"
#include "app/mUndo.h"
#include "platform/Clipboard.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/TextCase.h"

namespace {

// The file text that marks a document as untitled: pvUpdateFileInfo shows it, and IsUntitled
// compares the shown file text with it, so a document is untitled exactly while the info panel
// shows this text.
constexpr char kUntitled[] = "[Untitled]";

// The last n characters of the text, or all of it when it is shorter.
std::string_view Tail(std::string_view text, size_t n) { return text.size() > n ? text.substr(text.size() - n) : text; }

// Everything up to and including the last separator of the platform, or
// nothing when the path holds none.
std::string FolderPart(const std::string& path) {
  // For example, "/home/a/x.ico" gives "/home/a/" and a bare "x.ico" gives an empty string.
  const size_t at = path.find_last_of('/');
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

}  // namespace

// The single bounds check for g_oIcon's format indices; -1, or Count() itself, fails it.
bool IsFormatIndex(int Index) { return Index >= 0 && Index < g_oIcon.Count(); }

// ---- Commands ----

void fMain::ucToolbarMain_ButtonClick(int Index) {
  // The toolbar runs the same handlers as the File and Edit menus, so a button and its menu item
  // cannot drift apart; screen capture has no menu item and is called directly, and unknown button
  // numbers do nothing.
  switch (Index) {
    case MainNew: mnuFile_Click(FileNew); break;
    case MainOpen: mnuFile_Click(FileOpen); break;
    case MainSaveAs: mnuFile_Click(FileSaveAs); break;
    case MainUndo: mnuEdit_Click(EditUndo); break;
    case MainRedo: mnuEdit_Click(EditRedo); break;
    case MainCut: mnuEdit_Click(EditCut); break;
    case MainCopy: mnuEdit_Click(EditCopy); break;
    case MainPaste: mnuEdit_Click(EditPaste); break;
    case MainScreenCapture: pvScreenCapture(); break;
    default: break;
  }
}

void fMain::ucToolbarFormat_ButtonClick(int Index) {
  if (Index == FormatAdd) pvAddFormat();
  else if (Index == FormatRemove) pvRemoveFormat();
}

// The dialog comes first and the save question second; cancelling either leaves the document
// untouched.
void fMain::pvNew() {
  fNew& dialog = fNew::Get();
  platform::ExecModal(dialog, this);
  if (dialog.Cancel()) return;
  bool Cancel = false;
  pvQuerySaveChanges(Cancel);
  if (Cancel) return;
  // The resource type must be set before pvInitDocument, which reads it to choose the default
  // format's depth and the hot-spot tool's state.
  g_oIcon.SetResourceType(dialog.ResourceType());
  pvInitDocument(true, true);
  SetSaved(true);
}

void fMain::pvOpen() {
  int filterIndex = g_oIcon.ResourceType();
  const std::string path =
      ShowFileDialog(this, g_sOpenSavePath, "Icon|*.ico|Cursor|*.cur", filterIndex, "Load", true, kFileViewList);
  if (path.empty()) return;
  bool Cancel = false;
  pvQuerySaveChanges(Cancel);
  if (Cancel) return;
  // The path is kept even when loading fails, so the next Save As starts in that folder (pvSaveAs
  // cuts an untitled path down to its folder).
  g_sOpenSavePath = path;
  if (g_oIcon.LoadFromFile(path, true)) {
    pvInitDocument(false, false);
    SetSaved(true);
  } else {
    platform::MsgBox(this, "Unexpected error loading resource.", platform::BoxExclamation);
    pvInitDocument(true, true);
  }
}

bool fMain::pvSave() {
  // pvSaveAs sets both the path and the shown file text before calling back here, so this second
  // pass saves in place instead of looping.
  if (IsUntitled() || g_sOpenSavePath.empty()) return pvSaveAs();
  if (g_oIcon.SaveToFile(g_sOpenSavePath)) {
    SetSaved(true);
    return true;
  }
  std::string text = "Unexpected error saving resource.";
  // A save in place that could not put the old bytes back says where they are.
  const std::string kept = platform::OldBytesKeptIn();
  if (!kept.empty()) text += "\nThe old file could not be put back; a copy of it is kept in\n" + kept;
  platform::MsgBox(this, text, platform::BoxExclamation);
  return false;
}

bool fMain::pvSaveAs() {
  // An untitled document has no file name of its own, so the dialog is given only the folder of
  // the last path.
  if (IsUntitled()) g_sOpenSavePath = FolderPart(g_sOpenSavePath);
  int filterIndex = 0;
  const char* filter = g_oIcon.ResourceType() == rtIcon ? "Icon|*.ico" : "Cursor|*.cur";
  std::string path = ShowFileDialog(this, g_sOpenSavePath, filter, filterIndex, "Save", false, kFileViewList);
  if (path.empty()) return false;
  const std::string chosen = path;
  // For example, "x" saved with the icon filter becomes "x.ico".
  pvEnsureExtension(path);
  // The dialog asked about replacing the name it returned, not about the one
  // the extension made of it.
  if (path != chosen && platform::PathExists(path) &&
      platform::MsgBox(this, ShownFileName(path) + " already exists.\nDo you want to replace it?",
                       platform::BoxYesNo | platform::BoxExclamation | platform::BoxSecondDefault) !=
          platform::AnswerYes)
    return false;
  // Setting the path and the file text before pvSave makes IsUntitled false, which sends pvSave
  // straight to SaveToFile.
  g_sOpenSavePath = path;
  ucIconInfo->SetTextFile(path);
  ucIconInfo->Refresh();
  return pvSave();
}

void fMain::pvImportFromFile() {
  // Unlike pvOpen, the save question comes before the file dialog.
  bool Cancel = false;
  pvQuerySaveChanges(Cancel);
  if (Cancel) return;
  int filterIndex = 1;
  const std::string path = ShowFileDialog(
      this, g_sImportPath,
      "All supported images|*.png;*.gif;*.wmf;*.emf;*.bmp;*.tif;*.tiff;*.jpg|PNG images|*.png|GIF images|*.gif|"
      "WMF/EMF images|*.wmf;*.emf|BMP images|*.bmp|TIFF images|*.tif;*.tiff|JPG images|*.jpg",
      filterIndex, "Import", true, kFileViewThumbnails);
  if (path.empty()) return;
  g_sImportPath = path;
  fImport& dialog = fImport::Get();
  pvShowImport(dialog, dialog.ImportFromFile(path));
}

void fMain::pvImportFromClipboard() {
  bool Cancel = false;
  pvQuerySaveChanges(Cancel);
  if (Cancel) return;
  // With no bitmap on the clipboard the command ends silently.
  if (!platform::IsClipboardDibAvailable()) return;
  fImport& dialog = fImport::Get();
  pvShowImport(dialog, dialog.ImportFromClipboad());
}

// The dialog fills the document only when the user confirms; a picture it
// could not read leaves the old document as it was.
void fMain::pvShowImport(fImport& dialog, bool Loaded) {
  if (!Loaded) {
    platform::MsgBox(this, "Unexpected error importing image.", platform::BoxExclamation);
    return;
  }
  platform::ExecModal(dialog, this);
  if (dialog.Cancel()) return;
  // The imported document is kept but marked untitled and unsaved, so closing it asks first.
  pvInitDocument(false, true);
  SetSaved(false);
}

void fMain::pvEnsureExtension(std::string& Filename) const {
  const std::string pattern = GetSelectedFilterPattern();
  // Only the last four characters of the pattern count: "*.ico" gives ".ico", and patterns shorter
  // than four characters add nothing.
  if (pattern.size() < 4) return;
  const std::string extension = platform::LowerAscii(std::string(Tail(pattern, 4)));
  // The comparison ignores case, so "x.ICO" stays as it is, while "x.icon" ends in "icon" and
  // becomes "x.icon.ico".
  if (!platform::SameTextNoCase(Tail(Filename, 4), extension)) Filename += extension;
}

void fMain::pvAddFormat() {
  fNewFormat& dialog = fNewFormat::Get();
  dialog.SetDialogMode(g_oIcon.ResourceType());
  platform::ExecModal(dialog, this);
  if (dialog.Cancel()) return;
  // A negative result means the size and depth already exist; otherwise n is the new format's
  // index.
  const int16_t n = g_oIcon.AddFormat(int16_t(dialog.NewWidth()), int16_t(dialog.NewHeight()), dialog.NewBPP(), true);
  if (n < 0) {
    platform::MsgBox(this, "This format already exists. Choose another format.", platform::BoxInformation);
    return;
  }
  // The palette record is inserted at n so that g_aImagePalette stays in step with the formats; it
  // is then set up, the undo slot is added, and the list is refilled with n selected.
  pvInsertPaletteSlot(n);
  pvInitImagePalette(n);
  UndoInsertImage(n);
  pvFillIconList(n, false);
  pvUpdateUndoRedo();
  pvUpdateFileInfo(IsUntitled());
}

void fMain::pvRemoveFormat() {
  // A document must keep at least one format.
  if (g_oIcon.Count() < 2) {
    platform::MsgBox(this, "Cannot remove the only image in an icon.", platform::BoxInformation);
    return;
  }
  const std::string text = "Do you want to remove the <" + ucIconList->ItemText(g_nImageIdx) +
                           "> format from the current icon ?\r\n\r\nThis action can not be undone.";
  if (platform::MsgBox(this, text, platform::BoxYesNo | platform::BoxExclamation) != platform::AnswerYes) return;
  const int16_t removed = g_nImageIdx;
  if (!g_oIcon.RemoveFormat(removed)) return;
  pvRemovePaletteSlot(removed);
  UndoRemoveImage(removed);
  // The file on disk still holds the format: closing must ask.
  SetSaved(false);
  // The selection stays on the same position, or moves to the new last format: removing index 2 of
  // 3 leaves 2 formats and selects index 1.
  pvFillIconList(removed < g_oIcon.Count() ? removed : int16_t(g_oIcon.Count() - 1), false);
  pvUpdateUndoRedo();
  pvUpdateFileInfo(IsUntitled());
}

void fMain::pvOpenFile(const std::string& Filename) {
  // Unlike pvOpen, this neither asks to save nor calls SetSaved, and it stores the path only when
  // loading succeeds.
  if (g_oIcon.LoadFromFile(Filename, true)) {
    g_sOpenSavePath = Filename;
    pvInitDocument(false, false);
  } else {
    platform::MsgBox(this, "Unexpected error opening resource.", platform::BoxExclamation);
    pvInitDocument(true, true);
  }
}

// ---- Setting up the window for the document ----

void fMain::pvInitDocument(bool CreateDefault, bool Untitled) {
  const bool isCursor = g_oIcon.ResourceType() == rtCursor;
  if (CreateDefault) {
    g_oIcon.Destroy();
    // The default is one 32x32 format: 1 bit for a cursor and 8 bits for an icon.
    g_oIcon.AddFormat(32, 32, isCursor ? 1 : 8, true);
  }
  UndoClearAll();
  ucToolbarDrawTools->EnableButton(ToolSetHotSpot, isCursor);
  // An icon has no hot spot: a hot-spot tool left from a cursor gives way.
  if (!isCursor && ucIconCanvas->Tool() == ToolSetHotSpot) {
    ucIconCanvas->SetTool(g_lLastTool);
    ucToolbarDrawTools->CheckButton(g_lLastTool, true);
    pvShowToolOptions();
  }
  // ResetPalettes is true here, so every format's palette record is rebuilt from scratch.
  pvFillIconList(0, true);
  pvUpdateFileInfo(Untitled);
  UndoResetAll();
}

void fMain::pvFillIconList(int16_t SelectIndex, bool ResetPalettes) {
  // The list is hidden while it is emptied and refilled, and the old top row is remembered first.
  ucIconList->hide();
  const int top = ucIconList->TopIndex();
  ucIconList->Clear();
  const int count = g_oIcon.Count();
  // The records are sized to the format count before pvInitImagePalette fills each one.
  if (ResetPalettes) g_aImagePalette.assign(size_t(count), tImagePalette{});
  for (int i = 0; i < count; ++i) {
    ucIconList->AddItem(std::string());
    pvSetItemText(i);
    if (ResetPalettes) pvInitImagePalette(int16_t(i));
  }
  if (SelectIndex >= 0) {
    ucIconList->SetListIndex(SelectIndex);
    // F is the number of fully visible rows: one fewer when the last row is cut off.
    const int F = ucIconList->PerfectRowPad() ? ucIconList->VisibleRows() : ucIconList->VisibleRows() - 1;
    // The list scrolls up only when the selection lies above the old top. For example, with top 5
    // and F 4, selecting 3 makes 3 the top, selecting 7 keeps 5, and selecting 9 leaves the top
    // row unset.
    if (SelectIndex <= top + F - 1) ucIconList->SetTopIndex(SelectIndex < top ? SelectIndex : top);
  }
  ucIconList->show();
}

void fMain::pvSetItemText() { pvSetItemText(g_nImageIdx); }

void fMain::pvSetItemText(int Index) {
  if (!IsFormatIndex(Index)) return;
  ucIconList->SetItemText(Index, FormatCaption(g_oIcon.Width(Index), g_oIcon.Height(Index), g_oIcon.BPP(Index)));
}

std::string fMain::FormatCaption(int Width, int Height, int BPP) {
  std::string depth;
  // Any other depth leaves the depth text empty, so the caption ends with a trailing space.
  switch (BPP) {
    case 1: depth = "Monochrome"; break;
    case 4: depth = "16 colors"; break;
    case 8: depth = "256 colors"; break;
    case 24: depth = "True color"; break;
    case 32: depth = "ARGB color"; break;
    default: break;
  }
  return std::to_string(Width) + "x" + std::to_string(Height) + " " + depth;
}

std::string fMain::ImagesInfoText(int Count, int Bytes) {
  QLocale locale;
  // Group separators are forced on, so 12345 shows as "12,345" in an English locale.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return std::to_string(Count) + " image/s: " + locale.toString(Bytes).toStdString() + " bytes";
}

void fMain::pvInsertPaletteSlot(int16_t Index) {
  // Index is clamped to the range 0 to size(). For example, with 3 records and Index 1, a copy of
  // record 1 is inserted at position 1, and an index at or past the end appends a default record.
  const size_t at = std::min(size_t(std::max<int16_t>(Index, 0)), g_aImagePalette.size());
  // The record at Index keeps its old contents until the caller sets it up.
  g_aImagePalette.insert(g_aImagePalette.begin() + std::ptrdiff_t(at),
                         at < g_aImagePalette.size() ? g_aImagePalette[at] : tImagePalette{});
}

void fMain::pvRemovePaletteSlot(int16_t Index) {
  // Out-of-range indices are ignored, so the records never shrink below the number of formats by
  // mistake.
  if (Index < 0 || size_t(Index) >= g_aImagePalette.size()) return;
  g_aImagePalette.erase(g_aImagePalette.begin() + Index);
}

void fMain::pvUpdateFileInfo(bool Untitled) {
  ucIconInfo->SetTextFile(Untitled ? kUntitled : g_sOpenSavePath);
  ucIconInfo->SetTextInfo1(ImagesInfoText(g_oIcon.Count(), g_oIcon.ImagesSize()));
  ucIconInfo->Refresh();
}

bool fMain::IsUntitled() const { return ucIconInfo->TextFile() == kUntitled; }

// ---- Selecting a format ----

void fMain::ucIconList_Click() {
  // g_nImageIdx is set first because every helper below reads it, and the canvas is re-initialised
  // last, once colours and palette match the new format.
  const int index = ucIconList->ListIndex();
  if (!IsFormatIndex(index)) return;
  g_nImageIdx = int16_t(index);
  pvUpdateUndoRedo();
  pvRestoreColorsFromPalette();
  pvShowImagePalette();
  pvCheckPaletteColors();
  pvUpdateAlphaControls(platform::IsClipboardDibAvailable());
  pvShowHotSpot(index);
  picPreview->Cls();
  ucIconCanvas->SetIconImageIndex(g_nImageIdx);
  ucIconCanvas->Initialize();
}

// Index is the current format's: the strips show the current format only.
void fMain::pvShowHotSpot(int Index) { pvShowStripState(); }

void fMain::pvUpdateUndoRedo() {
  mnuEdit[EditUndo]->setEnabled(CanUndo(g_nImageIdx));
  mnuEdit[EditRedo]->setEnabled(CanRedo(g_nImageIdx));
  ucToolbarMain->EnableButton(MainUndo, mnuEdit[EditUndo]->isEnabled());
  ucToolbarMain->EnableButton(MainRedo, mnuEdit[EditRedo]->isEnabled());
}

void fMain::pvUpdateAlphaControls(bool ClipboardBitmap) {
  // The clipboard watch reports before the first format exists.
  if (!IsFormatIndex(g_nImageIdx)) return;
  const bool is32 = g_oIcon.BPP(g_nImageIdx) == 32;
  mnuCanvas[CanvasAntialias]->setEnabled(is32);
  // Below 32 bits the swatches show full opacity (255), while the slider keeps its value for the
  // next 32-bit format.
  const uint8_t alpha = is32 ? ucAlphaPicker->Value() : 255;
  pvSetSwatchAlpha(alpha);
  ucAlphaPicker->SetEnabled(is32);
  // A clipboard bitmap counts as foreign only when the canvas holds no private copy of its own.
  m_bForeignBitmap = ClipboardBitmap && !ucIconCanvas->IsPrivateClipboardAvailable();
  pvShowStripState();
}

tStripState fMain::DrawToolsState() const {
  tStripState state;
  // Without a current format the default state is returned, with HasFormat left as it was
  // constructed.
  if (!IsFormatIndex(g_nImageIdx)) return state;
  state.HasFormat = true;
  state.Is32 = g_oIcon.BPP(g_nImageIdx) == 32;
  state.ForeignBitmap = m_bForeignBitmap;
  state.HotSpotX = g_oIcon.HotSpotX(g_nImageIdx);
  state.HotSpotY = g_oIcon.HotSpotY(g_nImageIdx);
  return state;
}

void fMain::pvShowStripState() {
  // Strips not built yet read the state when they are.
  const tStripState state = DrawToolsState();
  // The strips are numbered from 1 to kDrawToolStrips inclusive.
  for (int i = 1; i <= kDrawToolStrips; ++i) fraDrawTools[size_t(i)]->ShowState(state);
}

// ---- Clipboard watch ----

void fMain::pvClipboardChanged() {
  const bool bitmap = platform::IsClipboardDibAvailable();
  // Another program's bitmap replaces the canvas's own copy; text does not.
  if (bitmap) ucIconCanvas->DestroyPrivateClipboard();
  // Paste and clipboard import follow only whether a bitmap is on the clipboard.
  ucToolbarMain->EnableButton(MainPaste, bitmap);
  mnuFile[FileImportClipboard]->setEnabled(bitmap);
  pvUpdateAlphaControls(bitmap);
}
