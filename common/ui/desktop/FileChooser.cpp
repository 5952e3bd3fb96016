#include "ui/desktop/FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

ChooserHook& Hook() {
  static ChooserHook hook;
  return hook;
}

// Qt's own dialog (used where the desktop offers none) opens with fixed column widths
// that cut long file names and dates: once the folder is read, each column takes the
// width of its contents and the dialog grows to show them all, within the screen.
void FitColumnsToContents(QFileDialog& dialog) {
  auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!files || !model) return;
  QObject::connect(model, &QFileSystemModel::directoryLoaded, files, [&dialog, files] {
    QHeaderView* header = files->header();
    for (int column = 0; column < header->count(); ++column)
      if (!header->isSectionHidden(column)) files->resizeColumnToContents(column);
    const int missing = header->length() - files->viewport()->width();
    if (missing <= 0) return;
    int room = missing;
    if (const QScreen* screen = dialog.screen()) room = std::min(missing, screen->availableGeometry().width() - dialog.width());
    if (room > 0) dialog.resize(dialog.width() + room, dialog.height());
  });
}

// The extension of the first pattern of a filter ("CSV (*.csv *.txt)" gives "csv"); empty
// when the pattern names none ("All files (*)").
QString FilterExtension(const QString& filter) {
  const qsizetype open = filter.lastIndexOf(u'(');
  const qsizetype close = filter.lastIndexOf(u')');
  const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
  const QString first = patterns.split(u' ', Qt::SkipEmptyParts).value(0);
  if (!first.startsWith(QStringLiteral("*."))) return {};
  const QString extension = first.mid(2);
  const bool plain = !extension.isEmpty() && std::none_of(extension.begin(), extension.end(), [](QChar c) {
    return c == u'*' || c == u'?' || c == u'[' || c == u'.';
  });
  return plain ? extension : QString();
}

QString RunFileDialog(QWidget* parent, const ChooserRequest& request) {
  const QFileInfo start(request.startPath);
  const bool startIsFolder = request.startPath.isEmpty() || start.isDir();
  QFileDialog dialog(parent, request.title, startIsFolder ? request.startPath : start.path(), request.filter);
  switch (request.kind) {
    case ChooserKind::OpenFile:
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      break;
    case ChooserKind::SaveFile:
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      break;
    case ChooserKind::Folder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly);
      break;
  }
  if (!startIsFolder) dialog.selectFile(start.fileName());
  if (request.chosenFilter && !request.chosenFilter->isEmpty()) dialog.selectNameFilter(*request.chosenFilter);
  if (request.kind == ChooserKind::SaveFile) {
    // A name typed without an extension gets that of the chosen type here, in the
    // dialog, so that the question before replacing a file is about the file written.
    const auto takeExtension = [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterExtension(filter)); };
    takeExtension(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, takeExtension);
  }
  dialog.setViewMode(QFileDialog::Detail);
  FitColumnsToContents(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  if (request.chosenFilter) *request.chosenFilter = dialog.selectedNameFilter();
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

QString Choose(QWidget* parent, const ChooserRequest& request) {
  if (Hook()) return Hook()(request);
  return RunFileDialog(parent, request);
}

}  // namespace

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
