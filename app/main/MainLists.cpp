/*
 * Fills and empties the four linked lists of the main window and the picture beside them, each
 * list being read from the row selected in the list to its left. RefillMainLists is the central
 * path: it empties the lists from a level on, fills them left to right and stops where a fill
 * fails or no row is selected. Emptying takes the rows away, so the keys to reselect are gathered
 * with GetMainSelection beforehand. Drawing of the emptied lists stays off until the fills are
 * done, and the row followers are settled last.
 */
#include "core/texts/TextTable.h"
#include "main/MainLists.h"

#include "animals/AnimalEdits.h"
#include "animals/EditAnimalLaunchers.h"
#include "details/DetailNodes.h"
#include "details/RecordDetailsList.h"
#include "details/RecordDetailsTexts.h"
#include "details/FieldDetailsList.h"
#include "details/FieldDetailsTexts.h"
#include "details/DetailsSort.h"
#include "details/DetailCellEditors.h"
#include "main/MainCommands.h"
#include "main/FarmFileCommands.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MenuState.h"
#include "main/MainMenuBar.h"
#include "main/EventCommands.h"
#include "main/MainDetailEditing.h"
#include "main/PendingEntries.h"
#include "media/MediaItems.h"
#include "media/PictureBox.h"
#include "production/EggEditor.h"
#include "production/MilkingEditor.h"
#include "reference/Categories.h"

#include "core/settings/SettingsStore.h"
#include "db/queries/Queries.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/lists/RowFollower.h"

#include "TWACMisc.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/combos/CategoryList.h"

#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Left to right, in the order of the refill levels: the list at index i is the first one refilled
// at level i + 1, so `level - 1` is the index where a refill starts.
constexpr int kListIds[4] = {MainDlg::kCategories, MainDlg::kAnimals, MainDlg::kDetails1, MainDlg::kDetails2};
constexpr int16_t kOwnerAnimal = 1;

// Empties the lists from the first one that `level` refills, drawing switched off.
void EmptyLists(MainDlg* window, int level) {
  // A refill of the second list drops what was edited in place.
  if (DetailCellEditing* editing = CellEditingOf(window->list(MainDlg::kDetails2)); editing && editing->isOpen())
    editing->end(true);
  // Cleared at every level, because the loop below always reaches Details 2, the list these two
  // values belong to.
  window->edits.CellEditOpen = false;
  window->edits.PendingFieldBits = 0;
  // Level 3, for example, gives the indexes 2 and 3: both details lists are emptied while the
  // categories and animals keep their rows.
  for (int i = level - 1; i < 4; ++i) {
    RecordListView* view = window->list(kListIds[i]);
    // Drawing stays off when this function returns. The caller must switch it on again for the
    // same range of lists once they are filled.
    view->setUpdatesEnabled(false);
    view->records()->clear();
  }
  // The pointer names a row of Details 1, which levels 1 to 3 have just cleared. At level 4 that
  // list keeps its rows, so the pointer stays.
  if (level <= kRefillDetails1) window->edits.CurrentDetails1Row = nullptr;
}

// A fill from `level` on selected the rows of its lists and filled what they drive from
// them, and from the row of the list to their left: those rows are answered.
void SettleFollowers(MainDlg* window, int level) {
  // Starts one list to the left of the first refilled one: level 3 begins at index 1, the animals.
  // Level 1 has no list to its left, so its -1 is raised to 0.
  for (int i = std::max(level - 2, 0); i < 4; ++i)
    if (RowFollower* follower = window->follower(kListIds[i])) follower->settle();
}

PictureBox* Picture(MainDlg* window) { return window->picture(); }

void ReleasePicture(MainDlg* window) {
  if (PictureBox* picture = Picture(window)) {
    picture->clearPicture();
    // The path must go too. LoadMainPicture sets a new one only when it finds a media item, but
    // reloads in either case, and a path left behind would show the previous animal's picture.
    picture->setPicturePath(QString());
  }
}

