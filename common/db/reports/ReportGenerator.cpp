/*
 * Writes the HTML report of a farm's records: an optional summary table, the details of the chosen
 * animals, farm-wide tables and then the reference lists. WriteHtmlReport hands a cache loader and
 * a body callback to WriteReportPage, and the body runs these parts in that order. Most rows come
 * through EachRow, which refills one record and passes it to a callback; headings and table
 * headers are written at the first row, so an empty section leaves nothing behind. The sections
 * share the report's caches: rows written earlier mark the entries they refer to, and ListSection
 * later shows what the caches let through, which is why the lists come last.
 */
#include "db/reports/ReportGenerator.h"

#include "db/DbTransaction.h"
#include "db/options/FarmOptions.h"
#include "db/records/JoinRecords.h"
#include "db/options/Options.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/reports/ReportCaches.h"
#include "db/reports/ReportFieldBlocks.h"
#include "db/reports/ReportTables.h"
#include "db/reports/ReportWriter.h"
#include "db/schema/Schema.h"

#include "TWACMisc.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

#include <memory>

namespace {

using Kind = ReportCacheKind;

// Rows of a cursor over every column of `tableId`, each handed to `take` after the record
// was filled; failures to open and to fetch are reported apart. Returns 1, or 0 after a
// failure (the rows taken before it stay written).
// Texts are trimmed at both ends but those of the columns named in `untrimmed`.
template <class Record, class Take>
int EachRow(ReportWriter& report, TableDescriptor* list, int tableId, const WhereCondition* conditions, Record* row,
            int order1, int order2, int order3, Take take, std::initializer_list<const char16_t*> untrimmed = {}) {
  // Built once for the cursor and applied after each fetch. With kAllBut the given columns are the
  // exceptions, so the default empty list trims every text.
  const TextTrimmer trim(list, tableId, TextTrimmer::kAllBut, untrimmed);
  // The same bindings go to the opening call and to each fetch, so the array has to live until the
  // loop is over.
  auto bindings = std::make_unique<ColumnBinding[]>(kDescriptorColumnSlots + 1);
  QueryId query = 0;
  // Callers pass null for "no conditions"; it is replaced by a list with one zeroed entry, so the
  // query call gets a valid pointer either way.
  const WhereCondition none[1] = {};
  // The record's address is given here and not at the fetches, so `row` must stay in place until
  // the query is ended.
  if (!fnODBCProcessRecord(report.database(), u"", tableId, kOpSelectCursor, list, bindings.get(),
                           conditions ? conditions : none, order1, order2, order3, row, &query)) {
    report.DbFailed(__LINE__);
    return 0;
  }
  int result = 1;
  for (bool first = true;; first = false) {
    int gotRow = 0;
    // The one record serves every row. Clearing it first keeps values of the previous row out of
    // columns that a fetch leaves untouched.
    ClearRecord(*row);
    if (!fnODBCGetQuery(report.database(), query, bindings.get(), &gotRow)) {
      // The first fetch and a later one are told apart by their lines.
      if (first)
        report.DbFailed(__LINE__);
      else
        report.DbFailed(__LINE__);
      // Leaves the loop instead of returning, so that the query is still ended below.
      result = 0;
      break;
    }
    // Running out of rows is the normal end and keeps the result at 1, so a table without matching
    // rows counts as success.
    if (!gotRow) break;
    trim(row);
    // The callback sees the shared record, which the next turn clears; whoever needs a row for
    // longer has to copy it, as ListSection does.
    take(*row);
  }
  fnODBCEndQuery(report.database(), query);
  return result;
}

// Column numbers are looked up by name for both the conditions and the order arguments of EachRow;
// callers that ask for no order pass 0 there.
int16_t Ordinal(int tableId, const char16_t* column) { return TableOrdinal(tableId, column); }

// Needed for names fetched through ReportWriter::Read or taken from the loaded species arrays,
// since those do not pass through EachRow's trimmer.
QString TrimmedName(const QString& text) { return TrimmedText(u'B', text); }

// The account's and category's names of a financial record; its account, category and
// currency are marked used.
void WriteFinancialRow(ReportWriter& report, const FinTransactionRecord& record, bool shaded) {
  // Trimmed before it is cut, so leading blanks do not use up the 255 characters.
  const QString account = TrimmedName(FieldText(report.Read(record.AFID_FNA, ReadFinAccount).NAME)).left(255);
  const QString category = TrimmedName(FieldText(report.Read(record.AFID_FNC, ReadFinCategory).NAME)).left(255);
  // These marks decide what the account, category and currency lists show, so financial rows have
  // to be written before WriteListSections runs.
  report.Mark(Kind::FinAccounts, record.AFID_FNA);
  report.Mark(Kind::FinCategories, record.AFID_FNC);
  report.Mark(Kind::Currencies, record.AFID_CUR);
  WriteFinancialTableRow(report, record, account, category, shaded);
}

// Financial records of an animal (target 1) or of the farm (target 0), by date.
int WriteFinancialRows(ReportWriter& report, RecordId owner, int16_t target,
                       const std::function<void()>& beforeFirst) {
  const int t = kTableFinancial;
  // AFID_XXX holds the owner's key and TARGET the kind of owner, so both must match: the records
  // of an animal with key 12 are asked for with 12 and 1, those of the farm with 0 and 0.
  const Conditions conditions = {Int32Condition(Ordinal(t, u"AFID_XXX"), owner),
                                 IntCondition(Ordinal(t, u"TARGET"), kValueInt16, target)};
  auto row = std::make_unique<FinTransactionRecord>();
  int count = 0;
  const int ok = EachRow(report, TableList, t, conditions.data(), row.get(), Ordinal(t, u"DATE"), 0, 0,
                         [&](const FinTransactionRecord& record) {
                           // The caller's heading and the table header wait for the first row, so
                           // an owner without records gets neither.
                           if (count == 0) {
                             beforeFirst();
                             WriteFinancialTableHeader(report);
                           }
                           // The count before the increment picks the shading: row 0 is shaded,
                           // row 1 is not, row 2 is again. Afterwards the count also tells whether
                           // a table was opened.
                           WriteFinancialRow(report, record, count++ % 2 == 0);
                         });
  // Depends on the count and not on `ok`: a fetch that fails after some rows has still left a
  // table open.
  if (count) report.WriteTableClose();
  return ok;
}

// `eggSettings` are the farm's, read once for the report.
void WriteAnimalDetails(ReportWriter& report, const AnimalRecord& animal, const EggSettings& eggSettings) {
  const ReportOptions& options = report.options();
  const bool withKey = options.Rin != 0;
  report.WriteLine(QStringLiteral("&nbsp;"));
  report.WriteAnimalHeading(animal, withKey);
  report.WriteLine(QStringLiteral("<table cellspacing=2>"));
  WriteAnimalFieldBlock(report, animal);
  report.WriteLines({QStringLiteral("</table>"), QStringLiteral("&nbsp;")});

  // Each optional section from here on discards its result. EachRow has already reported a failure
  // through DbFailed, and the animal's remaining sections are still written.
  if (options.Events) {
    const int j = kJoinEventXrefEvent;
    // The first condition ties each cross-reference to its event, the second keeps the references
    // of this animal. An event that several animals refer to is therefore written under each of
    // them.
    const Conditions conditions = {
        JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref"),
                      ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEvent")),
        Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref"), animal.AFID_ANI)};
    auto row = std::make_unique<EventXrefEventJoinRecord>();
    bool first = true;
    (void)EachRow(report, JoinList, j, conditions.data(), row.get(), ColumnOrdinal(JoinList, j, u"DATE", u"dbEvent"),
                  0, 0, [&](const EventXrefEventJoinRecord& joined) {
                    if (first) report.WriteAnimalSubHeading(AnimalSubHeading::Events, animal, withKey);
                    first = false;
                    // The joined row is const and trimming changes the record, so the event part
                    // is copied first. The copy is then trimmed by the columns of the events table
                    // itself, with no exceptions.
                    auto event = std::make_unique<EventRecord>(joined.event);
                    TrimRecordTexts(TableList, kTableEvents, event.get(), {});
                    WriteEventFieldBlock(report, *event, animal.AFID_ANI);
                  });
  }
  if (options.Characteristics) {
    // No order is asked for here, so the blocks follow the order in which the query returns the
    // records.
    const Conditions conditions = {Int32Condition(Ordinal(kTableCharacteristics, u"AFID_ANI"), animal.AFID_ANI)};
    auto row = std::make_unique<CharacteristicRecord>();
    bool first = true;
    (void)EachRow(report, TableList, kTableCharacteristics, conditions.data(), row.get(), 0, 0, 0,
                  [&](const CharacteristicRecord& record) {
                    if (first) report.WriteAnimalSubHeading(AnimalSubHeading::Characteristics, animal, withKey);
                    first = false;
                    WriteCharacteristicsFieldBlock(report, record);
                  });
  }
  if (options.Milking) {
    const int t = kTableMilking;
    const Conditions conditions = {Int32Condition(Ordinal(t, u"AFID_ANI"), animal.AFID_ANI)};
    auto row = std::make_unique<MilkingRecord>();
    int count = 0;
    (void)EachRow(report, TableList, t, conditions.data(), row.get(), Ordinal(t, u"DATE"), Ordinal(t, u"TIME"), 0,
                  [&](const MilkingRecord& record) {
                    // The subheading and the header belong together and come once, before the
                    // first record; the count that guards them also drives the shading and the
                    // closing of the table.
                    if (count == 0) {
                      report.WriteAnimalSubHeading(AnimalSubHeading::Milking, animal, withKey);
                      WriteMilkingTableHeader(report);
                    }
                    WriteMilkingTableRow(report, record, count++ % 2 == 0);
                  });
    if (count) report.WriteTableClose();
  }
  if (options.Eggs) {
    const EggSettings& settings = eggSettings;
    const int t = kTableEggs;
    // Only eggs recorded for this animal. Those with animal key 0 are left to WriteFlockEggs.
    const Conditions conditions = {Int32Condition(Ordinal(t, u"AFID_ANI"), animal.AFID_ANI)};
    auto row = std::make_unique<EggRecord>();
    int count = 0;
    (void)EachRow(report, TableList, t, conditions.data(), row.get(), Ordinal(t, u"DATE"), Ordinal(t, u"TIME"), 0,
                  [&](const EggRecord& record) {
                    if (count == 0) {
                      report.WriteAnimalSubHeading(AnimalSubHeading::Eggs, animal, withKey);
                      WriteEggTableHeader(report);
                    }
                    WriteEggTableRow(report, settings, record, count++ % 2 == 0);
                  });
    if (count) report.WriteTableClose();
  }
  if (options.Financial) {
    (void)WriteFinancialRows(report, animal.AFID_ANI, 1, [&] {
      // Runs from inside WriteFinancialRows just before its table header, so the subheading
      // appears only if the animal has financial records.
      report.WriteAnimalSubHeading(AnimalSubHeading::Financial, animal, withKey);
    });
  }
  // Written whether or not any section had rows, so the next animal starts on a new page when
  // printed.
  report.WriteLine(QStringLiteral("<BR CLASS=page>"));
}

// ---- List sections ----

QString SpeciesHeading(TextId text, const QString& species) {
  // Both values go into a single arg call, which replaces them in one pass. With two chained calls
  // a species name containing "%2" would itself be replaced.
  return QStringLiteral("%1 (%2)").arg(Text(text), species);
}

// Eggs recorded for no single animal, in one table per species. Rows for species 3, 3 and 5 give a
// heading and a table with two rows, then a close, a second heading and a table with one row.
// Returns 0 if the rows could not all be read.
int WriteFlockEggs(ReportWriter& report) {
  EggSettings settings;
  LoadEggSettings(report.database(), settings);
  const int t = kTableEggs;
  const Conditions conditions = {Int32Condition(Ordinal(t, u"AFID_ANI"), 0)};
  auto row = std::make_unique<EggRecord>();
  RecordId species = 0;
  // `species` starts at 0, which a first row could also hold; without this flag such a row would
  // be written with no heading and no table header.
  bool first = true;
  bool open = false;
  bool needHeader = false;
  int count = 0;
  // Species has to be the first order column: a table ends as soon as the key changes, so unsorted
  // rows would split one species over several tables.
  const int ok = EachRow(report, TableList, t, conditions.data(), row.get(), Ordinal(t, u"AFID_SPE"),
                         Ordinal(t, u"DATE"), Ordinal(t, u"TIME"), [&](const EggRecord& egg) {
                           if (first || egg.AFID_SPE != species) {
                             first = false;
                             // The previous species' table must be closed before the next heading
                             // is written; at the very first row there is none to close.
                             if (open) report.WriteTableClose();
                             open = false;
                             species = egg.AFID_SPE;
                             report.WriteListSectionHeading(SpeciesHeading(
                                 kTextEggs, TrimmedName(FieldText(report.Read(species, ReadSpecie).NAME))));
                             needHeader = true;
                           }
                           if (needHeader) {
                             WriteEggTableHeader(report);
                             needHeader = false;
                             open = true;
                           }
                           // The shading runs on from one species' rows into the next.
                           WriteEggTableRow(report, settings, egg, count++ % 2 == 0);
                         });
  // Closes the last species' table, which no change of key has closed, also when a fetch failed
  // midway.
  if (open) report.WriteTableClose();
  return ok;
}

// The species' own word wins when it has one. The label is tested as stored, so one made of blanks
// counts as present and is used.
QString LabelOr(const char16_t* own, TextId fallback) {
  const QString label = QString::fromUtf16(own);
  return label.isEmpty() ? Text(fallback) : label;
}

// One table for each loaded species that has breedings of offered animals. The join is not limited
// by species, so it is read in full once per species and filtered in the callback.
void WriteBreedingSections(ReportWriter& report, const ReportOfferedAnimals& offered) {
  SpecieRecord* species = LoadSpeciesByEggOption(report.database(), 0);
  if (!species) return;
  // Each pair holds an animal key and its species key. Without a callback the list is empty, no
  // breeding passes offeredHere and no table is written.
  const auto animals = offered ? offered(species, false) : std::vector<std::pair<RecordId, RecordId>>{};
  // The array has no separate length; a record with species key 0 ends it.
  for (const SpecieRecord* s = species; s->AFID_SPE != 0; ++s) {
    const QString dam = LabelOr(s->DAM_LABEL, kTextDam);
    const QString sire = LabelOr(s->SIRE_LABEL, kTextSire);
    // The first pair with the animal's key decides: the pair (12, 3) lets animal 12 into the table
    // of species 3 only. An animal that was not offered appears in none.
    const auto offeredHere = [&](RecordId animal) {
      for (const auto& [key, speciesKey] : animals)
        if (key == animal) return speciesKey == s->AFID_SPE;
      return false;
    };
    auto row = std::make_unique<ReportBreedingRow>();
    int count = 0;
    const int j = kJoinBreedingResult;
    const Conditions conditions = {JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreedingXref"),
                                                 ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreeding"))};
    auto joined = std::make_unique<BreedingResultJoinRecord>();
    (void)EachRow(report, JoinList, j, conditions.data(), joined.get(), 0, 0, 0,
                  [&](const BreedingResultJoinRecord& result) {
                    // Skipped rows return before the count changes, so they neither trigger the
                    // heading nor disturb the alternating shading.
                    if (!offeredHere(result.breedingXref.AFID_ANI)) return;
                    row->result = result;
                    // The order matters: the species and breed are read by keys that the dam's
                    // record has just supplied. The chain stops at the first read that fails, and
                    // the failure is recorded.
                    if (!ReadRecordInto(report.database(), result.breedingXref.AFID_ANI, row->dam, ReadAnimal) ||
                        !ReadRecordInto(report.database(), row->dam.AFID_SPE, row->damSpecie, ReadSpecie) ||
                        !ReadRecordInto(report.database(), row->dam.AFID_BRE, row->damBreed, ReadBreed) ||
                        !ReadRecordInto(report.database(), result.breeding.AFID_SIRE, row->sire, ReadAnimal))
                      report.failures().Add(report.database(), __LINE__);
                    if (count == 0) {
                      report.WriteListSectionHeading(
                          SpeciesHeading(kTextBreeding, TrimmedName(FieldText(s->NAME))));
                      WriteBreedingTableHeader(report, dam, sire, *s);
                    }
                    WriteBreedingTableRow(report, *row, *s, count++ % 2 == 0);
                  });
    if (count) report.WriteTableClose();
  }
  // The array belongs to this function once loaded, and `s` points into it, so it can be released
  // only after the last species is done. The early return above has nothing to release.
  fnTWACMisc_Free(species);
}

// Works like WriteBreedingSections, with the whole incubation table read once per species, but a
// record qualifies through either of two animals.
void WriteIncubationSections(ReportWriter& report, const ReportOfferedAnimals& offered) {
  SpecieRecord* species = LoadSpeciesWithOptions(report.database(), 0x2);
  if (!species) return;
  const auto animals = offered ? offered(species, true) : std::vector<std::pair<RecordId, RecordId>>{};
  for (const SpecieRecord* s = species; s->AFID_SPE != 0; ++s) {
    const QString hen = LabelOr(s->DAM_LABEL, kTextHen);
    const QString cock = LabelOr(s->SIRE_LABEL, kTextCock);
    // The first pair that matches either animal settles the species, so a record does not show
    // under two of them. With the pairs (7, 2) and (9, 4), hen 9 and cock 7 are listed under
    // species 2, because 7 comes first in the list.
    const auto offeredHere = [&](RecordId a, RecordId b) {
      for (const auto& [key, speciesKey] : animals)
        if (key == a || key == b) return speciesKey == s->AFID_SPE;
      return false;
    };
    auto row = std::make_unique<IncubationRecord>();
    int count = 0;
    (void)EachRow(report, TableList, kTableIncubation, nullptr, row.get(), 0, 0, 0,
                  [&](const IncubationRecord& incubation) {
                    // Keys of both parents are passed, so a record with just one offered parent is
                    // still listed.
                    if (!offeredHere(incubation.AFID_HEN, incubation.AFID_COCK)) return;
                    if (count == 0) {
                      report.WriteListSectionHeading(
                          SpeciesHeading(kTextIncubation, TrimmedName(FieldText(s->NAME))));
                      WriteIncubationTableHeader(report, hen, cock);
                    }
                    WriteIncubationTableRow(report, incubation, count++ % 2 == 0);
                  });
    if (count) report.WriteTableClose();
  }
  fnTWACMisc_Free(species);
}

// One reference-list section: its used rows (every row without a cache), ordered by
// `before` when it is given (else in the order of the query), its heading and header
// before the first, then the table's close or, for the sections of field blocks, a page
// break. Texts of the `untrimmed` columns are shown as stored.
template <class Record>
int ListSection(ReportWriter& report, Kind cache, TextId heading, TableDescriptor* list,
                int tableId, const WhereCondition* conditions, int order1, int order2,
                const std::function<RecordId(const Record&)>& keyOf,
                const std::function<bool(const Record&, const Record&)>& before, const std::function<void()>& header,
                const std::function<void(const Record&, bool)>& write, bool blocks = false,
                std::initializer_list<const char16_t*> untrimmed = {}) {
  // Nothing of this kind is to be shown, so the query is saved and the section counts as
  // successful.
  if (report.caches()[cache].SectionEmpty()) return 1;
  auto row = std::make_unique<Record>();
  // All rows to show are gathered before any is written, because sorting needs the full set. Each
  // is a copy, since EachRow clears and refills its single record.
  std::vector<std::unique_ptr<Record>> shown;
  // A failure midway does not discard the rows gathered so far: they are sorted and written as
  // usual, and the 0 is returned at the end.
  const int ok = EachRow(
      report, list, tableId, conditions, row.get(), order1, order2, 0,
      [&](const Record& record) {
        if (report.caches()[cache].Shows(keyOf(record))) shown.push_back(std::make_unique<Record>(record));
      },
      untrimmed);
  // The database may order names differently from the collator, hence the second sort. It is
  // stable, so rows that compare equal keep the query's order. Only the pointers are moved, not
  // the records.
  if (before)
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const std::unique_ptr<Record>& a, const std::unique_ptr<Record>& b) { return before(*a, *b); });
  int count = 0;
  for (const std::unique_ptr<Record>& record : shown) {
    if (count == 0) {
      report.WriteListSectionHeading(heading);
      // The sections made of field blocks pass no header function, as each block brings its own
      // layout.
      if (header) header();
    }
    write(*record, count++ % 2 == 0);
  }
  if (count) {
    if (blocks)
      report.WriteLine(QStringLiteral("<BR CLASS=page>"));
    else
      report.WriteTableClose();
  }
  return ok;
}

// Orders records by their NAME as the program's lists order names.
template <class Record>
std::function<bool(const Record&, const Record&)> ByName(const ReportWriter& report) {
  // Holds a reference to the report for its collator, so the comparison must not outlive the
  // report. Both names are compared as the rows hold them, after EachRow's trimming.
  return [&report](const Record& a, const Record& b) {
    return report.collator().compare(QString::fromUtf16(a.NAME), QString::fromUtf16(b.NAME)) < 0;
  };
}

// Contacts that a used inventory item names: marked before the contacts are listed,
// so every link to a contact in the report finds its anchor.
int MarkInventoryContacts(ReportWriter& report) {
  // With no inventory item to show, no contact can be needed for one, so the table is not read.
  if (report.caches()[Kind::MedInventory].SectionEmpty()) return 1;
  auto row = std::make_unique<MedInventoryRecord>();
  return EachRow(report, TableList, kTableMedicalInventory, nullptr, row.get(), 0, 0, 0,
                 [&](const MedInventoryRecord& item) {
                   // Only items that the inventory list will show count; the contact of any other
                   // item stays unmarked by this pass.
                   if (report.caches()[Kind::MedInventory].Shows(item.AFID_MIN)) report.Mark(Kind::Contacts, item.AFID_SM);
                 });
}

// The species' own words for dam and sire are shown as the user typed them.
constexpr std::initializer_list<const char16_t*> kStoredSpeciesTexts = {u"DAM_LABEL", u"SIRE_LABEL"};

// The order of the sections is fixed, and the first one that fails ends the run: the later ones
// are skipped and 0 is returned. Sections that are switched off do not affect the result.
int WriteListSections(ReportWriter& report) {
  const ReportOptions& o = report.options();
  int ok = 1;
  // Checks `ok` before each section, so a 0 is never overwritten by the success of a later one.
  const auto run = [&](bool on, const std::function<int()>& section) {
    if (ok && on) ok = section();
  };
  // Needed only when both lists are part of the report. The contacts are written before the
  // inventory, so the contacts its items name have to be marked ahead of time.
  run(o.Contacts && o.Medications, [&] { return MarkInventoryContacts(report); });
  run(o.Contacts, [&] {
    return ListSection<ContactRecord>(
        report, Kind::Contacts, kTextContacts, TableList, kTableContacts, nullptr,
        Ordinal(kTableContacts, u"NAME"), 0, [](const ContactRecord& c) { return c.AFID_CON; }, ByName<ContactRecord>(report), {},
        [&](const ContactRecord& c, bool) { WriteContactFieldBlock(report, c); }, true);
  });
  // Ordered by key in the query; the empty comparison leaves that order as it is. The medications,
  // under the same switch, are sorted by name instead.
  run(o.Medications, [&] {
    return ListSection<MedInventoryRecord>(
        report, Kind::MedInventory, kTextMedicalInventory, TableList, kTableMedicalInventory, nullptr,
        Ordinal(kTableMedicalInventory, u"AFID_MIN"), 0, [](const MedInventoryRecord& i) { return i.AFID_MIN; }, {}, {},
        [&](const MedInventoryRecord& i, bool) { WriteMedInventoryFieldBlock(report, i); }, true);
  });
  run(o.Medications, [&] {
    return ListSection<MedicationRecord>(
        report, Kind::Medications, kTextMedications, TableList, kTableMedications, nullptr,
        Ordinal(kTableMedications, u"NAME"), 0, [](const MedicationRecord& m) { return m.AFID_MED; }, ByName<MedicationRecord>(report), {},
        [&](const MedicationRecord& m, bool) { WriteMedicationFieldBlock(report, m); }, true);
  });
  run(o.Categories, [&] {
    return ListSection<CategoryRecord>(
        report, Kind::Categories, kTextCategories, TableList, kTableCategories, nullptr,
        Ordinal(kTableCategories, u"NAME"), 0, [](const CategoryRecord& c) { return c.AFID_CAT; }, ByName<CategoryRecord>(report),
        [&] { WriteSimpleListTableHeader(report, kTextID, kTextName, kTextDescription); },
        [&](const CategoryRecord& c, bool shaded) {
          WriteSimpleListTableRow(report, c.AFID_CAT, FieldText(c.NAME), FieldText(c.DESCRIPTION), u"CAT", shaded);
        });
  });
  // The species appear in two tables drawn from the same cache, first the general data and then
  // the gestation data. The second is written only if the first was read without failure.
  run(o.Species, [&] {
    int result = ListSection<SpecieRecord>(
        report, Kind::Species, kTextSpeciesGeneralInformation, TableList, kTableSpecies, nullptr,
        Ordinal(kTableSpecies, u"NAME"), 0, [](const SpecieRecord& s) { return s.AFID_SPE; },
        ByName<SpecieRecord>(report), [&] { WriteSpeciesTableHeader(report); },
        [&](const SpecieRecord& s, bool shaded) {
          // AFID_DAM and AFID_SIRE are keys of species here, not of animals. A key of 0 gives an
          // empty name without a read.
          const QString dam = s.AFID_DAM ? TrimmedName(FieldText(report.Read(s.AFID_DAM, ReadSpecie).NAME)) : QString();
          const QString sire = s.AFID_SIRE ? TrimmedName(FieldText(report.Read(s.AFID_SIRE, ReadSpecie).NAME)) : QString();
          WriteSpeciesTableRow(report, s, dam, sire, shaded);
        },
        false, kStoredSpeciesTexts);
    if (result)
      result = ListSection<SpecieRecord>(
          report, Kind::Species, kTextSpeciesGestationInformation, TableList, kTableSpecies, nullptr,
          Ordinal(kTableSpecies, u"NAME"), 0, [](const SpecieRecord& s) { return s.AFID_SPE; },
          ByName<SpecieRecord>(report), [&] { WriteSpeciesGestationTableHeader(report); },
          [&](const SpecieRecord& s, bool shaded) { WriteSpeciesGestationTableRow(report, s, shaded); }, false,
          kStoredSpeciesTexts);
    return result;
  });
  run(o.Breeds, [&] {
    const int j = kJoinBreedSpecie;
    // Joins each breed to its species, whose name is needed both for the order and for a column of
    // the table.
    const Conditions join = {JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_SPE", u"dbBreeds"),
                                           ColumnOrdinal(JoinList, j, u"AFID_SPE", u"dbSpecies"))};
    // The query's two order columns, species name and then breed name; bySpeciesThenName applies
    // the same order again with the collator.
    const int byspecies = ColumnOrdinal(JoinList, j, u"NAME", u"dbSpecies");
    const int byName = ColumnOrdinal(JoinList, j, u"NAME", u"dbBreeds");
    const auto keyOf = [](const BreedSpecieJoinRecord& b) { return b.breed.AFID_BRE; };
    const auto bySpeciesThenName = [&report](const BreedSpecieJoinRecord& a, const BreedSpecieJoinRecord& b) {
      const int species =
          report.collator().compare(QString::fromUtf16(a.specie.NAME), QString::fromUtf16(b.specie.NAME));
      // The breed names are compared only when the species names are equal to the collator, so the
      // breeds of one species stay together.
      if (species != 0) return species < 0;
      return report.collator().compare(QString::fromUtf16(a.breed.NAME), QString::fromUtf16(b.breed.NAME)) < 0;
    };
    int result = ListSection<BreedSpecieJoinRecord>(
        report, Kind::Breeds, kTextBreedsGeneralInformation, JoinList, j, join.data(), byspecies, byName,
        keyOf, bySpeciesThenName, [&] { WriteBreedTableHeader(report); },
        [&](const BreedSpecieJoinRecord& b, bool shaded) {
          WriteBreedTableRow(report, TrimmedName(FieldText(b.specie.NAME)), b.breed, shaded);
        });
    // Uses the same join, keys and order as the general table, so the breeds come in the same
    // sequence in both.
    if (result)
      result = ListSection<BreedSpecieJoinRecord>(
          report, Kind::Breeds, kTextBreedsGestationInformation, JoinList, j, join.data(), byspecies,
          byName, keyOf, bySpeciesThenName, [&] { WriteBreedGestationTableHeader(report); },
          [&](const BreedSpecieJoinRecord& b, bool shaded) {
            WriteBreedGestationTableRow(report, TrimmedName(FieldText(b.specie.NAME)), b.breed, shaded);
          });
    return result;
  });
  run(o.Locations, [&] {
    return ListSection<LocationRecord>(
        report, Kind::Locations, kTextLocations, TableList, kTableLocations, nullptr,
        Ordinal(kTableLocations, u"NAME"), 0, [](const LocationRecord& l) { return l.AFID_LOC; },
        ByName<LocationRecord>(report),
        [&] { WriteLocationTableHeader(report); },
        [&](const LocationRecord& l, bool shaded) { WriteLocationTableRow(report, l, shaded); });
  });
  run(o.Lists, [&] {
    return ListSection<ListEntryRecord>(
        report, Kind::ListEntries, kTextLists, TableList, kTableLists, nullptr, Ordinal(kTableLists, u"TYPE"),
        Ordinal(kTableLists, u"NAME"), [](const ListEntryRecord& e) { return e.AFID_LST; },
        [&report](const ListEntryRecord& a, const ListEntryRecord& b) {
          // Types are compared as numbers and not by their displayed text: an entry "Zinc" of type
          // 2 comes before "Ash" of type 3. Names decide within one type.
          if (a.TYPE != b.TYPE) return a.TYPE < b.TYPE;
          return report.collator().compare(QString::fromUtf16(a.NAME), QString::fromUtf16(b.NAME)) < 0;
        },
        [&] { WriteSimpleListTableHeader(report, kTextID, kTextName, kTextType); },
        [&](const ListEntryRecord& e, bool shaded) {
          WriteSimpleListTableRow(report, e.AFID_LST, FieldText(e.NAME), ReportListTypeText(e.TYPE), u"LST", shaded);
        });
  });
  run(o.EventTypes, [&] {
    return ListSection<EventTypeRecord>(
        report, Kind::EventTypes, kTextEventTypes, TableList, kTableEventTypes, nullptr,
        Ordinal(kTableEventTypes, u"NAME"), 0, [](const EventTypeRecord& t) { return t.AFID_ETY; }, ByName<EventTypeRecord>(report), {},
        [&](const EventTypeRecord& t, bool) { WriteEventTypeFieldBlock(report, t); }, true);
  });
  // Accounts, categories and currencies are three separate runs under one switch, so a failure in
  // one also stops those after it. All three keep the query's order by key.
  run(o.Financial, [&] {
    return ListSection<FinAccountRecord>(
        report, Kind::FinAccounts, kTextFinancialAccount, TableList, kTableFinAccounts, nullptr,
        Ordinal(kTableFinAccounts, u"AFID_FNA"), 0, [](const FinAccountRecord& a) { return a.AFID_FNA; }, {},
        [&] { WriteFinAccountTableHeader(report); },
        [&](const FinAccountRecord& a, bool shaded) { WriteFinAccountTableRow(report, a, shaded); });
  });
  run(o.Financial, [&] {
    return ListSection<FinCategoryRecord>(
        report, Kind::FinCategories, kTextFinancialCategory, TableList, kTableFinCategories, nullptr,
        Ordinal(kTableFinCategories, u"AFID_FNC"), 0, [](const FinCategoryRecord& c) { return c.AFID_FNC; }, {},
        [&] { WriteFinCategoryTableHeader(report); },
        [&](const FinCategoryRecord& c, bool shaded) { WriteFinCategoryTableRow(report, c, shaded); });
  });
  run(o.Financial, [&] {
    // Room for three characters and the terminator. It starts zeroed, so the conversion below
    // finds an end even if nothing is stored into it.
    char16_t code[4] = {};
    ReadOptionText(report.database(), kOptionDefaultCurrency, code, 4);
    const QString defaultCode = QString::fromUtf16(code);
    return ListSection<CurrencyRecord>(
        report, Kind::Currencies, kTextCurrency, TableList, kTableCurrency, nullptr,
        Ordinal(kTableCurrency, u"AFID_CUR"), 0, [](const CurrencyRecord& c) { return c.AFID_CUR; }, {},
        [&] { WriteCurrencyTableHeader(report); },
        [&](const CurrencyRecord& c, bool shaded) { WriteCurrencyTableRow(report, defaultCode, c, shaded); });
  });
  return ok;
}

}  // namespace

