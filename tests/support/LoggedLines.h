// The lines the programs' log receives while a test's work runs.
#pragma once

#include "support/TestEnv.h"

#include "TWACMisc.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The lines logged while `work` runs, into a log of its own below the test's home.
inline QStringList LoggedLines(const std::function<void()>& work) {
  QDir().mkpath(TestHome() + "/Logs");
  const std::u16string folder = (TestHome() + "/Logs/").toStdU16String();
  fnSetLogName(kProgramLog, folder.c_str(), u"ACRF");
  work();
  char16_t path[261];
  fnGetLogName(kProgramLog, path, 261);
  fnCloseLog(0);
  QFile file(QString::fromUtf16(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The log's own first line says whose log of which day it is; the lines logged follow.
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(!lines.isEmpty() && lines[0].contains(": the log of user ")) << lines.join('\n').toStdString();
  // The next work's lines in a log of their own.
  file.remove();
  return lines.mid(1);
}
