// The species page's apply routine: species rows, dam and sire links, then the breeds,
// event types, identifier types and name types of the data files.
#include "wizard/DataWizardApply.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/readymade/ReadyMadeData.h"
#include "db/readymade/ReadyMadeRows.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/reference/SpeciesWrites.h"
#include "wizard/DataWizardMerge.h"

#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

bool SameSpecieName(const char16_t* a, const char16_t* b) { return EqualsIgnoringCase(a, b); }

void Progress(const WizardApplyParams& params, TextId format, const QString& item) {
  ReportApplyProgress(params.progressWindow, kTextSpecies, format, item);
}

// The ticked rows by their folded names (the first of a name), for the sections of the
// data files to find their species in without going through the list each time.
class SpecieIndex {
 public:
  // Keeps pointers into `rows`, so the vector must not grow or shrink while the index lives. The
  // ticks are those at construction, but keys are read through the pointers and so are current.
  // Rows that fold to the same name keep the first one, since try_emplace does not replace.
  explicit SpecieIndex(SpecieRows& rows) {
    for (WizardRow<WizardSpecie>& row : rows)
      if (row.ticked) byName_.try_emplace(FoldCase(std::u16string_view(row.record.row.NAME)), &row);
  }
  // The first ticked row named `name`, or null.
  const WizardRow<WizardSpecie>* find(const QString& name) const {
    const auto it = byName_.find(FoldCase(name.toStdU16String()));
    return it == byName_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::u16string, const WizardRow<WizardSpecie>*> byName_;
};

// A cancelled run stops here without the continue flag being cleared, so cancelling leaves no
// error to show.
bool CanGoOn(const WizardApplyParams& params) { return params.continueFlag && !ApplyCancelled(); }

// Ticks every species a ticked species depends on, and what those depend on in turn.
void TickDependencies(SpecieRows& rows) {
  // Several rows may fold to the same name, so each name maps to a list and all of its rows get
  // ticked.
  std::unordered_map<std::u16string, std::vector<WizardRow<WizardSpecie>*>> byName;
  std::vector<const WizardRow<WizardSpecie>*> pending;
  for (WizardRow<WizardSpecie>& row : rows) {
    byName[FoldCase(std::u16string_view(row.record.row.NAME))].push_back(&row);
    if (row.ticked) pending.push_back(&row);
  }
  // Works off the ticked rows until none is left. A row is ticked before it is queued and ticked
  // rows are passed over, so each is queued once at most and species that name each other cannot
  // loop. If a ticked Mule names Horse and Donkey, both are ticked and their own dam and sire
  // species are looked at next.
  while (!pending.empty()) {
    // Refers to the row in `rows`, not to the queue's element, so it stays valid after the pop.
    const WizardSpecie& dependent = pending.back()->record;
    pending.pop_back();
    for (const char16_t* parent : {dependent.damSpecieName, dependent.sireSpecieName}) {
      if (!parent[0]) continue;
      const auto named = byName.find(FoldCase(std::u16string_view(parent)));
      // A parent that has no row on the page cannot be ticked; LinkDamsAndSires still looks for
      // its name in the database.
      if (named == byName.end()) continue;
      for (WizardRow<WizardSpecie>* row : named->second) {
        if (row->ticked) continue;
        row->ticked = true;
        pending.push_back(row);
      }
    }
  }
}

// Expects the key, change mask and timestamp to be set already. A failed write records the error
// and zeroes the key, so the row then counts as not stored.
void WriteSpecieRow(WizardApplyParams& params, SpecieRecord& row) {
  params.continueFlag = WriteReadyMadeSpecie(params.database, row) ? 1 : 0;
  if (!params.continueFlag) {
    FillApplyError(params, kTextSpecie);
    row.AFID_SPE = 0;
  }
}

void ApplySpecieRows(SpecieRows& rows, WizardApplyParams& params) {
  ApplyBatch batch(params, kTextSpecie);
  for (WizardRow<WizardSpecie>& entry : rows) {
    if (!CanGoOn(params)) return;
    SpecieRecord& row = entry.record.row;
    const QString name = QString::fromUtf16(row.NAME);
    // The tick says what the farm should hold and the key what it holds. Ticked with key 12 and
    // MODIFIED 0 needs nothing; ticked with key 0 is added; unticked with key 12 is removed;
    // unticked with key 0 is passed over.
    const bool update = entry.ticked && row.AFID_SPE != 0 && row.MODIFIED != 0;
    const bool add = entry.ticked && row.AFID_SPE == 0;
    const bool remove = !entry.ticked && row.AFID_SPE != 0;
    if (!update && !add && !remove) continue;
    if (!batch.Begin()) return;
    if (update) {
      Progress(params, kTextUpdatingSpecie, name);
      // The mask already names the columns filled in from the data file; the timestamp bit is
      // added to it so that the new time is written with them.
      row.MODIFIED |= kChangedTimestamp;
      GetNowTimestamp(row.TIMESTAMP);
      WriteSpecieRow(params, row);
    } else if (add) {
      Progress(params, kTextAddingSpecie, name);
      // The key is drawn before the write because the row is stored under it; WriteSpecieRow takes
      // it back to 0 if the write fails.
      row.AFID_SPE = NewRecordId(params.database, kTableSpecies, 1);
      row.MODIFIED = kNewRow;
      GetNowTimestamp(row.TIMESTAMP);
      WriteSpecieRow(params, row);
    } else {
      int inUse = 0;
      // A species still referred to is left in place without an error: the flag stays set, its key
      // stays non-zero and the run moves on to the next row.
      params.continueFlag = CountReferencesToSpecie(params.database, row.AFID_SPE, &inUse);
      if (params.continueFlag && !inUse) {
        Progress(params, kTextDeletingSpecie, name);
        // The species goes with its breeds or not at all.
        params.continueFlag = DeleteSpecieWithBreeds(params.database, row.AFID_SPE);
        if (params.continueFlag) row.AFID_SPE = 0;
      }
      if (!params.continueFlag) FillApplyError(params, kTextSpecie);
    }
    if (params.continueFlag) batch.RowDone();
  }
}

// The key of the stored species named `name` into *key, 0 when that is `self`: no
// species is its own dam or sire species. False after a failed lookup.
bool LookUpSpecie(WizardApplyParams& params, const char16_t* name, RecordId self, RecordId* key) {
  // Starts out zeroed, and a key of 0 after the lookup means there is no species to link to.
  auto found = std::make_unique<SpecieRecord>();
  params.continueFlag = FindSpecieByName(params.database, name, found.get());
  if (!params.continueFlag) {
    FillApplyError(params, kTextSpecie);
    return false;
  }
  *key = found->AFID_SPE == self ? 0 : found->AFID_SPE;
  return true;
}

// Runs after ApplySpecieRows, because a dam or sire species added in the same run has a key to
// link to only once it is stored. The links are compared with those in the row, and only rows
// whose links differ are written again.
void LinkDamsAndSires(SpecieRows& rows, WizardApplyParams& params) {
  ApplyBatch batch(params, kTextSpecie);
  for (WizardRow<WizardSpecie>& entry : rows) {
    if (!CanGoOn(params)) return;
    if (!entry.ticked) continue;
    if (!batch.Begin()) return;
    WizardSpecie& specie = entry.record;
    SpecieRecord& row = specie.row;
    int32_t change = 0;
    if (specie.damSpecieName[0]) {
      RecordId dam = 0;
      if (LookUpSpecie(params, specie.damSpecieName, row.AFID_SPE, &dam) && dam != row.AFID_DAM) {
        row.AFID_DAM = dam;
        change |= kSpecieDamBit;
        // The name goes with the link: once it leads to no species, or to the species itself, it
        // no longer counts as a dam name in the sire test below.
        if (dam == 0) specie.damSpecieName[0] = 0;
      }
    } else if (row.AFID_DAM != 0) {
      // No dam species is named but a link is stored, so the link is removed.
      row.AFID_DAM = 0;
      change |= kSpecieDamBit;
    }
    // With the same name on both sides the key just settled for the dam is reused instead of a
    // second lookup: two times Donkey with AFID_DAM 7 gives AFID_SIRE 7.
    if (specie.sireSpecieName[0] && specie.damSpecieName[0] && SameSpecieName(specie.sireSpecieName, specie.damSpecieName)) {
      if (row.AFID_SIRE != row.AFID_DAM) {
        row.AFID_SIRE = row.AFID_DAM;
        change |= kSpecieSireBit;
        if (row.AFID_SIRE == 0) specie.sireSpecieName[0] = 0;
      }
    } else if (specie.sireSpecieName[0]) {
      RecordId sire = 0;
      if (LookUpSpecie(params, specie.sireSpecieName, row.AFID_SPE, &sire) && sire != row.AFID_SIRE) {
        row.AFID_SIRE = sire;
        change |= kSpecieSireBit;
        if (sire == 0) specie.sireSpecieName[0] = 0;
      }
    } else if (row.AFID_SIRE != 0) {
      row.AFID_SIRE = 0;
      change |= kSpecieSireBit;
    }
    if (params.continueFlag && change != 0) {
      Progress(params, kTextUpdatingSpecieParents, QString::fromUtf16(row.NAME));
      // Assigned rather than added to the old mask: ApplySpecieRows has written the other columns,
      // and a kNewRow left from adding the row must not carry over to this update.
      row.MODIFIED = change | kChangedTimestamp;
      GetNowTimestamp(row.TIMESTAMP);
      WriteSpecieRow(params, row);
    }
    if (params.continueFlag) batch.RowDone();
  }
}

// The stored breeds' names per species, folded as the database's upper() folds them, read
// once per step: a look-up per line of the file would scan the species' breeds again for
// every breed it adds.
class StoredBreedNames {
 public:
  // False when the breeds could not be read.
  bool load(DbHandle database) {
    return ForEachStoredRow<BreedRecord>(database, kTableBreeds, Conditions{}, [&](BreedRecord& breed) {
      add(breed.AFID_SPE, breed.NAME);
      breed = BreedRecord{};
    }) != 0;
  }
  bool contains(RecordId species, std::u16string_view name) const { return names_.count(Key(species, name)) != 0; }
  void add(RecordId species, std::u16string_view name) { names_.insert(Key(species, name)); }

