// The data conversions of the schema upgrade. Each reads the rows it needs through a
// cursor, collecting what it will change, and writes after the cursor has ended, so no
// table is written under an open cursor over it.
#include "db/farm/UpgradeSteps.h"

#include "core/texts/CaseFold.h"
#include "core/finance/Currencies.h"
#include "core/dates/DateArithmetic.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/records/JoinRecords.h"
#include "db/rows/KeyCounters.h"
#include "db/options/Options.h"
#include "db/queries/Queries.h"
#include "db/readymade/ReadyMadeData.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/reference/SpeciesRules.h"

#include "TWACMisc.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The record comes back value-initialised, so the columns a conversion doesn't fill start as zero
// or empty text.
template <class Record>
std::unique_ptr<Record> NewRecord() {
  return std::make_unique<Record>();
}

template <size_t N>
void Trim(char16_t (&text)[N]) {
  TrimText(u'B', text);
}

// A changed row: the bits of its changed columns, the timestamp bit and a new stamp.
template <class Record>
void MarkChanged(Record& record, int32_t bits) {
  // The assignment replaces any earlier bits, so a caller first gathers the bits of all columns it
  // changed and then calls this once, just before the write.
  record.MODIFIED = bits | kChangedTimestamp;
  GetNowTimestamp(record.TIMESTAMP);
}

// Only ever clears the flag, so a later success can't hide an earlier failure. It doesn't leave
// the caller, which has to test run.ok itself before it goes on.
void Require(UpgradeRun& run, int result) {
  if (!result) run.ok = false;
}

// No conditions: the cursor covers the whole table.
const Conditions kAll = {};

// A species of the ready-made data, looked up by its stored name.
struct KnownSpecie {
  RecordId key;
  std::unique_ptr<SpecieRecord> stored;
  std::unique_ptr<SpecieRecord> readyMade;
};

// The stored species (with the named columns) that the ready-made data knows.
std::vector<KnownSpecie> KnownSpecies(UpgradeRun& run, std::initializer_list<ColumnRef> columns) {
  // The callback reads AFID_SPE and NAME, so `columns` must name both besides the columns the
  // caller wants to compare.
  std::vector<KnownSpecie> species;
  auto row = NewRecord<SpecieRecord>();
  CollectRows(run, TableList, kTableSpecies, columns, kAll, row.get(), [&](SpecieRecord& specie) {
    Trim(specie.NAME);
    auto readyMade = NewRecord<SpecieRecord>();
    if (!LookupPredefinedSpecie(specie.NAME, readyMade.get())) return;
    // The cursor fills the same `row` for each species, so the stored values are copied out here.
    // A species the lookup doesn't find was dropped above and stays as the user has it.
    species.push_back({specie.AFID_SPE, std::make_unique<SpecieRecord>(specie), std::move(readyMade)});
  });
  return species;
}

// With no bits there is nothing to take over, and the row keeps its old timestamp. `change` needs
// to hold values only for the columns named in `bits`; the key is filled in here.
void WriteSpecieChange(UpgradeRun& run, RecordId key, SpecieRecord& change, int32_t bits) {
  if (bits == 0 || !run.ok) return;
  change.AFID_SPE = key;
  MarkChanged(change, bits);
  Require(run, WriteSpecie(run.database, change, false));
}

// Reads one event type through the columns the table has had since the first format.
int ReadOldEventType(DbHandle database, RecordId key, EventTypeRecord* record) {
  *record = EventTypeRecord{};
  // Seven entries are filled below and the eighth stays zeroed. A column added to the list needs a
  // larger array too.
  ColumnBinding bindings[8] = {};
  int n = 0;
  for (const char16_t* name : {u"AFID_ETY", u"MODIFIED", u"NAME", u"TYPE", u"FLAGS", u"PARTY2", u"TIMESTAMP"})
    bindings[n++].ordinal = TableOrdinal(kTableEventTypes, name);
  const Conditions key_is = {UInt32Condition(TableOrdinal(kTableEventTypes, u"AFID_ETY"), key)};
  // A failed read returns 0, which the caller passes to Require to stop the run.
  if (!fnODBCProcessRecord(database, u"", kTableEventTypes, kOpSelect, TableList, bindings, key_is.data(), 0, 0, 0,
                           record, nullptr))
    return 0;
  Trim(record->NAME);
  Trim(record->PARTY2);
  return 1;
}

}  // namespace

