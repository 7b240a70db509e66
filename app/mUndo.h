// Per-format undo and redo history and the document's saved flag. Every state
// of a format is a complete snapshot (size, depth, hot spot, palette record,
// colour bits and mask bits) in a file of its own, at most 50 per format. The
// files live in a folder private to this run (mode 0700, random name), which
// goes when the program ends. The module reads and writes g_oIcon and
// g_aImagePalette directly.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kUndoMaxStates = 50;

// Takes the thread id, makes the private folder (under TMP, else TEMP, else
// the system's temporary folder) and sets the history to one empty record.
// A second call starts over with a new folder.
void UndoInitialize();
// One record per format of the document, each with its first snapshot;
// leaves the saved flag false.
void UndoResetAll();
// Deletes every undo file of this run and sets the history to one empty record.
void UndoClearAll();
// Removes the private folder with whatever is left in it; called at exit.
void UndoTerminate();

// After a format was inserted at Index (its palette record set up): moves the
// later histories up one index and gives the new format its first snapshot.
void UndoInsertImage(int16_t Index);
// After the format at Index was removed (its palette record dropped): deletes
// its history and moves the later ones down one index.
void UndoRemoveImage(int16_t Index);

// Snapshot of the format's current content; clears the saved flag. When the
// file cannot be written the edit gets no state of its own: Undo goes back
// to the state before it, nothing is left to redo, and the user is told once
// per run.
void UndoSaveState(int16_t Index);
// Step back or forward one state; false (and nothing changed) when there is
// none or its snapshot does not fit the format. The saved flag then follows
// the step: set when every format stands at the state the file holds
// (IsAtSavedState), cleared otherwise.
bool Undo(int16_t Index);
bool Redo(int16_t Index);
bool CanUndo(int16_t Index);
bool CanRedo(int16_t Index);
// A format has dropped its oldest state since the history was rebuilt.
bool IsHistoryTruncated();

// Setting the flag also marks the current state of every format as the one
// the file holds.
void SetSaved(bool Saved);
bool IsSaved();
// Every format stands at the state that was current when the flag was last
// set, and none of them has been removed since: the document is its file.
bool IsAtSavedState();

// The history as it stands, for the main window's commands and for tests.
int16_t UndoPosition(int16_t Index);
int16_t UndoTop(int16_t Index);
int UndoHistoryCount();
// The private folder of this run ("" when it could not be made) and the file
// of one state in it.
std::string UndoFolder();
std::string UndoSnapshotFileName(int16_t Index, int16_t Level);
