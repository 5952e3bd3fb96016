/*
 * Runs a folder move for the options dialog: both entry points lead to RunMove, which does the
 * work behind a progress dialog and reports the outcome as 1 or 0.
 */
#include "options/OptionsFolderMoves.h"

#include "core/texts/Texts.h"
#include "db/farm/FolderMoves.h"
#include "ui/prompts/MessageBox.h"
#include "ui/ProgressDlg.h"

namespace {

int RunMove(QWidget* window, int32_t kind, const QString& source, const QString& destination) {
  MoveFilesParams params{kind, source, destination, {}};
  const QString title = kind == kMoveExports ? Text(kTextMoveExportFiles) : Text(kTextMoveBackupFiles);
  // The lambda holds `params` by reference, and the error text is read from it afterwards, so the
  // work must have ended when this returns.
  const int result = RunProgressDialog(window, title, QString(), false, false,
                                       [&params](QObject* progress) { MoveFilesThread(&params, progress); });
  if (result == 1) return 1;
  MessageBox(window, params.errorText, ProductTitle(), MB_OK | MB_ICONERROR);
  return 0;
}

}  // namespace

int MoveExportFiles(QWidget* window, const QString& source, const QString& destination) {
  return RunMove(window, kMoveExports, source, destination);
}

int MoveBackupFiles(QWidget* window, const QString& source, const QString& destination) {
  return RunMove(window, kMoveBackups, source, destination);
}
