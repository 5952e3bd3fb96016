// One run of a report: the HTML file it writes, the caches of what it refers to, the
// records it reads references into, and the pieces every report shares: the head, the
// title block with its "Created" line, headings, dividers, the label/value rows of the
// field tables with their anchors and links, the link lists of a field row, the tail.
//
// The file is UTF-16 little-endian with a byte-order mark, one markup fragment a line,
// lines ended by CR LF; a line break inside a fragment (a note of several lines) ends
// with CR LF too. Record texts are made safe where they are written (ReportText), so
// the markup the writers build is the only markup in the file. The file is written
// under a scratch name and appears under its own name only when closed (WholeFile).
//
// Anchors are "<PREFIX>.<key>": ANI animals, CAT categories, CON contacts, ETY event
// types, LOC locations, LST lookup-list entries, MED medications, MIN medical-inventory
// items, SPE species, BRE breeds, FNA financial accounts, FNC financial categories, CUR
// currencies. A link is written whether or not its target is in the same report.
#pragma once

#include "core/texts/TextTable.h"
#include "db/reports/ReportCaches.h"
#include "db/reports/ReportOptions.h"
#include "db/rows/RowAccess.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/FinanceRecords.h"
#include "db/records/IncubationRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "core/reports/ReportMarkup.h"
#include "core/files/WholeFile.h"
#include "core/files/WrittenFile.h"

#include "TWACODBC.h"

#include <QDateTime>
#include <QByteArray>
#include <QCollator>
#include <QString>
#include <QStringList>

#include <memory>
#include <tuple>
#include <type_traits>
#include <unordered_map>

// How writing the file went; the message says what failed, for the caller to show.
struct [[nodiscard]] ReportFileStatus {
  bool ok = true;
  QString message;
};

// A record's key and its name, as the report's name-ordered lists gather them.
struct NamedKey {
  RecordId key = 0;
  QString name;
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
  // Starts the file that will be `path` and writes the byte-order mark. A report to be
  // e-mailed is the user's alone, as the message that will carry it is. Below the
  // application folder the file goes into its folder as reached without following a
  // link (made where it is missing; a refused one gets nothing), elsewhere into the
  // folder its path leads to.
  ReportFileStatus Open(const QString& path);
  // Flushes and closes the file and gives it its name; a write that failed on the way
  // (a full disk) is found here, and then no file is left, neither under its name nor
  // under the scratch name. A report to be e-mailed is then proven (proof()).
  ReportFileStatus Close();
  bool IsOpen() const { return file_ && file_->IsOpen(); }
  const QString& path() const { return path_; }
  // What proves that a closed report to be e-mailed is the file written (WrittenFile.h).
  const WrittenFileProof& proof() const { return proof_; }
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
  // The order of names in every list of the report: the order of the program's lists.
  const QCollator& collator() const { return collator_; }
  ReportCaches& caches() { return caches_; }
  // Marks `key` used in a cache.
  void Mark(ReportCacheKind kind, RecordId key) { caches_[kind].Mark(key); }
  // A stored date as the field blocks show it (long qualifier words) and as the tables
  // show it (short ones); both in the locale's numeric order when the user asked for it.
  QString FieldDate(const char16_t* storedDate) const;
  QString TableDate(const char16_t* storedDate) const;

