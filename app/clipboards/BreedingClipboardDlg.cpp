/*
 * Shows breeding results in a list and keeps that list in step with the database. Each row carries
 * copies of the joined records, and the cell texts, sort keys and comparisons are worked out from
 * these copies on demand. A full fill rebuilds the columns and rows for one species, while a
 * refresh updates the rows in place, adds new ones and drops those no longer found. Adding,
 * editing and deleting change the database through other dialogs or helpers and then ask for such
 * a refresh. Column titles follow the selected row, since date and sire labels depend on its
 * breeding type and the sire's species.
 */
#include "clipboards/BreedingClipboardDlg.h"

#include "animals/AnimalListRows.h"
#include "breeding/BreedingDlg.h"
#include "details/RecordDelete.h"

#include "core/breeding/BreedingDates.h"
#include "core/breeding/BreedingVocabulary.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/breeding/BreedingDeletes.h"
#include "db/breeding/DamBreedings.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/reference/SpeciesRules.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char16_t* kBreedingClipboardModule = u"ACFMBreeding";
constexpr int kNameColumn = 0, kNextHeatColumn = 6, kPregnantColumn = 7, kTypeColumn = 8, kDateColumn = 9,
              kRemovedColumn = 10, kConceptionColumn = 11, kSireColumn = 12, kFirstReminderColumn = 13,
              kDueColumn = 18, kNotesColumn = 19;

// The index runs from 0 to 4 and is not checked, so callers must map columns 1 to 5 down by one
// first.
const char16_t* Heat(const BreedingXrefRecord& result, int index) {
  const char16_t* heats[5] = {result.HEAT1, result.HEAT2, result.HEAT3, result.HEAT4, result.HEAT5};
  return heats[index];
}

// The days as stored, signed (the species rules read them unsigned).
int16_t StoredReminderDays(const SpecieRecord& s, int n) {
  const int16_t days[5] = {s.BRDREM1D, s.BRDREM2D, s.BRDREM3D, s.BRDREM4D, s.BRDREM5D};
  return days[n];
}
int16_t StoredReminderDays(const BreedRecord& b, int n) {
  const int16_t days[5] = {b.BRDREM1D, b.BRDREM2D, b.BRDREM3D, b.BRDREM4D, b.BRDREM5D};
  return days[n];
}

// The stored date a date column shows; empty for none (and for a reminder shown as n/a).
QString ColumnDate(const BreedingClipboardRow& row, int column, int fullRange) {
  const BreedingXrefRecord& result = row.join.breedingXref;
  const BreedingRecord& breeding = row.join.breeding;
  char16_t output[256] = {};
  if (column >= 1 && column <= 5) return QString::fromUtf16(Heat(result, column - 1));
  switch (column) {
    case kNextHeatColumn: {
      const char16_t* heats[5] = {result.HEAT1, result.HEAT2, result.HEAT3, result.HEAT4, result.HEAT5};
      // The buffer starts zeroed, so the cell is empty when nothing is written into it.
      NextHeatDate(result.TYPE, heats, DamHeatTriple(row.dam), fullRange, output, 256);
      return QString::fromUtf16(output);
    }
    case kDateColumn: return QString::fromUtf16(breeding.DATE);
    case kRemovedColumn: return QString::fromUtf16(breeding.RMVDATE);
    case kConceptionColumn: return QString::fromUtf16(result.CONCPTNDATE);
    case kDueColumn:
      // A confirmed pregnancy has a calculated due date, while a finished one shows its stored
      // delivery date. The range test relies on the result constants from delivered to aborted
      // being consecutive; every other result leaves the cell empty.
      if (result.TYPE == kResultConfirmed) {
        DueDateFromGestation(breeding.DATE, breeding.RMVDATE, result.CONCPTNDATE, DamGestationTriple(row.dam), fullRange,
                             output, 256);
        return QString::fromUtf16(output);
      }
      if (result.TYPE >= kResultDelivered && result.TYPE <= kResultAborted) return QString::fromUtf16(result.DLVDATE);
      return {};
    default: break;
  }
  // Reminders exist only for confirmed pregnancies. Columns 13 to 17 map to reminder indexes 0 to
  // 4.
  if (column >= kFirstReminderColumn && column < kFirstReminderColumn + 5 && result.TYPE == kResultConfirmed) {
    const int n = column - kFirstReminderColumn;
    // The breed's lead time when it has one, else the species'.
    const int16_t breedDays = StoredReminderDays(row.dam.breed, n);
    const int16_t lead = breedDays != 0 ? breedDays : StoredReminderDays(row.dam.species, n);
    // A lead of -1 marks a reminder that does not apply. Because 0 in the breed means no value of
    // its own, a breed can switch a reminder off with -1 even when the species has lead days.
    if (lead == -1) return {};
    DueDateLessDays(breeding.DATE, breeding.RMVDATE, result.CONCPTNDATE, DamGestationTriple(row.dam), lead, fullRange,
                    output, 256);
    return QString::fromUtf16(output);
  }
  return {};
}

