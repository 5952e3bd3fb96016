// Switching to the main program from the reminders program: the program switched to is
// waited for, and runs on when the reminders program ends meanwhile.
#include "reminders/ReminderChange.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

namespace {

// Whether process `pid` runs (an ended one its parent has not reaped yet does not).
bool Running(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype name = line.lastIndexOf(')');
  return name >= 0 && line.size() > name + 2 && line[name + 2] != 'Z' && line[name + 2] != 'X';
}

// A program that says its process id and runs until told to end (or the test ends).
struct SwitchedTo {
  QString folder = TestHome() + QStringLiteral("/program/");
  QString program = folder + QStringLiteral("Acrefield");
  QString started = folder + QStringLiteral("started");
  QString end = folder + QStringLiteral("end");

  bool make() const {
    QDir().mkpath(folder);
    QFile script(program);
    if (!script.open(QIODevice::WriteOnly)) return false;
    script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1.new' && mv '%1.new' '%1'\n"
                                "while kill -0 %2 2>/dev/null && [ ! -e '%3' ]; do sleep 0.05; done\n")
                     .arg(started)
                     .arg(::getpid())
                     .arg(end)
                     .toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Tells the program to end.
  bool tellToEnd() const { return QFile(end).open(QIODevice::WriteOnly); }
  pid_t pid() const {
    QFile file(started);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
  }
};

TEST(ReminderChangeTest, TheProgramSwitchedToIsWaitedForAndRunsOnWhenThisProgramQuits) {
  SwitchedTo main;
  ASSERT_TRUE(main.make());
  QWidget window;

  // Waited for until it ends, the window taking no input meanwhile.
  bool disabledWhileWaiting = false;
  QTimer ending;
  QObject::connect(&ending, &QTimer::timeout, [&] {
    if (main.pid() == 0) return;
    disabledWhileWaiting = !window.isEnabled();
    EXPECT_TRUE(main.tellToEnd());
    ending.stop();
  });
  ending.start(10);
  StartProgramAndWait(&window, main.program);
  EXPECT_TRUE(disabledWhileWaiting);
  EXPECT_TRUE(window.isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Running(main.pid()); }, 30000));
  QFile::remove(main.started);
  QFile::remove(main.end);

  // The program is asked to quit while it waits, as the installer asks: the program
  // switched to runs on.
  bool returned = false;
  QTimer::singleShot(0, [&] {
    StartProgramAndWait(&window, main.program);
    returned = true;
  });
  QTimer quitting;
  QObject::connect(&quitting, &QTimer::timeout, [&] {
    if (main.pid() != 0) QCoreApplication::quit();
  });
  quitting.start(10);
  QCoreApplication::exec();
  quitting.stop();
  EXPECT_TRUE(returned);
  const pid_t pid = main.pid();
  ASSERT_NE(pid, 0);
  EXPECT_TRUE(Running(pid));
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(main.tellToEnd());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Running(pid); }, 30000));
}

}  // namespace
