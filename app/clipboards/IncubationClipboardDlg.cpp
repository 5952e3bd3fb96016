/*
 * Fills a list of eggs for one species at a time, turning incubation records into display rows and
 * working out an estimated end date where none is stored. A fill makes two passes over the
 * database, first building rows from the eggs and then adding the date of their last method; the
 * result replaces the list or is merged into it by key. Cell texts and sort order are both derived
 * from these rows and share the same estimate. Editing and deleting go back to the database by the
 * row's key and then refresh, while adding inserts its row directly.
 */
#include "clipboards/IncubationClipboardDlg.h"

#include "animals/AnimalListRows.h"

#include "core/dates/DateArithmetic.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/breeding/Incubations.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"
#include "db/reference/SpeciesRules.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char16_t* kIncubationClipboardModule = u"ACFMIncubation";
enum Column : int { kId, kHen, kCock, kLayDate, kLocation, kStatus, kComment, kStartDate, kEndDate };
enum : int16_t { kStasis = 0, kUnconfirmed = 1, kFertile = 2, kHatched = 3, kDiscarded = 4 };

QString StatusText(int16_t status) {
  switch (status) {
    case kStasis: return Text(kTextStasis);
    case kUnconfirmed: return Text(kTextUnconfirmed);
    case kFertile: return Text(kTextFertile);
    case kHatched: return Text(kTextHatched);
    case kDiscarded: return Text(kTextDiscarded);
    default: return {};
  }
}

// What the rows of one fill show of the records their eggs name, each read once: a
// hatchery's eggs name the same few hens, cocks and locations over and over.
class EggRowMaker {
 public:
  // The lambdas are the loaders behind the per-key caches and capture the handle by value. The
  // caches live as long as this object, so each fill makes a new one and sees names and periods
  // changed since the last.
  explicit EggRowMaker(DbHandle database)
      : animalNames_([database](RecordId key) {
          return TrimmedText(u'B', QString::fromUtf16(read<AnimalRecord>(database, key, ReadAnimal)->NAME));
        }),
        locationNames_([database](RecordId key) {
          return TrimmedText(u'B', QString::fromUtf16(read<LocationRecord>(database, key, ReadLocation)->NAME));
        }),
        henPeriods_([database](RecordId key) { return henPeriod(database, key); }),
        cockPeriods_([database](RecordId key) { return cockPeriod(database, key); }) {}

  // The row of `egg`, without the start of its last method.
  IncubationClipboardRow operator()(const IncubationRecord& egg) {
    IncubationClipboardRow row;
    row.key = egg.AFID_INC;
    row.status = egg.STATUS;
    // The hen decides whenever the egg names one: if no period is found for her, it stays 0 and
    // the cock is not asked.
    row.period = egg.AFID_HEN != 0 ? henPeriods_(egg.AFID_HEN) : cockPeriods_(egg.AFID_COCK);
    row.eggId = TrimmedText(u'B', QString::fromUtf16(egg.EGGID));
    row.hen = animalNames_(egg.AFID_HEN);
    row.cock = animalNames_(egg.AFID_COCK);
    row.location = locationNames_(egg.LOCATION);
    row.comment = TrimmedText(u'B', QString::fromUtf16(egg.COMMENTS));
    row.layDate = dates_(TrimmedText(u'B', QString::fromUtf16(egg.DATE)));
    row.endDate = dates_(QString::fromUtf16(egg.ENDDATE));
    return row;
  }
  QString date(QString stored) { return dates_(std::move(stored)); }

 private:
  template <class Record>
  static std::unique_ptr<Record> read(DbHandle database, RecordId key,
                                      int (*reader)(DbHandle, RecordId, Record**, PrivateHeap*)) {
    auto record = std::make_unique<Record>();
    // A row shows nothing of a record it cannot read (the reader logged it).
    if (!ReadRecordInto(database, key, *record, reader)) ClearRecord(*record);
    return record;
  }
  // The first period that is not 0 wins, in the order hen, breed, species. A hen with 0 whose
  // breed has 18021024 gets 18021024, and her species is not read.
  static int32_t henPeriod(DbHandle database, RecordId key) {
    const auto hen = read<AnimalRecord>(database, key, ReadAnimal);
    int32_t period = hen->GESTATION;
    if (period == 0 && hen->AFID_BRE != 0) period = read<BreedRecord>(database, hen->AFID_BRE, ReadBreed)->GESTATION;
    if (period == 0 && hen->AFID_SPE != 0) period = read<SpecieRecord>(database, hen->AFID_SPE, ReadSpecie)->GESTATION;
    return period;
  }
  // For a cock just the species counts; a period on the animal itself or on its breed is not used.
  static int32_t cockPeriod(DbHandle database, RecordId key) {
    const auto cock = read<AnimalRecord>(database, key, ReadAnimal);
    return cock->AFID_SPE != 0 ? read<SpecieRecord>(database, cock->AFID_SPE, ReadSpecie)->GESTATION : 0;
  }