// True for columns 1 to 6, 9 to 11 and 13 to 18. Both the cell text and the sorting depend on this
// test, so a new date column must be added here as well as in ColumnDate.
bool IsDateColumn(int column) {
  return (column >= 1 && column <= kNextHeatColumn) || (column >= kDateColumn && column <= kConceptionColumn) ||
         (column >= kFirstReminderColumn && column <= kDueColumn);
}

}  // namespace

// Counts down from reminder 5 and stops at the first with lead days, so gaps below it still count.
// With only reminders 1 and 3 set, n is 3: a species with heats gets 3, one without gets 3 + 6 =
// 9. The two groups, 0 to 5 and 6 to 11, therefore never overlap.
int BreedingClipboardColumnSubId(const SpecieRecord& species) {
  int n = 0;
  for (int i = 5; i >= 1 && n == 0; --i)
    if (StoredReminderDays(species, i - 1) != 0) n = i;
  return species.HEAT != 0 ? n : n + 6;
}

QString BreedingClipboardText(const BreedingClipboardRow& row, int column, int fullRange, uint32_t dateFlags) {
  const BreedingXrefRecord& result = row.join.breedingXref;
  switch (column) {
    case kNameColumn: return row.dam.dam.NAME;
    case kPregnantColumn:
      if (result.TYPE == kResultUnconfirmed) return QStringLiteral("?");
      if (result.TYPE >= kResultConfirmed && result.TYPE <= kResultAborted) return Text(kTextYes);
      if (result.TYPE == kResultNotPregnant) return Text(kTextNo);
      return {};
    case kTypeColumn: return VocabularyTextOf(kBreedingTypes, row.join.breeding.TYPE);
    case kSireColumn: return QString::fromUtf16(row.sire.NAME);
    case kNotesColumn: return row.damNotes;
    default: break;
  }
  // This has to come before the date path below, because ColumnDate returns an empty string for
  // such a reminder and the cell would look blank instead of showing n/a.
  if (column >= kFirstReminderColumn && column < kFirstReminderColumn + 5 && result.TYPE == kResultConfirmed) {
    const int n = column - kFirstReminderColumn;
    const int16_t breedDays = StoredReminderDays(row.dam.breed, n);
    if ((breedDays != 0 ? breedDays : StoredReminderDays(row.dam.species, n)) == -1) return Text(kTextNA);
  }
  if (!IsDateColumn(column)) return {};
  const QString date = ColumnDate(row, column, fullRange);
  return date.isEmpty() ? QString() : FormatStoredDate(date, dateFlags);
}

int32_t BreedingClipboardSortKey(const BreedingClipboardRow& row, int column, int fullRange) {
  if (!IsDateColumn(column)) return -1;
  const QString date = ColumnDate(row, column, fullRange);
  // Empty cells and n/a reminders share one key, so they stay together when the column is sorted.
  return date.isEmpty() ? kSortKeyFreeText : StoredDateSortKey(date, 0);
}

BreedingClipboardDlg::BreedingClipboardDlg(DbHandle database, int fullRange, int showYear, QWidget* parent)
    : RecordClipboardFrame(database,
                           Texts{kTextBreedingClipboard, u"BreedClip", kTextNoEligibleAnimalsForBreedingClipboard},
                           fullRange, showYear, parent) {
  // The list hands records back as untyped pointers, so only BreedingClipboardRow records may be
  // put into it. The settings are read at each call, so a changed year or range option applies the
  // next time a cell's text is asked for.
  list()->records()->setTextFunction([this](const void* record, int column) {
    return BreedingClipboardText(*static_cast<const BreedingClipboardRow*>(record), column, this->fullRange(),
                                 dateFlags());
  });
  list()->setSorting(1, [this](const void* first, const void* second) {
    return compare(*static_cast<const BreedingClipboardRow*>(first), *static_cast<const BreedingClipboardRow*>(second));
  });
  list()->watchColumnChanges(1280);
}

// Orders two rows by the list's current sort column. With no column chosen (below 0) it goes by
// the dam's name and ignores the direction; a direction of 0 counts as ascending.
int BreedingClipboardDlg::compare(const BreedingClipboardRow& first, const BreedingClipboardRow& second) const {
  const ListSortState& sort = layout_->sort;
  const int column = sort.column;
  const int direction = sort.direction == 0 ? 1 : sort.direction;
  if (column < 0)
    return CompareListTexts(first.dam.dam.NAME, second.dam.dam.NAME);
  int result = 0;
  // Dates are compared by key rather than by displayed text, whose order would depend on the date
  // format. The keys are compared as unsigned numbers, so a negative one would come last in
  // ascending order.
  if (IsDateColumn(column)) {
    const uint32_t a = uint32_t(BreedingClipboardSortKey(first, column, fullRange()));
    const uint32_t b = uint32_t(BreedingClipboardSortKey(second, column, fullRange()));
    result = a < b ? -1 : a > b ? 1 : 0;
  } else {
    result = CompareListTexts(BreedingClipboardText(first, column, fullRange(), dateFlags()),
                              BreedingClipboardText(second, column, fullRange(), dateFlags()));
  }
  return result * direction;
}