// Renumbers two contact types: 1 becomes 8 and 2 becomes 16. Other values are left alone, and
// since 8 and 16 are not matched themselves, a converted contact isn't converted again.
void ConvertContactTypes(UpgradeRun& run) {
  std::vector<std::pair<RecordId, int16_t>> changes;
  auto row = NewRecord<ContactRecord>();
  CollectRows(run, TableList, kTableContacts, {u"AFID_CON", u"TYPE"}, kAll, row.get(), [&](ContactRecord& contact) {
    if (contact.TYPE == 1) changes.emplace_back(contact.AFID_CON, int16_t(8));
    if (contact.TYPE == 2) changes.emplace_back(contact.AFID_CON, int16_t(16));
  });
  auto change = NewRecord<ContactRecord>();
  for (const auto& [key, type] : changes) {
    // The first failed write ends the conversion; the contacts after it keep their old type.
    if (!run.ok) return;
    *change = ContactRecord{};
    change->AFID_CON = key;
    change->TYPE = type;
    // The table gets its TIMESTAMP column only in step "0005": the type alone is written.
    change->MODIFIED = kContactTypeBit;
    Require(run, WriteContact(run.database, *change, false));
  }
}

// Turns the owner and breeder columns of the old animal layout into rows of the contact link
// table. It doesn't look for links that exist already, so it must run once only: a second run
// would add each link again.
void LinkOwnersAndBreeders(UpgradeRun& run) {
  std::vector<OldAnimalOwnersRecord> animals;
  OldAnimalOwnersRecord row{};
  CollectRows(run, OldLayoutList, kOldLayoutAnimalOwners, {u"AFID_ANI", u"AFID_OWNER", u"AFID_BREEDER"}, kAll, &row,
              [&](OldAnimalOwnersRecord& animal) { animals.push_back(animal); });
  for (const OldAnimalOwnersRecord& animal : animals) {
    // Gives up to two links per animal, TYPE 1 for the owner and 2 for the breeder. Owner 7 with
    // breeder 0 gives one link; owner 7 with breeder 7 gives two, which differ in TYPE.
    for (const auto& [contact, role] : {std::pair{animal.AFID_OWNER, int16_t(1)}, std::pair{animal.AFID_BREEDER, int16_t(2)}}) {
      // Key 0 means that no contact was entered. After a failure the loops run on to their end but
      // write nothing more.
      if (contact == 0 || !run.ok) continue;
      ContactXrefRecord link{};
      link.AFID_CNX = NewRecordId(run.database, kTableContactXref, 1);
      link.MODIFIED = kNewRow;
      link.AFID_XXX = animal.AFID_ANI;
      link.TARGET = 1;
      link.TYPE = role;
      link.AFID_CON = contact;
      GetNowTimestamp(link.TIMESTAMP);
      Require(run, WriteContactXref(run.database, link, false));
    }
  }
}

namespace {

// Writes the event types (with the type's TYPE condition when given) that `rewrite`
// picks, with the FLAGS that `change` gives them.
template <class Rewrite, class Change>
void RewriteEventTypeFlags(UpgradeRun& run, const Conditions& conditions, Rewrite rewrite, Change change) {
  // Holds the key and the FLAGS already converted, so the write loop needs no second look at the
  // old value.
  std::vector<std::pair<RecordId, int32_t>> changes;
  EventTypeRecord row{};
  CollectRows(run, TableList, kTableEventTypes, {u"AFID_ETY", u"FLAGS"}, conditions, &row, [&](EventTypeRecord& type) {
    // `rewrite` decides whether a row is written and `change` what it gets. They are separate so
    // that a caller can also have a row written whose value stays the same.
    if (rewrite(type.FLAGS)) changes.emplace_back(type.AFID_ETY, change(type.FLAGS));
  });
  for (const auto& [key, flags] : changes) {
    if (!run.ok) return;
    EventTypeRecord type{};
    type.AFID_ETY = key;
    type.FLAGS = flags;
    MarkChanged(type, kEventTypeFlagsBit);
    Require(run, WriteEventType(run.database, type, false));
  }
}

// Event types whose FLAGS `change` alters.
template <class Change>
void ChangeEventTypeFlags(UpgradeRun& run, const Conditions& conditions, Change change) {
  // Compares the flags before and after the change, so a type that is already right is not written
  // and keeps its timestamp.
  RewriteEventTypeFlags(
      run, conditions, [&](int32_t flags) { return change(flags) != flags; }, change);
}

// The condition TYPE = 3, shared by the two conversions that deal with born events. It is built on
// the first call, when the column's ordinal is looked up, and kept from then on.
const Conditions& BornTypes() {
  static const Conditions born = {IntCondition(TableOrdinal(kTableEventTypes, u"TYPE"), kValueInt16, 3)};
  return born;
}

}  // namespace

