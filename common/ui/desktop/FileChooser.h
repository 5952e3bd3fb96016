// The file and folder choosers. Each returns the chosen path, or an empty text when the
// user cancelled. Tests install a hook that answers instead of a dialog.
#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class ChooserKind { OpenFile, SaveFile, Folder };

struct ChooserRequest {
  ChooserKind kind = ChooserKind::OpenFile;
  QString title;
  QString startPath;  // folder, or proposed file
  QString filter;     // "Pictures (*.jpg *.png);;All files (*)"
  QString* chosenFilter = nullptr;  // in/out: the filter picked (open and save)
};

QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                       QString* chosenFilter = nullptr);
// A name typed without an extension gets that of the chosen filter's first pattern
// ("*.csv") in the dialog, before it asks whether to replace a file of that name.
QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                       QString* chosenFilter = nullptr);
QString ChooseFolder(QWidget* parent, const QString& title, const QString& startPath);

using ChooserHook = std::function<QString(const ChooserRequest&)>;
void SetChooserHook(ChooserHook hook);
