// A farm for the pedigree and offspring tests: the details fixture's animals, a herd
// they are listed in, and the farm file itself for what a test reads or breaks with SQL.
#pragma once

#include "core/texts/TextUtil.h"
#include "app/details/DetailsFixture.h"

#include "animals/AnimalListRows.h"
#include "db/animals/AnimalLists.h"
#include "db/rows/RowAccess.h"
#include "db/SqliteFile.h"
#include "support/DialogDriving.h"
#include "support/UiScript.h"
#include "ui/lists/ListManagerDlg.h"
#include "db/records/AnimalRecords.h"

#include <QTest>

class PedigreeFixture : public DetailsTest {
 protected:
  void SetUp() override {
    DetailsTest::SetUp();
    herd_ = Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, u"Herd"); });
  }
  // Lists the animal: only animals in a category are offered by the pickers.
  RecordId Listed(RecordId animal) {
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_ANI = animal;
      x.AFID_CAT = herd_;
    });
    return animal;
  }
  RecordId AddListed(const AnimalFields& fields) { return Listed(AddAnimal(fields)); }
  std::array<RecordId, kPedigreeSlotCount> AddListedTree(const char16_t* prefix) {
    auto keys = AddPedigreeTree(prefix);
    for (RecordId key : keys) Listed(key);
    return keys;
  }

  std::unique_ptr<AnimalRecord> Animal(RecordId key) const {
    auto animal = std::make_unique<AnimalRecord>();
    EXPECT_EQ(ReadRecordInto(db_, key, *animal, &ReadAnimal), 1);
    return animal;
  }
  QString File() const { return TestHome() + QStringLiteral("/Farm.db"); }
  QString QueryOne(const char* sql) const {
    const SqliteResult result = SqliteRows(File(), sql);
    if (!result.error.isEmpty()) ADD_FAILURE() << result.error.toStdString();
    return result.rows.isEmpty() ? QStringLiteral("<no row>") : result.rows.front();
  }
  void Exec(const char* sql) const {
    const QString error = SqliteExec(File(), sql);
    if (!error.isEmpty()) ADD_FAILURE() << error.toStdString();
  }

  // Plans the next list dialog: the row of `animal` is chosen with OK (0: Cancel).
  static void PlanPick(UiScript& script, RecordId animal, QString* title = nullptr) {
    script.planDialog([animal, title](QDialog& dialog) {
      if (title) *title = dialog.windowTitle();
      auto* list = Control<RecordListView>(dialog, ListManagerDlg::kList);
      EXPECT_TRUE(QTest::qWaitFor([&] { return list->records()->count() > 0; }, 5000));
      if (animal == 0) {
        dialog.reject();
      } else {
        for (int row = 0; row < list->records()->count(); ++row)
          if (list->records()->recordAt<AnimalListRow>(row)->animal.AFID_ANI == animal) SelectListRow(list, row);
        dialog.accept();
      }
      EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    });
  }

  RecordId herd_ = 0;
};
