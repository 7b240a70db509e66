#include "app/mUndo.h"

namespace {
bool m_bSaved = true;
}

void UndoInitialize() {}
void UndoResetAll() { m_bSaved = false; }
void UndoClearAll() {}
void UndoTerminate() {}
void UndoInsertImage(int16_t Index) { (void)Index; }
void UndoRemoveImage(int16_t Index) { (void)Index; }
void UndoSaveState(int16_t Index) {
  (void)Index;
  m_bSaved = false;
}
bool Undo(int16_t Index) { return (void)Index, false; }
bool Redo(int16_t Index) { return (void)Index, false; }
bool CanUndo(int16_t Index) { return (void)Index, false; }
bool CanRedo(int16_t Index) { return (void)Index, false; }
bool IsHistoryTruncated() { return false; }
void SetSaved(bool Saved) { m_bSaved = Saved; }
bool IsSaved() { return m_bSaved; }
int16_t UndoPosition(int16_t Index) { return (void)Index, 0; }
int16_t UndoTop(int16_t Index) { return (void)Index, 0; }
int UndoHistoryCount() { return 1; }
std::string UndoFolder() { return {}; }
std::string UndoSnapshotFileName(int16_t Index, int16_t Level) { return (void)Index, (void)Level, std::string(); }
