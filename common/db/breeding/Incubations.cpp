/*
 * Answers questions about an egg from the rows of its hen, cock, species and breeds, and keeps the
 * incubation row together with its methods. The label, period and date functions treat an
 * unreadable row as an empty one, while load, save and delete stop at the first failure and return
 * it. Load and save share one key query, so both see the stored methods in the same order. Save
 * and delete work inside a DbTransaction that counts only once Commit succeeds.
 */
#include "db/breeding/Incubations.h"

#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

#include "core/breeding/IncubationDates.h"
#include "core/dates/StoredDate.h"
#include "core/texts/Texts.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr char16_t kIncubationsModule[] = u"ACFMIncubation";
constexpr int32_t kLaysEggs = 0x2;

// The reader passed in decides the record type, so Read(database, hen, ReadAnimal) gives an
// AnimalRecord. The result is never null, which lets callers chain straight into a field; a
// failure shows up only as empty fields.
template <class Record>
std::unique_ptr<Record> Read(DbHandle database, RecordId key, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  auto record = std::make_unique<Record>();
  // A row that cannot be read counts as missing; the reader reported it.
  if (!ReadRecordInto(database, key, *record, read)) ClearRecord(*record);
  return record;
}

RecordId SpeciesOf(DbHandle database, RecordId animal) {
  return animal ? Read(database, animal, ReadAnimal)->AFID_SPE : 0;
}

// The keys of the stored methods of an incubation, in key order.
int StoredMethodKeys(DbHandle database, RecordId incubation, std::vector<RecordId>* keys) {
  RecordId key = 0;
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = 1;
  const int t = kTableIncubationXref;
  return ForEachRow(database, TableList, t, {UInt32Condition(TableOrdinal(t, u"AFID_INC"), incubation)}, bindings,
                    &key, [&](RecordId each) { keys->push_back(each); }, kOpSelectCursor, 1);
}

}  // namespace

RecordId IncubationReferenceSpecies(DbHandle database, RecordId hen, RecordId cock, RecordId other) {
  // The first key that is set decides, even when that animal has no species: with hen 7 and cock 9
  // only animal 7 is read, and a species of 0 there is the answer.
  const RecordId animal = hen ? hen : cock ? cock : other;
  return SpeciesOf(database, animal);
}

// Starts from the general words and replaces each one on its own, so a species with a DAM_LABEL
// but no SIRE_LABEL changes only the hen's word.
HenCockLabels GetHenCockLabels(DbHandle database, RecordId hen, RecordId cock, RecordId other) {
  HenCockLabels labels{Text(kTextHen), Text(kTextCock)};
  const RecordId species = IncubationReferenceSpecies(database, hen, cock, other);
  if (species == 0) return labels;
  const auto specie = Read(database, species, ReadSpecie);
  if (specie->DAM_LABEL[0]) labels.hen = Str(specie->DAM_LABEL);
  if (specie->SIRE_LABEL[0]) labels.cock = Str(specie->SIRE_LABEL);
  return labels;
}

IncubationPeriods ReadIncubationPeriods(DbHandle database, RecordId hen, RecordId cock) {
  IncubationPeriods periods;
  if (hen) {
    const auto animal = Read(database, hen, ReadAnimal);
    periods.henShown = animal->GESTATION != 0;
    periods.hen = animal->GESTATION;
    periods.specieShown = true;
    periods.specie = Read(database, animal->AFID_SPE, ReadSpecie)->GESTATION;
    periods.henBreed = Read(database, animal->AFID_BRE, ReadBreed)->GESTATION;
    periods.henBreedShown = periods.henBreed != 0;
  }
  if (cock) {
    const auto animal = Read(database, cock, ReadAnimal);
    // With both parents given, the species period already came from the hen, so the cock adds only
    // his breed's; reading his species here would overwrite hers.
    if (!hen) {
      periods.specieShown = true;
      periods.specie = Read(database, animal->AFID_SPE, ReadSpecie)->GESTATION;
    }
    periods.cockBreed = Read(database, animal->AFID_BRE, ReadBreed)->GESTATION;
    periods.cockBreedShown = periods.cockBreed != 0;
  }
  return periods;
}