// The log line about the animals of the list.
void LogAnimalCounts() {
  // Two numbers are logged only when a hiding option is on and really hides something: 40 shown of
  // 55 logs both, 55 of 55 logs one. With no animals at all an empty text is logged.
  const bool hiding = (MenuFlags & (kMenuHideNotActive | kMenuHideNotOwned)) != 0;
  if (hiding && AnimalsShown != AnimalsTotal)
    fnLogMsg(0, ProductKeyPath, kLogInfo, kTextOfAnimalsShownInListOne.number, kTextOfAnimalsShownInListOne.text,
             AnimalsShown, AnimalsTotal);
  else if (AnimalsTotal != 0)
    fnLogMsg(0, ProductKeyPath, kLogInfo, kTextAnimalsShownInList.number, kTextAnimalsShownInList.text, AnimalsShown);
  else
    fnLogMsg(0, ProductKeyPath, kLogInfo, 0, u"");
}

// What the details code works with for the main window: its farm, the View option of
// empty fields, the selected animal and the reader behind the Details-1 texts.
// The deletes of details rows whose records another subsystem owns.
int DeleteOwnedDetailRecord(int rowKind, QWidget* window, DbHandle database, RecordListView* list) {
  // The answer is that of the matching delete function. Other row kinds answer 1 with nothing
  // deleted here.
  if (rowKind == kRowMilking) return MilkingListDelete(window, database, list);
  if (rowKind == kRowEggs) return EggListDelete(window, database, list);
  return 1;
}

// Builds a fresh context for each use, while the reader behind it is made once, on the first call,
// and then kept by the window. That first call also gives both details lists their texts and
// comparators, so it has to come before their first fill.
DetailsContext DetailsOf(MainDlg* window, DbHandle db) {
  if (!window->detailsReader) {
    window->detailsReader = std::make_shared<DetailRecordReader>(db);
    RecordListView* details1 = window->list(MainDlg::kDetails1);
    RecordListView* details2 = window->list(MainDlg::kDetails2);
    // Reads the window's edit state at each call, so the texts and the sorting of Details 2 follow
    // the current edits and not those at the time of this setup.
    const auto edits = [window] { return window->edits; };
    SetDetails1ListTexts(details1, window->detailsReader);
    SetDetails2ListTexts(details2, window->detailsReader, edits);
    // Only the comparator is replaced; the list's present sort slot is passed back unchanged.
    details1->setSorting(details1->sortSlot(), Details1Comparator(details1, window->detailsReader));
    details2->setSorting(details2->sortSlot(), Details2Comparator(details2, window->detailsReader, edits));
  }
  // Needed on every call, since the reader outlives the database handle it was created with.
  window->detailsReader->setDatabase(db);
  DetailsContext context;
  context.window = window;
  context.database = db;
  context.hideEmpty = (MenuFlags & kMenuHideEmptyDetails2) != 0;
  // The context points into the selected row itself and does not copy the animal. It must not be
  // kept across a refill of the animals list.
  if (const AnimalListRow* animal = SelectedRecord<AnimalListRow>(window->list(MainDlg::kAnimals)))
    context.selectedAnimal = &animal->animal;
  context.reader = window->detailsReader.get();
  context.deleteRecord = &DeleteOwnedDetailRecord;
  return context;
}

const ListNode* SelectedDetailNode(MainDlg* window, int listId) {
  RecordListView* list = window->list(listId);
  return DetailNodeAt(list, GetSelectedListItem(list));
}

// A widget that is none of the four lists answers -1, which sends the callers' switches to their
// default branch.
int ListIndex(MainDlg* window, QWidget* list) {
  for (int i = 0; i < 4; ++i) {
    if (window->list(kListIds[i]) == list) return i;
  }
  return -1;
}

// 0 stands for a list without a context menu; BuildListContextMenu then answers null.
int ContextMenuOf(int listId) {
  switch (listId) {
    case MainDlg::kCategories: return kCategoriesMenuId;
    case MainDlg::kAnimals: return kAnimalsMenuId;
    case MainDlg::kDetails1: return kDetails1MenuId;
    case MainDlg::kDetails2: return kDetails2MenuId;
    default: return 0;
  }
}

// Runs `edit` with the main window's drawing switched off.
template <class Edit>
int WithoutDrawing(MainDlg* window, Edit edit) {
  // Covers the whole window and not just one list, as `edit` may change several of them. The
  // result of `edit` is handed on so that the caller can decide about a refill.
  window->setUpdatesEnabled(false);
  const int result = edit();
  window->setUpdatesEnabled(true);
  return result;
}

}  // namespace

