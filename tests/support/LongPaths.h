// Folders whose paths pass the fixed widths of other platforms (260 characters and more),
// built of long folder names as deep network mounts and synced folders have them.
#pragma once

#include <QDir>
#include <QString>

// A folder below `base` whose path has at least `length` characters, made; each added
// folder's name has 200 characters.
inline QString DeepFolder(const QString& base, int length) {
  QString folder = base;
  for (char16_t letter = u'a'; folder.size() < length; ++letter)
    folder += u'/' + QStringLiteral("Synced folder ") + QString(186, QChar(letter));
  QDir().mkpath(folder);
  return folder;
}
