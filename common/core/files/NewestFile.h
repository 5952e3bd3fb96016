// The newest file of a folder (the Reports Open command preselects it).
#pragma once

#include <QString>

// Returns the number of files (entries that are not folders) in the folder `folder`.
// `newest` (when given) receives the full path of the file modified last, whole (empty
// when there is none); among files of the same time the first by name wins. An empty
// folder path returns 0.
int FindNewestFile(const QString& folder, QString* newest = nullptr);
