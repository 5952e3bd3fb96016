/*
 * Turns a request for animals into sorted list rows, and formats, compares, finds and picks those
 * rows. A fill reads the animals that pass the filter into a RowStore, completes their names and
 * dates, adds identifier and alternate-name rows where asked, sorts pointers to the rows by name
 * and hands store and order to the list. The reading half can run ahead of the fill, which accepts
 * its result only for the same database and the same AskedRows. Totals of the latest fill go into
 * the shared AnimalsTotal and AnimalsShown. Later sorting goes through AnimalListCompare, which
 * has to agree with the order made here.
 */
#include "animals/AnimalListRows.h"

#include <QCollator>
#include <QDialog>
#include <QLocale>
#include <functional>
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "animals/ClipboardAnimals.h"
#include "animals/AnimalViewOptions.h"
#include "core/texts/CaseFold.h"
#include "core/AppInfo.h"
#include "core/lists/BlockStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

namespace {

constexpr char16_t kAnimalListModule[] = u"ACFMAnimal";
// Stands in front of the name of an animal that is not active. SortableName takes it off again, so
// that inactive animals sort among the others.
constexpr QChar kInactiveMark = QChar(0x2717);
// Despite its name this is the column of the born date: it is formatted from BornKey and compared
// by it.
constexpr int kSortKeyColumn = 5;
constexpr int kDiedColumn = 6;

// The names and dates a fill shows, each read once per fill.
class RowCompleter {
 public:
  // Of many rows the dates of every animal are read in one pass; of one row only that
  // animal's, so that showing one animal takes as long in any farm.
  enum Rows { kManyRows, kOneRow };
  explicit RowCompleter(DbHandle database, Rows rows = kManyRows) : database_(database), rows_(rows) {}

  // Sets the names on every call, but looks for dates only while at least one of the two keys is
  // 0. Both keys are then replaced together, so an animal with a birth and no death is looked up
  // again each time; in kManyRows mode that costs just a search in the map.
  void complete(ListedAnimal& animal) {
    // Every row of the species shares its one name.
    animal.SpecieNameCache = specieName(animal.AFID_SPE);
    animal.BreedNameCache = breedName(animal.AFID_BRE);
    if (animal.BornKey == 0 || animal.DiedKey == 0) {
      BirthAndDeath keys;
      bool read = false;
      if (rows_ == kOneRow) {
        read = GetBirthAndDeathSortKeys(database_, animal.AFID_ANI, &keys.born, &keys.died) == 1;
      } else {
        if (!datesRead_) {
          // A failed pass is cleared away so that no partly read dates are used, and since
          // datesRead_ stays false the next animal tries the whole pass again.
          datesRead_ = ReadBirthAndDeathSortKeys(database_, &dates_) == 1;
          if (!datesRead_) dates_.clear();
        }
        read = datesRead_;
        // An animal that is not in the map keeps the default keys of BirthAndDeath, and the read
        // still counts as successful.
        if (const auto found = dates_.find(animal.AFID_ANI); found != dates_.end()) keys = found->second;
      }
      // After a failed read the keys stay unworked (0) and are tried again next time.
      animal.BornKey = read ? keys.born : 0;
      animal.DiedKey = read ? keys.died : 0;
    }
  }
  QString idTypeName(RecordId key) {
    return Cached(idTypes_, key, [&](QString* name) {
      IdTypeRecord type{};
      IdTypeRecord* slot = &type;
      // A record that comes back with key 0 is treated like a failed read: the name stays empty
      // for this row and is not cached. The other name readers here follow the same rule.
      if (ReadIdType(database_, key, &slot) != 1 || type.AFID_IDT == 0) return false;
      *name = Str(type.NAME);
      return true;
    });
  }
  QString nameTypeName(RecordId key) {
    return Cached(nameTypes_, key, [&](QString* name) {
      NameTypeRecord type{};
      NameTypeRecord* slot = &type;
      if (ReadNameType(database_, key, &slot) != 1 || type.AFID_NMT == 0) return false;
      *name = Str(type.NAME);
      return true;
    });
  }

