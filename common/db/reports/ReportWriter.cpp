/*
 * Writes a report as an HTML page in UTF-16 and supplies the headings, field rows and link lists
 * its sections share. Markup reaches the file through WriteLine, which collects it in a byte
 * buffer and flushes it in batches, by way of a digest when the report is to be mailed. Open must
 * come first and Close last: lines written with no file open are dropped, and a failed write is
 * reported by Close. The link builders query the cross-reference tables, sort by name and return
 * markup for the caller to place.
 */
#include "db/reports/ReportWriter.h"

#include "db/reference/ContactLinks.h"
#include "db/records/JoinRecords.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include "core/texts/NameOrder.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"

#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <utility>
#include <vector>

namespace {

constexpr int kSectionHeadingChars = 255;

QString Prefix(const char16_t* prefix) { return QString::fromUtf16(prefix); }

// Both values go in with one arg call, so a percent sign in the name is not taken for a place
// marker: "Bella %2" with key 7 gives "Bella %2 [7]".
QString NameWithKey(const QString& name, RecordId key) { return QStringLiteral("%1 [%2]").arg(name, QString::number(key)); }

// Appends `item` (after the separator, when the list has an item already) while the
// list still fits a buffer of `capacity` characters with its terminator.
void AppendLinkItem(QString& text, const QString& item, int capacity) {
  static const QString kSeparator = QStringLiteral("<br/>");
  const qsizetype added = text.isEmpty() ? item.size() : kSeparator.size() + item.size();
  // An item that does not fit is left out whole, so its markup is never cut, and a shorter one
  // after it may still go in. With 8 characters in the list and a capacity of 20, an item of 6
  // makes 8 + 5 + 6 = 19 and is added; one of 7 makes 20 and is not, as the terminator needs a
  // place.
  if (text.size() + added >= capacity) return;
  if (!text.isEmpty()) text += kSeparator;
  text += item;
}

const QString kThickDiv =
    QStringLiteral("<div style='border-top:solid windowtext 3pt;border-bottom:solid windowtext 3pt'>");

}  // namespace

ReportWriter::ReportWriter(DbHandle database, QString farmName, const ReportOptions& options)
    : database_(database), farmName_(std::move(farmName)), options_(options), collator_(NameCollator()) {
  // The date flags are settled once here, so FieldDate and TableDate keep their form for the whole
  // report even if the regional setting changes meanwhile.
  const uint32_t order = IsRegionalDateDisplay() ? uint32_t{kDateNumeric} : 0u;
  fieldDateFlags_ = kDateLongWords | order;
  tableDateFlags_ = order;
}

ReportWriter::~ReportWriter() = default;

namespace {

constexpr qsizetype kPendingBytes = 1 << 16;

// Low byte first, to agree with the byte-order mark Open writes: a line feed, 0x000A, goes out as
// 0A 00.
void AppendUnit(QByteArray& bytes, char16_t unit) {
  bytes.append(static_cast<char>(unit & 0xFF));
  bytes.append(static_cast<char>(unit >> 8));
}

// `count` is in units, so 3 units add 6 bytes. A little-endian machine already holds the bytes in
// file order and copies them in one go; elsewhere each unit is split by AppendUnit.
void AppendUnits(QByteArray& bytes, const char16_t* units, qsizetype count) {
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    bytes.append(reinterpret_cast<const char*>(units), count * 2);
  } else {
    for (qsizetype i = 0; i < count; ++i) AppendUnit(bytes, units[i]);
  }
}

}  // namespace

ReportFileStatus ReportWriter::Open(const QString& path) {
  path_ = path;
  // The state of an earlier file goes here, so an old failure or proof cannot pass to the new one.
  writeFailed_ = false;
  pending_.clear();
  proof_ = {};
  const ReachedEntry place = ReachEntryAnywhere(path, true);
  if (!place.valid()) {
    return {false, FillNumbered(QStringLiteral("The report file %1 could not be created: %2"),
                                {path, place.refusal.isEmpty() ? SystemErrorText(place.error) : place.refusal})};
  }
  // What a report killed before its end left in the folder goes first.
  RemoveAbandonedScratchFilesAt(place.folder.get(), IsWholeFileScratchName);
  // A report to be mailed is opened with private access, and its bytes go through a digest that
  // Close needs for the proof.
  const bool email = options_.Output == kReportEmail;
  file_ = std::make_unique<WholeFile>(path, email ? FileAccess::Private : FileAccess::Ordinary);
  QString reason;
  if (!file_->InFolder(place.folder.get()) || !file_->Open(&reason)) {
    // Read before file_ is dropped, as closing or removing a file can overwrite errno.
    if (reason.isEmpty()) reason = SystemErrorText(errno);
    file_.reset();
    return {false, FillNumbered(QStringLiteral("The report file %1 could not be created: %2"), {path, reason})};
  }
  if (email) digesting_ = std::make_unique<DigestingDevice>(file_->device());
  pending_.reserve(kPendingBytes + 4096);
  // The byte-order mark of little-endian UTF-16. Put in the buffer, it precedes the first line and
  // is covered by the digest.
  pending_.append("\xFF\xFE", 2);
  return {};
}