  NamesByKey animalNames_;
  NamesByKey locationNames_;
  ReadOncePerKey<int32_t> henPeriods_;
  ReadOncePerKey<int32_t> cockPeriods_;
  SharedTexts dates_;
};

// The end date a row shows, or its estimate; empty for neither.
QString EndOrEstimate(const IncubationClipboardRow& row, int fullRange, bool* estimated) {
  *estimated = false;
  if (!row.endDate.isEmpty()) return row.endDate;
  const QString estimate = IncubationListEstimate(row, fullRange);
  *estimated = !estimate.isEmpty();
  // The flag is set only when an estimate is returned, so the caller can mark the text as
  // estimated; a stored end date and an empty result both leave it false.
  return estimate;
}

int32_t RowKey(const void* row) { return static_cast<const IncubationClipboardRow*>(row)->key; }

}  // namespace

QString IncubationListEstimate(const IncubationClipboardRow& row, int fullRange) {
  if (!row.endDate.isEmpty()) return {};
  // Both choices are members of the row, so the reference binds to one of them without a copy and
  // stays valid for the call below.
  const QString& base = row.lastMethodDate.isEmpty() ? row.layDate : row.lastMethodDate;
  if (base.isEmpty() || row.period == 0) return {};
  // Without the full range only the average counts.
  const int32_t range = fullRange ? row.period : ((uint32_t(row.period) / 1000) % 1000) * 1000;
  if (range == 0) return {};
  // The buffer starts zeroed, so the result is an empty text if nothing is written to it.
  char16_t output[256] = {};
  AddDayRangeToDate(reinterpret_cast<const char16_t*>(base.utf16()), u"", range, 0, output, 256);
  return QString::fromUtf16(output);
}

QString IncubationClipboardText(const IncubationClipboardRow& row, int column, int fullRange, uint32_t dateFlags) {
  // An empty stored date gives an empty cell without going through the formatter.
  const auto date = [&](const QString& stored) {
    return stored.isEmpty() ? QString() : FormatStoredDate(stored, dateFlags);
  };
  switch (column) {
    case kId: return row.eggId;
    case kHen: return row.hen;
    case kCock: return row.cock;
    case kLayDate: return date(row.layDate);
    case kLocation: return row.location;
    case kStatus: return StatusText(row.status);
    case kComment: return row.comment;
    case kStartDate: return date(row.lastMethodDate);
    case kEndDate: {
      // The end date column shows the stored date or the estimate, the latter with a word in
      // front, so the two can be told apart in the list.
      bool estimated = false;
      const QString shown = EndOrEstimate(row, fullRange, &estimated);
      if (shown.isEmpty()) return {};
      const QString text = FormatStoredDate(shown, dateFlags);
      return estimated ? Text(kTextEstimated) + QStringLiteral(" ") + text : text;
    }
    default: return {};
  }
}