void SetEventTypeFields(UpgradeRun& run) {
  // Sets the bits 0x1, 0x2 and 0x10 and keeps the others: 0x8001 becomes 0x8013. A type that has
  // all three comes back unchanged and is therefore not written.
  ChangeEventTypeFlags(run, kAll, [](int32_t flags) { return (flags & 0x13) == 0x13 ? flags : flags | 0x13; });
}

// Clears the bits of 0x13D3 unless a type has every one of them. 0x8013 holds only some, so it
// becomes 0x8000; 0x93D3 holds all eight and stays. This also takes away the 0x13 that
// SetEventTypeFields set in an earlier step, except from types with the full set.
void ClearEventTypeFields(UpgradeRun& run) {
  // Every type without all eight bits is written, also one that holds none of them.
  RewriteEventTypeFlags(
      run, kAll, [](int32_t flags) { return (flags & 0x13D3) != 0x13D3; }, [](int32_t flags) { return flags & ~0x13D3; });
}

void SetBornEventTypes(UpgradeRun& run) {
  // Sets one bit and clears another in a single write: 0x40000001 becomes 0x100001. Types that
  // have the first and lack the second are skipped.
  ChangeEventTypeFlags(run, BornTypes(), [](int32_t flags) { return (flags | 0x100000) & ~0x40000000; });
}

// Derives the TYPE of each breeding result from its old FLAGS and, without those, from the data
// entered. It clears the FLAGS it reads, so it must run once only: on a second run a miscarried
// result would no longer be recognised and would be typed by its data.
void SetBreedingResultTypes(UpgradeRun& run) {
  struct Result {
    RecordId key;
    int32_t flags;
    bool hasData;
  };
  std::vector<Result> results;
  auto row = NewRecord<BreedingXrefRecord>();
  CollectRows(run, TableList, kTableBreedingXref,
              {u"AFID_BRX", u"FLAGS", u"TYPE", u"DLVDATE", u"DLVTIME", u"LOCATION", u"GESTATION", u"STILLBORN"}, kAll,
              row.get(), [&](BreedingXrefRecord& result) {
                // Trimmed before the test below, so that a date of nothing but padding counts as
                // not entered.
                Trim(result.DLVDATE);
                // One filled field is enough to take the birth as having happened. GESTATION can
                // serve as a sign here because StoreElapsedGestations, which fills it with a
                // calculated count, belongs to a later step.
                const bool hasData = result.GESTATION != 0 || result.DLVTIME != 0 || result.LOCATION != 0 ||
                                     result.STILLBORN != 0 || result.DLVDATE[0] != 0;
                results.push_back({result.AFID_BRX, result.FLAGS, hasData});
              });
  auto change = NewRecord<BreedingXrefRecord>();
  for (const Result& result : results) {
    if (!run.ok) return;
    *change = BreedingXrefRecord{};
    change->AFID_BRX = result.key;
    // Bit 0x1 is tested first, so a result with both bits set becomes 3, not 4.
    if (result.flags & 0x1) {
      change->TYPE = 3;  // miscarried
    } else if (result.flags & 0x2) {
      change->TYPE = 4;  // aborted
    } else {
      bool hasData = result.hasData;
      // The offspring are counted only for a result without data of its own, which saves a query
      // for the others. A single animal linked to the result makes it delivered.
      if (!hasData) {
        int32_t offspring = 0;
        Require(run, CountAnimalsByBreedingXref(run.database, result.key, &offspring));
        hasData = offspring > 0;
      }
      change->TYPE = hasData ? 2 : 0;  // delivered, else unconfirmed
    }
    // The old flags now live on in TYPE. Every result is written, even if its TYPE comes out as
    // before.
    change->FLAGS = 0;
    MarkChanged(*change, kBreedingResultTypeBit | kBreedingResultFlagsBit);
    // The count above may have failed; run.ok is tested again so that no type is written on the
    // strength of an offspring number that was never read.
    Require(run, run.ok && WriteBreedingXref(run.database, *change, false));
  }
}

