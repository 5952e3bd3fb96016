// A new farm database file of the current schema, made by the library from the table
// list once per test program (making one takes a second or so on a busy disk); tests
// work on copies of it, also those acting as another user (ActingUser.h), who may read it.
#pragma once

#include "db/schema/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// The path of the new farm file, or "" when it could not be made.
inline QString NewFarmFile() {
  static QTemporaryDir folder;
  static const QString made = [] {
    const QString path = folder.path() + QStringLiteral("/New.db");
    DbHandle handle = 0;
    const bool ok = fnODBCGetHandle(&handle, 0) == 1 &&
                    fnODBCCreateDatabase(handle, kDatabaseSqlite, TableList, path.toStdU16String().c_str()) == 1;
    fnODBCReleaseHandle(handle);
    if (!ok) return QString();
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(folder.path(),
                          readable | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    QFile::setPermissions(path, readable | QFile::WriteOwner);
    return path;
  }();
  return made;
}

// Copies the new farm file to `path`, writable by its owner; where the file system keeps
// no modes, as it shows the copy.
inline bool CopyNewFarmFile(const QString& path) {
  return !NewFarmFile().isEmpty() && QFile::copy(NewFarmFile(), path) &&
         (QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner) || QFileInfo(path).isWritable());
}
