#include "app/mDialogFile.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>
#include <filesystem>
#include <system_error>

#include "app/mDialogFileIcons.h"
#include "app/mDialogFileThumbnails.h"
#include "platform/FileIO.h"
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

// Qt holds file names as text, which cannot hold bytes that are not UTF-8:
// a path from the system is shown decoded, and only what the user typed is
// encoded back.
QString Shown(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
std::string Encoded(const QString& text) { return QFile::encodeName(text).toStdString(); }
bool Showable(const std::string& bytes) { return Encoded(Shown(bytes)) == bytes; }

bool IsFolder(const std::string& bytes) {
  std::error_code ignored;
  return std::filesystem::is_directory(bytes, ignored);
}

// The folder above an absolute path ("/" above "/a"); "" above "/".
std::string ParentOf(const std::string& path) {
  if (path == "/") return {};
  const size_t at = path.find_last_of('/');
  return at == 0 || at == std::string::npos ? std::string("/") : path.substr(0, at);
}

std::string Joined(const std::string& folder, const std::string& rest) {
  if (rest.empty()) return folder;
  return folder.back() == '/' ? folder + rest : folder + "/" + rest;
}

// The start path by its bytes: an answer that is the start file, one of its
// folders or lies below one of them goes back to those bytes, and only the
// part the user typed is encoded. The dialog opens in the deepest folder of
// the path that it can show, with the rest of the path in the name box, so
// accepting what it offers names the start path itself, never a file of the
// working folder.
class cStartPath {
 public:
  explicit cStartPath(const std::string& FileName) {
    std::error_code ignored;
    const std::string work = std::filesystem::current_path(ignored).native();  // "" when unknown
    // Without a start name Qt opens in the working folder, which it can
    // name only when it is text.
    if (FileName.empty() && (work.empty() || Showable(work))) return;
    std::string path = FileName.empty() ? work + "/" : FileName;
    if (path.front() != '/') {
      if (work.empty()) return;
      path = Joined(work, path);
    }
    const bool isFolder = path.back() == '/' || IsFolder(path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (std::string p = path; !p.empty(); p = ParentOf(p)) m_known.emplace_back(Shown(p), p);
    // The deepest folder Qt can list; "/" always is one.
    size_t folder = isFolder ? 0 : 1;
    while (folder + 1 < m_known.size() && !(Showable(m_known[folder].second) && IsFolder(m_known[folder].second)))
      ++folder;
    if (folder >= m_known.size()) return;
    m_folder = m_known[folder].first;
    const std::string& bytes = m_known[folder].second;
    const size_t skip = bytes.size() == 1 ? 1 : bytes.size() + 1;
    if (path.size() > skip) m_name = Shown(path.substr(skip)) + (isFolder ? "/" : "");
  }

  // The folder the dialog opens in and the text of its name box; an empty
  // folder leaves the dialog where Qt puts it.
  const QString& Folder() const { return m_folder; }
  const QString& Name() const { return m_name; }

  std::string BytesOf(const QString& answer) const {
    for (const auto& [shown, bytes] : m_known) {
      if (answer == shown) return bytes;
      const QString prefix = shown.endsWith('/') ? shown : shown + '/';
      if (answer.startsWith(prefix)) return Joined(bytes, Encoded(answer.mid(prefix.size())));
    }
    return Encoded(answer);
  }

 private:
  std::vector<std::pair<QString, std::string>> m_known;  // the path and its folders, deepest first
  QString m_folder, m_name;
};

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
  cFileDialog(QWidget* owner, const tFilters& filters, bool isOpen, const cStartPath& start)
      // Never listed first in the folder an earlier dialog left Qt in.
      : QFileDialog(owner, QString(), start.Folder()), m_filters(filters), m_start(start) {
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

  // The name as it will be used, as the file system's bytes, with the type's
  // extension added in Save dialogs.
  std::string FinalPath() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : m_start.BytesOf(files.first());
  }
  std::string FolderBytes() const { return m_start.BytesOf(directory().absolutePath()); }

  // The checks are made on the bytes that will be opened or written: Qt's
  // own would look at the decoded name, another file or none.
  void accept() override {
    const std::string path = FinalPath();
    if (path.empty() || path.back() == '/' || IsFolder(path)) {
      // Qt enters a folder it can show; the others are no answer.
      if (!path.empty() && Showable(path)) QFileDialog::accept();
      return;
    }
    const std::string name = ShownFileName(path);
    if (acceptMode() == QFileDialog::AcceptOpen && !platform::PathExists(path)) {
      platform::MsgBox(this, name + "\nFile not found.\nCheck the file name and try again.",
                       platform::BoxOk | platform::BoxExclamation);
      return;
    }
    if (acceptMode() == QFileDialog::AcceptSave && platform::PathExists(path) &&
        platform::MsgBox(this, name + " already exists.\nDo you want to replace it?",
                         platform::BoxYesNo | platform::BoxExclamation | platform::BoxSecondDefault) !=
            platform::AnswerYes)
      return;
    QDialog::accept();
  }

 private:
  tFilters m_filters;
  const cStartPath& m_start;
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

std::string ShownFileName(const std::string& path) {
  return Shown(path.substr(path.find_last_of('/') + 1)).toStdString();
}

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
  cFileIcons icons;
  const cStartPath start(FileName);
  cFileDialog dialog(owner, filters, IsOpen, start);
  dialog.setWindowTitle(Q(Title));
  dialog.setViewMode(QFileDialog::List);
  if (ViewCommand == kFileViewThumbnails)
    thumbnails.Attach(dialog, AllPatterns(filters));
  else
    dialog.setIconProvider(&icons);
  dialog.SelectFilter(FilterIndex);

  // The dialog opens in the folder the start name names, with its file name
  // typed (or the deepest folder it can show, with the rest of the path).
  if (!start.Folder().isEmpty()) dialog.setDirectory(start.Folder());
  if (!start.Name().isEmpty()) dialog.selectFile(start.Name());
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
    request.Folder = dialog.FolderBytes();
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
    if (!suffix.isEmpty() && path.find('.', path.find_last_of('/') + 1) == std::string::npos)
      path += "." + suffix.toStdString();
  }
  return path;
}