// Stores the gestation as a number of days, calculated from the dates of a breeding and of its
// result. The join pairs the two tables on AFID_BRD, so a result without a breeding is not
// touched.
void StoreElapsedGestations(UpgradeRun& run) {
  std::vector<std::pair<RecordId, int32_t>> changes;
  const int j = kJoinBreedingResult;
  const Conditions joined = {JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreedingXref"),
                                           ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreeding"))};
  auto row = NewRecord<BreedingResultJoinRecord>();
  CollectRows(run, JoinList, j,
              {{u"AFID_BRX", u"dbBreedingXref"}, {u"CONCPTNDATE", u"dbBreedingXref"},
               {u"CONCPTNTIME", u"dbBreedingXref"}, {u"DLVDATE", u"dbBreedingXref"}, {u"DLVTIME", u"dbBreedingXref"},
               {u"AFID_BRD", u"dbBreedingXref"}, {u"GESTATION", u"dbBreedingXref"}, {u"AFID_BRD", u"dbBreeding"},
               {u"DATE", u"dbBreeding"}, {u"TIME", u"dbBreeding"}, {u"RMVDATE", u"dbBreeding"},
               {u"RMVTIME", u"dbBreeding"}},
              joined, row.get(), [&](BreedingResultJoinRecord& pair) {
                BreedingXrefRecord& result = pair.breedingXref;
                BreedingRecord& breeding = pair.breeding;
                const int32_t days = CountDaysSince(breeding.DATE, breeding.TIME, breeding.RMVDATE, breeding.RMVTIME,
                                                    result.CONCPTNDATE, result.CONCPTNTIME, result.DLVDATE,
                                                    result.DLVTIME, 1);
                // Only a differing count is written: a stored 0 with 63 calculated days gives a
                // write, a stored 63 does not.
                if (days != result.GESTATION) changes.emplace_back(result.AFID_BRX, days);
              });
  auto change = NewRecord<BreedingXrefRecord>();
  for (const auto& [key, days] : changes) {
    if (!run.ok) return;
    *change = BreedingXrefRecord{};
    change->AFID_BRX = key;
    change->GESTATION = days;
    MarkChanged(*change, kBreedingResultGestationBit);
    Require(run, WriteBreedingXref(run.database, *change, false));
  }
}

// Gives the free-text dates of the events a second chance with the date parser. The three date
// columns of an event are handled independently but written together in one update.
void ParseFreeTextEventDates(UpgradeRun& run) {
  struct Dates {
    RecordId key;
    char16_t texts[3][256];
  };
  std::vector<std::unique_ptr<Dates>> events;
  auto row = NewRecord<EventRecord>();
  CollectRows(run, OldLayoutList, kOldLayoutEvent, {u"AFID_EVT", u"DATE", u"DATE2", u"NEXTPLANNED"}, kAll, row.get(),
              [&](EventRecord& event) {
                // A copy of the three texts is kept per event, because the cursor's row is
                // overwritten by the next one.
                auto dates = std::make_unique<Dates>();
                dates->key = event.AFID_EVT;
                CopyToField(dates->texts[0], event.DATE);
                CopyToField(dates->texts[1], event.DATE2);
                CopyToField(dates->texts[2], event.NEXTPLANNED);
                events.push_back(std::move(dates));
              });
  constexpr int32_t kBits[3] = {kEventDateBit, kEventDate2Bit, kEventNextPlannedBit};
  auto change = NewRecord<EventRecord>();
  for (auto& event : events) {
    if (!run.ok) return;
    *change = EventRecord{};
    using DateField = decltype(EventRecord::DATE);
    // `targets`, `kBits` and `texts` share one order: DATE, DATE2, NEXTPLANNED. A change to one of
    // the three lists has to be made in all.
    DateField* targets[3] = {&change->DATE, &change->DATE2, &change->NEXTPLANNED};
    int32_t bits = 0;
    for (int i = 0; i < 3; ++i) {
      char16_t* text = event->texts[i];
      TrimText(u'B', text);
      // The first character marks a free-text date. Empty texts and dates without the marker are
      // left as they are.
      if (text[0] != kDateFreeText) continue;
      char16_t parsed[256] = {};
      // The marker is not part of what the user typed, so parsing starts after it.
      ParseDateText(text + 1, parsed, 256);
      // The comparison is with the whole stored text, marker included. If the parser gives the
      // same text back, nothing was gained and the column's bit stays clear.
      if (EqualsIgnoringCase(parsed, text)) continue;
      CopyToField(*targets[i], parsed);
      bits |= kBits[i];
    }
    // An event where no date changed is not written and keeps its timestamp.
    if (bits == 0) continue;
    change->AFID_EVT = event->key;
    MarkChanged(*change, bits);
    Require(run, WriteOldLayoutEvent(run.database, *change, false));
  }
}

void ClearNameTypeFlags(UpgradeRun& run) {
  std::vector<RecordId> keys;
  NameTypeRecord row{};
  CollectRows(run, TableList, kTableNameTypes, {u"AFID_NMT", u"FLAGS"}, kAll, &row, [&](NameTypeRecord& type) {
    if (type.FLAGS != 0) keys.push_back(type.AFID_NMT);
  });
  for (RecordId key : keys) {
    if (!run.ok) return;
    NameTypeRecord type{};
    type.AFID_NMT = key;
    type.FLAGS = 0;
    // FLAGS is 0 in the fresh record anyway; it is the column's bit that gets the zero written.
    MarkChanged(type, kNameTypeFlagsBit);
    Require(run, WriteNameType(run.database, type));
  }
}

// Gives each link to a born event an event of its own. If links 5, 9 and 12 share event 40, link 5
// keeps it, and 9 and 12 are each moved to a new copy. Afterwards no born event has a second link,
// so another run finds nothing to split.
void SplitSharedBornEvents(UpgradeRun& run) {
  int32_t bornTypes = 0;
  Require(run, CountRows(run.database, kTableEventTypes, BornTypes(), &bornTypes));
  // Without born types nothing can need splitting, and the join over all links is spared.
  if (!run.ok || bornTypes == 0) return;
  std::vector<RecordId> born;
  EventTypeRecord type{};
  CollectRows(run, TableList, kTableEventTypes, {u"AFID_ETY", u"TYPE"}, BornTypes(), &type,
              [&](EventTypeRecord& t) { born.push_back(t.AFID_ETY); });

  struct Link {
    RecordId link;
    RecordId event;
    RecordId eventType;
  };
  std::vector<Link> links;
  const int j = kJoinOldEventXrefEvent;
  const Conditions joined = {JoinCondition(ColumnOrdinal(SecondJoinList, j, u"AFID_EVT", u"dbEventXref"),
                                           ColumnOrdinal(SecondJoinList, j, u"AFID_EVT", u"dbEvent"))};
  auto row = NewRecord<OldEventXrefEventJoinRecord>();
  CollectRows(run, SecondJoinList, j,
              {{u"AFID_EVX", u"dbEventXref"}, {u"AFID_EVT", u"dbEventXref"}, {u"AFID_ANI", u"dbEventXref"},
               {u"AFID_EVT", u"dbEvent"}, {u"AFID_ETY", u"dbEvent"}},
              joined, row.get(),
              [&](OldEventXrefEventJoinRecord& pair) {
                links.push_back({pair.eventXref.AFID_EVX, pair.eventXref.AFID_EVT, pair.event.AFID_ETY});
              },
              kOpSelectDistinctCursor);
  // Grouped by event; within an event the first link keeps it.
  std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) {
    // Equal events must lie side by side for the loop below, which looks only at the link just
    // before. Ordering by link within an event makes the choice of the keeper definite: the lowest
    // key.
    return a.event != b.event ? a.event < b.event : a.link < b.link;
  });
  auto event = NewRecord<EventRecord>();
  for (size_t i = 0; i < links.size() && run.ok; ++i) {
    const Link& link = links[i];
    const bool firstOfEvent = i == 0 || links[i - 1].event != link.event;
    // Events of other types may stay shared by several animals.
    if (firstOfEvent || std::find(born.begin(), born.end(), link.eventType) == born.end()) continue;
    EventRecord* slot = event.get();
    // Read anew for each link, since the previous round put a new key and stamp into the same
    // record. The full event is needed here, because the copy is inserted as a complete row.
    Require(run, ReadOldLayoutEvent(run.database, link.event, &slot));
    if (!run.ok) return;
    event->AFID_EVT = NewRecordId(run.database, kTableEvents, 1);
    event->MODIFIED = kNewRow;
    GetNowTimestamp(event->TIMESTAMP);
    // The copy is written before the link is pointed at it, so a link never names an event that
    // doesn't exist yet.
    Require(run, WriteOldLayoutEvent(run.database, *event, false));
    EventXrefRecord moved{};
    moved.AFID_EVX = link.link;
    moved.AFID_EVT = event->AFID_EVT;
    MarkChanged(moved, kEventXrefEventBit);
    Require(run, run.ok && WriteEventXref(run.database, moved, false));
  }
}

