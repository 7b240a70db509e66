#include "app/mDialogFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include "app/mDialogFileThumbnails.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/TextCase.h"

namespace {

using tFilters = std::vector<std::pair<std::string, std::string>>;

std::string m_sSelectedPattern;

// A guard against a handler that never gives up.
constexpr int kMaxAnswers = 16;

FileDialogHandler& Handler() {
  static FileDialogHandler handler;
  return handler;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The pattern when the entry lists exactly one, else "".
std::string SinglePattern(const std::string& patterns) {
  return patterns.find(';') == std::string::npos ? patterns : std::string();
}

// "ico" of "*.ico": what a Save dialog adds to a name without an extension.
QString SuffixOf(const std::string& pattern) {
  return pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 ? Q(pattern.substr(2)) : QString();
}

// When the type changes, a typed name loses an extension of up to four
// characters so that the new type's extension takes its place.
QString pvCutTypedExtension(const QString& typed) {
  if (typed.size() <= 4) return typed;
  const int dot = int(typed.lastIndexOf('.'));
  return dot >= typed.size() - 5 ? typed.left(dot) : typed;
}

// Every pattern of every entry.
QStringList AllPatterns(const tFilters& filters) {
  QStringList all;
  for (const auto& entry : filters) all << Q(entry.second).split(';', Qt::SkipEmptyParts);
  return all;
}

class cFileDialog : public QFileDialog {
 public:
  cFileDialog(QWidget* owner, const tFilters& filters, bool isOpen) : QFileDialog(owner), m_filters(filters) {
    setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is ours, asked about the name with its extension.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(isOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(isOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList names;
    for (const auto& [description, patterns] : filters) {
      QString p = Q(patterns);
      p.replace(';', ' ');
      names << Q(description) + " (" + p + ")";
    }
    setNameFilters(names);
  }

  // 1-based index of the type now selected.
  int FilterIndex() const { return int(nameFilters().indexOf(selectedNameFilter())) + 1; }
  std::string Pattern() const {
    const int i = FilterIndex();
    return i >= 1 && i <= int(m_filters.size()) ? m_filters[size_t(i - 1)].second : std::string();
  }
  void SelectFilter(int index) {
    selectNameFilter(nameFilters().value(index - 1));
    if (acceptMode() == QFileDialog::AcceptSave) setDefaultSuffix(SuffixOf(SinglePattern(Pattern())));
  }
  QLineEdit* NameBox() const { return findChild<QLineEdit*>("fileNameEdit"); }

  // A change of type in a Save dialog: the typed name follows the new type.
  void TypeChanged() {
    setDefaultSuffix(SuffixOf(SinglePattern(Pattern())));
    if (QLineEdit* box = NameBox()) box->setText(pvCutTypedExtension(box->text()));
  }

  // The name as it will be used, with the type's extension added in Save dialogs.
  std::string FinalPath() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
  }

  void accept() override {
    const std::string path = FinalPath();
    const QFileInfo info(Q(path));
    if (!path.empty() && !info.isDir()) {
      if (acceptMode() == QFileDialog::AcceptOpen && !info.exists()) {
        platform::MsgBox(this, info.fileName().toStdString() + "\nFile not found.\nCheck the file name and try again.",
                         platform::BoxOk | platform::BoxExclamation);
        return;
      }
      if (acceptMode() == QFileDialog::AcceptSave && info.exists() &&
          platform::MsgBox(this, info.fileName().toStdString() + " already exists.\nDo you want to replace it?",
                           platform::BoxYesNo | platform::BoxExclamation | platform::BoxSecondDefault) !=
              platform::AnswerYes)
        return;
    }
    QFileDialog::accept();
  }

 private:
  tFilters m_filters;
};

// Stands in for the user through the test handler: types the answer's name,
// changes the type when asked, and accepts; a refused answer is asked again.
int pvAnswerThroughHandler(cFileDialog& dialog, tFileDialogRequest request) {
  for (request.Attempt = 0; request.Attempt < kMaxAnswers; ++request.Attempt) {
    const tFileDialogAnswer answer = Handler()(request);
    if (answer.Cancel) break;
    dialog.selectFile(Q(answer.Name));
    if (QLineEdit* box = dialog.NameBox()) box->setText(QFileInfo(Q(answer.Name)).fileName());
    if (answer.FilterIndex >= 1 && answer.FilterIndex <= int(request.Filters.size()) &&
        answer.FilterIndex != dialog.FilterIndex()) {
      dialog.selectNameFilter(dialog.nameFilters().value(answer.FilterIndex - 1));
      if (!request.IsOpen) dialog.TypeChanged();
    }
    dialog.accept();
    if (dialog.result() == QDialog::Accepted) return QDialog::Accepted;
  }
  dialog.reject();
  return QDialog::Rejected;
}

}  // namespace

void SetFileDialogHandler(FileDialogHandler handler) { Handler() = std::move(handler); }

std::string GetSelectedFilterPattern() { return m_sSelectedPattern; }

tFilters SplitFileFilter(const std::string& Filter) {
  tFilters entries;
  const QStringList parts = Q(Filter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) entries.emplace_back(parts[i].toStdString(), parts[i + 1].toStdString());
  return entries;
}

int FilterIndexFromFile(const tFilters& Filters, const std::string& FileName) {
  const QString name = QFileInfo(Q(FileName)).fileName();
  const int dot = int(name.lastIndexOf('.'));
  if (dot < 0 || dot == name.size() - 1) return 0;
  const std::string wanted = "*." + name.mid(dot + 1).toStdString();
  for (size_t i = 0; i < Filters.size(); ++i)
    if (platform::SameTextNoCase(Filters[i].second, wanted)) return int(i) + 1;
  return 0;
}

std::string ShowFileDialog(QWidget* owner, const std::string& FileName, const std::string& Filter, int& FilterIndex,
                           const std::string& Title, bool IsOpen, int ViewCommand) {
  // Qt's dialog would keep its history and last folder for later runs.
  platform::DiscardToolkitSettings();
  const tFilters filters = SplitFileFilter(Filter);
  if (!FileName.empty() && FilterIndex == 0) FilterIndex = FilterIndexFromFile(filters, FileName);
  if (FilterIndex < 1 || FilterIndex > int(filters.size())) FilterIndex = 1;

  // Before the dialog, which draws its icons with it until it is gone.
  cFileThumbnails thumbnails;
  cFileDialog dialog(owner, filters, IsOpen);
  dialog.setWindowTitle(Q(Title));
  dialog.setViewMode(QFileDialog::List);
  if (ViewCommand == kFileViewThumbnails) thumbnails.Attach(dialog, AllPatterns(filters));
  dialog.SelectFilter(FilterIndex);

  // The dialog opens in the folder the start name names, with its file name typed.
  const QFileInfo start(Q(FileName));
  const bool startIsFolder = !FileName.empty() && (FileName.back() == '/' || start.isDir());
  if (startIsFolder) dialog.setDirectory(start.absoluteFilePath());
  else if (!FileName.empty()) {
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  }
  QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog] {
    if (QLineEdit* box = dialog.NameBox()) box->clear();
  });
  if (!IsOpen) QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog] { dialog.TypeChanged(); });

  int result = QDialog::Rejected;
  if (Handler()) {
    tFileDialogRequest request;
    request.Filters = filters;
    request.FilterIndex = FilterIndex;
    request.FileName = FileName;
    request.Folder = dialog.directory().absolutePath().toStdString();
    request.Title = Title;
    request.IsOpen = IsOpen;
    request.ViewCommand = ViewCommand;
    result = pvAnswerThroughHandler(dialog, request);
  } else {
    result = dialog.exec();
  }

  m_sSelectedPattern = SinglePattern(dialog.Pattern());
  if (result != QDialog::Accepted) return {};
  std::string path = dialog.FinalPath();
  if (!IsOpen) {
    // Qt adds the default suffix itself; a name it left without one gets it here.
    const QString suffix = SuffixOf(m_sSelectedPattern);
    if (!suffix.isEmpty() && !QFileInfo(Q(path)).fileName().contains('.')) path += "." + suffix.toStdString();
  }
  return path;
}