// The text's UTF-16 units; every line break in it (LF, CR LF or a lone CR) becomes CR LF.
void ReportWriter::AppendText(const QString& text) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype size = text.size();
  qsizetype start = 0;
  // Runs between breaks are copied whole, with `start` at the first unit not yet copied. For a,
  // CR, LF, b, CR, c the pair at 1 and 2 gives one break and moves `start` to 3, the lone CR at 4
  // moves it to 5, and c is copied after the loop.
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t unit = units[i];
    if (unit != u'\n' && unit != u'\r') continue;
    AppendUnits(pending_, units + start, i - start);
    AppendUnit(pending_, u'\r');
    AppendUnit(pending_, u'\n');
    if (unit == u'\r' && i + 1 < size && units[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  AppendUnits(pending_, units + start, size - start);
}

void ReportWriter::FlushPending() {
  if (pending_.isEmpty()) return;
  QIODevice& out = digesting_ ? static_cast<QIODevice&>(*digesting_) : file_->device();
  // A short write counts as a failure. After one, later batches are thrown away, so the file
  // cannot go on past a gap.
  if (!writeFailed_ && out.write(pending_) != pending_.size()) writeFailed_ = true;
  pending_.clear();
}

void ReportWriter::WriteLine(const QString& markup) {
  // Returning quietly lets callers write a whole report without checking each line; Close tells
  // them whether it succeeded.
  if (!IsOpen() || writeFailed_) return;
  AppendText(markup);
  AppendUnit(pending_, u'\r');
  AppendUnit(pending_, u'\n');
  if (pending_.size() >= kPendingBytes) FlushPending();
}

void ReportWriter::WriteLines(const QStringList& lines) {
  for (const QString& line : lines) WriteLine(line);
}

ReportFileStatus ReportWriter::Close() {
  if (!IsOpen()) return {false, FillNumbered(QStringLiteral("The report file %1 is not open."), {path_})};
  FlushPending();
  // A write that failed is answered by the commit, with the system's reason.
  QString reason;
  if (!file_->Commit(&reason)) writeFailed_ = true;
  // Taken after the last flush, so that it covers the whole file. digesting_ goes before file_,
  // whose device it writes to.
  const QByteArray digest = digesting_ ? digesting_->digest() : QByteArray();
  digesting_.reset();
  file_.reset();
  if (writeFailed_)
    return {false, FillNumbered(QStringLiteral("The report could not be written to %1: %2"), {path_, reason})};
  // Only a report to be mailed has a digest. If the proof cannot be made the file is already
  // committed, yet the answer is a failure, so WriteReportPage does not set `written`.
  if (!digest.isEmpty()) {
    proof_ = ProveWrittenFile(path_, digest, &reason);
    if (!proof_.known())
      return {false, FillNumbered(QStringLiteral("The report written to %1 cannot be mailed: %2"), {path_, reason})};
  }
  return {};
}

QString ReportWriter::FieldDate(const char16_t* storedDate) const {
  return FormatStoredDate(QString::fromUtf16(storedDate), fieldDateFlags_);
}

QString ReportWriter::TableDate(const char16_t* storedDate) const {
  return FormatStoredDate(QString::fromUtf16(storedDate), tableDateFlags_);
}

// ---- Page frame ----

void ReportWriter::WriteHead() {
  WriteLines({QStringLiteral("<html>"), QStringLiteral("<head>"), QStringLiteral("<style>"),
              QStringLiteral("<!-- p.NC {font-size:10.0pt;font-family:\"Calibri\",\"sans-serif\";} -->"),
              QStringLiteral("<BR.page {page-break-after: always}>"), QStringLiteral("</style>"),
              QStringLiteral("</head>"), QStringLiteral("<body>"), QStringLiteral("<!-- Start of Report -->")});
}

// The division opened first stays open around the whole body; WriteBodyEnd closes it, so a page
// needs both calls.
void ReportWriter::WriteTitle(const QString& title, const QDateTime& started, bool centred) {
  WriteLine(QStringLiteral("<div>"));
  WriteLine(centred ? QStringLiteral("<p><h1 align=center>") : QStringLiteral("<p><h1>"));
  WriteLine(QStringLiteral("%1: %2").arg(ReportText(farmName_), ReportText(title)));
  WriteLine(QStringLiteral("</h1></p>"));
  WriteLine(centred ? QStringLiteral("<p align=center><span style='font-size:10.0pt'>")
                    : QStringLiteral("<p><span style='font-size:10.0pt'>"));
  WriteLine(ReportText(ReportCreatedLine(started)));
  WriteLine(QStringLiteral("</span></p>"));
}

void ReportWriter::WriteListSectionHeading(TextId heading) {
  WriteListSectionHeading(heading.number ? Text(heading).left(kSectionHeadingChars) : QString::fromUtf16(heading.text));
}

void ReportWriter::WriteListSectionHeading(const QString& text) {
  const QString shown = ReportText(text);
  WriteLines({QStringLiteral("<!-- %1 -->").arg(shown), kThickDiv, QStringLiteral("<p>"),
              QStringLiteral("<h1 align=center>%1</h1></p>").arg(shown), QStringLiteral("</div>"),
              QStringLiteral("&nbsp;")});
}

// The anchor is where the links of BuildSharedEventLinks lead: for animal 12 both say ANI.12. The
// comment line carries the key even when `withKey` is false.
void ReportWriter::WriteAnimalHeading(const AnimalRecord& animal, bool withKey) {
  const QString name = ReportText(FieldText(animal.NAME));
  WriteLines({QStringLiteral("<!-- %1 -->").arg(NameWithKey(name, animal.AFID_ANI)), kThickDiv,
              QStringLiteral("<p>"), QStringLiteral("<h2 align=center>"),
              QStringLiteral("<a name=\"ANI.%1\">").arg(animal.AFID_ANI),
              withKey ? NameWithKey(name, animal.AFID_ANI) : name, QStringLiteral("</a>"), QStringLiteral("</h2>"),
              QStringLiteral("</p>"), QStringLiteral("</div>"), QStringLiteral("&nbsp;")});
}

void ReportWriter::WriteAnimalSubHeading(AnimalSubHeading kind, const AnimalRecord& animal, bool withKey) {
  // In the order of AnimalSubHeading, whose value is the index: a new kind needs its words at the
  // same place, or the read runs past the array.
  static const char16_t* const kWords[] = {u"Events for", u"Characteristics for", u"Milking for", u"Eggs for",
                                           u"Financial Records for"};
  const QString words = QString::fromUtf16(kWords[static_cast<int>(kind)]);
  const QString name = ReportText(FieldText(animal.NAME));
  const QString keyed = QStringLiteral("%1 %2").arg(words, NameWithKey(name, animal.AFID_ANI));
  WriteLines({QStringLiteral("<!-- %1 -->").arg(keyed),
              QStringLiteral("<div style='border-top:solid windowtext 1.5pt'>"), QStringLiteral("<p>"),
              QStringLiteral("<h4 align=center>"), withKey ? keyed : QStringLiteral("%1 %2").arg(words, name),
              QStringLiteral("</h4>"), QStringLiteral("</p>"), QStringLiteral("</div>")});
}

namespace {

QStringList DividerLines(const QString& name, RecordId key) {
  return {QStringLiteral("<!-- %1 -->").arg(NameWithKey(ReportText(name), key)), QStringLiteral("&nbsp;"),
          QStringLiteral("<div style='border-bottom:solid windowtext 1.5pt'>")};
}

}  // namespace

void ReportWriter::WriteContactDivider(const ContactRecord& contact) {
  WriteLines(DividerLines(FieldText(contact.NAME), contact.AFID_CON));
}

void ReportWriter::WriteMedicationDivider(const MedicationRecord& medication) {
  WriteLines(DividerLines(FieldText(medication.NAME), medication.AFID_MED));
}

// The name is the medication's but the key is the item's own, which tells two items of one
// medication apart.
void ReportWriter::WriteInventoryItemDivider(const MedInventoryRecord& item, const QString& medicationName) {
  WriteLines(DividerLines(medicationName, item.AFID_MIN));
}

void ReportWriter::WriteTableClose() {
  WriteLines({QStringLiteral("</table>"), QStringLiteral("&nbsp;"), QStringLiteral("<BR CLASS=page>")});
}

void ReportWriter::WriteBodyEnd() { WriteLine(QStringLiteral("</div>")); }

void ReportWriter::WriteTail() {
  WriteLines({QStringLiteral("<!-- End of Report -->"), QStringLiteral("</body>"), QStringLiteral("</html>")});
}

// ---- Field rows ----

const QString& ReportWriter::LabelText(int number, QStringView defaultText) {
  // Each number is looked up once and kept, so a label repeated for many records costs one lookup.
  // The first caller's default is the one used, so a number must go with one default text.
  auto found = labels_.find(number);
  if (found == labels_.end()) {
    const QString fallback = defaultText.toString();
    found = labels_.emplace(number, ::Text(number, Utf16Chars(fallback))).first;
  }
  return found->second;
}

// Leaves the value cell open: the caller must add the value and close paragraph, cell and row, as
// WriteFieldRow does. The opening tags are spread over several lines so that `large` can put its
// style inside them, and nothing else may come between.
void ReportWriter::WriteFieldRowStart(int labelNumber, QStringView label, bool large) {
  static const QString kLabelCell = QStringLiteral("<td valign=top style='width:120pt'><p class=NC ");
  static const QString kValueCell = QStringLiteral("<td valign=top style='width:380pt'><p class=NC");
  WriteLine(QStringLiteral("<tr>"));
  WriteLine(kLabelCell);
  if (large) WriteLine(QStringLiteral("style='font-size:12.0pt' "));
  WriteLine(QStringLiteral("align=right>"));
  WriteLine(QStringLiteral("<b>"));
  const QString labelText = labelNumber ? LabelText(labelNumber, label).left(1000) : label.toString();
  WriteLine(labelText.isEmpty() ? QString::fromUtf16(kEmptyCell) : ReportText(labelText) + u':');
  WriteLine(QStringLiteral("</b>"));
  WriteLine(QStringLiteral("</p></td>"));
  WriteLine(kValueCell);
  if (large) WriteLine(QStringLiteral(" style='font-size:12.0pt'"));
  WriteLine(QStringLiteral(">"));
}

void ReportWriter::WriteFieldRow(int labelNumber, QStringView label, const QString& value, const char16_t* prefix,
                                 RecordId key, bool anchor, bool large, bool withKey) {
  WriteFieldRowStart(labelNumber, label, large);
  // A link or anchor needs both a key and a prefix; WriteContactLinkRows passes an empty prefix to
  // get plain text.
  const bool target = key != 0 && prefix && prefix[0];
  if (target)
    WriteLine(anchor ? QStringLiteral("<a name=\"%1.%2\">").arg(Prefix(prefix)).arg(key)
                     : QStringLiteral("<a href=\"#%1.%2\">").arg(Prefix(prefix)).arg(key));
  const QString shown = ReportText(value);
  if (anchor) {
    WriteLine(withKey ? NameWithKey(shown, key) : shown);
  } else if (labelNumber == 0 && label.isEmpty()) {
    WriteLine(QStringLiteral("<b>"));
    WriteLine(shown);
    WriteLine(QStringLiteral("</b>"));
  } else {
    WriteLine(shown);
  }
  if (target) WriteLine(QStringLiteral("</a>"));
  WriteLine(QStringLiteral("</p></td></tr>"));
}

void ReportWriter::WriteFieldRowMarkup(int labelNumber, QStringView label, const QString& valueMarkup) {
  WriteFieldRowStart(labelNumber, label, false);
  WriteLine(valueMarkup);
  WriteLine(QStringLiteral("</p></td></tr>"));
}

void ReportWriter::WriteContactLinkRows(RecordId recordKey, int target, int role, int labelNumber,
                                        const QString& label, bool asLinks, bool withKey) {
  // Keys are collected first and contacts read afterwards, so no contact is read while the link
  // query is still running. If the query fails, the contacts found before that still get their
  // rows.
  std::vector<RecordId> contacts;
  {
    const int t = kTableContactXref;
    const Conditions conditions = {Int32Condition(TableOrdinal(t, u"AFID_XXX"), recordKey),
                                   IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, target),
                                   IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, role)};
    ContactXrefRecord row{};
    ColumnBinding bindings[kDescriptorColumnSlots] = {};
    if (!ForEachRow(database_, TableList, t, conditions, bindings, &row,
                    [&](const ContactXrefRecord& link) { contacts.push_back(link.AFID_CON); }))
      DbFailed(__LINE__);
  }
  bool first = true;
  for (RecordId key : contacts) {
    const ContactRecord& contact = Read(key, ReadContact);
    // A contact read back with key 0 gets no row and no mark. `first` stays as it is, so the label
    // goes to the first contact that is really shown.
    if (contact.AFID_CON == 0) continue;
    const QString name = FieldText(contact.NAME);
    Mark(ReportCacheKind::Contacts, contact.AFID_CON);
    WriteFieldRow(first ? labelNumber : 0, first ? label : QString(), withKey ? NameWithKey(name, key) : name,
                  asLinks ? u"CON" : u"", key);
    first = false;
  }
}

