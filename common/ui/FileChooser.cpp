/*
 * Asks the user for a file or folder, or lets an installed hook answer instead. The three public
 * choosers each pack their arguments into a ChooserRequest and hand it to Choose, which turns to
 * the hook first and to the matching Qt dialog otherwise.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

namespace {

ChooserHook& Hook() {
  // Built on first use, so a hook can be set even while other static objects are still being
  // initialised.
  static ChooserHook hook;
  return hook;
}

QString Choose(QWidget* parent, const ChooserRequest& request) {
  // The hook replaces every kind of dialog and gets the request without the parent.
  if (Hook()) return Hook()(request);
  switch (request.kind) {
    case ChooserKind::OpenFile:
      return QFileDialog::getOpenFileName(parent, request.title, request.startPath, request.filter,
                                          request.chosenFilter);
    case ChooserKind::SaveFile:
      return QFileDialog::getSaveFileName(parent, request.title, request.startPath, request.filter,
                                          request.chosenFilter);
    case ChooserKind::Folder:
      return QFileDialog::getExistingDirectory(parent, request.title, request.startPath);
  }
  return {};
}

}  // namespace

// An empty hook brings the Qt dialogs back.
void SetChooserHook(ChooserHook hook) { Hook() = std::move(hook); }

QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                       QString* chosenFilter) {
  return Choose(parent, {ChooserKind::OpenFile, title, startPath, filter, chosenFilter});
}

QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                       QString* chosenFilter) {
  return Choose(parent, {ChooserKind::SaveFile, title, startPath, filter, chosenFilter});
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& startPath) {
  return Choose(parent, {ChooserKind::Folder, title, startPath, {}, nullptr});
}
