/*
 * Builds an HTML report piece by piece and writes it straight to a file, filling some values from
 * database queries. Open must succeed first, then the page head, title, headings, field rows and
 * tail go out in the order the caller wants them read, and Close gives the verdict. The writing
 * methods return nothing: the first file error sets writeFailed_, later lines are dropped, and
 * Close reports it. Cross references work by matching names made of a prefix and a record key,
 * such as ANI.12, so an anchor and its links must use the same prefix. Query failures go to
 * DbFailed and do not affect the file status.
 */
#include "db/ReportWriter.h"

#include "db/ContactLinks.h"
#include "db/JoinRecords.h"
#include "db/QueryIo.h"
#include "db/Schema.h"

#include "core/ListExportWriter.h"
#include "core/RegionalState.h"
#include "core/StoredDate.h"
#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"

#include <utility>
#include <vector>

namespace {

constexpr int kSectionHeadingChars = 255;

QString Prefix(const char16_t* prefix) { return QString::fromUtf16(prefix); }

// The two-argument arg() fills both places in one pass, so a name that itself contains %1 or %2 is
// not expanded again.
QString NameWithKey(const QString& name, RecordId key) { return QStringLiteral("%1 [%2]").arg(name, QString::number(key)); }

// Appends `item` to a link list unless it would leave fewer than 5 characters of the
// list's capacity.
void AppendLinkItem(QString& text, const QString& item, int capacity) {
  // The separator counts towards the size. With capacity 100 and 60 characters held, a piece of 34
  // goes in and one of 35 does not. An item that does not fit is left out whole, so no tag is cut
  // in half, and a shorter item after it may still go in.
  const QString piece = text.isEmpty() ? item : QStringLiteral("<br/>") + item;
  if (piece.size() < capacity - text.size() - 5) text += piece;
}

const QString kThickDiv =
    QStringLiteral("<div style='border-top:solid windowtext 3pt;border-bottom:solid windowtext 3pt'>");

}  // namespace

ReportWriter::ReportWriter(DbHandle database, QString farmName, const ReportOptions& options)
    : database_(database), farmName_(std::move(farmName)), options_(options) {
  // Both flag sets share the regional choice; only the dates in field rows also get
  // kDateLongWords.
  const uint32_t order = IsRegionalDateDisplay() ? uint32_t{kDateNumeric} : 0u;
  fieldDateFlags_ = kDateLongWords | order;
  tableDateFlags_ = order;
}

// Closes a file left open by an early exit, but nobody learns of a write error here. Only Close
// returns a status.
ReportWriter::~ReportWriter() {
  if (file_.isOpen()) file_.close();
}

ReportFileStatus ReportWriter::Open(const QString& path) {
  // QFile must not be given a new name while it is open, so a report still in progress is closed
  // first, without a status for it.
  if (file_.isOpen()) file_.close();
  path_ = path;
  writeFailed_ = false;
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return {false, QStringLiteral("The report file %1 could not be created: %2").arg(path, file_.errorString())};
  }
  // These two bytes mark the file as UTF-16 little-endian and have to come before any text. If
  // they cannot be written, Open still returns its normal status and the failure surfaces in
  // Close.
  static const char kByteOrderMark[2] = {'\xFF', '\xFE'};
  if (file_.write(kByteOrderMark, 2) != 2) writeFailed_ = true;
  return {};
}

// Does nothing when no file is open or an earlier write failed, so callers can write a whole
// section without checking each line.
void ReportWriter::WriteLine(const QString& markup) {
  if (!file_.isOpen() || writeFailed_) return;
  WriteExportText(markup, file_, true);
  if (file_.error() != QFileDevice::NoError) writeFailed_ = true;
}

void ReportWriter::WriteLines(const QStringList& lines) {
  for (const QString& line : lines) WriteLine(line);
}

ReportFileStatus ReportWriter::Close() {
  if (!file_.isOpen()) return {false, QStringLiteral("The report file %1 is not open.").arg(path_)};
  // QFile buffers its output, so a full disk may show up only now. Without the flush such an error
  // would be missed by the check below.
  if (!file_.flush()) writeFailed_ = true;
  if (file_.error() != QFileDevice::NoError) writeFailed_ = true;
  // Closing the device resets its error string, so the text for the message is taken beforehand.
  const QString reason = file_.errorString();
  file_.close();
  if (file_.error() != QFileDevice::NoError) writeFailed_ = true;
  if (writeFailed_)
    return {false, QStringLiteral("The report could not be written to %1: %2").arg(path_, reason)};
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

// Leaves its outer div open, because the body of the report follows inside it; the closing tag is
// written separately by WriteBodyEnd.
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
  // A heading with a number is looked up and cut to kSectionHeadingChars; one with number 0 brings
  // its own text, which is used uncut.
  WriteListSectionHeading(heading.number ? Text(heading).left(kSectionHeadingChars) : QString::fromUtf16(heading.text));
}