// Fills the list for one species. Without refresh everything is rebuilt and sorted afresh; with
// it, existing rows are marked and swept: marks are cleared, rows found again are overwritten and
// marked, and the rest are removed.
void BreedingClipboardDlg::fillRows(const SpecieRecord& species, bool refresh) {
  RecordListView* view = list();
  RecordListModel* model = view->records();
  WaitCursorScope wait(layout_);
  view->setUpdatesEnabled(false);
  // The highest reminder in use, from 0 to 5. The column set number cannot serve here, since it
  // has 6 added for a species without heats.
  const int n = [&] {
    for (int i = 5; i >= 1; --i)
      if (StoredReminderDays(species, i - 1) != 0) return i;
    return 0;
  }();
  if (!refresh) {
    // Set before showColumnTitles runs below, which reads it for the name column.
    damLabel_ = TrimmedText(u'B', QString::fromUtf16(species.DAM_LABEL));
    model->clear();
    PrepareListView(view, 1280, BreedingClipboardColumnSubId(species));
    // A reminder without a label of its own keeps the column's existing title.
    for (int i = 0; i < n; ++i) {
      const QString label = TrimmedText(u'B', QString::fromUtf16(ReminderLabel(species, i)));
      if (!label.isEmpty()) model->setColumnTitle(kFirstReminderColumn + i, label);
    }
    showColumnTitles(nullptr);
  } else {
    for (int r = 0; r < model->count(); ++r) model->recordAt<BreedingClipboardRow>(r)->seen = 0;
  }

  std::vector<RecordId> dams;
  for (const ClipboardAnimal& offered : animals())
    if (offered.AFID_SPE == species.AFID_SPE) dams.push_back(offered.AFID_ANI);
  std::vector<std::unique_ptr<BreedingClipboardRow>> added;
  const DbResult read = ReadDamBreedings(database_, dams, showCompleted(), [&](const DamBreeding& found) {
    auto row = std::make_unique<BreedingClipboardRow>();
    row->join = found.join;
    row->dam = found.dam;
    row->damNotes = found.damNotes;
    row->sire = found.sire;
    // New rows need the mark too, otherwise the sweep at the end of a refresh would remove them
    // right after they were inserted.
    row->seen = 1;
    if (refresh) {
      for (int r = 0; r < model->count(); ++r) {
        BreedingClipboardRow* shown = model->recordAt<BreedingClipboardRow>(r);
        // Both the result key and the breeding key must match. The row is then overwritten where
        // it stands, which keeps its place in the list.
        if (shown->join.breedingXref.AFID_BRX != found.join.breedingXref.AFID_BRX ||
            shown->join.breeding.AFID_BRD != found.join.breeding.AFID_BRD)
          continue;
        *shown = *row;
        model->refreshRow(r);
        return;
      }
    }
    added.push_back(std::move(row));
  });
  ShowDbError(this, read);
  // Inserted only after the read has ended, so the search above looks through just the rows that
  // were there before the refresh.
  for (auto& row : added) InsertListItem(view, model->count(), std::move(*row));
  if (refresh) {
    // Runs from the last row to the first, so a removal does not shift the rows still to be
    // visited.
    for (int r = model->count() - 1; r >= 0; --r)
      if (!model->recordAt<BreedingClipboardRow>(r)->seen) model->removeRecordAt(r);
  } else {
    // Only a full fill resets the sort and orders the rows. A refresh leaves the order as it is,
    // with new rows added at the end.
    ResetListSort(layout_, 1);
    SetListSortArrow(view, -1, 1);
    model->sortRows([this](const void* a, const void* b) {
      return compare(*static_cast<const BreedingClipboardRow*>(a), *static_cast<const BreedingClipboardRow*>(b));
    });
  }
  view->setUpdatesEnabled(true);
}