 private:
  // A name read once; a read that failed is not kept, so it is tried again.
  template <class Read>
  static QString Cached(std::unordered_map<RecordId, QString>& cache, RecordId key, Read read) {
    // Key 0 means that no record is referred to; it gives an empty name without a database read or
    // a cache entry.
    if (key == 0) return {};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    QString name;
    if (read(&name)) cache.emplace(key, name);
    return name;
  }
  QString specieName(RecordId key) {
    return Cached(species_, key, [&](QString* name) {
      auto specie = std::make_unique<SpecieRecord>();
      SpecieRecord* slot = specie.get();
      if (ReadSpecie(database_, key, &slot) != 1 || specie->AFID_SPE == 0) return false;
      *name = Str(specie->NAME);
      return true;
    });
  }
  QString breedName(RecordId key) {
    return Cached(breeds_, key, [&](QString* name) {
      auto breed = std::make_unique<BreedRecord>();
      BreedRecord* slot = breed.get();
      if (ReadBreed(database_, key, &slot) != 1 || breed->AFID_BRE == 0) return false;
      *name = Str(breed->NAME);
      return true;
    });
  }

  DbHandle database_;
  Rows rows_;
  std::unordered_map<RecordId, QString> species_, breeds_, idTypes_, nameTypes_;
  std::unordered_map<RecordId, BirthAndDeath> dates_;
  // True only after a pass that succeeded. It tells a farm without any dates, whose map is rightly
  // empty, from one whose dates are still to be read.
  bool datesRead_ = false;
};

// Whether the row is the one the request asks to select.
bool IsAskedRow(const AnimalListRow& row, const AnimalListRequest& request) {
  // A sub key counts only for rows of the kind asked for, while selectAnimal keeps matching the
  // animal's own row. With selectAnimal 7, selectKind kAnimalIdRow and selectSubKey 42, both the
  // row of animal 7 and the rows of identifier 42 answer true; InsertSortedRows decides between
  // them. When the kind is kAnimalRow, the sub key takes the place of selectAnimal.
  const bool bySubKey = request.selectSubKey != 0;
  switch (row.kind) {
    case kAnimalRow:
      if (bySubKey && request.selectKind == kAnimalRow) return row.animal.AFID_ANI == request.selectSubKey;
      return request.selectAnimal != 0 && row.animal.AFID_ANI == request.selectAnimal;
    case kAnimalIdRow:
      return bySubKey && request.selectKind == kAnimalIdRow && row.sub && row.sub->key == request.selectSubKey;
    case kAnimalNameRow:
      return bySubKey && request.selectKind == kAnimalNameRow && row.sub && row.sub->key == request.selectSubKey;
    default: return false;
  }
}

// The Animals column's text as it is compared: without the inactive mark.
QString SortableName(const AnimalListRow& row) {
  QString text = FormatAnimalColumn(row, 0);
  if (text.startsWith(kInactiveMark)) text.remove(0, 1);
  return text;
}

// The rows of one fill, kept by the list until its next fill.
using RowStore = BlockStore<AnimalListRow>;

// What decides which rows a fill reads (not which one it selects).
struct AskedRows {
  RecordId category = 0;
  // Keeps a request without a species list apart from one with an empty list; `species` is empty
  // in both cases.
  bool everySpecies = true;
  std::vector<RecordId> species;
  int gender = kAnyGender;
  RecordId excludedAnimal = 0;
  bool hideNotOwned = false;
  bool hideNotActive = false;
  bool idsValueFirst = false;
  bool idsTypeFirst = false;
  bool altNames = false;
  // FillAnimalList uses this to decide whether rows read ahead fit its request. A new request
  // field that affects which rows are read has to be added to this struct and to RowsOf, or rows
  // read for a different request would be accepted.
  bool operator==(const AskedRows&) const = default;
};

// With a gender given, selectAnimal is the animal whose parent is sought, and it must not be
// offered to itself. For animal 7 and a given gender this answers 7; with kAnyGender or
// noSelfExclusion it answers 0, and animal 7 stays in the list.
RecordId ExcludedAnimal(const AnimalListRequest& request) {
  return request.gender != kAnyGender && !request.noSelfExclusion ? request.selectAnimal : 0;
}

// The species keys are copied because the request only points at them, often into a vector local
// to the calling function, while the result may be kept with a read made ahead.
AskedRows RowsOf(const AnimalListRequest& request) {
  AskedRows asked;
  asked.category = request.category;
  asked.everySpecies = request.species == nullptr;
  if (request.species) asked.species = *request.species;
  asked.gender = request.gender;
  asked.excludedAnimal = ExcludedAnimal(request);
  asked.hideNotOwned = request.hideNotOwned;
  asked.hideNotActive = request.hideNotActive;
  asked.idsValueFirst = request.idsValueFirst;
  asked.idsTypeFirst = request.idsTypeFirst;
  asked.altNames = request.altNames;
  return asked;
}

// The rows in the order AnimalListCompare gives for the Animals column ascending (rows of
// equal text keep their order).
std::vector<AnimalListRow*> SortedByName(const RowStore& store, const QCollator& collator) {
  // The texts are compared as CompareListTexts compares them (collation keys need not
  // agree with the collator's case rule). An animal row's text is its name, compared
  // where it lies; only sub-rows have a text made for the sort.
  const std::vector<AnimalListRow*>& rows = store.records();
  // All sub-row texts are made before the first view is taken, so the vector no longer grows while
  // views refer to it. Both loops walk `rows` in the same order, which is what lets `subRow` find
  // the text that belongs to a row.
  std::vector<QString> subRowTexts;
  std::vector<std::pair<QStringView, AnimalListRow*>> keys;
  keys.reserve(rows.size());
  for (AnimalListRow* row : rows)
    if (row->kind != kAnimalRow) subRowTexts.push_back(SortableName(*row));
  size_t subRow = 0;
  for (AnimalListRow* row : rows) {
    const QStringView key = row->kind == kAnimalRow ? QStringView(row->animal.NAME)
                                                    : QStringView(subRowTexts[subRow++]);
    keys.emplace_back(key, row);
  }
  // Stability matters for equal texts: sub-rows are stored after all the animals, so an animal's
  // own row comes before a sub-row that reads the same.
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
  std::vector<AnimalListRow*> sorted;
  sorted.reserve(keys.size());
  for (const auto& key : keys) sorted.push_back(key.second);
  return sorted;
}

}  // namespace