IncubationClipboardDlg::IncubationClipboardDlg(DbHandle database, int fullRange, int showYear, IncubationEditor editor,
                                               QWidget* parent)
    : RecordClipboardFrame(database,
                           Texts{kTextIncubationClipboard, u"IncubateClip", kTextNoEligibleAnimalsForIncubationClipboard},
                           fullRange, showYear, parent),
      editor_(std::move(editor)) {
  // The base class reads this flag, so it is set before the buttons are updated. Without an
  // editor, adding and editing do nothing.
  editable_ = bool(editor_);
  updateButtons(false);
  RecordListModel* model = list()->records();
  // this->fullRange() is asked at each call, not the constructor's parameter of the same name, so
  // a setting changed in the open dialog shows in the texts drawn after it.
  model->setTextFunction([this](const void* record, int column) {
    return IncubationClipboardText(*static_cast<const IncubationClipboardRow*>(record), column, this->fullRange(),
                                   dateFlags());
  });
  // A hatchery's list is long: the texts of the rows that are shown only.
  model->setTextsOnDemand(true);
  // The key function is what lets a refresh match the rows shown to the eggs just read, through
  // keyAt.
  model->setKeyFunction(&RowKey);
  list()->setSorting(1, [this](const void* first, const void* second) {
    return compare(*static_cast<const IncubationClipboardRow*>(first),
                   *static_cast<const IncubationClipboardRow*>(second));
  });
  list()->watchColumnChanges(1380);
}

int IncubationClipboardDlg::compare(const IncubationClipboardRow& first, const IncubationClipboardRow& second) const {
  const ListSortState& sort = layout_->sort;
  // A direction of 0 counts as ascending.
  const int direction = sort.direction == 0 ? 1 : sort.direction;
  const auto byKey = [](uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; };
  const auto dateKey = [](const QString& stored) { return uint32_t(StoredDateSortKey(stored, 0)); };
  // Rows are ordered by the date they show, stored or estimated, so switching the full range can
  // change the order. Rows with neither date share one fixed key and compare equal.
  const auto endKey = [this, &dateKey](const IncubationClipboardRow& row) {
    bool estimated = false;
    const QString shown = EndOrEstimate(row, fullRange(), &estimated);
    return shown.isEmpty() ? uint32_t(kSortKeyFreeText) : dateKey(shown);
  };
  // The sharing test saves comparing texts that use the same data. It is just a shortcut: equal
  // names read by different fills are not shared and go through the full comparison.
  const auto byText = [](const QString& a, const QString& b) {
    // Rows of one hen, cock or location share its name.
    return a.isSharedWith(b) ? 0 : CompareListTexts(a, b);
  };
  int result = 0;
  switch (sort.column) {
    case kLayDate: result = byKey(dateKey(first.layDate), dateKey(second.layDate)); break;
    // Both values are 16 bits wide and are subtracted as int, so the difference cannot overflow.
    case kStatus: result = first.status - second.status; break;
    case kStartDate: result = byKey(dateKey(first.lastMethodDate), dateKey(second.lastMethodDate)); break;
    case kEndDate: result = byKey(endKey(first), endKey(second)); break;
    case kId: result = byText(first.eggId, second.eggId); break;
    case kHen: result = byText(first.hen, second.hen); break;
    case kCock: result = byText(first.cock, second.cock); break;
    case kLocation: result = byText(first.location, second.location); break;
    case kComment: result = byText(first.comment, second.comment); break;
    // A sort column outside the ones listed orders by egg id, ignoring case, and ascending
    // whatever the direction.
    default: return first.eggId.compare(second.eggId, Qt::CaseInsensitive);
  }
  return result * direction;
}

