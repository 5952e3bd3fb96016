// One run of a report: the HTML file it writes, the caches of what it refers to, the
// records it reads references into, and the pieces every report shares: the head, the
// title block with its "Created" line, headings, dividers, the label/value rows of the
// field tables with their anchors and links, the link lists of a field row, the tail.
//
// The file is UTF-16 little-endian with a byte-order mark, one markup fragment a line,
// lines ended by CR LF. Record texts are made safe where they are written (ReportText),
// so the markup the writers build is the only markup in the file.
//
// Anchors are "<PREFIX>.<key>": ANI animals, CAT categories, CON contacts, ETY event
// types, LOC locations, LST lookup-list entries, MED medications, MIN medical-inventory
// items, SPE species, BRE breeds, FNA financial accounts, FNC financial categories, CUR
// currencies. A link is written whether or not its target is in the same report.
#pragma once

#include "core/TextTable.h"
#include "db/ReportCaches.h"
#include "db/ReportOptions.h"
#include "db/RowAccess.h"
#include "db/AnimalRecords.h"
#include "db/BreedingRecords.h"
#include "db/ContactRecords.h"
#include "db/EventRecords.h"
#include "db/FinanceRecords.h"
#include "db/IncubationRecords.h"
#include "db/ReferenceRecords.h"
#include "db/SpeciesRecords.h"
#include "core/ReportMarkup.h"

#include "TWACODBC.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <tuple>

// How writing the file went; the message says what failed, for the caller to show.
struct [[nodiscard]] ReportFileStatus {
  bool ok = true;
  QString message;
};

// The five sub-section headings of an animal's details.
enum class AnimalSubHeading { Events, Characteristics, Milking, Eggs, Financial };

class ReportWriter {
 public:
  // `farmName` is the open farm's.
  ReportWriter(DbHandle database, QString farmName, const ReportOptions& options);
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // ---- The file ----
  // Creates (or empties) the file at `path` and writes the byte-order mark.
  ReportFileStatus Open(const QString& path);
  // Flushes and closes the file; a write that failed on the way (a full disk) is found
  // here. A report that was not written whole must be neither shown nor mailed.
  ReportFileStatus Close();
  bool IsOpen() const { return file_.isOpen(); }
  const QString& path() const { return path_; }
  // One fragment of markup and its line end.
  void WriteLine(const QString& markup);
  void WriteLines(const QStringList& lines);

  // ---- The run ----
  DbHandle database() const { return database_; }
  // The database failures of the run so far; a failing call is logged and kept here
  // with its line, and the report goes on as far as it can.
  ReportFailures& failures() { return failures_; }
  void DbFailed(int line) { failures_.Add(database_, line); }
  const ReportOptions& options() const { return options_; }
  const QString& farmName() const { return farmName_; }
  ReportCaches& caches() { return caches_; }
  // Marks `key` used in a cache.
  void Mark(ReportCacheKind kind, RecordId key) { caches_[kind].Mark(key); }
  // A stored date as the field blocks show it (long qualifier words) and as the tables
  // show it (short ones); both in the locale's numeric order when the user asked for it.
  QString FieldDate(const char16_t* storedDate) const;
  QString TableDate(const char16_t* storedDate) const;

  // The record of `key` read into this run's record of its kind (cleared for key 0 or a
  // row that is missing or cannot be read). The record is reused by the next read of the
  // same kind: copy what is needed before that.
  template <class Record>
  const Record& Read(RecordId key, int (*reader)(DbHandle, RecordId, Record**, PrivateHeap*)) {
    Record& record = Slot<Record>();
    if (!ReadRecordInto(database_, key, record, reader)) ClearRecord(record);
    return record;
  }
  template <class Record>
  Record& Slot() {
    auto& slot = std::get<std::unique_ptr<Record>>(slots_);
    if (!slot) slot = std::make_unique<Record>();
    return *slot;
  }

  // ---- Page frame ----
  void WriteHead();
  // The title block "<farm>: <title>" and its "Created" line; its "<div>" stays open
  // until WriteBodyEnd.
  void WriteTitle(const QString& title, const QDateTime& started, bool centred);
  // A list section's heading: text `textNumber` (0: `defaultText` itself).
  void WriteListSectionHeading(TextId heading);
  void WriteListSectionHeading(const QString& text);
  void WriteAnimalHeading(const AnimalRecord& animal, bool withKey);
  void WriteAnimalSubHeading(AnimalSubHeading kind, const AnimalRecord& animal, bool withKey);
  // The dividers that open a block of a reference list; the caller closes their div.
  void WriteContactDivider(const ContactRecord& contact);
  void WriteMedicationDivider(const MedicationRecord& medication);
  void WriteInventoryItemDivider(const MedInventoryRecord& item, const QString& medicationName);
  // "</table>", "&nbsp;", "<BR CLASS=page>": the end of a table with a header row.
  void WriteTableClose();
  void WriteBodyEnd();
  void WriteTail();

  // ---- Field rows ----
  // One label/value row of a field table. `labelNumber` 0 takes `label` as it is; an
  // empty label shows as "&nbsp". With a key and a prefix the value is the anchor of
  // that record (`anchor`, with " [key]" when `withKey`) or a link to it. `large` uses
  // the 12pt font. A link row with no label at all is a sub-heading: its value is bold.
  void WriteFieldRow(int labelNumber, const QString& label, const QString& value, const char16_t* prefix = u"",
                     RecordId key = 0, bool anchor = false, bool large = false, bool withKey = false);
  // The same with a value that is markup already (the link lists below).
  void WriteFieldRowMarkup(int labelNumber, const QString& label, const QString& valueMarkup);
  // One row per contact linked to the record in the role; the first carries the label.
  // Each contact written is marked used. Missing contacts are skipped.
  void WriteContactLinkRows(RecordId recordKey, int target, int role, int labelNumber, const QString& label,
                            bool asLinks, bool withKey);
  // The animal's categories by name, joined by "<br/>" (links to "CAT" with `asLinks`);
  // each is marked used. An item that would make the text reach `capacity` characters
  // less 5 is left out, and shorter ones after it are still tried.
  QString BuildCategoryLinks(RecordId animalKey, int capacity, bool asLinks);
  // The other animals of a shared event by name, then key, as links to "ANI".
  QString BuildSharedEventLinks(RecordId eventKey, RecordId animalKey, int capacity, bool withKey);

 private:
  void WriteFieldRowLines(int labelNumber, const QString& label, const QStringList& valueLines, bool large);

  DbHandle database_;
  ReportFailures failures_;
  QString farmName_;
  ReportOptions options_;
  ReportCaches caches_;
  uint32_t fieldDateFlags_;
  uint32_t tableDateFlags_;
  QFile file_;
  QString path_;
  bool writeFailed_ = false;
  std::tuple<std::unique_ptr<AnimalRecord>, std::unique_ptr<SpecieRecord>, std::unique_ptr<BreedRecord>,
             std::unique_ptr<LocationRecord>, std::unique_ptr<ContactRecord>, std::unique_ptr<ListEntryRecord>,
             std::unique_ptr<MedicationRecord>, std::unique_ptr<MedInventoryRecord>, std::unique_ptr<EventTypeRecord>,
             std::unique_ptr<NameTypeRecord>, std::unique_ptr<IdTypeRecord>, std::unique_ptr<BreedingXrefRecord>,
             std::unique_ptr<BreedingRecord>, std::unique_ptr<CurrencyRecord>, std::unique_ptr<FinAccountRecord>,
             std::unique_ptr<FinCategoryRecord>, std::unique_ptr<IncubationXrefRecord>>
      slots_;
};