// The two callbacks capture the request and the database by reference and do their work during
// WriteReportPage, whose result is returned. The body's own value says whether the main parts
// could be read.
ReportResult WriteHtmlReport(DbHandle database, const ReportRequest& request) {
  const ReportOptions& options = request.options;
  // An empty list and a list that starts with 0 both stand for all animals; a list such as 12, 15
  // does not. The emptiness test has to come first, as front() needs an element.
  const bool everyAnimal = request.animalKeys.empty() || request.animalKeys.front() == 0;
  const auto loadCaches = [&](ReportWriter& report) {
    return report.caches().Load(report.failures(), database, everyAnimal) != 0;
  };
  const auto body = [&](ReportWriter& report) {
    bool success = true;
    if (options.Summary) {
      ReportAnimalWalk walk(report.failures(), database, request.animalKeys);
      int ok = walk.First();
      // Only a failure at the first animal fails the report here. One in Next ends the loop, and
      // the table keeps the rows written so far.
      if (!ok) success = false;
      int count = 0;
      for (; ok && walk.HasRow(); ok = walk.Next()) {
        if (count == 0) WriteSummaryTableHeader(report);
        WriteSummaryTableRow(report, walk.Animal(), options.Details != 0, count++ % 2 == 0);
      }
      // Reached after a failed First as well, so the walk is ended on every path.
      walk.End();
      if (count) report.WriteTableClose();
    }
    if (success) {
      if (options.Details) {
        // The details walk the same animals again from the start, with a walk of their own,
        // because the summary's has been used up and ended.
        ReportAnimalWalk walk(report.failures(), database, request.animalKeys);
        int ok = walk.First();
        success = ok != 0;
        // A failure to fetch the next animal ends the details; the lists still follow.
        EggSettings eggSettings;
        // Loaded once before the loop and handed to each animal, and only when egg sections were
        // asked for.
        if (options.Eggs) LoadEggSettings(database, eggSettings);
        for (; ok && walk.HasRow(); ok = walk.Next()) WriteAnimalDetails(report, walk.Animal(), eggSettings);
        walk.End();
      }
      // General financial records and flock eggs belong to no animal, so they appear only in the
      // report of all data and not in one about chosen animals.
      const bool allData = options.Kind == kReportAllData;
      if (options.Financial && allData) {
        (void)WriteFinancialRows(report, 0, 0,
                                 [&] { report.WriteListSectionHeading(Text(kTextGeneralFinancial)); });
      }
      if (options.Eggs && allData) (void)WriteFlockEggs(report);
      if (options.Breeding) WriteBreedingSections(report, request.offeredAnimals);
      if (options.Incubation) WriteIncubationSections(report, request.offeredAnimals);
      // Has to come after everything above, whose rows mark the list entries in use. It is skipped
      // if the first animal of the details could not be read.
      if (success) success = WriteListSections(report) != 0;
    }
    // Runs on success and on failure alike, so the marks of this report do not outlast its body.
    report.caches().Clear();
    return success;
  };
  ReportPage page{request.farmName, request.reportsFolder, request.title, request.started, true};
  // One transaction for the whole report: it reads one state of the farm, and the
  // database locks the file once, not once per statement.
  DbTransaction reading(database);
  ReportResult result = WriteReportPage(database, page, options, loadCaches, body);
  // If the transaction did not open, the report has still been attempted and there is nothing to
  // commit. The outcome of the commit does not change the result.
  if (reading.IsOpen()) (void)reading.Commit();
  return result;
}