void ReportWriter::WriteListSectionHeading(const QString& text) {
  const QString shown = ReportText(text);
  WriteLines({QStringLiteral("<!-- %1 -->").arg(shown), kThickDiv, QStringLiteral("<p>"),
              QStringLiteral("<h1 align=center>%1</h1></p>").arg(shown), QStringLiteral("</div>"),
              QStringLiteral("&nbsp;")});
}

// The anchor ANI.key set here is where the links from BuildSharedEventLinks land, so the prefix
// must change in both places or neither. withKey affects only the visible heading; the HTML
// comment and the anchor carry the key either way.
void ReportWriter::WriteAnimalHeading(const AnimalRecord& animal, bool withKey) {
  const QString name = ReportText(FieldText(animal.NAME));
  WriteLines({QStringLiteral("<!-- %1 -->").arg(NameWithKey(name, animal.AFID_ANI)), kThickDiv,
              QStringLiteral("<p>"), QStringLiteral("<h2 align=center>"),
              QStringLiteral("<a name=\"ANI.%1\">").arg(animal.AFID_ANI),
              withKey ? NameWithKey(name, animal.AFID_ANI) : name, QStringLiteral("</a>"), QStringLiteral("</h2>"),
              QStringLiteral("</p>"), QStringLiteral("</div>"), QStringLiteral("&nbsp;")});
}