void IncubationClipboardDlg::fillRows(const SpecieRecord& species, bool refresh) {
  RecordListView* view = list();
  RecordListModel* model = view->records();
  WaitCursorScope wait(layout_);
  // Redrawing stays off until the last line, so a return added in between would leave the list
  // frozen.
  view->setUpdatesEnabled(false);
  if (!refresh) {
    const QString hen = TrimmedText(u'B', QString::fromUtf16(species.DAM_LABEL));
    const QString cock = TrimmedText(u'B', QString::fromUtf16(species.SIRE_LABEL));
    model->clear();
    PrepareListView(view, 1380, 0);
    // The titles of the two parent columns come from the species' own labels, with general words
    // where a label is empty. They are set after the columns have been prepared.
    model->setColumnTitle(kHen, hen.isEmpty() ? Text(kTextHen) : hen);
    model->setColumnTitle(kCock, cock.isEmpty() ? Text(kTextCock) : cock);
  }
  // The egg belongs to the species of the first of its parents among the animals offered.
  struct Offered {
    size_t order;
    RecordId species;
  };
  std::unordered_map<RecordId, Offered> offered;
  const std::vector<ClipboardAnimal>& animals = this->animals();
  offered.reserve(animals.size());
  // try_emplace keeps the first position of an animal that is listed twice.
  for (size_t n = 0; n < animals.size(); ++n) offered.try_emplace(animals[n].AFID_ANI, Offered{n, animals[n].AFID_SPE});
  const auto ofSpecies = [&](const IncubationRecord& egg) {
    const auto hen = offered.find(egg.AFID_HEN);
    const auto cock = offered.find(egg.AFID_COCK);
    const Offered* first = hen == offered.end() ? nullptr : &hen->second;
    // With the hen at position 5 and the cock at position 2, the cock's species decides. An egg
    // with neither parent among the animals belongs to no species here and is left out.
    if (cock != offered.end() && (!first || cock->second.order < first->order)) first = &cock->second;
    return first && first->species == species.AFID_SPE;
  };

  const int16_t status = TableOrdinal(kTableIncubation, u"STATUS");
  const Conditions all = {};
  // The three conditions form one OR group, from the first marker to the last, so hatched and
  // discarded eggs are not read unless completed ones are to be shown.
  const Conditions open = {IntCondition(status, kValueInt16, kStasis, kOrGroupFirst),
                           IntCondition(status, kValueInt16, kUnconfirmed),
                           IntCondition(status, kValueInt16, kFertile, kOrGroupLast)};
  EggRowMaker makeRow(database_);
  std::vector<std::unique_ptr<IncubationClipboardRow>> rows;
  std::unordered_map<RecordId, IncubationClipboardRow*> rowOfEgg;
  int ok = ForEachStoredRow<IncubationRecord>(
      database_, kTableIncubation, showCompleted() ? all : open, [&](IncubationRecord& egg) {
        if (!ofSpecies(egg)) return;
        rows.push_back(std::make_unique<IncubationClipboardRow>(makeRow(egg)));
        // The map borrows the row's address. Each row has its own allocation, so the address stays
        // valid when the vector grows.
        rowOfEgg.emplace(egg.AFID_INC, rows.back().get());
      });
  // The start of each egg's last method, from one pass over the methods: the last read of
  // an egg's methods is its last.
  const int t = kTableIncubationXref;
  // This pass is skipped if the first one failed. Reading in order of egg and then date is what
  // makes the overwriting below end with the latest method; another order would leave an arbitrary
  // date.
  ok = ok && ForEachStoredRow<IncubationXrefRecord>(
                 database_, t, {},
                 [&](IncubationXrefRecord& method) {
                   const auto row = rowOfEgg.find(method.AFID_INC);
                   if (row != rowOfEgg.end())
                     row->second->lastMethodDate = makeRow.date(TrimmedText(u'B', QString::fromUtf16(method.DATE)));
                 },
                 0, {TableOrdinal(t, u"AFID_INC"), TableOrdinal(t, u"DATE")});
  rowOfEgg.clear();
  if (!ok) ReportDbError(this, database_, kIncubationClipboardModule, __LINE__);

  if (refresh) {
    // Rows found again are brought up to date in place; new ones go on top; the rest go.
    std::unordered_map<RecordId, int> shownRow;
    shownRow.reserve(size_t(model->count()));
    // These positions hold only while no row is added or removed, so the loop below updates rows
    // in place and just collects the new ones.
    for (int r = 0; r < model->count(); ++r) shownRow.emplace(model->keyAt(r), r);
    std::vector<char> found(size_t(model->count()), 0);
    std::vector<IncubationClipboardRow> added;
    for (std::unique_ptr<IncubationClipboardRow>& row : rows) {
      const auto shown = shownRow.find(row->key);
      if (shown == shownRow.end()) {
        added.push_back(std::move(*row));
        continue;
      }
      *model->recordAt<IncubationClipboardRow>(shown->second) = std::move(*row);
      model->refreshRow(shown->second);
      found[size_t(shown->second)] = 1;
    }
    // Going from the bottom up keeps the positions still to be checked valid while rows are
    // removed. The new rows are inserted at the top only after this, since they would shift all
    // the positions in found.
    for (int r = model->count() - 1; r >= 0; --r)
      if (!found[size_t(r)]) model->removeRecordAt(r);
    if (!added.empty()) model->insertRecords(0, std::move(added));
  } else {
    model->appendRecords(std::move(rows));
    // The sort state is reset before sorting because compare reads it from the layout. A refresh
    // does not get here, so its rows keep their places.
    ResetListSort(layout_, 1);
    SetListSortArrow(view, -1, 1);
    model->sortRows([this](const void* a, const void* b) {
      return compare(*static_cast<const IncubationClipboardRow*>(a), *static_cast<const IncubationClipboardRow*>(b));
    });
  }
  view->setUpdatesEnabled(true);
}