QString ReportWriter::BuildCategoryLinks(RecordId animalKey, int capacity, bool asLinks) {
  const int j = kJoinCategoryXrefCategory;
  const Conditions conditions = {
      JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_CAT", u"dbCatXref"),
                    ColumnOrdinal(JoinList, j, u"AFID_CAT", u"dbCategories")),
      Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbCatXref"), animalKey)};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  auto row = std::make_unique<CategoryXrefCategoryJoinRecord>();
  std::vector<NamedKey> found;
  const int ok = ForEachRow(
      database_, JoinList, j, conditions, bindings, row.get(),
      [&](CategoryXrefCategoryJoinRecord& fetched) {
        found.push_back({fetched.category.AFID_CAT, TrimmedText(u'B', FieldText(fetched.category.NAME))});
        ClearRecord(fetched);
      },
      kOpSelectCursor, ColumnOrdinal(JoinList, j, u"AFID_CAT", u"dbCategories"));
  SortByName(found, [](const NamedKey& item) -> const QString& { return item.name; }, collator_);
  QString text;
  for (const NamedKey& item : found) {
    const QString name = ReportText(item.name);
    AppendLinkItem(text, asLinks ? QStringLiteral("<a href=\"#CAT.%1\">%2</a>").arg(item.key).arg(name) : name,
                   capacity);
  }
  // After a failed query the text of the rows read so far is returned, but no category is marked.
  if (!ok) {
    DbFailed(__LINE__);
    return text;
  }
  // Marks every category found, also one that AppendLinkItem left out for lack of room.
  for (const NamedKey& item : found) Mark(ReportCacheKind::Categories, item.key);
  return text;
}