IncubationListDate ListIncubationDate(DbHandle database, const IncubationRecord& incubation, int fullRange) {
  if (incubation.ENDDATE[0]) return {Str(incubation.ENDDATE), false};
  // The list counts from the last method, the time the egg is in now.
  auto last = std::make_unique<IncubationXrefRecord>();
  IncubationXrefRecord* slot = last.get();
  if (!ReadLastIncubationXref(database, incubation.AFID_INC, &slot, nullptr)) ClearRecord(*last);
  const char16_t* base = last->DATE[0] ? last->DATE : incubation.DATE;
  if (!base[0]) return {};
  int32_t triple = 0;
  if (incubation.AFID_HEN) {
    const auto hen = Read(database, incubation.AFID_HEN, ReadAnimal);
    triple = hen->GESTATION;
    // Each 0 passes the question on. A hen with 0 whose breed has 0 ends with her species' value,
    // while a non-zero value of her own skips both reads. The cock is not asked once a hen is set.
    if (triple == 0) triple = Read(database, hen->AFID_BRE, ReadBreed)->GESTATION;
    if (triple == 0) triple = Read(database, hen->AFID_SPE, ReadSpecie)->GESTATION;
  } else if (incubation.AFID_COCK) {
    triple = Read(database, SpeciesOf(database, incubation.AFID_COCK), ReadSpecie)->GESTATION;
  }
  char16_t estimate[256];
  EstimatedHatchDate(base, triple, fullRange, estimate, 256);
  if (!estimate[0]) return {};
  return {Str(estimate), true};
}

QString FormatIncubationListDate(const IncubationListDate& date, uint32_t formatFlags) {
  if (date.date.isEmpty()) return {};
  const QString shown = FormatStoredDate(date.date, formatFlags).trimmed();
  return date.estimated ? Text(kTextEstimated) + u' ' + shown : shown;
}

DbResult IncubationSpeciesChoices(DbHandle database, int rule, RecordId reference, bool eggsOption,
                                  std::vector<IncubationSpeciesChoice>* choices) {
  choices->clear();
  auto row = std::make_unique<SpecieRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  const WhereCondition none[1] = {};
  const int ok = ForEachRow(
      database, TableList, kTableSpecies, none, bindings, row.get(),
      [&](SpecieRecord& specie) {
        TrimNamedTexts(TableList, kTableSpecies, &specie,
                       {u"NAME", u"DESCRIPTION", u"DAM_LABEL", u"SIRE_LABEL", u"TIMESTAMP"});
        // Reference 0 must match nothing, or a species holding 0 in the compared column would be
        // preselected. With reference 5 and kSireRule, species 5 and a species whose AFID_SIRE is
        // 5 match; a laying species that does not match is offered only through eggsOption, with
        // preselected false.
        const bool matches = reference != 0 && (specie.AFID_SPE == reference ||
                                                (rule == kSireRule ? specie.AFID_SIRE : specie.AFID_DAM) == reference);
        if (!matches && !(eggsOption && (specie.OPTIONS & kLaysEggs))) return;
        choices->push_back({specie, matches});
      },
      kOpSelectCursor, 1);
  // The walk can fail after some rows were taken, so a partial list is emptied.
  if (!ok) {
    choices->clear();
    return DbFailure(database, kIncubationsModule, __LINE__);
  }
  return DbSuccess();
}

DbResult LoadIncubationMethods(DbHandle database, RecordId incubation, IncubationMethods* methods) {
  methods->clear();
  std::vector<RecordId> keys;
  if (!StoredMethodKeys(database, incubation, &keys)) return DbFailure(database, kIncubationsModule, __LINE__);
  // The keys are collected before any row is read, so a row can be gone by the time its turn
  // comes; it then shows key 0 and is left out rather than failing the load.
  for (RecordId key : keys) {
    auto method = std::make_unique<IncubationXrefRecord>();
    if (!ReadRecordInto(database, key, *method, ReadIncubationXref))
      return DbFailure(database, kIncubationsModule, __LINE__);
    if (method->AFID_INX != 0) methods->push_back(std::move(method));
  }
  return DbSuccess();
}

