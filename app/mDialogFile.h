// Open and Save dialogs for the rest of the application. Filters come as
// "description|pattern" pairs (patterns of one entry separated by ";"). A
// Save dialog knows the final extension before it asks about overwriting: the
// selected type's single pattern is its default suffix, and a typed name
// without an extension gets it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

// The view of the file list the callers ask for.
constexpr int kFileViewList = 28715;
constexpr int kFileViewThumbnails = 28717;

// FilterIndex is 1-based; 0 asks for the entry whose pattern matches the
// name's extension, and the index used is stored back (1 when none matches or
// the index lies outside the filter). Returns the chosen path, or "" when the
// dialog was cancelled.
std::string ShowFileDialog(QWidget* owner, const std::string& FileName, const std::string& Filter, int& FilterIndex,
                           const std::string& Title, bool IsOpen, int ViewCommand);
// The single pattern ("*.ico") of the type selected when the last dialog
// closed; "" when that type lists several patterns.
std::string GetSelectedFilterPattern();

// The file name of a path as the dialogs and their messages show it: bytes
// that are no UTF-8 show as replacement characters.
std::string ShownFileName(const std::string& path);

// The filter as (description, pattern) entries.
std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& Filter);
// The 1-based entry whose pattern is "*." and the name's extension (compared
// without case); 0 when none is.
int FilterIndexFromFile(const std::vector<std::pair<std::string, std::string>>& Filters, const std::string& FileName);

// Tests stand in for the user. The handler sees the dialog as it opens and
// answers with the text typed into the name box and the type chosen, or
// cancels. When the dialog refuses the answer (a file to open is missing, an
// overwrite was declined) it stays open and the handler is asked again.
struct tFileDialogRequest {
  std::vector<std::pair<std::string, std::string>> Filters;
  int FilterIndex = 1;   // the type selected as the dialog opens
  std::string FileName;  // the start name
  std::string Folder;    // the folder the dialog opens in
  std::string Title;
  bool IsOpen = true;
  int ViewCommand = kFileViewList;
  int Attempt = 0;  // answers refused so far
};
struct tFileDialogAnswer {
  bool Cancel = true;
  std::string Name;     // typed: a name in the dialog's folder, or a full path
  int FilterIndex = 0;  // 1-based type chosen before accepting; 0 leaves it
};
using FileDialogHandler = std::function<tFileDialogAnswer(const tFileDialogRequest&)>;
void SetFileDialogHandler(FileDialogHandler handler);