 private:
  // The folded name is followed by a zero and the two halves of the species key, so species 65538
  // ends in 2 and 1. The tail is always three units long, so two keys are equal only when both
  // name and species agree.
  static std::u16string Key(RecordId species, std::u16string_view name) {
    std::u16string key = FoldCase(name.substr(0, 255));
    key.push_back(u'\0');
    const auto bits = static_cast<uint32_t>(species);
    key.push_back(static_cast<char16_t>(bits & 0xFFFFu));
    key.push_back(static_cast<char16_t>(bits >> 16));
    return key;
  }
  std::unordered_set<std::u16string> names_;
};

// Needs the species keys settled by the earlier steps, as each breed is stored under its owner's
// key.
void AddBreeds(SpecieRows& rows, WizardApplyParams& params) {
  const PredefinedDataFile file{QString::fromUtf16(kBreedData)};
  const SpecieIndex ticked(rows);
  ApplyBatch batch(params, kTextBreed);
  StoredBreedNames stored;
  bool storedRead = false;
  // Sections are numbered from 1 without gaps: the first one with no LINK ends the file.
  for (int number = 1; CanGoOn(params); ++number) {
    const QString link = file.value(number, u"LINK", 256);
    if (link.isEmpty()) return;
    const WizardRow<WizardSpecie>* owner = ticked.find(link);
    // The breed's species is not ticked or has no stored row to hang the breed on.
    if (!owner || owner->record.row.AFID_SPE == 0) continue;
    const SpecieRecord& specie = owner->record.row;
    // A breed without a name is no breed; one the breed editor would refuse is none either.
    const QString name = file.value(number, u"NAME", 256);
    if (!IsAcceptedDataName(name, int(std::extent_v<decltype(BreedRecord::NAME)>))) continue;
    if (!batch.Begin()) return;
    // The stored names are read when the first acceptable breed of a ticked species turns up, so a
    // run without one does not read the table.
    if (!storedRead && !(storedRead = stored.load(params.database))) {
      params.continueFlag = 0;
      FillApplyError(params, kTextBreed);
      return;
    }
    const std::u16string_view nameChars(Utf16Chars(name), size_t(name.size()));
    if (stored.contains(specie.AFID_SPE, nameChars)) continue;
    auto breed = std::make_unique<BreedRecord>();
    CopyToField(breed->NAME, name);
    CopyToField(breed->DESCRIPTION, file.value(number, u"DESCRIPTION", 256));
    // Gestation and heat are taken from the file only where the species has them itself; otherwise
    // the breed keeps 0.
    if (specie.GESTATION != 0) breed->GESTATION = ParseDayTriple(file.value(number, u"GESTATION", 20));
    if (specie.HEAT != 0) breed->HEAT = ParseDayTriple(file.value(number, u"HEAT", 20));
    if (specie.GESTATION != 0) {
      const int16_t specieDays[] = {specie.BRDREM1D, specie.BRDREM2D, specie.BRDREM3D, specie.BRDREM4D,
                                    specie.BRDREM5D};
      int16_t* days[] = {&breed->BRDREM1D, &breed->BRDREM2D, &breed->BRDREM3D, &breed->BRDREM4D, &breed->BRDREM5D};
      // Only reminders the species uses are read, and the first one the file leaves at 0 ends the
      // list. With species days 30, 0, 60 reminders 1 and 3 are read; if the file gives 0 for the
      // first, the third is not read and stays 0.
      for (int pair = 1; pair <= 5; ++pair) {
        if (specieDays[pair - 1] == 0) continue;
        const int16_t value =
            ParseReminderDays(file.value(number, Utf16Chars(QStringLiteral("BrdRem%1Days").arg(pair)), 256));
        if (value == 0) break;
        *days[pair - 1] = value;
      }
    }
    Progress(params, kTextAddingBreed, name);
    breed->AFID_SPE = specie.AFID_SPE;
    params.continueFlag = AddReadyMadeRow(params.database, *breed) ? 1 : 0;
    if (!params.continueFlag) {
      FillApplyError(params, kTextBreed);
      return;
    }
    // Added here because the table is not read again: a later section with the same name and
    // species is then skipped.
    stored.add(breed->AFID_SPE, breed->NAME);
    batch.RowDone();
  }
}

// Whether a section of the EVENT, ID or NAME files is for the ticked species.
bool SectionApplies(const SpecieIndex& ticked, const QString& species) {
  // A section marked with an asterisk applies even when no species is ticked.
  if (species == QStringLiteral("*")) return true;
  const WizardRow<WizardSpecie>* row = ticked.find(SpeciesOfSection(species));
  return row && row->record.row.AFID_SPE != 0;
}

// The sections of one of the EVENT, ID and NAME files: `make` fills the row of a section
// that applies and whose name is not stored yet (false rejects the section). The first
// failed lookup or write ends the step with its error.
template <class Record>
void AddTypes(SpecieRows& rows, WizardApplyParams& params, const char16_t* kind, TextId item,
              int (*findByName)(DbHandle, const char16_t*, Record*),
              const std::function<bool(const PredefinedDataFile&, int, Record&)>& make,
              int tableId, TextId errorTitle) {
  if (!CanGoOn(params)) return;
  Progress(params, {0, u""}, Text(item));
  const PredefinedDataFile file{QString::fromUtf16(kind)};
  const SpecieIndex ticked(rows);
  ApplyBatch batch(params, errorTitle);
  // Used for failed lookups and writes alike; clearing the flag also keeps the AddTypes steps that
  // follow from starting.
  const auto fail = [&] {
    params.continueFlag = 0;
    FillApplyError(params, errorTitle);
  };
  for (int number = 1; CanGoOn(params); ++number) {
    const QString species = file.value(number, u"SPECIES", 1000);
    if (species.isEmpty()) return;
    if (!SectionApplies(ticked, species)) continue;
    const QString name = file.value(number, u"NAME", 256);
    if (!IsAcceptedDataName(name, int(std::extent_v<decltype(Record::NAME)>))) continue;
    if (!batch.Begin()) return;
    auto record = std::make_unique<Record>();
    // A result of 0 is a failed lookup and ends the step; a name that is merely absent shows as
    // key 0 in the record below.
    if (!findByName(params.database, Utf16Chars(name), record.get())) return fail();
    if (RecordKey(FarmTable(tableId), *record) != 0) continue;
    *record = Record{};
    // The name goes in after the record is reset, so nothing from the lookup gets into the new
    // row, and before `make`, which fills in the rest.
    CopyToField(record->NAME, name);
    // A rejected section is passed over without an error and the next one is tried.
    if (!make(file, number, *record)) continue;
    if (!AddReadyMadeRow(params.database, *record)) return fail();
    batch.RowDone();
  }
}

}  // namespace