QString ReportWriter::BuildSharedEventLinks(RecordId eventKey, RecordId animalKey, int capacity, bool withKey) {
  const int j = kJoinEventXrefAnimal;
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref");
  const int16_t animalKeyColumn = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbAnimals");
  // The last condition leaves out `animalKey` itself. With animals 3, 5 and 8 on one event, asking
  // for 5 lists 3 and 8.
  const Conditions conditions = {JoinCondition(linkAnimal, animalKeyColumn),
                                 Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref"), eventKey),
                                 Int32Condition(linkAnimal, animalKey, kWhereNotEqual)};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  auto row = std::make_unique<EventXrefAnimalJoinRecord>();
  std::vector<NamedKey> found;
  // Read by key, so that animals of the same name stay in the order of their keys.
  if (!ForEachRow(
          database_, JoinList, j, conditions, bindings, row.get(),
          [&](EventXrefAnimalJoinRecord& fetched) {
            found.push_back({fetched.animal.AFID_ANI, TrimmedText(u'B', FieldText(fetched.animal.NAME))});
            ClearRecord(fetched);
          },
          kOpSelectCursor, animalKeyColumn))
    DbFailed(__LINE__);
  // A failed query does not end the method: the animals read before it are still listed.
  SortByName(found, [](const NamedKey& item) -> const QString& { return item.name; }, collator_);
  QString text;
  for (const NamedKey& item : found) {
    const QString name = ReportText(item.name);
    // The key fills both its places at once, as arg replaces every occurrence of the lowest
    // marker: animal 5 named Bella reads Bella [5] and leads to ANI.5. The name goes in last, so a
    // percent sign in it stays as text.
    AppendLinkItem(text,
                   withKey ? QStringLiteral("<a href=\"#ANI.%1\">%2 [%1]</a>").arg(item.key).arg(name)
                           : QStringLiteral("<a href=\"#ANI.%1\">%2</a>").arg(item.key).arg(name),
                   capacity);
  }
  return text;
}
