// What the end-to-end tests share: the built editor's path, helper programs
// run to their end, and an X server of the test's own.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The editor beside this test binary's folder; empty when it was not built.
inline QString EditorPath() {
  const QString vexa = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../app/vexa");
  return QFileInfo(vexa).isExecutable() ? vexa : QString();
}

// Runs a helper program to its end and gives its standard output.
inline QString RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// An X server on a display number it picks itself, for the length of one test.
class XServer {
 public:
  bool Start() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return false;
    m_process.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!m_process.waitForStarted(5000)) return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000 && !m_process.canReadLine()) m_process.waitForReadyRead(200);
    m_display = ":" + QString::fromLatin1(m_process.readLine()).trimmed();
    return m_display.size() > 1;
  }
  ~XServer() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.terminate();
      if (!m_process.waitForFinished(5000)) m_process.kill();
      m_process.waitForFinished();
    }
  }
  const QString& Display() const { return m_display; }
  // Ends the server at once, as a crash or a lost connection would.
  void Kill() {
    m_process.kill();
    m_process.waitForFinished();
  }

 private:
  QProcess m_process;
  QString m_display;
};

