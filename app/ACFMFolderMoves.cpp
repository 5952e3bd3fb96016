/*
 * Moves export or backup files while a progress dialog is up, and judges whether a folder may
 * receive them. Both moves share one routine and differ only in the kind they pass.
 */
#include "ACFMFolderMoves.h"

#include "core/ApplicationFolder.h"
#include "core/Texts.h"
#include "db/FolderMoves.h"
#include "ui/MessageBox.h"
#include "ui/ProgressDlg.h"

#include <QDir>
#include <QFileInfo>

namespace {

int MoveFilesOfKind(QWidget* window, int32_t kind, const QString& source, const QString& destination) {
  // The work gets these by reference and so must end before this function returns; errorText is
  // read once the dialog is done.
  MoveFilesParams params{kind, source, destination, {}};
  const QString title = kind == kMoveExports ? Text(11962, u"Move Export Files") : Text(10357, u"Move Backup Files");
  const int result = RunProgressDialog(window, title, QString(), false, false,
                                       [&params](QObject* progressWindow) { MoveFilesThread(&params, progressWindow); });
  if (result == 1) return 1;
  MessageBox(window, params.errorText, ProductTitle(), MB_OK | MB_ICONERROR);
  return 0;
}

}  // namespace

int MoveExportFiles(QWidget* window, const QString& source, const QString& destination) {
  return MoveFilesOfKind(window, kMoveExports, source, destination);
}

int MoveBackupFiles(QWidget* window, const QString& source, const QString& destination) {
  return MoveFilesOfKind(window, kMoveBackups, source, destination);
}

bool IsFolderPermittedForFiles(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) return false;
  // The closing slash on both paths makes whole folder names compare: /opt/app2/ does not begin
  // with /opt/app/, while /opt/app/ itself and /opt/app/data/ do and are refused.
  const QString chosen = info.canonicalFilePath() + u'/';
  const QString application = QFileInfo(ApplicationFolderPath()).canonicalFilePath();
  return application.isEmpty() || !chosen.startsWith(application + u'/');
}