void IncubationClipboardDlg::addRecord() {
  const RecordId bird = pickAnimal(kTextIncubation, &IncubationCandidateSelect);
  if (bird == 0 || !editor_) return;
  auto egg = std::make_unique<IncubationRecord>();
  // Any answer but 1 means that no egg was written, so no row is added.
  if (editor_(this, database_, bird, *egg) != 1) return;
  EggRowMaker makeRow(database_);
  IncubationClipboardRow row = makeRow(*egg);
  auto last = std::make_unique<IncubationXrefRecord>();
  IncubationXrefRecord* slot = last.get();
  // The date is taken from the record allocated above, to which slot points. An egg without a
  // method keeps an empty date, and its estimate then counts from the lay date.
  if (ReadLastIncubationXref(database_, egg->AFID_INC, &slot, nullptr))
    row.lastMethodDate = TrimmedText(u'B', QString::fromUtf16(last->DATE));
  // The new egg stays at the end until the next rebuild.
  InsertListItem(list(), list()->records()->count(), std::move(row), true);
  updateButtons(true);
}

void IncubationClipboardDlg::editRecord() {
  const IncubationClipboardRow* row = SelectedRecord<IncubationClipboardRow>(list());
  if (!row) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (!editor_) return;
  // The egg as stored now: the row keeps only what it shows of it.
  auto egg = std::make_unique<IncubationRecord>();
  if (!ReadRecordInto(database_, row->key, *egg, ReadIncubation)) {
    ReportDbError(this, database_, kIncubationClipboardModule, __LINE__);
    return;
  }
  TrimNamedTexts(TableList, kTableIncubation, egg.get(), {u"EGGID", u"DATE", u"COMMENTS", u"TIMESTAMP"});
  // An egg deleted meanwhile is not written again as a new one: the refresh takes its row away.
  if (egg->AFID_INC != 0) editor_(this, database_, 0, *egg);
  // The list is refreshed whatever the editor answered.
  fill(true);
}

void IncubationClipboardDlg::deleteRecord() {
  const IncubationClipboardRow* row = SelectedRecord<IncubationClipboardRow>(list());
  if (!row) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The key is read from the list's own row, so this has to come before the refresh, which may
  // remove that row.
  ShowDbError(this, DeleteIncubationWithMethods(database_, row->key));
  // A row whose delete failed comes back with the refresh.
  fill(true);
}

int ShowIncubationClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category,
                            IncubationEditor editor) {
  int32_t fullRange = 0;
  int32_t showYear = 0;
  ReadRegistryDword(0, ProductKeyPath, &fullRange, kDefaultsSubKey, u"IncubationClipboardFullRange");
  ReadRegistryDword(0, ProductKeyPath, &showYear, kDefaultsSubKey, u"IncubationClipboardShowYear");
  IncubationClipboardDlg dialog(database, fullRange, showYear, std::move(editor), owner);
  SpeciesArray species(LoadSpeciesWithOptions(database, kSpeciesEggs));
  std::vector<ClipboardAnimal> animals;
  // The query uses the species array before the next line moves it into the dialog. With no
  // category selected, or without species, the list of animals stays empty.
  if (categorySelected && species) animals = QueryClipboardRows(&dialog, database, category, species.get(), 1);
  if (dialog.open(std::move(species), std::move(animals))) RunModal(dialog);
  // The two settings are read back from the dialog and stored even if it did not open, in which
  // case they have the values it was made with.
  fullRange = dialog.fullRange();
  showYear = dialog.showYear();
  RegistryWriteBatch batch;
  WriteRegistryDword(0, ProductKeyPath, &fullRange, kDefaultsSubKey, u"IncubationClipboardFullRange");
  WriteRegistryDword(0, ProductKeyPath, &showYear, kDefaultsSubKey, u"IncubationClipboardShowYear");
  return 1;
}