// The outcome of one read, complete enough to be shown later: the rows, their order, the counts,
// and the database and request they were read for.
struct AnimalRowsRead {
  DbHandle database = 0;
  AskedRows asked;
  std::shared_ptr<RowStore> store = std::make_shared<RowStore>();
  // Points at rows owned by `store`, so the pointers are good only as long as somebody holds the
  // store. The list gets a share of it on insertion and no longer needs this struct.
  std::vector<AnimalListRow*> sorted;
  AnimalListCounts counts;
  int result = 1;
};

namespace {

// Puts the rows of `read` in the list, selecting the asked row.
void InsertSortedRows(RecordListView* list, const AnimalRowsRead& read, const AnimalListRequest& request,
                      bool* selected) {
  // An asked sub-row wins over its animal's row, which may ask to be selected as well.
  int asked = -1;
  for (size_t i = 0; i < read.sorted.size(); ++i) {
    const AnimalListRow& row = *read.sorted[i];
    // The first matching animal row is kept until a sub-row matches, and a later sub-row replaces
    // an earlier one. With matching identifier rows at 1 and 8 and the animal's row at 3, `asked`
    // goes from -1 to 1, stays 1 at row 3 and ends at 8.
    if (IsAskedRow(row, request) && (asked < 0 || row.kind != kAnimalRow)) asked = int(i);
  }
  list->records()->appendStoredRecords(read.store, read.sorted);
  if (asked >= 0) {
    SelectListRow(list, asked);
    *selected = true;
  }
}

// Ends a fill: the sort state of the slot at the first column; the list enabled with a
// row selected when it has rows; the selection in view; drawing back on.
void FinishFill(RecordListView* list, int sortSlot, bool selected) {
  DialogLayout* layout = DialogLayout::Of(list);
  SetListSortFirstColumn(layout, sortSlot);
  SetListSortArrow(list, 0, 1);
  if (list->records()->count() > 0) {
    list->setEnabled(true);
    // Without a match the first row is selected, so a filled list always ends with a selection. An
    // empty list is not enabled here; it keeps the state it had.
    if (!selected) SelectListRow(list, 0);
    list->scrollTo(list->currentIndex());
  }
  list->setUpdatesEnabled(true);
}

// Drawing stays off from here on, so every fill that begins with this has to end by turning
// updates on again, as FinishFill does.
void StartFill(RecordListView* list, int sortSlot) {
  list->setUpdatesEnabled(false);
  list->records()->clear();
  UseAnimalListRows(list, sortSlot);
}

// The identifier and alternate-name rows of one animal row.
int AddSubRows(DbHandle database, const AnimalListRow& animalRow, const AnimalListRequest& request,
               RowCompleter& completer, RowStore& rows, const std::function<void(int line)>& failed) {
  // A sub-row starts as a copy of its animal's row, so gender, species, dates and the other
  // columns read the same on both. `animalRow` lies in the very store that grows here, which
  // therefore has to keep its rows at fixed addresses.
  const RecordId animal = animalRow.animal.AFID_ANI;
  if (request.idsValueFirst || request.idsTypeFirst) {
    std::vector<IdentifierRecord> identifiers;
    // A failure here ends the work for this animal, alternate names included. Its own row stays in
    // the store.
    if (!ReadAnimalIdentifiers(database, animal, &identifiers)) {
      failed(__LINE__);
      return 0;
    }
    for (const IdentifierRecord& identifier : identifiers) {
      const auto shown = std::make_shared<const AnimalSubRow>(
          AnimalSubRow{identifier.AFID_IDV, Str(identifier.IDVVALUE), completer.idTypeName(identifier.AFID_IDT)});
      // With both orders asked for, one identifier makes two rows that share the same `shown`
      // data. A value 123 of type Tag is listed as "123 [Tag]" and as "[Tag] 123", and can so be
      // found in the sorted list under either part.
      for (uint16_t order : {kIdValueFirst, kIdTypeFirst}) {
        if ((order == kIdValueFirst && !request.idsValueFirst) || (order == kIdTypeFirst && !request.idsTypeFirst))
          continue;
        AnimalListRow& row = rows.add(animalRow);
        row.kind = kAnimalIdRow;
        row.displayOrder = order;
        row.sub = shown;
      }
    }
  }
  if (request.altNames) {
    std::vector<AltNameRecord> names;
    if (!ReadAnimalAltNames(database, animal, &names)) {
      failed(__LINE__);
      return 0;
    }
    for (const AltNameRecord& name : names) {
      AnimalListRow& row = rows.add(animalRow);
      row.kind = kAnimalNameRow;
      row.sub = std::make_shared<const AnimalSubRow>(
          AnimalSubRow{name.AFID_NMV, Str(name.NMVVALUE), completer.nameTypeName(name.AFID_NMT)});
    }
  }
  return 1;
}

QString GenderText(const ListedAnimal& animal) {
  QString text;
  switch (animal.GENDER) {
    case kGenderMale: text = Text(kTextMale); break;
    case kGenderFemale: text = Text(kTextFemale); break;
    default: text = Text(kTextUnknown); break;
  }
  // A fixed animal's gender gets a trailing hyphen. As this is the column's text, sorting by
  // gender sees it as well.
  if (animal.FLAGS & kAnimalFixed) text += QLatin1Char('-');
  return text;
}

const AnimalListRow* SelectedRow(const RecordListView* list) { return SelectedRecord<AnimalListRow>(list); }

void ShowSelectItemMessage(QWidget* window) {
  MessageBox(window, Text(kTextPleaseSelectAnItemFromThe), ProgramName(), MB_OK | MB_ICONERROR);
}

}  // namespace

