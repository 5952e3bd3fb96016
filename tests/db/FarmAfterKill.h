// What a farm command killed part way, and the starts after it, may leave of the farms
// in an application folder, for the tests that kill the commands at every file-system
// call (support/KillEveryCall.h): each farm wholly as it was or wholly as the user
// asked, sound, with its pictures where the program shows them, nothing of the work left
// lying about, and every line the starts answered true.
#pragma once

#include "core/files/ApplicationFolder.h"
#include "core/files/WholeFile.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmPending.h"
#include "db/SqliteFile.h"

#include "support/KillEveryCall.h"
#include "support/ScratchLeftovers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

// The files of an application folder as the user sees the farms: every file but the
// hidden ones and those of Temp (LeftoversIn names those), a farm database by its rows,
// any other file by its content. Empty folders do not count.
using FarmFiles = std::map<QString, QByteArray>;

// Every row of every table of a database, as one digest; why it cannot be read instead.
inline QByteArray DatabaseRowsDigest(const QString& path) {
  QCryptographicHash digest(QCryptographicHash::Sha1);
  const SqliteResult tables = SqliteRows(path, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  if (!tables.error.isEmpty()) return "cannot be read: " + tables.error.toUtf8();
  sqlite3* file = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(file);
    return "cannot be opened";
  }
  for (const QString& table : tables.rows) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY 1";
    if (sqlite3_prepare_v2(file, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) continue;
    digest.addData(table.toUtf8());
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        digest.addData(text ? QByteArrayView(text) : QByteArrayView("<null>"));
        digest.addData("|");
      }
      digest.addData("\n");
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(file);
  return "rows " + digest.result().toHex();
}

inline FarmFiles FarmFilesOf(const QString& app) {
  FarmFiles files;
  QDirIterator it(app, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(app).relativeFilePath(path);
    if (name.startsWith(QStringLiteral("Temp/"))) continue;
    if (name.startsWith(QStringLiteral("Databases/")) && name.endsWith(QStringLiteral(".db"))) {
      files[name] = DatabaseRowsDigest(path);
      continue;
    }
    QFile file(path);
    files[name] = file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                                 : QByteArray("unreadable");
  }
  return files;
}

// "missing a, b; extra c; changed d" of `found` against `expected`.
inline QString FarmFilesDifference(const FarmFiles& expected, const FarmFiles& found) {
  QStringList missing, extra, changed;
  for (const auto& [name, held] : expected) {
    const auto there = found.find(name);
    if (there == found.end())
      missing << name;
    else if (there->second != held)
      changed << name + QStringLiteral(" (") + QString::fromLatin1(there->second.left(40)) + u')';
  }
  for (const auto& [name, held] : found)
    if (!expected.count(name)) extra << name;
  QStringList parts;
  if (!missing.isEmpty()) parts << QStringLiteral("missing ") + missing.join(QStringLiteral(", "));
  if (!extra.isEmpty()) parts << QStringLiteral("extra ") + extra.join(QStringLiteral(", "));
  if (!changed.isEmpty()) parts << QStringLiteral("changed ") + changed.join(QStringLiteral(", "));
  return parts.join(QStringLiteral("; "));
}

// What work that ended, whole or undone, must not leave in the application folder:
// every hidden entry (markers, files and folders set aside, scratch files) but the
// farms' lock files, which stay once made; a journal or other side file of the engine
// beside a database; and anything in Temp (its scratch folders).
inline QStringList LeftoversIn(const QString& app) {
  QStringList left;
  QDirIterator it(app, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(app).relativeFilePath(path);
    const QString file = QFileInfo(path).fileName();
    const bool lock = name.startsWith(QStringLiteral("Databases/.")) && file.endsWith(QStringLiteral(".lock")) &&
                      !name.mid(10).contains(u'/');
    const bool sideFile = name.startsWith(QStringLiteral("Databases/")) &&
                          (file.endsWith(QStringLiteral("-journal")) || file.endsWith(QStringLiteral("-wal")));
    const bool scratch = name.startsWith(QStringLiteral("Temp/")) && !name.mid(5).contains(u'/');
    if ((file.startsWith(u'.') && !lock) || sideFile || scratch) left << name;
  }
  return left;
}