// Depends on its arguments alone and not on the window or the global flags. The category listed is
// the `category` argument; the category key inside `selection` is not used.
AnimalListRequest MainAnimalListRequest(uint32_t menuFlags, RecordId category, const MainSelection& selection) {
  AnimalListRequest request;
  request.category = category;
  request.selectAnimal = selection.animalKey;
  request.selectSubKey = selection.animalSecondKey;
  request.selectKind = selection.animalRowKind;
  request.hideNotOwned = (menuFlags & kMenuHideNotOwned) != 0;
  request.hideNotActive = (menuFlags & kMenuHideNotActive) != 0;
  request.idsValueFirst = (menuFlags & kMenuShowIdsIdFirst) != 0;
  request.idsTypeFirst = (menuFlags & kMenuShowIdsTypeFirst) != 0;
  request.altNames = (menuFlags & kMenuShowAltNames) != 0;
  return request;
}

namespace {

// The selected animal's picture and the details lists from `level` (details 1 or 2)
// on, after a fill of the lists above them that reached the animal list (`cascade`)
// with `result`. Answers the last fill's result.
int FillSelectedAnimalParts(MainDlg* window, DbHandle db, int level, const MainSelection& selection, bool cascade,
                            int result) {
  RecordListView* animals = window->list(MainDlg::kAnimals);
  RecordListView* details1 = window->list(MainDlg::kDetails1);
  RecordListView* details2 = window->list(MainDlg::kDetails2);
  RecordId animalKey = 0;
  // Without a cascade the animals list is not asked for its row, so the picture is released and
  // both details lists stay empty.
  const AnimalListRow* animal = cascade ? SelectedRecord<AnimalListRow>(animals) : nullptr;
  cascade = cascade && animal != nullptr;
  if (animal) animalKey = animal->animal.AFID_ANI;
  if (animalKey) LoadMainPicture(window, db, animalKey);
  else ReleasePicture(window);
  if (PictureBox* picture = Picture(window)) picture->update();

  if (cascade && level <= kRefillDetails1) {
    // Must come before the next statement: the first DetailsOf call creates the reader that the
    // comparator is given there.
    const DetailsContext context = DetailsOf(window, db);
    result = FillDetails1List(context, details1, Details1Comparator(details1, window->detailsReader), 3, animalKey,
                              selection.details1Key, selection.details1Kind);
    cascade = result != 0;
  }
  // Depends on the animal row and not on the fill, so Details 1 is enabled even when reading its
  // records failed.
  if (animal) details1->setEnabled(true);

  if (cascade) {
    // After a fill of Details 1 this is the row the fill selected; at level 4 it is the row the
    // user moved to. The pointer is stored again because emptying at levels 1 to 3 has reset it.
    const ListNode* node = SelectedDetailNode(window, MainDlg::kDetails1);
    window->edits.CurrentDetails1Row = node;
    // The columns are prepared even when there is nothing to fill. A row without a record gets
    // column subset 0, and Details 2 then stays empty and disabled.
    PrepareListView(details2, 1025, node && node->record ? Details2ColumnSubSet(node) : 0);
    if (node && node->record) {
      result = FillDetails2List(DetailsOf(window, db), details2, node);
      if (result) details2->setEnabled(true);
    }
  }

  return result;
}

}  // namespace