// The key of what the row itself stands for: the identifier, the alternate name or the animal. A
// sub-row without its data answers 0.
RecordId AnimalListRow::subKey() const {
  switch (kind) {
    case kAnimalIdRow:
    case kAnimalNameRow: return sub ? sub->key : 0;
    default: return animal.AFID_ANI;
  }
}

void UseAnimalListRows(RecordListView* list, int sortSlot) {
  // The texts only format the row, so a long list formats just the rows it shows.
  list->records()->setTextsOnDemand(true);
  // The key is the animal's even for sub-rows, so several rows of a list can carry the same key;
  // subKey tells them apart.
  list->records()->setKeyFunction(
      [](const void* record) -> int32_t { return static_cast<const AnimalListRow*>(record)->animal.AFID_ANI; });
  list->records()->setTextFunction([](const void* record, int column) {
    return FormatAnimalColumn(*static_cast<const AnimalListRow*>(record), column);
  });
  // The comparison looks up the sort state through `list` each time it runs, so a change of column
  // or direction takes effect without setting the function again.
  list->setSorting(sortSlot,
                   [list](const void* first, const void* second) { return AnimalListCompare(first, second, list); });
}

namespace {

// Reads the rows of the request into `read` and sorts them; `failed` hears of each
// database failure while the read goes on with what it can.
void ReadSortedRows(DbHandle database, const AnimalListRequest& request, const QCollator& collator,
                    AnimalRowsRead& read, const std::function<void(int line)>& failed) {
  read.database = database;
  read.asked = RowsOf(request);
  // The filter only points at these links, so they have to live until ReadListedAnimalRows has
  // returned.
  OwnerLinks owners;
  // A failed read of the owners counts as none: the filter then does nothing.
  const bool ownerFilter = request.hideNotOwned && ReadOwnerLinks(database, &owners) == 1;

  AnimalListFilter filter;
  filter.category = request.category;
  filter.species = request.species;
  filter.gender = request.gender;
  filter.excludedAnimal = ExcludedAnimal(request);
  filter.hideNotActive = request.hideNotActive;
  filter.owners = ownerFilter ? &owners : nullptr;

  // Lives for this one fill: its caches spare repeated reads within the fill, and the next fill
  // sees names and dates that have changed since.
  RowCompleter completer(database);
  RowStore& rows = *read.store;
  read.result = ReadListedAnimalRows(
      database, filter,
      [&](ListedAnimal&& animal) {
        AnimalListRow& row = rows.add();
        row.animal = std::move(animal);
        completer.complete(row.animal);
      },
      &read.counts);
  // The rows that arrived before the failure are kept, sorted and shown; read.result tells the
  // caller that the list may be incomplete.
  if (!read.result) failed(__LINE__);

  if (request.idsValueFirst || request.idsTypeFirst || request.altNames) {
    // The count is taken before sub-rows are added, because they go into the same store. With
    // three animals of two identifiers each, in one order, the store grows from 3 to 9 rows while
    // the loop still stops after the third animal; a live count would make it add sub-rows to
    // sub-rows.
    const size_t animals = rows.records().size();
    // A failure is reported; the fill goes on with the next animal.
    for (size_t i = 0; i < animals; ++i) AddSubRows(database, *rows.records()[i], request, completer, rows, failed);
  }
  read.sorted = SortedByName(rows, collator);
}

}  // namespace

