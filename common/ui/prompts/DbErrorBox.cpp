/*
 * Puts a database failure before the user in at most one error box; CheckDbResult and
 * ReportDbError both show it through ShowDbError.
 */
#include "ui/prompts/DbErrorBox.h"

#include "ui/prompts/MessageBox.h"

void ShowDbError(QWidget* window, const DbResult& failure) {
  if (!failure.failed || failure.message.empty()) return;
  MessageBox(window, QString::fromStdU16String(DbErrorText(failure)), ProductTitle(), MB_OK | MB_ICONERROR);
}

bool CheckDbResult(QWidget* window, const DbResult& result) {
  ShowDbError(window, result);
  // A failure with an empty message shows no box yet still answers false.
  return !result.failed;
}

void ReportDbError(QWidget* window, DbHandle database, const char16_t* sourceModule, int line) {
  const DbResult failure = DbFailure(database, sourceModule, line);
  if (window) ShowDbError(window, failure);
}
