#include "app/mUndo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "platform/TempFolder.h"

namespace {

struct tUndoHistory {
  int16_t Position = 0;  // states from the oldest to the current one
  int16_t Top = 0;       // the highest Position that Redo can reach
  bool Truncated = false;
  int16_t SavedLevel = -1;  // the level whose content the file holds; -1 none
  // The format was edited after its current state, and that edit's snapshot
  // could not be written.
  bool Unrecorded = false;
};

// The packed header of a snapshot file: width, height, bits per pixel, hot spot.
struct tUndoHeader {
  int16_t Width = 0;
  int16_t Height = 0;
  uint8_t BPP = 0;
  int16_t HotSpotX = 0;
  int16_t HotSpotY = 0;
};
constexpr size_t kHeaderBytes = 9;

// Where each part of a snapshot lies, from the format's size and depth alone,
// so that the writer and the reader always agree.
struct tSnapshotLayout {
  size_t Palette = 0;  // palette record bytes
  size_t Color = 0;    // colour bitmap bits
  size_t Mask = 0;     // mask bits
  size_t Total() const { return kHeaderBytes + Palette + 4 + Color + Mask; }
};

uint32_t m_lThreadId = 0;
std::unique_ptr<platform::PrivateFolder> m_oFolder;
std::vector<tUndoHistory> m_aHistory(1);
bool m_bSaved = true;
// No format that the file holds has been removed since it was saved.
bool m_bFileFormatsKept = false;
bool m_bFailureShown = false;

constexpr int kIndexDigits = 5;  // every format index of a document fits
constexpr int kLevelDigits = 3;

bool ValidIndex(int Index) { return Index >= 0 && Index < int(m_aHistory.size()); }
bool ValidFormat(int Index) { return ValidIndex(Index) && Index < g_oIcon.Count(); }

std::string pvRunPrefix() { return "Vexa" + std::to_string(m_lThreadId); }

std::string Digits(int value, int width) {
  std::string s = std::to_string(value);
  if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
  return s;
}

std::string pvSnapshotName(int Index, int Level) {
  return pvRunPrefix() + Digits(Index, kIndexDigits) + Digits(Level, kLevelDigits) + ".tmp";
}

// The file of one state, reached through the folder as it was made: the
// folder's path may since lead somewhere else.
platform::FileAt pvSnapshotFileName(int Index, int Level) {
  if (!m_oFolder || m_oFolder->Descriptor() < 0 || Index < 0 || Level < 0) return {};
  return {m_oFolder->Descriptor(), pvSnapshotName(Index, Level)};
}

// A file of this run: the prefix with this run's id, exactly the digits of
// one index and one level, then ".tmp". Names of another copy whose id merely
// begins with ours have more digits and are left alone.
bool pvIsRunFile(const std::string& name) {
  const std::string prefix = pvRunPrefix();
  const std::string suffix = ".tmp";
  const size_t digits = size_t(kIndexDigits + kLevelDigits);
  if (name.size() != prefix.size() + digits + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
    return false;
  return std::all_of(name.begin() + long(prefix.size()), name.begin() + long(prefix.size() + digits),
                     [](char c) { return c >= '0' && c <= '9'; });
}

tSnapshotLayout pvLayout(int width, int height, int bpp) {
  tSnapshotLayout l;
  l.Palette = bpp <= 8 ? size_t(4) << bpp : 1024;
  l.Color = size_t(platform::ScanlineBytes(width, bpp)) * size_t(height);
  l.Mask = size_t(platform::ScanlineBytes(width, 1)) * size_t(height);
  return l;
}

void Put16(std::vector<uint8_t>& out, int16_t v) {
  out.push_back(uint8_t(uint16_t(v) & 0xFF));
  out.push_back(uint8_t(uint16_t(v) >> 8));
}

// The snapshot bytes of a format; false when its bitmaps do not have the
// sizes its header promises.
bool pvSnapshotBytes(int Index, std::vector<uint8_t>& out) {
  const cDIB& color = g_oIcon.oXORDIB(Index);
  const cDIB& mask = g_oIcon.oANDDIB(Index);
  const tUndoHeader h{g_oIcon.Width(Index), g_oIcon.Height(Index), uint8_t(g_oIcon.BPP(Index)),
                      g_oIcon.HotSpotX(Index), g_oIcon.HotSpotY(Index)};
  const tSnapshotLayout l = pvLayout(h.Width, h.Height, h.BPP);
  if (!color.lpBits() || !mask.lpBits() || size_t(color.Size()) != l.Color || size_t(mask.Size()) != l.Mask)
    return false;

  // The palette goes in at exactly the length the reader takes from the
  // depth; a record of another length is cut or padded with zeros.
  std::vector<uint8_t> palette;
  int16_t idxA = -1, idxB = -1;
  if (Index < int(g_aImagePalette.size())) {
    const tImagePalette& record = g_aImagePalette[size_t(Index)];
    palette = record.Palette;
    idxA = record.IdxA;
    idxB = record.IdxB;
  } else if (h.BPP <= 8) {
    palette.resize(l.Palette);
    color.GetPalette(palette.data());
  }
  palette.resize(l.Palette, 0);

  try {
    out.clear();
    out.reserve(l.Total());
  } catch (const std::bad_alloc&) {
    return false;
  }
  Put16(out, h.Width);
  Put16(out, h.Height);
  out.push_back(h.BPP);
  Put16(out, h.HotSpotX);
  Put16(out, h.HotSpotY);
  out.insert(out.end(), palette.begin(), palette.end());
  Put16(out, idxA);
  Put16(out, idxB);
  out.insert(out.end(), color.lpBits(), color.lpBits() + l.Color);
  out.insert(out.end(), mask.lpBits(), mask.lpBits() + l.Mask);
  return true;
}

bool pvWriteSnapshot(int Index, int Level) {
  std::vector<uint8_t> bytes;
  return pvSnapshotBytes(Index, bytes) &&
         platform::WritePrivateFile(pvSnapshotFileName(Index, Level), bytes.data(), bytes.size());
}

// Restores the format from a snapshot only when the whole file is there and
// fits the format as it stands; otherwise nothing changes.
bool pvReadSnapshot(int Index, int Level) {
  if (!ValidFormat(Index)) return false;
  cDIB& color = g_oIcon.oXORDIB(Index);
  cDIB& mask = g_oIcon.oANDDIB(Index);
  const int width = g_oIcon.Width(Index), height = g_oIcon.Height(Index), bpp = g_oIcon.BPP(Index);
  const tSnapshotLayout l = pvLayout(width, height, bpp);
  if (!color.lpBits() || !mask.lpBits() || size_t(color.Size()) != l.Color || size_t(mask.Size()) != l.Mask)
    return false;

  std::vector<uint8_t> file;
  if (!platform::ReadWholeFile(pvSnapshotFileName(Index, Level), file, int64_t(l.Total())) ||
      file.size() != l.Total())
    return false;
  const uint8_t* p = file.data();
  const tUndoHeader h{platform::ReadSignedLe16(p), platform::ReadSignedLe16(p + 2), p[4],
                      platform::ReadSignedLe16(p + 5), platform::ReadSignedLe16(p + 7)};
  if (h.Width != width || h.Height != height || h.BPP != bpp) return false;
  const uint8_t* palette = p + kHeaderBytes;
  const int16_t idxA = platform::ReadSignedLe16(palette + l.Palette);
  const int16_t idxB = platform::ReadSignedLe16(palette + l.Palette + 2);
  const int entries = int(l.Palette / 4);
  if (idxA < -1 || idxA >= entries || idxB < -1 || idxB >= entries) return false;
  const uint8_t* colorBits = palette + l.Palette + 4;

  g_oIcon.SetHotSpotX(Index, h.HotSpotX);
  g_oIcon.SetHotSpotY(Index, h.HotSpotY);
  if (Index < int(g_aImagePalette.size())) {
    tImagePalette& record = g_aImagePalette[size_t(Index)];
    record.Palette.assign(palette, palette + l.Palette);
    record.IdxA = idxA;
    record.IdxB = idxB;
  }
  if (bpp <= 8) color.SetPalette(palette, l.Palette);
  const uint8_t blackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  mask.SetPalette(blackWhite, sizeof blackWhite);
  std::memcpy(color.lpBits(), colorBits, l.Color);
  std::memcpy(mask.lpBits(), colorBits + l.Color, l.Mask);
  return true;
}

void pvDropOldestState(int Index) {
  platform::RemoveFile(pvSnapshotFileName(Index, 0));
  for (int level = 1; level <= kUndoMaxStates; ++level)
    platform::RenameFile(pvSnapshotFileName(Index, level), pvSnapshotFileName(Index, level - 1));
  tUndoHistory& h = m_aHistory[size_t(Index)];
  h.Truncated = true;
  // Level 0 is gone; a saved state there cannot be reached again.
  if (h.SavedLevel >= 0) --h.SavedLevel;
}

void pvMoveLevels(int From, int To) {
  const int top = m_aHistory[size_t(From)].Top;
  for (int level = top - 1; level >= 0; --level)
    platform::RenameFile(pvSnapshotFileName(From, level), pvSnapshotFileName(To, level));
}

void pvTellWriteFailure() {
  if (m_bFailureShown) return;
  m_bFailureShown = true;
  platform::MsgBox(nullptr,
                   "The undo history could not be saved in the temporary folder.\n\n"
                   "Editing goes on, but changes that were not saved there cannot be undone.",
                   platform::BoxOk | platform::BoxExclamation);
}

}  // namespace

void UndoInitialize() {
  m_lThreadId = platform::CurrentThreadId();
  m_oFolder.reset();
  m_oFolder = std::make_unique<platform::PrivateFolder>(platform::TemporaryBase());
  m_aHistory.assign(1, tUndoHistory{});
  m_bFailureShown = false;
}

void UndoResetAll() {
  m_aHistory.assign(size_t(std::max<int16_t>(g_oIcon.Count(), 0)), tUndoHistory{});
  for (int i = 0; i < int(m_aHistory.size()); ++i) UndoSaveState(int16_t(i));
  m_bSaved = false;
}

void UndoClearAll() {
  if (m_oFolder && m_oFolder->Descriptor() >= 0) {
    const int folder = m_oFolder->Descriptor();
    for (const std::string& name : platform::ListFileNames(folder))
      if (pvIsRunFile(name)) platform::RemoveFile(platform::FileAt{folder, name});
  }
  m_aHistory.assign(1, tUndoHistory{});
}

void UndoTerminate() {
  m_aHistory.assign(1, tUndoHistory{});
  m_oFolder.reset();
}

void UndoInsertImage(int16_t Index) {
  if (Index < 0 || Index > int(m_aHistory.size())) return;
  for (int i = int(m_aHistory.size()) - 1; i >= Index; --i) pvMoveLevels(i, i + 1);
  m_aHistory.insert(m_aHistory.begin() + Index, tUndoHistory{});
  UndoSaveState(Index);
}

void UndoRemoveImage(int16_t Index) {
  if (!ValidIndex(Index)) return;
  // Every name the format can have, not only its current levels, so that no
  // file of it is left to be mistaken for another format's state.
  for (int level = 0; level <= kUndoMaxStates; ++level) platform::RemoveFile(pvSnapshotFileName(Index, level));
  for (int i = Index + 1; i < int(m_aHistory.size()); ++i) pvMoveLevels(i, i - 1);
  m_aHistory.erase(m_aHistory.begin() + Index);
  m_bFileFormatsKept = false;
}

void UndoSaveState(int16_t Index) {
  if (!ValidFormat(Index)) return;
  tUndoHistory& h = m_aHistory[size_t(Index)];
  m_bSaved = false;
  const bool written = pvWriteSnapshot(Index, h.Position);
  // The redo states belong to the states the edit has left, also when its
  // own snapshot is missing.
  for (int level = written ? h.Position + 1 : h.Position; level <= h.Top; ++level)
    platform::RemoveFile(pvSnapshotFileName(Index, level));
  if (!written) {
    // The edit stays; Undo goes back to the state written last.
    h.Top = h.Position;
    h.Unrecorded = h.Position > 0;
    pvTellWriteFailure();
    return;
  }
  h.Unrecorded = false;
  // The saved state was at or above the level just written over.
  if (h.SavedLevel >= h.Position) h.SavedLevel = -1;
  if (h.Position >= kUndoMaxStates) {
    pvDropOldestState(Index);
  } else {
    ++h.Position;
    h.Top = h.Position;
  }
}

bool Undo(int16_t Index) {
  if (!CanUndo(Index)) return false;
  tUndoHistory& h = m_aHistory[size_t(Index)];
  // An unrecorded edit is undone to the current state, which stays current.
  if (!pvReadSnapshot(Index, h.Unrecorded ? h.Position - 1 : h.Position - 2)) return false;
  if (h.Unrecorded) h.Unrecorded = false;
  else --h.Position;
  m_bSaved = IsAtSavedState();
  return true;
}

bool Redo(int16_t Index) {
  if (!CanRedo(Index) || !pvReadSnapshot(Index, m_aHistory[size_t(Index)].Position)) return false;
  ++m_aHistory[size_t(Index)].Position;
  m_bSaved = IsAtSavedState();
  return true;
}

bool CanUndo(int16_t Index) {
  if (!ValidIndex(Index)) return false;
  const tUndoHistory& h = m_aHistory[size_t(Index)];
  return h.Position > 1 || (h.Unrecorded && h.Position > 0);
}

bool CanRedo(int16_t Index) {
  return ValidIndex(Index) && m_aHistory[size_t(Index)].Position < m_aHistory[size_t(Index)].Top;
}

bool IsHistoryTruncated() {
  return std::any_of(m_aHistory.begin(), m_aHistory.end(), [](const tUndoHistory& h) { return h.Truncated; });
}

void SetSaved(bool Saved) {
  m_bSaved = Saved;
  if (!Saved) return;
  // An edit whose snapshot could not be written is what the file now holds,
  // and no level of the history does: once undone, nothing brings it back.
  for (tUndoHistory& h : m_aHistory) h.SavedLevel = h.Unrecorded ? int16_t(-1) : int16_t(h.Position - 1);
  m_bFileFormatsKept = true;
}

bool IsAtSavedState() {
  if (!m_bFileFormatsKept || int(m_aHistory.size()) != g_oIcon.Count()) return false;
  return std::all_of(m_aHistory.begin(), m_aHistory.end(),
                     [](const tUndoHistory& h) {
                       return h.SavedLevel >= 0 && h.SavedLevel == h.Position - 1 && !h.Unrecorded;
                     });
}
bool IsSaved() { return m_bSaved; }

int16_t UndoPosition(int16_t Index) { return ValidIndex(Index) ? m_aHistory[size_t(Index)].Position : 0; }
int16_t UndoTop(int16_t Index) { return ValidIndex(Index) ? m_aHistory[size_t(Index)].Top : 0; }
int UndoHistoryCount() { return int(m_aHistory.size()); }

std::string UndoFolder() { return m_oFolder ? m_oFolder->Path() : std::string(); }
std::string UndoSnapshotFileName(int16_t Index, int16_t Level) {
  if (!m_oFolder || m_oFolder->Path().empty() || Index < 0 || Level < 0) return {};
  return m_oFolder->Path() + "/" + pvSnapshotName(Index, Level);
}