std::shared_ptr<AnimalRowsRead> ReadAnimalRowsAhead(DbHandle database, const AnimalListRequest& request,
                                                    const QLocale& locale) {
  // Sub-rows are made with the program's texts, which belong to the user-interface thread.
  if (request.idsValueFirst || request.idsTypeFirst || request.altNames) return nullptr;
  auto read = std::make_shared<AnimalRowsRead>();
  bool failed = false;
  // There is no window here to report to, so a failure is only noted and the rows are dropped.
  // Given a null result, FillAnimalList reads again itself and reports what fails then.
  ReadSortedRows(database, request, ListCollator(locale), *read, [&failed](int) { failed = true; });
  return failed ? nullptr : read;
}

int FillAnimalList(QWidget* window, DbHandle database, RecordListView* list, int sortSlot,
                   const AnimalListRequest& request, std::shared_ptr<const AnimalRowsRead> readAhead) {
  // A large farm's animals take a while to read and order.
  const BusyCursorScope busy(list);
  // Both counts are cleared before the read, so that numbers of an earlier fill don't stand while
  // this one is under way.
  AnimalsTotal = 0;
  AnimalsShown = 0;
  StartFill(list, sortSlot);
  // Rows read ahead serve only for the same database and an equal AskedRows. The animal to select
  // may differ, as it is applied below at insertion, except where it is also the excluded animal
  // and so part of the comparison.
  if (!readAhead || readAhead->database != database || readAhead->asked != RowsOf(request)) {
    auto read = std::make_shared<AnimalRowsRead>();
    ReadSortedRows(database, request, ListCollator(), *read,
                   [&](int line) { ReportDbError(window, database, kAnimalListModule, line); });
    readAhead = std::move(read);
  }
  AnimalsTotal = readAhead->counts.total;
  AnimalsShown = readAhead->counts.shown;
  bool selected = false;
  InsertSortedRows(list, *readAhead, request, &selected);
  FinishFill(list, sortSlot, selected);
  return readAhead->result;
}