// What the engine finds wrong in the database at `path`: its integrity check and its
// foreign-key check.
inline QStringList DatabaseFaults(const QString& path) {
  QStringList faults;
  const SqliteResult integrity = SqliteRows(path, "PRAGMA integrity_check");
  if (!integrity.error.isEmpty() || integrity.rows != QStringList{QStringLiteral("ok")})
    faults << QStringLiteral("integrity check: ") + integrity.error + integrity.rows.join(u' ');
  const SqliteResult keys = SqliteRows(path, "PRAGMA foreign_key_check");
  if (!keys.error.isEmpty() || !keys.rows.isEmpty())
    faults << QStringLiteral("foreign key check: ") + keys.error + keys.rows.join(u' ');
  return faults;
}

// Where the program shows the picture of a media row of `farm` (its key and original).
using PictureCopyPath = std::function<QString(const QString& farm, int key, const QString& original)>;

// The copies that the media rows of `farm` name and that are not there.
inline QStringList MissingPictures(const QString& farm, const PictureCopyPath& copyPath) {
  QStringList missing;
  const SqliteResult rows = SqliteRows(FarmDatabasePath(farm), "SELECT AFID_OBJ, ORIGINAL FROM dbObjects");
  if (!rows.error.isEmpty()) return {QStringLiteral("the media rows cannot be read: ") + rows.error};
  for (const QString& row : rows.rows) {
    const QString copy = copyPath(farm, row.section(u'|', 0, 0).toInt(), row.section(u'|', 1));
    if (!QFileInfo(copy).isFile()) missing << copy;
  }
  return missing;
}

// The next start, once the scratch files the kill left count as abandoned: a start soon
// after the kill leaves them to a later one, as another program's write could still be
// using them.
inline QStringList FinishInterruptedFarmWorkLater() {
  QDirIterator it(ApplicationFolderPath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral("-journal"))) name.chop(8);
    if (IsWholeFileScratchName(name)) {
      EXPECT_TRUE(MakeAbandoned(path)) << path.toStdString();
    }
  }
  return FinishInterruptedFarmWork();
}

// What a line of a start says of the farm: that it is as it was, or that the work was
// done; neither for lines that only name what is left pending.
enum class StartClaim { None, AsItWas, Done };

inline StartClaim ClaimOf(const QString& line) {
  for (const char* kept : {"left as it is", "as it was", "was undone", "keeps the name"})
    if (line.contains(QLatin1String(kept))) return StartClaim::AsItWas;
  if (line.contains(QLatin1String("was completed"))) return StartClaim::Done;
  return StartClaim::None;
}

// What is wrong with the application folder after a run of ForEachKillPoint, one line
// each: a farm not as in one of `asItWas` (the folder before the command; more than one
// where another program's work may have come between) nor in one of `asAsked` (the
// command done), anything left over, a farm unsound or without its pictures, and a line
// of a start that says what is not so.
inline QStringList WholeFarmFaults(const QString& app, const KillRun& run, const std::vector<FarmFiles>& asItWas,
                                   const std::vector<FarmFiles>& asAsked, const PictureCopyPath& copyPath) {
  QStringList faults;
  const FarmFiles found = FarmFilesOf(app);
  const auto isOneOf = [&](const std::vector<FarmFiles>& states) {
    return std::find(states.begin(), states.end(), found) != states.end();
  };
  if (!isOneOf(asItWas) && !isOneOf(asAsked)) {
    faults << QStringLiteral("the farm is neither as it was nor as asked:");
    for (const FarmFiles& state : asItWas)
      faults << QStringLiteral("  against as it was: ") + FarmFilesDifference(state, found);
    for (const FarmFiles& state : asAsked)
      faults << QStringLiteral("  against as asked: ") + FarmFilesDifference(state, found);
  }
  if (const QStringList left = LeftoversIn(app); !left.isEmpty())
    faults << QStringLiteral("left over: ") + left.join(QStringLiteral(", "));
  for (const QString& farm : ListFarmNames()) {
    for (const QString& fault : DatabaseFaults(FarmDatabasePath(farm))) faults << farm + QStringLiteral(".db ") + fault;
    if (const QStringList missing = MissingPictures(farm, copyPath); !missing.isEmpty())
      faults << QStringLiteral("pictures of %1 missing: ").arg(farm) + missing.join(QStringLiteral(", "));
  }
  for (const QString& line : run.earlierStarts + run.firstStart + run.secondStart) {
    const StartClaim claim = ClaimOf(line);
    if ((claim == StartClaim::AsItWas && !isOneOf(asItWas)) || (claim == StartClaim::Done && !isOneOf(asAsked)))
      faults << QStringLiteral("a start says what is not so: ") + line;
  }
  faults.removeDuplicates();
  return faults;
}
