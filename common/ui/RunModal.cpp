#include "ui/RunModal.h"

#include <QDialog>

namespace {
RunModalHook& Hook() {
  static RunModalHook hook;
  return hook;
}
}  // namespace

void SetRunModalHook(RunModalHook hook) { Hook() = std::move(hook); }

int RunModal(QDialog& dialog) {
  if (!Hook()) return dialog.exec();
  RunModalHook hook = Hook();
  dialog.setResult(0);
  dialog.show();
  hook(dialog);
  if (dialog.isVisible()) dialog.done(0);
  return dialog.result();
}