int FillAnimalListBySpecies(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId category,
                            RecordId species, RecordId animal, RecordId secondKey, int rowKind, int gender,
                            int noSelfExclusion, int hideNotOwned, int hideNotActive, int idsFirst, int idTypesFirst,
                            int altNames) {
  // The request keeps a pointer to this vector, which therefore has to outlive the fill. Species 0
  // passes no list at all, which stands for every species.
  const std::vector<RecordId> oneSpecies{species};
  AnimalListRequest request;
  request.category = category;
  request.species = species ? &oneSpecies : nullptr;
  request.selectAnimal = animal;
  request.selectSubKey = secondKey;
  request.selectKind = rowKind;
  request.gender = gender;
  request.noSelfExclusion = noSelfExclusion != 0;
  request.hideNotOwned = hideNotOwned != 0;
  request.hideNotActive = hideNotActive != 0;
  request.idsValueFirst = idsFirst != 0;
  request.idsTypeFirst = idTypesFirst != 0;
  request.altNames = altNames != 0;
  return FillAnimalList(window, database, list, sortSlot, request);
}

int FillAnimalListBySpeciesSet(QWidget* window, DbHandle database, RecordListView* list, int sortSlot,
                               RecordId category, const SpecieRecord* species, RecordId animal, int hideNotOwned,
                               int hideNotActive, int gender) {
  std::vector<RecordId> keys;
  // The array ends at the first entry with key 0. A null array means every species, whereas an
  // array that begins with the end entry gives an empty key list.
  for (const SpecieRecord* s = species; s && s->AFID_SPE != 0; ++s) keys.push_back(s->AFID_SPE);
  AnimalListRequest request;
  request.category = category;
  request.species = species ? &keys : nullptr;
  request.selectAnimal = animal;
  request.gender = gender;
  request.hideNotOwned = hideNotOwned != 0;
  request.hideNotActive = hideNotActive != 0;
  return FillAnimalList(window, database, list, sortSlot, request);
}

int AnimalListFill(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId category,
                   RecordId species, RecordId animal, int gender) {
  // The 1 after `gender` is noSelfExclusion: the animal passed stays in the list and can be
  // selected even when a gender narrows it.
  return FillAnimalListBySpecies(window, database, list, sortSlot, category, species, animal, 0, 0, gender, 1, 0, 0, 0,
                                 0, 0);
}

int ParentPickerFill(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId category,
                     RecordId species, RecordId animal, int gender) {
  // Differs from AnimalListFill only in passing 0 for noSelfExclusion: with a gender given, the
  // animal whose parent is being picked is left out of the list.
  return FillAnimalListBySpecies(window, database, list, sortSlot, category, species, animal, 0, 0, gender, 0, 0, 0, 0,
                                 0, 0);
}

int ClipboardAnimalListFill(QWidget*, DbHandle database, RecordListView* list, int sortSlot, RecordId species,
                            const ClipboardAnimal* animals) {
  StartFill(list, sortSlot);
  RowCompleter completer(database);
  // Local to this function, but the list takes a share of its store, so the rows survive the
  // return.
  AnimalRowsRead read;
  auto animal = std::make_unique<AnimalRecord>();
  // The array ends at the first entry with key 0; entries of other species are passed over, not
  // counted as the end.
  for (const ClipboardAnimal* entry = animals; entry && entry->AFID_ANI != 0; ++entry) {
    if (entry->AFID_SPE != species) continue;
    *animal = AnimalRecord{};
    AnimalRecord* slot = animal.get();
    ReadAnimal(database, entry->AFID_ANI, &slot);
    AnimalListRow& row = read.store->add();
    row.animal = ListAnimal(*animal);
    completer.complete(row.animal);
  }
  read.sorted = SortedByName(*read.store, ListCollator());
  bool selected = false;
  InsertSortedRows(list, read, AnimalListRequest{}, &selected);
  // Nothing is selected here: the clipboard's pickers start with no choice.
  DialogLayout* layout = DialogLayout::Of(list);
  // Repeats the steps of FinishFill except its fallback to the first row, which would make a
  // choice for the user. The list is enabled even when it is empty.
  SetListSortFirstColumn(layout, sortSlot);
  SetListSortArrow(list, 0, 1);
  list->setEnabled(true);
  list->setUpdatesEnabled(true);
  return 1;
}

