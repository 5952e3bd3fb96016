// A farm database in a fresh application folder for the wizard's tests, with its own
// ready-made data files in "Other" and helpers that store rows and read the file back.
#pragma once

#include "core/ProgressJob.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"
#include "db/FarmFixture.h"
#include "db/rows/RowAccess.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"

#include "TWACODBCDatabaseFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

class WizardTest : public AppFolderFarmDbTest {
 protected:
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
    ProgressCancelled = 0;
    AppFolderFarmDbTest::SetUp();
    QDir().mkpath(app_ + QStringLiteral("Other"));
  }
  void TearDown() override {
    AppFolderFarmDbTest::TearDown();
    SetRegionalState(RegionalState{});
    ProgressCancelled = 0;
  }

  void WriteData(const char* kind, const QByteArray& text) {
    QFile file(app_ + QStringLiteral("Other/") + QString::fromLatin1(kind) + QStringLiteral("_0000.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // The data files the program ships.
  void CopyShippedData() {
    const QString source = QString::fromUtf8(qgetenv("ACRE_SOURCE_DIR")) + QStringLiteral("/data/");
    for (const QString& name : QDir(source).entryList({QStringLiteral("*.INI")}, QDir::Files))
      ASSERT_TRUE(QFile::copy(source + name, app_ + QStringLiteral("Other/") + name));
  }

  // Rows stored with their key counters written back, since the wizard applies its data
  // on a handle of its own.
  int32_t AddCategory(const QString& name, const QString& description = {}) {
    return Add<CategoryRecord>(
        kTableCategories,
        [&](CategoryRecord& row) {
          CopyToField(row.NAME, name);
          CopyToField(row.DESCRIPTION, description);
        },
        1);
  }
  int32_t AddLocation(const QString& name, int32_t flags = 0) {
    return Add<LocationRecord>(
        kTableLocations,
        [&](LocationRecord& row) {
          CopyToField(row.NAME, name);
          row.FLAGS = flags;
        },
        1);
  }
  int32_t AddListEntry(const QString& name, int16_t type) {
    return Add<ListEntryRecord>(
        kTableLists,
        [&](ListEntryRecord& row) {
          CopyToField(row.NAME, name);
          row.TYPE = type;
        },
        1);
  }
  // A stored species; `prepare` may set more columns.
  template <class Prepare>
  int32_t AddSpecie(const QString& name, Prepare prepare) {
    return Add<SpecieRecord>(
        kTableSpecies,
        [&](SpecieRecord& row) {
          CopyToField(row.NAME, name);
          prepare(row);
        },
        1);
  }
  int32_t AddSpecie(const QString& name) {
    return AddSpecie(name, [](SpecieRecord&) {});
  }
  int32_t AddAnimal(const QString& name, int32_t specie) {
    return Add<AnimalRecord>(
        kTableAnimals,
        [&](AnimalRecord& row) {
          row.AFID_SPE = specie;
          CopyToBuffer(name, row.NAME, 51);
        },
        1);
  }

  // The file at the farm's name, which the worker is told to open.
  DbFileIdentity FarmFile() const {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(farmPath()).constData(), &info), 0);
    return DbFileIdentityOf(info);
  }

  int Count(const char* table) const {
    return QueryOne((QByteArray("SELECT COUNT(*) FROM ") + table).constData()).toInt();
  }
};
