// Zip archives of farm backups: flat entries (a file's name without its folder), the
// first entry carrying a comment. Writing is all or nothing: the archive appears under
// its name only when it was written whole. Reading refuses an archive whose entry names
// are not plain file names, so that no entry can land outside the folder it is
// extracted into.
#pragma once

#include "core/ProgressJob.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class ArchiveResult { Ok, Failed, Cancelled };

// Writes the archive at `archivePath` from `files` (full paths) in order, each under its
// file name; the first entry gets `firstComment`. Files in already-compressed formats are
// stored, the rest deflated. The bar follows the bytes written; Cancel stops the write.
// An existing archive of that path is replaced only when the new one is complete. On
// failure `error` gets the reason.
ArchiveResult WriteArchive(const QString& archivePath, const std::vector<QString>& files, const QString& firstComment,
                           JobProgress& progress, QString* error);

// Extensions (without the dot) of files that deflate cannot make smaller: an archive
// stores them as they are, which keeps a backup of pictures and videos about as fast as
// copying them.
const QStringList& StoredArchiveSuffixes();

// A plain file name: not empty, not "." or "..", no separator and no control character.
bool IsPlainEntryName(const QString& name);

// The names of the archive's entries in order; Failed for an archive that cannot be
// read whole or holds a name that is not plain.
ArchiveResult ReadArchiveNames(const QString& archivePath, std::vector<QString>* names, QString* error);

// The comment of the first entry whose name ends in ".db" (without regard to case),
// empty when there is none. Failed when the archive cannot be read.
ArchiveResult ReadDatabaseEntryComment(const QString& archivePath, QString* comment, QString* error);

// Extracts every entry to the path `destination` gives for (entry index, entry name)
// after checking that every name is plain; files are written whole or the call fails.
// The bar follows the bytes extracted; Cancel stops between blocks.
ArchiveResult ExtractArchive(const QString& archivePath,
                             const std::function<QString(int index, const QString& name)>& destination,
                             JobProgress& progress, QString* error);
