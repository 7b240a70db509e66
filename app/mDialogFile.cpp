#include "app/mDialogFile.h"

namespace {
std::string m_sSelectedPattern;
FileDialogHandler& Handler() {
  static FileDialogHandler handler;
  return handler;
}
}  // namespace

void SetFileDialogHandler(FileDialogHandler handler) { Handler() = std::move(handler); }

std::string GetSelectedFilterPattern() { return m_sSelectedPattern; }

std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& Filter) {
  (void)Filter;
  return {};
}

int FilterIndexFromFile(const std::vector<std::pair<std::string, std::string>>& Filters, const std::string& FileName) {
  (void)Filters;
  (void)FileName;
  return 0;
}

std::string ShowFileDialog(QWidget* owner, const std::string& FileName, const std::string& Filter, int& FilterIndex,
                           const std::string& Title, bool IsOpen, int ViewCommand) {
  (void)owner, (void)FileName, (void)Filter, (void)FilterIndex, (void)Title, (void)IsOpen, (void)ViewCommand;
  return {};
}