int RefillMainLists(MainDlg* window, DbHandle db, int level, const MainSelection& selection, int quiet,
                    std::shared_ptr<const AnimalRowsRead> animalsReadAhead, bool animalPartsLater) {
  // Checked before anything is touched: level 0 would make EmptyLists start at index -1 of the
  // list ids.
  if (level < kRefillAll || level > kRefillDetails2) return 0;
  // The animals of a large farm, and an animal's details, take a while to read.
  const BusyCursorScope busy(window);
  RecordListView* categories = window->list(MainDlg::kCategories);
  RecordListView* animals = window->list(MainDlg::kAnimals);
  RecordListView* details1 = window->list(MainDlg::kDetails1);
  // All four are disabled, also those left of `level` that keep their rows. Each is enabled again
  // below once the list to its left has proved to have a selection.
  for (int id : kListIds) window->list(id)->setEnabled(false);
  EmptyLists(window, level);

  int result = 1;
  // `cascade` tells whether the next list to the right may be filled. Without a database it is
  // false from the start and `result` stays 1, so clearing the lists for no farm counts as a
  // success.
  bool cascade = db != 0;
  if (cascade && level == kRefillAll) {
    result = CategoryListFill(window, db, categories, 1, CategoryListCompare, 1, selection.categoryKey, 0);
    cascade = result != 0;
  }
  RecordId category = 0;
  if (cascade) {
    categories->setEnabled(true);
    // The row pointer decides, not the key: the row for all categories has key 0 and is a valid
    // selection. This step also runs at levels 2 to 4, where the categories were not refilled.
    const ListedRow* row = SelectedRecord<ListedRow>(categories);
    cascade = row != nullptr;
    if (row) category = row->key;
  }
  if (cascade && level <= kRefillAnimals) {
    result = FillAnimalList(window, db, animals, 2, MainAnimalListRequest(MenuFlags, category, selection),
                            std::move(animalsReadAhead));
    if (!quiet) LogAnimalCounts();
    cascade = result != 0;
  } else if (level <= kRefillAnimals && !quiet) {
    // No animals are listed (no farm is open): the line no longer counts those of before.
    AnimalsTotal = 0;
    // This branch is also reached with a farm open, when the categories could not be filled or
    // none is selected.
    AnimalsShown = 0;
    LogAnimalCounts();
  }
  if (cascade) animals->setEnabled(true);

  // When the parts are left for later, the answer is that of the last fill above, and the details
  // lists remain disabled until RefillSelectedAnimalParts runs.
  if (!animalPartsLater) result = FillSelectedAnimalParts(window, db, level, selection, cascade, result);

  if (db) {
    // Disabling the lists took the keyboard focus from them. It goes to the list whose row drives
    // the refill: the categories for levels 1 and 2, the animals for 3, Details 1 for 4.
    RecordListView* focus = level <= kRefillAnimals ? categories : (level == kRefillDetails1 ? animals : details1);
    focus->setFocus();
  }
  // The same range that EmptyLists switched off.
  for (int i = level - 1; i < 4; ++i) window->list(kListIds[i])->setUpdatesEnabled(true);
  SettleFollowers(window, level);
  return result;
}

int RefillSelectedAnimalParts(MainDlg* window, DbHandle db) {
  // An animal's picture and details take a while to read, as the other lists do.
  const BusyCursorScope busy(window);
  // Has to be read before EmptyLists, which takes away the Details-1 row whose key and kind are to
  // be reselected.
  const MainSelection selection = GetMainSelection(window);
  EmptyLists(window, kRefillDetails1);
  // The animals list is not emptied here; its selected row drives the fill. Without one the
  // picture is released and the answer is the 1 passed in below.
  const bool listed = db != 0 && SelectedRecord<AnimalListRow>(window->list(MainDlg::kAnimals)) != nullptr;
  const int result = FillSelectedAnimalParts(window, db, kRefillDetails1, selection, listed, 1);
  for (int id : {MainDlg::kDetails1, MainDlg::kDetails2}) window->list(id)->setUpdatesEnabled(true);
  SettleFollowers(window, kRefillDetails1);
  return result;
}

MainSelection GetMainSelection(MainDlg* window) {
  MainSelection selection;
  if (const ListedRow* category = SelectedRecord<ListedRow>(window->list(MainDlg::kCategories)))
    selection.categoryKey = category->key;
  if (const AnimalListRow* animal = SelectedRecord<AnimalListRow>(window->list(MainDlg::kAnimals))) {
    selection.animalKey = animal->animal.AFID_ANI;
    selection.animalRowKind = animal->kind;
    selection.animalSecondKey = animal->subKey();
  }
  const ListNode* node = SelectedDetailNode(window, MainDlg::kDetails1);
  // A side effect of reading the selection: the window's current Details-1 row is brought up to
  // date as well.
  window->edits.CurrentDetails1Row = node;
  if (node) {
    selection.details1Kind = node->kind;
    // These kinds are found again by the key of their own record, a pedigree row by the key of its
    // animal. For the other kinds the key stays 0 and only the kind is carried over.
    switch (node->kind) {
      case kRowEventLink: case kRowBreeding: case kRowBreedingResult: case kRowIdLink: case kRowNameLink:
      case kRowCharacteristic: case kRowMilking: case kRowEggs:
        selection.details1Key = node->recordKey();
        break;
      case kRowPedigree: selection.details1Key = selection.animalKey; break;
      default: break;
    }
  }
  return selection;
}

int ClearMainLists(MainDlg* window) {
  for (int id : kListIds) window->list(id)->setEnabled(false);
  EmptyLists(window, kRefillAll);
  for (int id : kListIds) window->list(id)->setUpdatesEnabled(true);
  if (window->dialogLayout()->ready) ReleasePicture(window);
  SettleFollowers(window, kRefillAll);
  return 1;
}