// Sets the titles that depend on the selection. With no row, or a breeding type not in the
// vocabulary, the two date columns get their general titles; otherwise the type's flag picks the
// wording.
void BreedingClipboardDlg::showColumnTitles(const BreedingClipboardRow* selected) {
  RecordListModel* model = list()->records();
  model->setColumnTitle(kNameColumn, damLabel_.isEmpty() ? Text(kTextName) : damLabel_);
  const VocabularyEntry* type = selected ? FindVocabularyEntry(kBreedingTypes, selected->join.breeding.TYPE) : nullptr;
  if (!type) {
    model->setColumnTitle(kDateColumn, Text(kTextDate1));
    model->setColumnTitle(kRemovedColumn, Text(kTextDate2));
  } else {
    model->setColumnTitle(kDateColumn, BreedingDateLabel(type->flag));
    model->setColumnTitle(kRemovedColumn, BreedingRemovalDateLabel(type->flag));
  }
  QString sireLabel;
  if (selected) {
    // The label comes from the sire's own species, which is looked up separately from the dam's. A
    // sire without a species skips the read and ends up with the default title.
    auto sireSpecies = std::make_unique<SpecieRecord>();
    // A species that cannot be read gives the column its default title (the reader logged it).
    if (selected->sire.AFID_SPE != 0 && !ReadRecordInto(database_, selected->sire.AFID_SPE, *sireSpecies, ReadSpecie))
      ClearRecord(*sireSpecies);
    sireLabel = TrimmedText(u'B', QString::fromUtf16(sireSpecies->SIRE_LABEL));
  }
  model->setColumnTitle(kSireColumn, sireLabel.isEmpty() ? Text(kTextSire) : sireLabel);
}

void BreedingClipboardDlg::selectionChanged() {
  showColumnTitles(SelectedRecord<BreedingClipboardRow>(list()));
}

void BreedingClipboardDlg::addRecord() {
  const RecordId dam = pickAnimal(kTextDam, &AnimalListSelect);
  if (dam == 0) return;
  RecordListModel* model = list()->records();
  for (int r = 0; r < model->count(); ++r) {
    // Asks at most once, however many results the dam already has: a yes leaves the loop at the
    // first match, and any other answer abandons the add.
    if (model->recordAt<BreedingClipboardRow>(r)->join.breedingXref.AFID_ANI != dam) continue;
    if (MessageBox(this, Text(kTextAnimalIsAlreadyInListContinue), ProductTitle(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    break;
  }
  // The Breeding dialog asks itself about a spayed dam.
  ShowAddBreedingDialog(this, database_, dam);
  // Refreshes whatever the dialog's outcome, as its result is not looked at here.
  fill(true);
}

void BreedingClipboardDlg::editRecord() {
  const BreedingClipboardRow* row = SelectedRecord<BreedingClipboardRow>(list());
  if (!row) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  // Both keys are copied out of the row for this call. The row pointer must not be used after the
  // refresh that follows, which may overwrite or remove the record.
  ShowEditBreedingDialog(this, database_, row->join.breeding.AFID_BRD, row->join.breedingXref.AFID_ANI);
  fill(true);
}

void BreedingClipboardDlg::deleteRecord() {
  // The delete works on the result's key, not the breeding's. The callback answers 0 when the list
  // has no record at that row.
  ConfirmDeleteSelectedRecord(
      this, database_, list(),
      [](const RecordListView* view, int row) -> RecordId {
        const auto* record = view->records()->recordAt<BreedingClipboardRow>(row);
        return record ? record->join.breedingXref.AFID_BRX : 0;
      },
      DeleteBreedingResult, kBreedingClipboardModule,
      Text(kTextAskDeleteUnlinkingOffspring));
  fill(true);
}

int ShowBreedingClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category) {
  int32_t fullRange = 0;
  int32_t showYear = 0;
  ReadRegistryDword(0, ProductKeyPath, &fullRange, kDefaultsSubKey, u"BreedingClipboardFullRange");
  ReadRegistryDword(0, ProductKeyPath, &showYear, kDefaultsSubKey, u"BreedingClipboardShowYear");
  // Created before the animals are queried because it serves as the parent window for that query.
  BreedingClipboardDlg dialog(database, fullRange, showYear, owner);
  SpeciesArray species(LoadSpeciesByEggOption(database, 0));
  std::vector<ClipboardAnimal> animals;
  // Without a selected category or a species list, the animals stay empty, and open decides
  // whether the dialog runs at all.
  if (categorySelected && species) animals = QueryClipboardRows(&dialog, database, category, species.get(), 0);
  if (dialog.open(std::move(species), std::move(animals))) RunModal(dialog);
  // Read back from the dialog object, which outlives its modal run. Both values are stored even
  // when the dialog never opened, and however it was closed.
  fullRange = dialog.fullRange();
  showYear = dialog.showYear();
  RegistryWriteBatch batch;
  WriteRegistryDword(0, ProductKeyPath, &fullRange, kDefaultsSubKey, u"BreedingClipboardFullRange");
  WriteRegistryDword(0, ProductKeyPath, &showYear, kDefaultsSubKey, u"BreedingClipboardShowYear");
  return 1;
}