void TakeSpeciesGestationAndOptions(UpgradeRun& run) {
  auto species = KnownSpecies(run, {u"AFID_SPE", u"NAME", u"GESTATION", u"OPTIONS"});
  auto change = NewRecord<SpecieRecord>();
  for (KnownSpecie& specie : species) {
    *change = SpecieRecord{};
    int32_t bits = 0;
    // Fills gaps only: a gestation the user has entered wins, and a ready-made 0 has nothing to
    // offer. The options below are judged separately, so a species can take one of the two without
    // the other.
    if (specie.stored->GESTATION == 0 && specie.readyMade->GESTATION != 0) {
      change->GESTATION = specie.readyMade->GESTATION;
      bits |= kSpecieGestationBit;
    }
    if (specie.stored->OPTIONS == 0 && specie.readyMade->OPTIONS != 0) {
      change->OPTIONS = specie.readyMade->OPTIONS;
      bits |= kSpecieOptionsBit;
    }
    WriteSpecieChange(run, specie.key, *change, bits);
  }
}

void TakeSpeciesHeat(UpgradeRun& run) {
  auto species = KnownSpecies(run, {u"AFID_SPE", u"NAME", u"HEAT"});
  auto change = NewRecord<SpecieRecord>();
  for (KnownSpecie& specie : species) {
    *change = SpecieRecord{};
    const bool take = specie.stored->HEAT == 0 && specie.readyMade->HEAT != 0;
    // Filled in even when it isn't taken; without the HEAT bit, WriteSpecieChange returns before
    // writing.
    change->HEAT = specie.readyMade->HEAT;
    WriteSpecieChange(run, specie.key, *change, take ? kSpecieHeatBit : 0);
  }
}