void CompleteAnimalRow(DbHandle database, ListedAnimal& animal) {
  // One-row mode asks for this animal's dates alone instead of reading those of the whole farm.
  RowCompleter completer(database, RowCompleter::kOneRow);
  completer.complete(animal);
}

int ReadAnimalListRow(DbHandle database, RecordId key, AnimalListRow* row) {
  auto animal = std::make_unique<AnimalRecord>();
  const int result = ReadRecordInto(database, key, *animal, ReadAnimal);
  // The animal's part of the row is set whatever the read answers, so the result has to be looked
  // at first. Kind and sub-row data of `row` are left as they were.
  row->animal = ListAnimal(*animal);
  CompleteAnimalRow(database, row->animal);
  return result;
}

void CompleteAnimalRows(DbHandle database, std::vector<AnimalListRow>& rows) {
  // One completer serves all the rows, so a species shared by a hundred of them is read once and
  // the dates take a single pass.
  RowCompleter completer(database);
  for (AnimalListRow& row : rows) completer.complete(row.animal);
}

void CompleteListedAnimals(DbHandle database, const std::vector<ListedAnimal*>& animals) {
  RowCompleter completer(database);
  for (ListedAnimal* animal : animals) completer.complete(*animal);
}

// Sub-rows have a text of their own only in the first column; the others show the animal's data.
// Column numbers without a case give an empty text.
QString FormatAnimalColumn(const AnimalListRow& row, int column) {
  const ListedAnimal& animal = row.animal;
  switch (column) {
    case 0:
      switch (row.kind) {
        case kAnimalIdRow:
          if (!row.sub) return {};
          if (row.displayOrder == kIdTypeFirst)
            return QStringLiteral("[") + row.sub->typeName + QStringLiteral("] ") + row.sub->value;
          return row.sub->value + QStringLiteral(" [") + row.sub->typeName + QStringLiteral("]");
        case kAnimalNameRow:
          if (!row.sub) return {};
          return row.sub->value + QStringLiteral(" [") + row.sub->typeName + QStringLiteral("]");
        default:
          return (animal.FLAGS & kAnimalActive) ? animal.NAME : QString(kInactiveMark) + animal.NAME;
      }
    case 1: return GenderText(animal);
    // The key decides, not the cached name: without a species the cell is empty even if a name
    // were still cached.
    case 2: return animal.AFID_SPE ? animal.SpecieNameCache : QString();
    case 3: return animal.AFID_BRE ? animal.BreedNameCache : QString();
    case 4: return (animal.FLAGS & kAnimalActive) ? Text(kTextYes) : Text(kTextNo);
    case kSortKeyColumn: return FormatDateSortKey(animal.BornKey, 1);
    case kDiedColumn: return FormatDateSortKey(animal.DiedKey, 1);
    case 7: return animal.USERREF;
    default: return {};
  }
}

int FormatAnimalColumn(QWidget*, const void* row, int column, char16_t* buffer, int capacity) {
  // Answers 0 and writes nothing without a row, a buffer or room in it.
  if (!row || !buffer || capacity <= 0) return 0;
  CopyToBuffer(FormatAnimalColumn(*static_cast<const AnimalListRow*>(row), column), buffer, capacity);
  return 1;
}

int AnimalListCompare(const AnimalListRow& first, const AnimalListRow& second, int column, int direction) {
  int result = 0;
  // Dates are compared by their sort keys, not by the shown text, whose order need not be that of
  // time. Ascending, a key of 0 comes before every positive key.
  if (column == kSortKeyColumn || column == kDiedColumn) {
    const int32_t a = column == kSortKeyColumn ? first.animal.BornKey : first.animal.DiedKey;
    const int32_t b = column == kSortKeyColumn ? second.animal.BornKey : second.animal.DiedKey;
    result = a < b ? -1 : a > b ? 1 : 0;
  } else if (column == 0) {
    result = CompareListTexts(SortableName(first), SortableName(second));
  } else {
    result = CompareListTexts(FormatAnimalColumn(first, column), FormatAnimalColumn(second, column));
  }
  // A direction of -1 turns the order round: born keys 100 and 200 compare as -1, which becomes 1.
  return result * direction;
}