  // The record of `key` read into this run's record of its kind (cleared for key 0 or a
  // row that is missing or cannot be read). The record may be reused by the next read of
  // the same kind: copy what is needed before that.
  //
  // The report reads one state of the farm, so a reference record found once (a species,
  // a location, an event type ...) is kept for the rest of the report and not read
  // again; animals, which are many and large, are read each time.
  template <class Record>
  const Record& Read(RecordId key, int (*reader)(DbHandle, RecordId, Record**, PrivateHeap*)) {
    if constexpr (!std::is_same_v<Record, AnimalRecord>) {
      auto& memo = std::get<Memo<Record>>(memos_);
      if (const auto found = memo.find(key); found != memo.end()) return *found->second;
      if (memo.size() < kMemoEntries) {
        auto record = std::make_unique<Record>();
        if (!ReadRecordInto(database_, key, *record, reader)) {
          ClearRecord(Slot<Record>());
          return Slot<Record>();
        }
        return *memo.emplace(key, std::move(record)).first->second;
      }
    }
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
  void WriteFieldRow(int labelNumber, QStringView label, const QString& value, const char16_t* prefix = u"",
                     RecordId key = 0, bool anchor = false, bool large = false, bool withKey = false);
  // The same with a value that is markup already (the link lists below).
  void WriteFieldRowMarkup(int labelNumber, QStringView label, const QString& valueMarkup);
  // A text of the language in effect, looked up once a report.
  const QString& Text(TextId text) { return LabelText(text.number, QStringView(text.text)); }
  // One row per contact linked to the record in the role; the first carries the label.
  // Each contact written is marked used. Missing contacts are skipped.
  void WriteContactLinkRows(RecordId recordKey, int target, int role, int labelNumber, const QString& label,
                            bool asLinks, bool withKey);
  // The animal's categories by name, joined by "<br/>" (links to "CAT" with `asLinks`);
  // each is marked used. An item is taken while the text with it (and its separator)
  // fits `capacity` characters with a terminator; a longer one is left out, and shorter
  // ones after it are still tried.
  QString BuildCategoryLinks(RecordId animalKey, int capacity, bool asLinks);
  // The other animals of a shared event by name, then key, as links to "ANI".
  QString BuildSharedEventLinks(RecordId eventKey, RecordId animalKey, int capacity, bool withKey);

 private:
  void WriteFieldRowStart(int labelNumber, QStringView label, bool large);
  // The text of a label number in the language in effect, looked up once a report.
  const QString& LabelText(int number, QStringView defaultText);
  void AppendText(const QString& text);
  void FlushPending();

  DbHandle database_;
  ReportFailures failures_;
  QString farmName_;
  ReportOptions options_;
  QCollator collator_;
  ReportCaches caches_;
  uint32_t fieldDateFlags_;
  uint32_t tableDateFlags_;
  std::unique_ptr<WholeFile> file_;
  std::unique_ptr<DigestingDevice> digesting_;  // on file_'s device, for a report to be e-mailed
  WrittenFileProof proof_;
  QString path_;
  QByteArray pending_;  // written lines not yet handed to the file
  bool writeFailed_ = false;
  template <class Record>
  using Memo = std::unordered_map<RecordId, std::unique_ptr<Record>>;
  static constexpr size_t kMemoEntries = 256;
  std::unordered_map<int, QString> labels_;
  std::tuple<Memo<SpecieRecord>, Memo<BreedRecord>, Memo<LocationRecord>, Memo<ContactRecord>,
             Memo<ListEntryRecord>, Memo<MedicationRecord>, Memo<MedInventoryRecord>, Memo<EventTypeRecord>,
             Memo<NameTypeRecord>, Memo<IdTypeRecord>, Memo<BreedingXrefRecord>, Memo<BreedingRecord>,
             Memo<CurrencyRecord>, Memo<FinAccountRecord>, Memo<FinCategoryRecord>, Memo<IncubationXrefRecord>>
      memos_;
  std::tuple<std::unique_ptr<AnimalRecord>, std::unique_ptr<SpecieRecord>, std::unique_ptr<BreedRecord>,
             std::unique_ptr<LocationRecord>, std::unique_ptr<ContactRecord>, std::unique_ptr<ListEntryRecord>,
             std::unique_ptr<MedicationRecord>, std::unique_ptr<MedInventoryRecord>, std::unique_ptr<EventTypeRecord>,
             std::unique_ptr<NameTypeRecord>, std::unique_ptr<IdTypeRecord>, std::unique_ptr<BreedingXrefRecord>,
             std::unique_ptr<BreedingRecord>, std::unique_ptr<CurrencyRecord>, std::unique_ptr<FinAccountRecord>,
             std::unique_ptr<FinCategoryRecord>, std::unique_ptr<IncubationXrefRecord>>
      slots_;
};