void TakeSpeciesBreedingReminders(UpgradeRun& run) {
  auto species = KnownSpecies(run, {u"AFID_SPE", u"NAME", u"BRDREM1L", u"BRDREM1D", u"BRDREM2L", u"BRDREM2D",
                                    u"BRDREM3L", u"BRDREM3D", u"BRDREM4L", u"BRDREM4D", u"BRDREM5L", u"BRDREM5D"});
  auto change = NewRecord<SpecieRecord>();
  for (KnownSpecie& specie : species) {
    const SpecieRecord& ready = *specie.readyMade;
    // The five reminders are taken as a set, and the first day stands for all of them. A species
    // with its own first reminder keeps its whole list, so user and ready-made reminders are not
    // mixed.
    if (specie.stored->BRDREM1D != 0 || ready.BRDREM1D == 0) continue;
    *change = SpecieRecord{};
    const int16_t readyDays[5] = {ready.BRDREM1D, ready.BRDREM2D, ready.BRDREM3D, ready.BRDREM4D, ready.BRDREM5D};
    int16_t* days[5] = {&change->BRDREM1D, &change->BRDREM2D, &change->BRDREM3D, &change->BRDREM4D, &change->BRDREM5D};
    int32_t bits = 0;
    // The list ends at the first 0: ready-made days 30, 60, 0, 90, 0 give two reminders, and the
    // 90 is not reached.
    for (int n = 0; n < 5 && readyDays[n] != 0; ++n) {
      *days[n] = readyDays[n];
      CopyToField(ReminderLabel(*change, n), ReminderLabel(ready, n));
      bits |= kSpecieReminderDayBits[n];
    }
    WriteSpecieChange(run, specie.key, *change, bits);
  }
}

// Moves the contact links with TARGET 2 and TYPE 32 to TARGET 5. Their TYPE stays 32, and a moved
// link no longer meets the conditions.
void MoveMilkerLinks(UpgradeRun& run) {
  std::vector<RecordId> keys;
  const Conditions milkers = {IntCondition(TableOrdinal(kTableContactXref, u"TARGET"), kValueInt16, 2),
                              IntCondition(TableOrdinal(kTableContactXref, u"TYPE"), kValueInt16, 32)};
  ContactXrefRecord row{};
  CollectRows(run, TableList, kTableContactXref, {u"AFID_CNX", u"TARGET", u"TYPE"}, milkers, &row,
              [&](ContactXrefRecord& link) { keys.push_back(link.AFID_CNX); });
  for (RecordId key : keys) {
    if (!run.ok) return;
    ContactXrefRecord link{};
    link.AFID_CNX = key;
    link.TARGET = 5;
    MarkChanged(link, kContactLinkTargetBit);
    Require(run, WriteContactXref(run.database, link, false));
  }
}

