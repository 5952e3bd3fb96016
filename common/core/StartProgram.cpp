#include "core/StartProgram.h"

#include <QFileInfo>
#include <QProcess>

int StartProgram(const QString& programPath, const QString& argument, const QString& workingFolder, bool wait,
                 bool wantExitCode) {
  const QFileInfo program(programPath);
  if (!program.exists()) return kStartFileNotFound;
  if (!program.isExecutable() || program.isDir()) return kStartAccessDenied;
  QStringList arguments;
  if (!argument.isEmpty()) arguments << argument;

  if (!wait) return QProcess::startDetached(programPath, arguments, workingFolder) ? 0 : kStartFailed;

  QProcess process;
  process.setProgram(programPath);
  process.setArguments(arguments);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return kStartFailed;
  process.waitForFinished(-1);
  if (!wantExitCode) return 0;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kStartFailed;
}
