// What the end-to-end tests share: the built editor's path, helper programs
// run to their end, and an X server of the test's own.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/XvfbServer.h"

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