// Creates reminders for data entered before there were any, in two passes: first for events with a
// next planned procedure, then for confirmed breeding results. Both only collect keys under the
// cursor and read the full records afterwards.
void CreateRemindersOnRequest(UpgradeRun& run) {
  const QString question = Text(kTextRemindersAreANewFeatureIn);
  // A No is not a failure: run.ok stays set and the upgrade goes on without the reminders.
  if (!AskUpgradeQuestion(run, question)) return;

  // Events with a next planned procedure, by event type.
  std::vector<std::pair<RecordId, RecordId>> events;  // (type, event)
  auto row = NewRecord<EventRecord>();
  CollectRows(run, OldLayoutList, kOldLayoutEvent, {u"AFID_EVT", u"AFID_ETY", u"NEXTPLANNED"}, kAll, row.get(),
              [&](EventRecord& event) {
                Trim(event.NEXTPLANNED);
                if (event.NEXTPLANNED[0]) events.emplace_back(event.AFID_ETY, event.AFID_EVT);
              });
  // Sorting brings the events of one type together, so each type is read once: (3,10), (3,15),
  // (4,2) need two type reads for three events.
  std::sort(events.begin(), events.end());
  EventTypeRecord type{};
  auto event = NewRecord<EventRecord>();
  for (const auto& [typeKey, eventKey] : events) {
    if (!run.ok) return;
    // `type` keeps the last type read. An event without a type has key 0, which matches the still
    // empty record; its FLAGS are 0, so the next line passes the event over.
    if (type.AFID_ETY != typeKey) Require(run, ReadOldEventType(run.database, typeKey, &type));
    // Only types with the 0x8000 flag get reminders.
    if (!run.ok || !(type.FLAGS & 0x8000)) continue;
    EventRecord* slot = event.get();
    Require(run, ReadOldLayoutEvent(run.database, eventKey, &slot));
    Require(run, run.ok && UpdateEventReminder(run.database, type, *event));
  }

  // Confirmed breeding results of active dams.
  std::vector<std::pair<RecordId, RecordId>> results;  // (result, breeding)
  const int j = kJoinBreedingResult;
  const Conditions confirmed = {JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreedingXref"),
                                              ColumnOrdinal(JoinList, j, u"AFID_BRD", u"dbBreeding")),
                                IntCondition(ColumnOrdinal(JoinList, j, u"TYPE", u"dbBreedingXref"), kValueInt16, 1)};
  auto pair = NewRecord<BreedingResultJoinRecord>();
  CollectRows(run, JoinList, j, {{u"AFID_BRX", u"dbBreedingXref"}, {u"AFID_BRD", u"dbBreeding"}}, confirmed,
              pair.get(), [&](BreedingResultJoinRecord& p) {
                results.emplace_back(p.breedingXref.AFID_BRX, p.breeding.AFID_BRD);
              });
  auto result = NewRecord<BreedingXrefRecord>();
  auto breeding = NewRecord<BreedingRecord>();
  auto dam = NewRecord<BreedingResultDam>();
  for (const auto& [resultKey, breedingKey] : results) {
    if (!run.ok) return;
    BreedingXrefRecord* resultSlot = result.get();
    BreedingRecord* breedingSlot = breeding.get();
    // The order counts: the dam is found through the AFID_ANI of the result just read, and &&
    // stops at the first read that fails.
    Require(run, ReadBreedingXref(run.database, resultKey, &resultSlot) &&
                     ReadBreeding(run.database, breedingKey, &breedingSlot) &&
                     ReadBreedingAnimal(run.database, result->AFID_ANI, dam->dam));
    if (!run.ok || !(dam->dam.FLAGS & 0x2)) continue;
    SpecieRecord* speciesSlot = &dam->species;
    BreedRecord* breedSlot = &dam->breed;
    // Read only after the test for an active dam, so other results cost no species and breed
    // lookups.
    Require(run, ReadSpecie(run.database, dam->dam.AFID_SPE, &speciesSlot) &&
                     ReadBreed(run.database, dam->dam.AFID_BRE, &breedSlot));
    Require(run, run.ok && UpdateBreedingReminders(run.database, *result, *dam, *breeding, 0));
  }
}