DbResult SaveIncubation(DbHandle database, IncubationRecord& incubation, bool isNew,
                        IncubationMethods& methods) {
  // Working copies: after a failure the caller keeps what the user entered, and a new
  // incubation its key 0, so that another OK inserts it again.
  auto written = std::make_unique<IncubationRecord>(incubation);
  IncubationMethods rows;
  for (const auto& method : methods) rows.push_back(std::make_unique<IncubationXrefRecord>(*method));
  // The line is a parameter because __LINE__ inside the lambda would name the lambda's own line
  // for every failure.
  const auto fail = [&](int line) { return DbFailure(database, kIncubationsModule, line); };
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return fail(__LINE__);

  if (isNew) {
    written->AFID_INC = NewRecordId(database, kTableIncubation, 1);
    written->MODIFIED = kNewRow;
    GetNowTimestamp(written->TIMESTAMP);
    if (!WriteIncubation(database, *written, false)) return fail(__LINE__);
  } else {
    auto stored = std::make_unique<IncubationRecord>();
    if (!ReadRecordInto(database, written->AFID_INC, *stored, ReadIncubation)) return fail(__LINE__);
    // The comparison comes before the new time stamp is set; an incubation that matches its stored
    // row is not written and keeps its stamp.
    const int32_t changes = ChangedColumns(FarmTable(kTableIncubation), *written, *stored);
    if (changes != 0) {
      written->MODIFIED = changes | kChangedTimestamp;
      GetNowTimestamp(written->TIMESTAMP);
      if (!WriteIncubation(database, *written, false)) return fail(__LINE__);
    }
  }
  const RecordId key = written->AFID_INC;

  if (!isNew) {
    std::vector<RecordId> storedKeys;
    if (!StoredMethodKeys(database, key, &storedKeys)) return fail(__LINE__);
    for (RecordId stored : storedKeys) {
      // A new method with key 0 matches no stored key. With stored methods 4, 5 and 6 and rows 4,
      // 6 and 0, method 5 is deleted, 4 and 6 are compared below and 0 is inserted.
      const bool kept = std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row->AFID_INX == stored; });
      if (!kept && !DeleteIncubationXrefRow(database, stored)) return fail(__LINE__);
    }
  }
  for (auto& row : rows) {
    auto stored = std::make_unique<IncubationXrefRecord>();
    if (!ReadRecordInto(database, row->AFID_INX, *stored, ReadIncubationXref)) return fail(__LINE__);
    row->AFID_INC = key;
    // A key of 0 here means no stored row was found, either because the method is new or because
    // its row is gone, and both lead to an insert.
    if (stored->AFID_INX != 0) {
      const int32_t changes = ChangedColumns(FarmTable(kTableIncubationXref), *row, *stored);
      if (changes == 0) continue;
      row->MODIFIED = changes | kChangedTimestamp;
    } else {
      row->AFID_INX = NewRecordId(database, kTableIncubationXref, 1);
      row->MODIFIED = kNewRow;
    }
    GetNowTimestamp(row->TIMESTAMP);
    if (!WriteIncubationXref(database, *row, false)) return fail(__LINE__);
  }
  if (!transaction.Commit()) return fail(__LINE__);
  // Only a committed save reaches the caller's records. `rows` was filled in the order of
  // `methods` and not resized since, so equal indexes mean the same method, and assigning through
  // the pointers keeps the caller's record objects in place.
  incubation = *written;
  incubation.MODIFIED = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    *methods[i] = *rows[i];
    methods[i]->MODIFIED = 0;
  }
  return DbSuccess();
}

DbResult DeleteIncubationWithMethods(DbHandle database, RecordId incubation) {
  DbTransaction transaction(database);
  // The chain runs in order and stops at the first failure: the methods go before the incubation
  // they refer to, and Commit is reached only when both deletes worked.
  if (!transaction.IsOpen() ||
      !DeleteRows(database, kTableIncubationXref,
                  {Int32Condition(TableOrdinal(kTableIncubationXref, u"AFID_INC"), incubation)}) ||
      !DeleteIncubationRow(database, incubation) || !transaction.Commit())
    return DbFailure(database, u"ACFMIncubation", __LINE__);
  return DbSuccess();
}