int OnMainSelectionChanged(MainDlg* window, QWidget* list) {
  switch (ListIndex(window, list)) {
    // The whole selection is passed on, so the animal and its Details-1 row are selected again if
    // the new category also lists that animal.
    case 0: return RefillMainLists(window, CurrentDatabase, kRefillAnimals, GetMainSelection(window), 0);
    // An empty selection: the Details-1 row of the previous animal is not looked for under the new
    // one.
    case 1: return RefillMainLists(window, CurrentDatabase, kRefillDetails1, MainSelection{}, 0);
    // At level 4 Details 1 is not refilled, so nothing would read the selection's keys.
    case 2: return RefillMainLists(window, CurrentDatabase, kRefillDetails2, MainSelection{}, 0);
    case 3:
      window->updateEditButtons();
      return 1;
    default: return 0;
  }
}

int AddInFocusedList(MainDlg* window, QWidget* list) {
  RecordListView* view = window->list(MainDlg::kCategories);
  switch (ListIndex(window, list)) {
    case 0: {
      if (CategoryListAdd(window, CurrentDatabase, view, 1) == 0) return 1;
      // Only the category is carried over; the animal and Details-1 keys stay 0.
      MainSelection selection;
      selection.categoryKey = GetMainSelection(window).categoryKey;
      RefillMainLists(window, CurrentDatabase, kRefillAll, selection, 0);
      return 1;
    }
    case 1: {
      const RecordId added =
          AnimalListAdd(window, CurrentDatabase, window->list(MainDlg::kAnimals), 1, GetMainSelection(window).categoryKey, 0, 0, 0);
      if (added == 0) return 1;
      // The category key stays 0, the key of the row for all categories, so the new animal is
      // listed whatever category it belongs to.
      MainSelection selection;
      selection.animalKey = added;
      selection.animalSecondKey = added;
      RefillMainLists(window, CurrentDatabase, kRefillAll, selection, 0);
      return 1;
    }
    case 2: AddEventCommand(window, window->list(MainDlg::kDetails1)); return 1;
    default: return 1;
  }
}

int EditInFocusedList(MainDlg* window, QWidget* list) {
  switch (ListIndex(window, list)) {
    case 0:
      WithoutDrawing(window, [&] { return CategoryListEdit(window, CurrentDatabase, window->list(MainDlg::kCategories)); });
      return 1;
    case 1: {
      const int saved = WithoutDrawing(
          window, [&] { return AnimalListEdit(window, CurrentDatabase, window->list(MainDlg::kAnimals)); });
      // Refilled only after a saved edit. The category key is set to 0 so that the animal is still
      // found among all animals if the edit moved it out of the category shown.
      if (saved) {
        MainSelection selection = GetMainSelection(window);
        selection.categoryKey = 0;
        RefillMainLists(window, CurrentDatabase, kRefillAll, selection, 0);
      }
      return 1;
    }
    case 2:
      WithoutDrawing(window, [&] { return EditDetails1Item(window, CurrentDatabase); });
      // Runs whatever the edit answered, and starts at the animals because their rows can show IDs
      // and alternate names, which are edited through Details 1. The selection is read after the
      // edit and before the lists are emptied.
      RefillMainLists(window, CurrentDatabase, kRefillAnimals, GetMainSelection(window), 0);
      return 1;
    case 3:
      // The refill below would close an open cell editor and reset the pending field bits, so
      // nothing is started while either is present.
      if (window->edits.CellEditOpen || window->edits.PendingFieldBits != 0) return 1;
      WithoutDrawing(window, [&] { return EditDetails2Item(window, CurrentDatabase); });
      RefillMainLists(window, CurrentDatabase, kRefillAnimals, GetMainSelection(window), 0);
      return 1;
    default: return 1;
  }
}

int DeleteInFocusedList(MainDlg* window, QWidget* list) {
  switch (ListIndex(window, list)) {
    case 0: CategoryListDelete(window, CurrentDatabase, window->list(MainDlg::kCategories)); break;
    case 1: {
      // Filled before the delete, while the category row is still there to be read. The animal
      // keys stay 0, as the animal that was selected no longer exists afterwards.
      MainSelection selection;
      selection.categoryKey = GetMainSelection(window).categoryKey;
      if (!AnimalListDelete(window, CurrentDatabase, window->list(MainDlg::kAnimals))) break;
      // The deleted animal's details go with it.
      window->dialogLayout()->changed = false;
      RefillMainLists(window, CurrentDatabase, kRefillAll, selection, 0);
      break;
    }
    case 2: DeleteDetails1Item(window, window->list(MainDlg::kDetails1), window->list(MainDlg::kDetails2)); break;
    case 3: DeleteDetails2Item(DetailsOf(window, CurrentDatabase), window->list(MainDlg::kDetails2)); break;
    default: break;
  }
  return 1;
}