// Makes room for two more digits between the last two digits of a weight and the rest: 1250
// becomes 12 * 10000 + 50 = 120050. The new form can't be told from the old one, so this must run
// once only; a second pass would turn 120050 into 12000050.
void ConvertEggWeights(UpgradeRun& run) {
  std::vector<std::pair<RecordId, int32_t>> changes;
  EggRecord row{};
  CollectRows(run, TableList, kTableEggs, {u"AFID_EGG", u"WEIGHT"}, kAll, &row, [&](EggRecord& egg) {
    const uint32_t weight = uint32_t(egg.WEIGHT);
    // Below 100 both forms are the same number, so those eggs are not written.
    if (weight / 100 != 0) changes.emplace_back(egg.AFID_EGG, int32_t((weight / 100) * 10000 + weight % 100));
  });
  for (const auto& [key, weight] : changes) {
    if (!run.ok) return;
    EggRecord egg{};
    egg.AFID_EGG = key;
    egg.WEIGHT = weight;
    MarkChanged(egg, kEggWeightBit);
    Require(run, WriteEgg(run.database, egg, false));
  }
}

void LeaveSpeciesMessage(UpgradeRun& run) {
  // The message buffer is optional; without one the step simply leaves no message.
  if (!run.message || run.capacity <= 0) return;
  CopyToBuffer(Text(kTextSpecieInformationHasChangedRunThe),
               run.message, run.capacity);
}

void InsertBuiltInCurrencies(UpgradeRun& run) {
  const int number = GetDefaultCurrencyForLocale();
  // Used when no built-in currency has the number of the locale's default.
  const char16_t* defaultCode = u"USD";
  auto currency = NewRecord<CurrencyRecord>();
  for (const BuiltInCurrency& builtIn : BuiltInCurrencyTable) {
    if (!run.ok) break;
    // The table is searched for the default while it is being inserted, so the code is known only
    // once the loop is through.
    if (builtIn.number == number) defaultCode = builtIn.code;
    *currency = CurrencyRecord{};
    currency->AFID_CUR = NewRecordId(run.database, kTableCurrency, 1);
    currency->MODIFIED = kNewRow;
    CopyToField(currency->CODE, builtIn.code);
    CopyToField(currency->DESCRIPTION, Text(builtIn.description));
    currency->OPTIONS = builtIn.trails ? 0x1 : 0;
    CopyToField(currency->SYMBOL, builtIn.symbol);
    GetNowTimestamp(currency->TIMESTAMP);
    Require(run, WriteCurrency(run.database, *currency, false));
  }
  OptionRecord option{};
  option.OPTKEY = kOptionDefaultCurrency;
  // The default is stored as the currency's code, not as the key its row was just given.
  CopyToField(option.TEXTVALUE, defaultCode);
  Require(run, WriteOption(run.database, option));
}

// Raises the key counters that have fallen behind their tables, so that new keys don't collide
// with existing ones. A counter is never lowered: one ahead of its table only leaves a gap.
void FixKeyCounters(UpgradeRun& run) {
  for (TableDescriptor* table = TableList; table->id != kDescriptorListEnd && run.ok; ++table) {
    // A table without a counter option has no stored counter to correct.
    if (table->counterOptionKey == 0) continue;
    const ColumnDescriptor* key = nullptr;
    for (int i = 0; i < ColumnCount(*table) && !key; ++i) {
      if (table->columns[i].roleFlags & kRolePrimaryKey) key = &table->columns[i];
    }
    if (!key) continue;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = key->ordinal;
    const WhereCondition none[1] = {};
    int32_t largest = 0;
    // Asks for the largest value of the one bound column, the primary key, which lands in
    // `largest`.
    if (!fnODBCProcessRecord(run.database, u"", table->id, kOpMax, TableList, bindings, none, 0, 0, 0, &largest,
                             nullptr)) {
      // A table that a later step creates has no keys yet.
      if (fnODBCGetLastError(run.database, nullptr, 0, nullptr) == kDbErrNoSuchTable) continue;
      run.ok = false;
      return;
    }
    // A largest key of 41 gives 42: a counter of 30 is raised to it, one of 50 is kept. If
    // `largest` stays 0, the first key is 1.
    const uint32_t next = uint32_t(largest) + 1;
    if (next <= table->keyCounter) continue;
    const std::u16string name = Text(table->displayTextNumber, table->displayName).toStdU16String();
    fnLogMsg(0, ProductKeyPath, kLogDetail, 0, u"Fixing DB: %s, Next Index %d (Was %d)\n", name.c_str(), int(next),
             int(table->keyCounter));
    OptionRecord option{};
    option.OPTKEY = int32_t(table->counterOptionKey);
    option.LONGVALUE = int32_t(next);
    Require(run, WriteOption(run.database, option));
    // The loaded table description is brought level with the stored option, so the running program
    // counts on from the same number.
    table->keyCounter = next;
  }
}
