// The small farm the menu walks run in, and the selections they walk the menus in: a
// cow with an event and a milking, a hen with eggs, a bull. Shared by the tests that try
// every item of every menu.
#pragma once

#include "details/DetailNodes.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"
#include "main/MenuMnemonics.h"

#include "core/quantities/Quantity.h"
#include "core/texts/TextBuffer.h"
#include "db/FarmFixture.h"
#include "db/records/AnimalRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/MilkingAndEggRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "ui/lists/ListView.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace walk {

// The farm of the walk: a cow with an event and a milking, a hen with eggs, a bull.
struct WalkFarm {
  RecordId herd = 0;
  RecordId cow = 0;
  RecordId hen = 0;
};

template <class Record, class Fill>
inline RecordId Store(int tableId, Fill fill) {
  return StoreNewRow<Record>(CurrentDatabase, tableId, fill, 1);
}

inline WalkFarm StoreWalkFarm() {
  WalkFarm farm;
  const auto species = [](const QString& name, int32_t options) {
    return Store<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
      CopyToField(s.NAME, name);
      s.OPTIONS = options;
    });
  };
  const RecordId cattle = species(QStringLiteral("Cattle"), 0x1);  // milked
  const RecordId chickens = species(QStringLiteral("Chickens"), 0x2);  // lay eggs
  farm.herd = Store<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, QStringLiteral("Herd")); });
  const auto animal = [&](const QString& name, RecordId specie, int16_t gender) {
    const RecordId key = Store<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_SPE = specie;
      a.GENDER = gender;
    });
    Store<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = farm.herd;
      x.AFID_ANI = key;
    });
    return key;
  };
  farm.cow = animal(QStringLiteral("Daisy"), cattle, 2);
  farm.hen = animal(QStringLiteral("Henny"), chickens, 2);
  animal(QStringLiteral("Bruno"), cattle, 1);
  const RecordId checkUp = Store<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& t) {
    CopyToField(t.NAME, QStringLiteral("Check-up"));
    t.TYPE = 1;
  });
  const RecordId event = Store<EventRecord>(kTableEvents, [&](EventRecord& e) {
    e.AFID_ETY = checkUp;
    CopyToField(e.DATE, QStringLiteral("a20240301"));
  });
  Store<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
    x.AFID_EVT = event;
    x.AFID_ANI = farm.cow;
  });
  Store<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
    m.AFID_ANI = farm.cow;
    CopyToField(m.DATE, QStringLiteral("a20240302"));
    m.QUANTITY = static_cast<int32_t>(MakeQuantity(12000, kUnitLiters));
  });
  Store<EggRecord>(kTableEggs, [&](EggRecord& e) {
    e.AFID_ANI = farm.hen;
    CopyToField(e.DATE, QStringLiteral("a20240303"));
    e.QUANTITY = 6;
  });
  return farm;
}

// One selection the walk is made in: an animal of the herd, the Details-1 row of a
// kind, and the first Details-2 row.
struct Scene {
  const char* name;
  RecordId WalkFarm::*animal;
  int details1Kind;
};

inline const Scene kScenes[] = {
    {"the cow's event", &WalkFarm::cow, kRowEventLink},
    {"the cow's milkings", &WalkFarm::cow, kRowMilking},
    {"the hen's eggs", &WalkFarm::hen, kRowEggs},
};

inline int RowOfKind(RecordListView* list, int kind) {
  for (int row = 0; row < list->records()->count(); ++row)
    if (const ListNode* node = DetailNodeAt(list, row); node && node->kind == kind) return row;
  return -1;
}

inline void Select(RecordListView* list, MainDlg& main, int row) {
  SelectListRow(list, row);
  OnMainSelectionChanged(&main, list);
}

// Selects the scene's rows, as clicks of the user would.
inline void SetScene(MainDlg& main, const WalkFarm& farm, const Scene& scene) {
  MainSelection selection;
  selection.categoryKey = farm.herd;
  selection.animalKey = farm.*scene.animal;
  ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);
  ASSERT_EQ(GetMainSelection(&main).animalKey, farm.*scene.animal) << scene.name;
  RecordListView* details1 = main.list(MainDlg::kDetails1);
  const int row = RowOfKind(details1, scene.details1Kind);
  ASSERT_GE(row, 0) << scene.name << ": no Details-1 row of kind " << scene.details1Kind;
  Select(details1, main, row);
  RecordListView* details2 = main.list(MainDlg::kDetails2);
  ASSERT_GT(details2->records()->count(), 0) << scene.name;
  Select(details2, main, 0);
}

// The items of a pop-up that can be chosen, with their menu paths, after each pop-up on
// the way announced that it opens (so their states are current).
inline void EnabledItems(QMenu* popup, const QString& path, std::vector<std::pair<QAction*, QString>>& items) {
  Q_EMIT popup->aboutToShow();
  for (QAction* action : popup->actions()) {
    if (action->isSeparator()) continue;
    const QString name = path + QStringLiteral(" > ") + ShownMenuText(action->text());
    if (QMenu* nested = action->menu())
      EnabledItems(nested, name, items);
    else if (action->isEnabled())
      items.emplace_back(action, name);
  }
}

}  // namespace walk
