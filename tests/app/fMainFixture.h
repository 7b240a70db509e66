// The real main window, headless, with a seam that stands in for the user at
// every message box, modal dialog and file dialog: answers are queued before
// a command runs, and what each box said (text and style) and what each file
// dialog was asked (filter, start name, title) is recorded.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/fNew.h"
#include "app/fNewFormat.h"
#include "app/mDialogFile.h"
#include "app/mMain.h"
#include "app/mSettings.h"
#include "app/mUndo.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "widgets/ucUpDownBox.h"

namespace mainfx {

struct Box {
  std::string text;
  int style = 0;
};

// A document written to a file in a folder of its own: formats as (w, h, bpp).
struct Fmt {
  int w, h, bpp;
};
inline bool WriteDocument(const std::string& path, const std::vector<Fmt>& formats, int type = rtIcon) {
  cIcon doc;
  doc.SetResourceType(type);
  for (const Fmt& f : formats) doc.AddFormat(int16_t(f.w), int16_t(f.h), f.bpp);
  return doc.SaveToFile(path);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class MainWindow : public ::testing::Test {
 protected:
  // Settings and undo files of the tests live in folders of their own.
  static void SetUpTestSuite() {
    static QTemporaryDir config, temp;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("TMP", temp.path().toUtf8());
  }

  void SetUp() override {
    boxes.clear();
    answers.clear();
    dialogs.clear();
    dialogActions.clear();
    requests.clear();
    fileAnswers.clear();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::clipboard()->clear();
    QFile::remove(QString::fromStdString(GetAppFolder() + "Vexa.ini"));
    ASSERT_TRUE(folder.isValid());
    platform::SetMessageBoxHandler([this](const std::string& text, int style) {
      boxes.push_back({text, style});
      if (answers.empty()) return (style & 0xF) == platform::BoxOk ? platform::AnswerOk : platform::AnswerCancel;
      const int a = answers.front();
      answers.pop_front();
      return a;
    });
    platform::SetModalHandler([this](QDialog& dialog) {
      dialogs.push_back(dialog.metaObject()->className());
      if (!dialogActions.empty()) {
        auto act = dialogActions.front();
        dialogActions.pop_front();
        act(dialog);
      }
    });
    SetFileDialogHandler([this](const tFileDialogRequest& request) {
      requests.push_back(request);
      tFileDialogAnswer a;
      if (!fileAnswers.empty()) {
        a = fileAnswers.front();
        fileAnswers.pop_front();
      }
      return a;
    });
    w = std::make_unique<fMain>();
  }

  void TearDown() override {
    if (w && !w->IsUnloaded()) w->Form_Unload();
    w.reset();
    platform::SetMessageBoxHandler(nullptr);
    platform::SetModalHandler(nullptr);
    SetFileDialogHandler(nullptr);
    QLocale::setDefault(QLocale::system());
  }

  void Load(const QStringList& args = {}) {
    w->Form_Load(args);
    w->show();
    QCoreApplication::processEvents();
  }

  std::string Path(const std::string& name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }

  // A name the dialog accepts but no file can be written under.
  static std::string UnwritablePath() { return "/proc/vexa-unwritable.ico"; }

  // The file dialog's next answer: a name typed (or a full path), or cancel.
  void AnswerFile(const std::string& name, int filterIndex = 0) {
    tFileDialogAnswer a;
    a.Cancel = false;
    a.Name = name;
    a.FilterIndex = filterIndex;
    fileAnswers.push_back(a);
  }
  void CancelFile() { fileAnswers.push_back(tFileDialogAnswer{}); }

  // The new-document dialog's next answer: icon (1) or cursor (2), or cancel (0).
  void AnswerNew(int type) {
    dialogActions.push_back([type](QDialog& d) {
      auto& dialog = static_cast<fNew&>(d);
      if (type == 0) return dialog.cmdCancel()->click();
      dialog.optType(type - 1)->setChecked(true);
      dialog.cmdOk()->click();
    });
  }
  // The new-format dialog's next answer: the depth button and the size
  // button (4: custom, with its width and height), or cancel when depth < 0.
  void AnswerNewFormat(int depthButton, int sizeButton, int customW = 0, int customH = 0) {
    dialogActions.push_back([=](QDialog& d) {
      auto& dialog = static_cast<fNewFormat&>(d);
      if (depthButton < 0) return dialog.cmdCancel()->click();
      dialog.optBPP(depthButton)->setChecked(true);
      dialog.optSize(sizeButton)->click();
      if (sizeButton == 4) {
        dialog.ucWidth()->SetValue(customW);
        dialog.ucHeight()->SetValue(customH);
      }
      dialog.cmdOk()->click();
    });
  }

  // A menu item as the user chooses it: the menu opens, then the item runs.
  static void Choose(QMenu* menu, QAction* item) {
    emit menu->aboutToShow();
    item->trigger();
  }
  // Save As from the File menu; true when it wrote the document, which the
  // window then shows as saved.
  bool SaveAsFromMenu() {
    Choose(w->mnuFileTop, w->mnuFile[FileSaveAs]);
    return IsSaved();
  }

  // One pencil stroke across the current format, through its picture box.
  void Stroke(int x0, int y0, int x1, int y1) {
    QWidget* pic = w->ucIconCanvas->picCanvas();
    const int z = w->ucIconCanvas->Zoom();
    auto at = [z](int x, int y) { return QPointF(2 + x * z + z / 2, 2 + y * z + z / 2); };
    auto send = [pic](QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
      QMouseEvent e(t, p, pic->mapToGlobal(p), b, held, Qt::NoModifier);
      QCoreApplication::sendEvent(pic, &e);
    };
    send(QEvent::MouseButtonPress, at(x0, y0), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, at(x1, y1), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(x1, y1), Qt::LeftButton, Qt::NoButton);
  }

  // Asks the window to close, as its close box does; true when it unloaded.
  bool Close() {
    w->close();
    return w->IsUnloaded();
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < w->ucIconList->ListCount(); ++i) rows.push_back(w->ucIconList->ItemText(i));
    return rows;
  }

  QTemporaryDir folder;
  std::unique_ptr<fMain> w;
  std::vector<Box> boxes;
  std::deque<int> answers;
  std::vector<std::string> dialogs;
  std::deque<std::function<void(QDialog&)>> dialogActions;
  std::vector<tFileDialogRequest> requests;
  std::deque<tFileDialogAnswer> fileAnswers;
};

}  // namespace mainfx