int AnimalListCompare(const void* first, const void* second, QWidget* window) {
  if (!first || !second) return 0;
  const DialogLayout* layout = window ? DialogLayout::Of(window) : nullptr;
  // Without a layout the order is that of the first column ascending, the one a fill makes. A
  // negative column is likewise taken as the first one below.
  const ListSortState sort = layout ? layout->sort : ListSortState{0, 0, 1};
  return AnimalListCompare(*static_cast<const AnimalListRow*>(first), *static_cast<const AnimalListRow*>(second),
                           std::max(sort.column, 0), sort.direction);
}

void UseAnimalListDialog(ListDialogParams& params) {
  // The dialog passes its category, species, animal and gender on to AnimalListFill, so the animal
  // given is not left out of the list. Without a list control the fill answers 0.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare&, int sortSlot, int32_t category,
                   int32_t species, int32_t animal, uint16_t gender, int32_t, int32_t) {
    return list ? AnimalListFill(dialog, db, list, sortSlot, category, species, animal, gender) : 0;
  };
  params.cellText = [](QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
    return FormatAnimalColumn(dialog, row, column, buffer, capacity);
  };
  params.compare = [](const void* first, const void* second, QDialog* dialog) {
    return AnimalListCompare(first, second, dialog);
  };
  params.findMatch = AnimalListFind;
}

int AnimalListFind(const char16_t* text, const void* record) {
  if (!text || !record) return 0;
  // The search looks at the animal's name and user reference even on a sub-row, so the identifier
  // or alternate name shown there is not searched. Only the first 512 characters of each text take
  // part.
  const ListedAnimal& animal = static_cast<const AnimalListRow*>(record)->animal;
  const std::u16string_view wanted = std::u16string_view(text).substr(0, 512);
  return ContainsForFind(animal.NAME.left(512).toStdU16String(), wanted) ||
                 ContainsForFind(animal.USERREF.left(512).toStdU16String(), wanted)
             ? 1
             : 0;
}

int32_t AnimalListSelect(QWidget* window, RecordListView* list) {
  const AnimalListRow* row = SelectedRow(list);
  if (!row) {
    ShowSelectItemMessage(window);
    return 0;
  }
  // A sub-row answers its animal's key as well, so picking an animal by one of its identifiers
  // works like picking its own row.
  return row->animal.AFID_ANI;
}

// Answers the selected animal's key when it may be used, else 0. Having no selection or an unknown
// gender is refused outright; a neutered or spayed animal needs the user's Yes.
int32_t ConfirmAnimalForUse(QWidget* window, int incubation, RecordListView* list) {
  const QString purpose = (incubation ? Text(kTextIncubationTable) : Text(kTextBreedingTable)).left(51);
  const AnimalListRow* row = SelectedRow(list);
  if (!row) {
    ShowSelectItemMessage(window);
    return 0;
  }
  const ListedAnimal& animal = row->animal;
  if (animal.GENDER != kGenderMale && animal.GENDER != kGenderFemale) {
    MessageBox(window, FillPlaceholders(Text(kTextAnimalNotEligibleForGenderIs), {purpose}),
               ProgramName(), MB_OK | MB_ICONERROR);
    return 0;
  }
  if (animal.FLAGS & kAnimalFixed) {
    // Only male and female get this far, so everything that is not male can be worded as spayed.
    const QString fixed = animal.GENDER == kGenderMale ? Text(kTextNeutered) : Text(kTextSpayed);
    const QString question =
        FillPlaceholders(Text(kTextAnimalHasBeenAreYouSure), {fixed, purpose});
    if (MessageBox(window, question, ProgramName(), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  }
  return animal.AFID_ANI;
}

int32_t BreedingCandidateSelect(QWidget* window, RecordListView* list) { return ConfirmAnimalForUse(window, 0, list); }

int32_t IncubationCandidateSelect(QWidget* window, RecordListView* list) {
  return ConfirmAnimalForUse(window, 1, list);
}

// Takes the first `count` rows from the top, whatever is selected, and stops early when the list
// is shorter. A list with sub-rows can give the same animal's key more than once.
std::vector<int32_t> GetSelectedItemIds(const RecordListView* list, int count) {
  std::vector<int32_t> keys;
  const RecordListModel* model = list->records();
  for (int row = 0; row < count && row < model->count(); ++row)
    if (const AnimalListRow* animal = model->recordAt<AnimalListRow>(row)) keys.push_back(animal->animal.AFID_ANI);
  return keys;
}
