/*
 * Runs a dialog through exec() or through one process-wide hook, which is copied first so that
 * replacing it mid-call cannot destroy the running function.
 */
#include "ui/RunModal.h"

#include <QDialog>

namespace {
RunModalHook& InstalledRunModalHook() {
  static RunModalHook hook;
  return hook;
}
}  // namespace

void SetRunModalHook(RunModalHook hook) { InstalledRunModalHook() = std::move(hook); }

int RunModal(QDialog& dialog) {
  if (!InstalledRunModalHook()) return dialog.exec();
  RunModalHook hook = InstalledRunModalHook();
  dialog.setResult(0);
  dialog.show();
  hook(dialog);
  if (dialog.isVisible()) dialog.done(0);
  return dialog.result();
}
