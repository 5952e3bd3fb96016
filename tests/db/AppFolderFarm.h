// A farm "Hill" in a fresh application folder: its database made by the library, a few
// animals, and media files (one in a sub-folder, one Thumbs.db), with helpers that read
// the whole state of the farm's files for before-and-after comparisons.
#pragma once

#include "core/files/ApplicationFolder.h"
#include "core/ProgressJob.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/farm/FarmFiles.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/SqliteFile.h"

#include "support/NewFarmFile.h"
#include "support/TestEnv.h"
#include "db/records/AnimalRecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <sys/stat.h>

class AppFolderFarmTest : public testing::Test {
 protected:
  void SetUp() override {
    // A progress dialog cancelled in an earlier case leaves the flag set; the jobs a case
    // runs without a dialog would take it as the user's cancel.
    ProgressCancelled = 0;
    app_ = Home() + QStringLiteral("/Acrefield Manager/");
    for (const char* folder : {"Databases", "Media", "Backups", "Temp"}) QDir().mkpath(app_ + folder);
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 3));
    WriteMedia(QStringLiteral("Hill/1.jpg"), 40000, 1);
    WriteMedia(QStringLiteral("Hill/1_t.jpg"), 3000, 2);
    WriteMedia(QStringLiteral("Hill/notes/old.pdf"), 5000, 3);
    WriteMedia(QStringLiteral("Hill/Thumbs.db"), 100, 4);
  }

  // The folder the application folder is made in.
  virtual QString Home() const { return TestHome(); }

  // A new farm database with `animals` animals.
  bool CreateFarm(const QString& farm, int animals) {
    const std::u16string path = FarmDatabasePath(farm).toStdU16String();
    DbHandle db = 0;
    bool ok = CopyNewFarmFile(FarmDatabasePath(farm)) && fnODBCGetHandle(&db, 0) == 1 &&
              fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__) == 1;
    if (ok) {
      LoadKeyCounters(db);
      auto animal = std::make_unique<AnimalRecord>();
      for (int i = 0; ok && i < animals; ++i) {
        *animal = AnimalRecord{};
        animal->AFID_ANI = NewRecordId(db, kTableAnimals, 1);
        animal->MODIFIED = kNewRow;
        CopyToField(animal->NAME, farm + QStringLiteral(" animal ") + QString::number(i));
        CopyToField(animal->ANINOTE, QStringLiteral("Ewe, born in the north field"));
        animal->GENDER = int16_t(i % 2);
        GetNowTimestamp(animal->TIMESTAMP);
        ok = WriteAnimal(db, *animal, false) == 1;
      }
      fnODBCCloseDatabase(db, u"test", __LINE__);
    }
    fnODBCReleaseHandle(db);
    return ok;
  }

  // A media file (below Media/) of `size` pseudo-random bytes.
  void WriteMedia(const QString& relative, int size, int seed) {
    const QString path = app_ + QStringLiteral("Media/") + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes(size, '\0');
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (char& b : bytes) {
      state = state * 1664525u + 1013904223u;
      b = char(state >> 24);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Every row of every table of a database file, as text.
  static QStringList Rows(const QString& databasePath) {
    const SqliteResult tables =
        SqliteRows(databasePath, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    if (!tables.error.isEmpty()) return {QStringLiteral("<cannot open>")};
    QStringList rows;
    for (const QString& table : tables.rows) {
      const QByteArray sql = "SELECT * FROM " + table.toUtf8() + " ORDER BY 1";
      for (const QString& row : SqliteRows(databasePath, sql.constData()).rows) rows << table + u'|' + row;
    }
    return rows;
  }

  // Every file below `folder` (relative name -> SHA-1 of its content).
  static std::map<QString, QByteArray> Files(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      files[QDir(folder).relativeFilePath(path)] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
    return files;
  }

  // The whole application folder's files: nothing may appear or vanish unnoticed, but
  // for the farms' lock files, which stay once made.
  std::map<QString, QByteArray> AllFiles() const {
    std::map<QString, QByteArray> files = Files(app_);
    std::erase_if(files, [](const auto& file) {
      return file.first.startsWith(QStringLiteral("Databases/.")) && file.first.endsWith(QStringLiteral(".lock"));
    });
    return files;
  }

  // A file of `content` at `path`, as another program or user could put it there.
  static void PlantFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
  }

  // Lets the other users of the computer reach the application folder through the test's
  // home and read where it is from this user's settings, as on a shared computer.
  static void LetOtherUsersFindTheFolder() {
    ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME");
    QStringList paths{settings};
    QDirIterator it(settings, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    for (const QString& path : paths)
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644), 0);
  }

  QString app_;
};