// The order matters. Dependencies are ticked first, so that a species still needed is added or
// kept and not deleted; the species rows come next because links, breeds and sections test or
// store their keys. The continue flag is raised once here, and a step that leaves it at 0 keeps
// the following ones from writing.
void ApplySpeciesSelection(SpecieRows& rows, WizardApplyParams& params) {
  params.continueFlag = 1;
  TickDependencies(rows);
  ApplySpecieRows(rows, params);
  LinkDamsAndSires(rows, params);
  if (CanGoOn(params)) AddBreeds(rows, params);
  AddTypes<EventTypeRecord>(
      rows, params, kEventData, kTextEventTypes, FindEventTypeByName,
      [](const PredefinedDataFile& file, int number, EventTypeRecord& record) {
        return ReadPredefinedEventType(file, number, &record);
      },
      kTableEventTypes, kTextEventType);
  AddTypes<IdTypeRecord>(
      rows, params, kIdTypeData, kTextIdentifierTypes, FindIdTypeByName,
      [](const PredefinedDataFile& file, int number, IdTypeRecord& record) {
        // Without a yes in SHARED the flags stay 0, since AddTypes hands over a cleared record.
        if (IsYesValue(file.value(number, u"SHARED", 256))) record.FLAGS = 0x40000000;
        return true;
      },
      kTableIdTypes, kTextIDType);
  AddTypes<NameTypeRecord>(
      rows, params, kNameTypeData, kTextNameTypes, FindNameTypeByName,
      [](const PredefinedDataFile&, int, NameTypeRecord&) { return true; }, kTableNameTypes, kTextNameType);
}