void ReportWriter::WriteAnimalSubHeading(AnimalSubHeading kind, const AnimalRecord& animal, bool withKey) {
  // Indexed by the numeric value of AnimalSubHeading, so the order must match the enumerators. A
  // new kind needs its words at the same position, or the lookup reads past the end of the array.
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

// The div is left open for the caller to close after the record's content. The key in the HTML
// comment tells apart records that share a name.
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

void ReportWriter::WriteFieldRowLines(int labelNumber, const QString& label, const QStringList& valueLines,
                                      bool large) {
  WriteLine(QStringLiteral("<tr>"));
  // The p tag stays unfinished until the line with the closing bracket, so that the font size can
  // be slipped in as an attribute. Nothing else may be written between these lines. The value cell
  // below is built the same way.
  WriteLine(QStringLiteral("<td valign=top style='width:120pt'><p class=NC "));
  if (large) WriteLine(QStringLiteral("style='font-size:12.0pt' "));
  WriteLine(QStringLiteral("align=right>"));
  WriteLine(QStringLiteral("<b>"));
  // A non-zero labelNumber takes the label from the text table, limited to 1000 characters; with 0
  // the label is used as given. An empty result gives kEmptyCell without a colon.
  const QString labelText = labelNumber ? Text(labelNumber, Utf16Chars(label)).left(1000) : label;
  WriteLine(labelText.isEmpty() ? QString::fromUtf16(kEmptyCell) : ReportText(labelText) + u':');
  WriteLine(QStringLiteral("</b>"));
  WriteLine(QStringLiteral("</p></td>"));
  WriteLine(QStringLiteral("<td valign=top style='width:380pt'><p class=NC"));
  if (large) WriteLine(QStringLiteral(" style='font-size:12.0pt'"));
  WriteLine(QStringLiteral(">"));
  WriteLines(valueLines);
  WriteLine(QStringLiteral("</p></td></tr>"));
}

void ReportWriter::WriteFieldRow(int labelNumber, const QString& label, const QString& value, const char16_t* prefix,
                                 RecordId key, bool anchor, bool large, bool withKey) {
  QStringList lines;
  // A link or anchor needs both a key and a non-empty prefix; otherwise the value is written
  // plain. Prefix CON with key 7 gives the name CON.7 for an anchor and the address #CON.7 for a
  // link.
  const bool target = key != 0 && prefix && prefix[0];
  if (target)
    lines += anchor ? QStringLiteral("<a name=\"%1.%2\">").arg(Prefix(prefix)).arg(key)
                    : QStringLiteral("<a href=\"#%1.%2\">").arg(Prefix(prefix)).arg(key);
  const QString shown = ReportText(value);
  // withKey counts only for anchor rows, so other callers must put the key into the value
  // themselves. A value without any label is set in bold.
  if (anchor)
    lines += withKey ? NameWithKey(shown, key) : shown;
  else if (labelNumber == 0 && label.isEmpty())
    lines += {QStringLiteral("<b>"), shown, QStringLiteral("</b>")};
  else
    lines += shown;
  if (target) lines += QStringLiteral("</a>");
  WriteFieldRowLines(labelNumber, label, lines, large);
}

// The value goes out exactly as passed, so the caller must already have run its text parts through
// ReportText, as the link builders below do.
void ReportWriter::WriteFieldRowMarkup(int labelNumber, const QString& label, const QString& valueMarkup) {
  WriteFieldRowLines(labelNumber, label, {valueMarkup}, false);
}

void ReportWriter::WriteContactLinkRows(RecordId recordKey, int target, int role, int labelNumber,
                                        const QString& label, bool asLinks, bool withKey) {
  // The keys are collected first and the contacts read once the query loop has ended, so Read
  // never runs in the middle of it. If the query fails, the keys gathered up to then still get
  // their rows.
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
    // A link whose contact cannot be read gives key 0 and is skipped before first is cleared. If
    // contact 4 is gone and 9 exists, the row for 9 carries the label.
    if (contact.AFID_CON == 0) continue;
    const QString name = FieldText(contact.NAME);
    // Marked whether or not asLinks is set, so the contact is noted even when its name is shown as
    // plain text.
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
  QString text;
  std::vector<RecordId> found;
  const int ok = ForEachRow(
      database_, JoinList, j, conditions, bindings, row.get(),
      [&](CategoryXrefCategoryJoinRecord& fetched) {
        const QString name = ReportText(TrimmedText(u'B', FieldText(fetched.category.NAME)));
        const RecordId key = fetched.category.AFID_CAT;
        // The key is filled in before the name, because a chained arg() would otherwise treat a
        // percent sign and digit inside the name as a place to fill.
        AppendLinkItem(text, asLinks ? QStringLiteral("<a href=\"#CAT.%1\">%2</a>").arg(key).arg(name) : name,
                       capacity);
        // Noted even when the link did not fit into the capacity, so each category found is
        // marked. Marking waits until the query has succeeded; after a failure the text built so
        // far is returned and nothing is marked.
        found.push_back(key);
        ClearRecord(fetched);
      },
      kOpSelectCursor, ColumnOrdinal(JoinList, j, u"NAME", u"dbCategories"));
  if (!ok) {
    DbFailed(__LINE__);
    return text;
  }
  for (RecordId key : found) Mark(ReportCacheKind::Categories, key);
  return text;
}

// Lists the other animals linked to the same event, by name. The not-equal condition keeps out the
// animal whose details are being written. Unlike categories, these entries are always links, and
// the animals are not marked.
QString ReportWriter::BuildSharedEventLinks(RecordId eventKey, RecordId animalKey, int capacity, bool withKey) {
  const int j = kJoinEventXrefAnimal;
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref");
  const int16_t animalName = ColumnOrdinal(JoinList, j, u"NAME", u"dbAnimals");
  const int16_t animalKeyColumn = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbAnimals");
  const Conditions conditions = {JoinCondition(linkAnimal, animalKeyColumn),
                                 Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref"), eventKey),
                                 Int32Condition(linkAnimal, animalKey, kWhereNotEqual)};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  // The fetch call below gets only the bindings, and the values arrive in this record through
  // them, so both must stay alive until the query has ended.
  auto row = std::make_unique<EventXrefAnimalJoinRecord>();
  QString text;
  QueryId query = 0;
  if (!fnODBCProcessRecord(database_, u"", j, kOpSelectCursor, JoinList, bindings, conditions.data(), animalName,
                           animalKeyColumn, 0, row.get(), &query)) {
    DbFailed(__LINE__);
    return text;
  }
  for (;;) {
    int gotRow = 0;
    if (!fnODBCGetQuery(database_, query, bindings, &gotRow)) {
      DbFailed(__LINE__);
      // Leaves the loop instead of returning, so the query is still ended below and the links
      // built so far are kept. When the query could not be started, the early return above has
      // nothing to end.
      break;
    }
    if (!gotRow) break;
    const RecordId key = row->animal.AFID_ANI;
    const QString name = ReportText(TrimmedText(u'B', FieldText(row->animal.NAME)));
    AppendLinkItem(text,
                   withKey ? QStringLiteral("<a href=\"#ANI.%1\">%2 [%1]</a>").arg(key).arg(name)
                           : QStringLiteral("<a href=\"#ANI.%1\">%2</a>").arg(key).arg(name),
                   capacity);
    // Empties the record before the next fetch, so that values of this animal do not linger in the
    // next row.
    ClearRecord(*row);
  }
  fnODBCEndQuery(database_, query);
  return text;
}