// ---- Picture ----

void LoadMainPicture(MainDlg* window, DbHandle db, RecordId animalKey) {
  ReleasePicture(window);
  PictureBox* picture = Picture(window);
  if (!picture) return;
  if (animalKey && db) {
    auto media = std::make_unique<MediaObjectRecord>();
    // A failed query or a media item with an empty ORIGINAL leaves the path empty, as
    // ReleasePicture set it.
    if (CheckDbResult(window, FindDefaultMediaObject(db, animalKey, kOwnerAnimal, media.get())) && media->ORIGINAL[0] != 0)
      picture->setPicturePath(MediaItemCopyPath(OpenFarmName(), *media));
  }
  // Called with or without a path, so an animal without a media item also gets its box redrawn.
  ReloadMainPicture(window);
}

void ReloadMainPicture(MainDlg* window) {
  if (PictureBox* picture = Picture(window)) ShowMediaFile(picture, picture->picturePath());
}

namespace {

// Renders the shown picture (or the one on its way) again at the control's new size once
// the user stopped resizing the window or moving a splitter.
class PictureSizeWatch : public QObject {
 public:
  // The window is the parent, so it deletes the watch, and `window_` stays valid for as long as
  // the timer can fire.
  explicit PictureSizeWatch(MainDlg* window) : QObject(window), window_(window) {
    timer_.setSingleShot(true);
    timer_.setInterval(150);
    connect(&timer_, &QTimer::timeout, this, [this] {
      PictureBox* picture = Picture(window_);
      // A picture still being loaded has no pixmap yet, but it was requested for the old size and
      // is requested again. An empty box is left alone.
      if (picture && (!picture->pixmap().isNull() || picture->loadingThumbnail())) ReloadMainPicture(window_);
    });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Starting a running timer restarts it: resizes at 0, 100 and 200 ms lead to one reload at
    // about 350 ms.
    if (event->type() == QEvent::Resize) timer_.start();
    // The base class answers false, so the picture box still receives the resize itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  MainDlg* window_;
  QTimer timer_;
};

}  // namespace

// Meant to be called once per window: each call installs one more filter, and every filter would
// reload the picture.
void WatchMainPictureSize(MainDlg* window) {
  if (PictureBox* picture = Picture(window)) picture->installEventFilter(new PictureSizeWatch(window));
}

// ---- Context menus ----

QMenu* BuildListContextMenu(MainDlg* window, int listId) {
  const int menuId = ContextMenuOf(listId);
  if (menuId == 0) return nullptr;
  // The same condition that stops EditInFocusedList: an edit in Details 2 must be finished before
  // a command can refill the list.
  if (listId == MainDlg::kDetails2 && (window->edits.CellEditOpen || window->edits.PendingFieldBits != 0)) return nullptr;
  QMenu* menu = BuildContextMenu(menuId, window);
  TranslateMenu(menu, menuId);
  UpdateContextMenuState(menu, listId, ReadMainMenuConditions(window));
  return menu;
}

void ShowListContextMenu(MainDlg* window, int listId, const QPoint& globalPos) {
  // Deletes the menu on every way out. The window is its Qt parent, and a deleted child takes
  // itself off its parent's list.
  std::unique_ptr<QMenu> menu(BuildListContextMenu(window, listId));
  if (!menu) return;
  DialogLayout* layout = window->dialogLayout();
  // exec runs an event loop of its own, so other code of the window can run meanwhile and see this
  // flag.
  layout->menuOpen = true;
  QAction* chosen = menu->exec(globalPos);
  layout->menuOpen = false;
  // The action belongs to the menu, so its command number is copied out before the menu is
  // deleted. A dismissed menu gives no action and thus 0.
  const int command = chosen ? chosen->data().toInt() : 0;
  if (command == 0) return;
  // As a posted command: the menu is gone before the command runs.
  QTimer::singleShot(0, window, [window, command, listId] { RunMainCommand(window, command, listId); });
}
