/*
 * Turns database records into labelled HTML table rows for a report. Each Write...FieldBlock
 * function takes the writer and one record, looks up what the record refers to through
 * report.Read, and writes its rows directly or through BlockRows, which holds the options that
 * decide whether empty values and record keys appear. The blocks other than the animal's open a
 * divider and a table and must end with CloseBlock; the animal block writes rows only. Rows appear
 * in the order of the calls, so moving a call moves its row.
 */
#include "db/ReportFieldBlocks.h"

#include "db/AnimalLists.h"
#include "db/ContactLinks.h"
#include "db/EventTypes.h"

#include "core/DimensionValue.h"
#include "core/QuantityText.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"

#include <array>
#include <vector>

namespace {

// The limit handed to the builders of category and shared-event links; kValueCapacity sizes the
// buffers that weights and dimensions are formatted into.
constexpr int kLinkListCapacity = 1001;
constexpr int kValueCapacity = 256;

QString Yes() { return Text(10111, u"Yes"); }
QString No() { return Text(10112, u"No"); }
QString YesNo(bool yes) { return yes ? Yes() : No(); }

// Both values go in with one arg call, so a name that contains "%2" is not taken for a
// placeholder. Name Bella and key 12 give "Bella [12]".
QString NameWithKey(const QString& name, RecordId key, bool withKey) {
  return withKey ? QStringLiteral("%1 [%2]").arg(name, QString::number(key)) : name;
}

QString Trimmed(const QString& text) { return TrimmedText(u'B', text); }
// Accepts only a whole array column. A column held as a pointer has lost its size and goes through
// Trimmed and QString::fromUtf16 instead, as the contact persons do.
template <size_t N>
QString Field(const char16_t (&field)[N]) {
  return Trimmed(FieldText(field));
}

QString WeightText(int32_t weight) {
  char16_t text[kValueCapacity] = {};
  FormatQuantityText(static_cast<uint32_t>(weight), text, kValueCapacity, 1);
  return QString::fromUtf16(text);
}

QString DimensionText(int32_t value) {
  char16_t text[kValueCapacity] = {};
  FormatDimensionValue(static_cast<uint32_t>(value), text, kValueCapacity);
  return QString::fromUtf16(text);
}

// Gives for example "Location (Default)". The result is already translated, so callers pass it to
// WriteFieldRow with text number 0.
QString DefaultLabel(int number, const char16_t* text) {
  return QStringLiteral("%1 (%2)").arg(Text(number, text), Text(10309, u"Default")).left(255);
}

QString DefaultDateText(int32_t flags) {
  // The time flag counts only together with the date flag: both give "Today's Date and Time", the
  // time flag alone gives nothing.
  if (!(flags & kEventTodaysDate)) return {};
  QString text = Text(10949, u"Today's Date");
  if (flags & kEventTime) text += u' ' + Text(10298, u"and") + u' ' + Text(10765, u"Time");
  return text;
}

// The rows every block writes the same way.
class BlockRows {
 public:
  // Both options are read once, so every row written through one BlockRows follows the same
  // settings.
  explicit BlockRows(ReportWriter& report)
      : report_(report), u_(report.options().UnpopulatedFields != 0), k_(report.options().Rin != 0) {}

  bool u() const { return u_; }
  bool k() const { return k_; }

  // A text row written when the value is not empty, or always with U.
  void Optional(int number, const char16_t* label, const QString& value, bool large = false) {
    if (!value.isEmpty() || u_) report_.WriteFieldRow(number, QString::fromUtf16(label), value, u"", 0, false, large);
  }
  void Always(int number, const char16_t* label, const QString& value) {
    report_.WriteFieldRow(number, QString::fromUtf16(label), value);
  }
  // The record's own name as the anchor of its row.
  void Anchor(int number, const char16_t* label, const QString& value, const char16_t* prefix, RecordId key,
              bool withKey) {
    // `withKey` asks the writer to show the key; blocks whose value is the key itself pass false.
    report_.WriteFieldRow(number, QString::fromUtf16(label), value, prefix, key, true, true, withKey);
  }
  // A referenced lookup-list entry, written when set or with U (or when `forced`).
  void ListEntry(int number, const char16_t* label, RecordId key, bool written) {
    // The caller decides, because the conditions differ by field: some depend on an event type
    // flag, others on whether an inventory item is used. Testing first also saves the lookup for a
    // row that is left out.
    if (!written) return;
    const ListEntryRecord& entry = report_.Read(key, ReadListEntry);
    // The mark and the link use the key of the record that was read, not the key asked for. The
    // link prefix is empty unless the option for that kind of record is on.
    const RecordId found = entry.AFID_LST;
    report_.Mark(ReportCacheKind::ListEntries, found);
    report_.WriteFieldRow(number, QString::fromUtf16(label), Field(entry.NAME),
                          report_.options().Lists ? u"LST" : u"", found);
  }
  // A referenced contact with its key, written when `written`.
  void Contact(int number, const char16_t* label, RecordId key, bool written) {
    if (!written) return;
    const ContactRecord& contact = report_.Read(key, ReadContact);
    const RecordId found = contact.AFID_CON;
    report_.Mark(ReportCacheKind::Contacts, found);
    // The key in brackets is added only for a contact that was found; otherwise the value stays
    // empty instead of showing a bare "[0]".
    report_.WriteFieldRow(number, QString::fromUtf16(label), found ? NameWithKey(Field(contact.NAME), found, k_) : QString(),
                          report_.options().Contacts ? u"CON" : u"", found);
  }

 private:
  ReportWriter& report_;
  bool u_;
  bool k_;
};

// Leaves the divider's div and the table open, so each call needs a CloseBlock after the last row.
// The comment text passes through ReportText before it goes between the HTML comment marks.
void OpenBlock(ReportWriter& report, const QString& comment, const QString& divider) {
  report.WriteLines({QStringLiteral("<!-- %1 -->").arg(ReportText(comment)), divider, QStringLiteral("&nbsp;"),
                     QStringLiteral("<table cellspacing=2>")});
}

// Closes the table before the div, the reverse of the opening order. Blocks that write their
// divider through the writer and the table themselves end here too, so their divider has to leave
// one div open.
void CloseBlock(ReportWriter& report) {
  report.WriteLines({QStringLiteral("</table>"), QStringLiteral("&nbsp;"), QStringLiteral("</div>")});
}

// Draws the line above an event or characteristics block; kBottomRule draws it below an event
// type's block.
const QString kTopRule = QStringLiteral("<div style='border-top:solid windowtext 1.5pt'>");
const QString kBottomRule = QStringLiteral("<div style='border-bottom:solid windowtext 1.5pt'>");

// The dam or sire shown in an animal's block, and the animal its link goes to.
struct Parent {
  QString value;
  RecordId key = 0;
};

// Looks for the parent in two ways: the animal's own mother or father link, else the breeding
// result it came from. A parent found the second way is labelled, as in "Bella [12] (Pedigree)".
// Key 0 and an empty value mean that none was found.
Parent ParentOf(ReportWriter& report, const AnimalRecord& animal, bool dam, bool withKey) {
  const RecordId direct = dam ? animal.AFID_MOTHER : animal.AFID_FATHER;
  Parent parent;
  // A direct link is final: when its animal cannot be found the parent stays empty, and the
  // breeding result is not tried.
  if (direct) {
    const AnimalRecord& found = report.Read(direct, ReadAnimal);
    parent.key = found.AFID_ANI;
    if (parent.key) parent.value = NameWithKey(Field(found.NAME), parent.key, withKey);
    return parent;
  }
  if (!animal.AFID_BRX) return parent;
  const BreedingXrefRecord& result = report.Read(animal.AFID_BRX, ReadBreedingXref);
  // The breeding result names the dam itself. The sire is one step further away, on the breeding
  // that the result belongs to.
  RecordId through = result.AFID_ANI;
  if (!dam) through = report.Read(result.AFID_BRD, ReadBreeding).AFID_SIRE;
  const AnimalRecord& found = report.Read(through, ReadAnimal);
  parent.key = found.AFID_ANI;
  if (parent.key)
    parent.value = QStringLiteral("%1 (%2)").arg(NameWithKey(Field(found.NAME), parent.key, withKey),
                                                 Text(10353, u"Pedigree"));
  return parent;
}

}  // namespace

// Gender 1 is male, 2 female and anything else unknown. The word for a fixed animal follows the
// gender, so a fixed female gives "Female (Spayed)" and a fixed animal of unknown gender "Unknown
// (Fixed)".
QString ReportGenderText(int16_t gender, int32_t flags) {
  QString text = gender == 1 ? Text(10327, u"Male") : gender == 2 ? Text(10328, u"Female") : Text(10326, u"Unknown");
  if (flags & kAnimalFixed) {
    const QString fixed = gender == 1 ? Text(10747, u"Neutered") : gender == 2 ? Text(10746, u"Spayed")
                                                                               : Text(10745, u"Fixed");
    text += QStringLiteral(" (%1)").arg(fixed);
  }
  return text;
}

// Takes apart a number that holds three values of up to three decimal digits: 58063068 gives
// "58/63/68". With only the middle part set, as in 63000, the single number "63" is shown, and 0
// gives an empty text.
QString ReportTripleText(int32_t triple) {
  const uint32_t value = static_cast<uint32_t>(triple);
  const uint32_t minimum = value / 1000000;
  const uint32_t average = value / 1000 % 1000;
  const uint32_t maximum = value % 1000;
  if (minimum || maximum) return QStringLiteral("%1/%2/%3").arg(minimum).arg(average).arg(maximum);
  if (average) return QString::number(average);
  return {};
}

// Writes rows without opening or closing a table, so the caller must have one open. The species
// decides which breeding rows apply and how the parents are called.
void WriteAnimalFieldBlock(ReportWriter& report, const AnimalRecord& animal) {
  const ReportOptions& options = report.options();
  BlockRows rows(report);
  // A copy, because its labels are needed further down, after other records have been read through
  // the same writer.
  const SpecieRecord species = report.Read(animal.AFID_SPE, ReadSpecie);
  report.Mark(ReportCacheKind::Species, species.AFID_SPE);
  report.WriteFieldRow(10321, QStringLiteral("Specie"), Field(species.NAME), options.Species ? u"SPE" : u"",
                       species.AFID_SPE);
  if (animal.AFID_BRE || rows.u()) {
    const BreedRecord& breed = report.Read(animal.AFID_BRE, ReadBreed);
    report.Mark(ReportCacheKind::Breeds, breed.AFID_BRE);
    report.WriteFieldRow(10322, QStringLiteral("Breed"), Field(breed.NAME), options.Breeds ? u"BRE" : u"",
                         breed.AFID_BRE);
  }
  rows.Always(10320, u"Gender", ReportGenderText(animal.GENDER, animal.FLAGS));
  // Gestation and heat rows are for females that are not fixed; for other animals they are left
  // out even when unpopulated fields are asked for.
  const bool breedingFemale = animal.GENDER == 2 && !(animal.FLAGS & kAnimalFixed);
  // The species' gestation only decides whether the row makes sense; the value shown is the
  // animal's own. The heat cycle works the same way.
  if (breedingFemale && species.GESTATION && (animal.GESTATION || rows.u()))
    rows.Always(10883, u"Gestation", ReportTripleText(animal.GESTATION));
  if (breedingFemale && species.HEAT && (animal.HEAT || rows.u()))
    rows.Always(10880, u"Heat Cycle", ReportTripleText(animal.HEAT));
  rows.Always(10764, u"Active", YesNo(animal.FLAGS & kAnimalActive));
  rows.Optional(10325, u"User Ref.", Field(animal.USERREF));
  // Dam first, then sire, each with the name the species uses for it; the flag tells ParentOf
  // which one to look for.
  const std::array<std::pair<QString, bool>, 2> parents = {
      std::pair{Field(species.DAM_LABEL), true}, std::pair{Field(species.SIRE_LABEL), false}};
  for (const auto& [ownLabel, dam] : parents) {
    const Parent parent = ParentOf(report, animal, dam, rows.k());
    if (parent.value.isEmpty() && !rows.u()) continue;
    // A species label is used as it stands, with text number 0. Without one the row falls back to
    // the numbered texts for dam and sire.
    if (!ownLabel.isEmpty())
      report.WriteFieldRow(0, ownLabel, parent.value, u"ANI", parent.key);
    else
      report.WriteFieldRow(dam ? 11507 : 11508, dam ? QStringLiteral("Dam") : QStringLiteral("Sire"), parent.value,
                           u"ANI", parent.key);
  }
  report.WriteContactLinkRows(animal.AFID_ANI, kLinkAnimal, kContactOwner, 10716, QStringLiteral("Owner"),
                              options.Contacts, rows.k());
  report.WriteContactLinkRows(animal.AFID_ANI, kLinkAnimal, kContactBreeder, 10717, QStringLiteral("Breeder"),
                              options.Contacts, rows.k());
  // The category list is finished markup with links, so it goes through the markup variant of the
  // row writer.
  report.WriteFieldRowMarkup(10001, QStringLiteral("Categories"),
                             report.BuildCategoryLinks(animal.AFID_ANI, kLinkListCapacity, options.Categories));

  std::vector<AltNameRecord> names;
  if (!ReadAnimalAltNames(report.database(), animal.AFID_ANI, &names))
    report.DbFailed(__LINE__);
  // The label of each row is the name of the name type, so an animal with three alternative names
  // gets three rows.
  for (const AltNameRecord& name : names)
    report.WriteFieldRow(0, Field(report.Read(name.AFID_NMT, ReadNameType).NAME), Field(name.NMVVALUE));
  std::vector<IdentifierRecord> identifiers;
  if (!ReadAnimalIdentifiers(report.database(), animal.AFID_ANI, &identifiers))
    report.DbFailed(__LINE__);
  for (const IdentifierRecord& id : identifiers) {
    // The comment follows the identifier in brackets, as in "A123 (left ear)", and the two
    // together are cut to 512 characters.
    QString value = Field(id.IDVVALUE);
    const QString comment = Field(id.COMMENT);
    if (!comment.isEmpty()) value += QStringLiteral(" (%1)").arg(comment);
    report.WriteFieldRow(0, Field(report.Read(id.AFID_IDT, ReadIdType).NAME), value.left(512));
  }
}

// Writes one event, with the flags of its type deciding which fields apply. Fields without a flag
// test show whenever they are filled; for the others a stored value stays hidden while the flag is
// off. `animal` is used only for the shared-event links.
void WriteEventFieldBlock(ReportWriter& report, const EventRecord& event, RecordId animal) {
  const ReportOptions& options = report.options();
  BlockRows rows(report);
  // Copied, since its flags and labels are used to the end of the block while other records are
  // being read.
  const EventTypeRecord type = report.Read(event.AFID_ETY, ReadEventType);
  report.Mark(ReportCacheKind::EventTypes, type.AFID_ETY);
  const int32_t f = type.FLAGS;
  const bool medication = f & kEventMedication;
  // False when the event draws on an inventory item. Empty rows for form, lot number and source of
  // medication are then left out even when unpopulated fields are asked for.
  const bool noInventory = event.AFID_MIN == 0 || !medication;

  OpenBlock(report, Field(type.NAME), kTopRule);
  report.WriteFieldRow(10316, QStringLiteral("Type"), Field(type.NAME), options.EventTypes ? u"ETY" : u"",
                       type.AFID_ETY, false, true);
  rows.Optional(10317, u"Date", report.FieldDate(event.DATE));
  if (f & kEventEndDate) rows.Optional(10335, u"End Date", report.FieldDate(event.DATE2));
  // The location has no flag of its own, so it depends only on being set or on the option for
  // unpopulated fields.
  if (event.AFID_LOC || rows.u()) {
    const LocationRecord& location = report.Read(event.AFID_LOC, ReadLocation);
    report.Mark(ReportCacheKind::Locations, location.AFID_LOC);
    report.WriteFieldRow(10307, QStringLiteral("Location"), Field(location.NAME), options.Locations ? u"LOC" : u"",
                         location.AFID_LOC);
  }
  if (f & kEventReason) rows.Optional(10329, u"Reason", Field(event.REASON));
  rows.Optional(10336, u"Comment", Field(event.COMMENT));
  if (f & kEventSecondParty) {
    // A type can have its own name for the second party. It replaces the numbered default label,
    // which is why the text number becomes 0.
    const QString party = Field(type.PARTY2);
    report.WriteContactLinkRows(event.AFID_EVT, kLinkEvent, kContactSecondParty, party.isEmpty() ? 10755 : 0,
                                party.isEmpty() ? QStringLiteral("2nd Party") : party, options.Contacts, rows.k());
  }
  if (f & kEventWeight) rows.Optional(10785, u"Weight", WeightText(event.WEIGHT));
  if (medication && event.AFID_MIN) {
    report.Mark(ReportCacheKind::MedInventory, event.AFID_MIN);
    rows.Always(10026, u"Medical Inventory", Yes());
  }
  if (medication && (event.AFID_MEDNAME || event.AFID_MIN || rows.u())) {
    // The inventory item decides the medication: its medication replaces the one stored on the
    // event. Both keys are taken into locals before the medication is read.
    RecordId medicationKey = event.AFID_MEDNAME;
    RecordId item = 0;
    if (event.AFID_MIN) {
      const MedInventoryRecord& inventory = report.Read(event.AFID_MIN, ReadMedInventory);
      item = inventory.AFID_MIN;
      medicationKey = inventory.AFID_MEDNAME;
    }
    const MedicationRecord& found = report.Read(medicationKey, ReadMedication);
    report.Mark(ReportCacheKind::Medications, found.AFID_MED);
    const bool link = options.Medications != 0;
    // The name shown is the medication's in both cases, but with an inventory item the link goes
    // to the item instead of the medication.
    if (event.AFID_MIN)
      report.WriteFieldRow(11549, QStringLiteral("Medication Name"), Field(found.NAME), link ? u"MIN" : u"", item);
    else
      report.WriteFieldRow(11549, QStringLiteral("Medication Name"), Field(found.NAME), link ? u"MED" : u"",
                           found.AFID_MED);
  }
  // Route, form and delivery method show when set, whatever the type's flags say. The delivery
  // location also needs its flag.
  rows.ListEntry(11551, u"Route of Administration", event.AFID_ROUTE, event.AFID_ROUTE || rows.u());
  rows.ListEntry(11552, u"Form of Medication", event.AFID_FORM, event.AFID_FORM || (rows.u() && noInventory));
  rows.ListEntry(11553, u"Delivery Method", event.AFID_DM, event.AFID_DM || rows.u());
  rows.ListEntry(11554, u"Delivery Location", event.AFID_DL, (f & kEventDeliveryLocation) && (event.AFID_DL || rows.u()));
  const QString dose = Field(event.DOSE);
  // The dose text decides for all three rows: without it units and frequency are left out too,
  // even when they are set. Once the dose is shown, the other two follow, empty or not.
  if ((f & kEventDosage) && (!dose.isEmpty() || rows.u())) {
    rows.Always(11556, u"Dose", dose);
    rows.ListEntry(11557, u"Units", event.AFID_UNITS, true);
    rows.Always(10760, u"Frequency / Duration", Field(event.FREQDUR));
  }
  const QString lot = Field(event.LOT);
  if (!lot.isEmpty() || (rows.u() && noInventory)) rows.Always(10358, u"Lot Number", lot);
  const QString cost = Field(event.CPT);
  // Like the dose, the cost carries a second row with it: "Per Animal" appears only beside a cost
  // and is Yes for CPTTYPE 1 alone.
  if ((f & kEventCostPerTreatment) && (!cost.isEmpty() || rows.u())) {
    rows.Always(10359, u"Cost per Treatment", cost);
    rows.Always(10761, u"Per Animal", YesNo(event.CPTTYPE == 1));
  }
  if (f & kEventNextPlanned) rows.Optional(10361, u"Next Planned Procedure", report.FieldDate(event.NEXTPLANNED));
  // Shown for any event that has a source, while the contact who administered the medication also
  // needs the type's flag.
  rows.Contact(10350, u"Source of Medication", event.AFID_SM, event.AFID_SM || (rows.u() && noInventory));
  rows.Contact(10360, u"Administered by", event.AFID_AB, (f & kEventAdministeredBy) && (event.AFID_AB || rows.u()));
  if (f & kEventSymptoms) rows.Optional(10362, u"Symptoms", Field(event.SYMPTOMS));
  if (f & kEventDiagnosis) rows.Optional(10363, u"Diagnosis", Field(event.DIAGNOSIS));
  if (f & kEventTreatment) rows.Optional(10364, u"Treatment", Field(event.TREATMENT));
  // This row and the date row after it show the defaults of the event type, not the values of this
  // event.
  const QString defaultLocation = Field(report.Read(type.AFID_LOC, ReadLocation).NAME);
  if (!defaultLocation.isEmpty() || rows.u())
    report.WriteFieldRow(0, DefaultLabel(10307, u"Location"), defaultLocation);
  if ((f & kEventTodaysDate) || rows.u()) report.WriteFieldRow(0, DefaultLabel(10317, u"Date"), DefaultDateText(f));
  if (f & kEventShared) {
    const QString shared = report.BuildSharedEventLinks(event.AFID_EVT, animal, kLinkListCapacity, rows.k());
    // An event marked as shared but without any links gets no row, unless unpopulated fields are
    // asked for.
    if (!shared.isEmpty() || rows.u()) report.WriteFieldRowMarkup(10418, QStringLiteral("Shared Event"), shared);
  }
  CloseBlock(report);
}

// Writes one set of measurements. The four dimensions get their labels from list entries chosen in
// the record; the remaining fields have fixed labels.
void WriteCharacteristicsFieldBlock(ReportWriter& report, const CharacteristicRecord& record) {
  BlockRows rows(report);
  OpenBlock(report, ::Text(10022, u"Characteristics").left(255), kTopRule);
  rows.Optional(10317, u"Date", report.FieldDate(record.DATE), true);
  rows.Optional(10336, u"Comment", Field(record.COMMENT));
  rows.Optional(10785, u"Weight", WeightText(record.WEIGHT));
  // Each pair holds the key of the dimension's list entry and the measured value, in the order of
  // the numbered labels below.
  const std::array<std::pair<int32_t, int32_t>, 4> dimensions = {
      std::pair{record.AFID_DIM1, record.DIMENSION1}, std::pair{record.AFID_DIM2, record.DIMENSION2},
      std::pair{record.AFID_DIM3, record.DIMENSION3}, std::pair{record.AFID_DIM4, record.DIMENSION4}};
  static const char16_t* const kDimensionLabels[] = {u"Dimension 1", u"Dimension 2", u"Dimension 3", u"Dimension 4"};
  for (size_t i = 0; i < dimensions.size(); ++i) {
    const auto [typeKey, value] = dimensions[i];
    if (!typeKey) {
      // Without a list entry there is no name to show, so a numbered label stands in: index 2
      // gives text 10835, "Dimension 3". A value stored without an entry is not shown.
      if (rows.u()) rows.Always(10833 + static_cast<int>(i), kDimensionLabels[i], QString());
      continue;
    }
    report.Mark(ReportCacheKind::ListEntries, typeKey);
    const QString text = DimensionText(value);
    // Only the third dimension leaves out an empty value; the others always show.
    if (i == 2 && text.isEmpty() && !rows.u()) continue;
    // The label is the list entry's own name, already in its final form, hence text number 0.
    report.WriteFieldRow(0, Field(report.Read(typeKey, ReadListEntry).NAME), text);
  }
  rows.Optional(10826, u"Color", Field(record.COLOR));
  rows.Optional(10827, u"Eye Color", Field(record.EYE));
  rows.Optional(10828, u"Coat", Field(record.COAT));
  rows.Optional(10829, u"Fiber", Field(record.FIBER));
  CloseBlock(report);
}

// Writes the contact's own fields and then up to two contact persons, each under a heading row of
// its own.
void WriteContactFieldBlock(ReportWriter& report, const ContactRecord& contact) {
  BlockRows rows(report);
  report.WriteContactDivider(contact);
  report.WriteLine(QStringLiteral("<table cellspacing=2>"));
  rows.Anchor(10306, u"Name", Field(contact.NAME), u"CON", contact.AFID_CON, rows.k());
  rows.Optional(10700, u"Address Line 1", Field(contact.ADDRESS1));
  rows.Optional(10701, u"Address Line 2", Field(contact.ADDRESS2));
  rows.Optional(10372, u"City", Field(contact.CITY));
  rows.Optional(10373, u"State", Field(contact.STATE));
  rows.Optional(10375, u"Postal", Field(contact.POSTAL));
  rows.Optional(10374, u"Country", Field(contact.COUNTRY));
  rows.Optional(10376, u"Telephone", Field(contact.PHONE));
  rows.Optional(10377, u"Fax", Field(contact.FAX));
  rows.Optional(10378, u"Email", Field(contact.EMAIL));
  rows.Optional(10379, u"Internet", Field(contact.URL));
  rows.Optional(10380, u"Note", Field(contact.CONNOTE));
  // The six pointers must stay in the order name, title, telephone, fax, email, comment, because
  // the rows below pick the values by index.
  struct Person {
    int heading;
    const char16_t* headingText;
    const char16_t* fields[6];
  };
  const Person people[2] = {
      {10743, u"Contact 1", {contact.C1NAME, contact.C1TITLE, contact.C1PHONE, contact.C1FAX, contact.C1EMAIL, contact.C1COMMENT}},
      {10744, u"Contact 2", {contact.C2NAME, contact.C2TITLE, contact.C2PHONE, contact.C2FAX, contact.C2EMAIL, contact.C2COMMENT}}};
  for (const Person& person : people) {
    QString values[6];
    bool any = false;
    for (int i = 0; i < 6; ++i) {
      // Trimmed before the test, so a person with nothing but spaces counts as empty.
      values[i] = Trimmed(QString::fromUtf16(person.fields[i]));
      any = any || !values[i].isEmpty();
    }
    if (!any && !rows.u()) continue;
    // The heading has an empty label and stands in the value column, above the rows of that
    // person.
    report.WriteFieldRow(0, QString(), ::Text(person.heading, person.headingText));
    // Always written once the person is shown, so a person with only a telephone number still gets
    // a name row, left empty.
    rows.Always(10306, u"Name", values[0]);
    rows.Optional(10381, u"Title", values[1]);
    rows.Optional(10376, u"Telephone", values[2]);
    rows.Optional(10377, u"Fax", values[3]);
    rows.Optional(10378, u"Email", values[4]);
    rows.Optional(10336, u"Comment", values[5]);
  }
  CloseBlock(report);
}

// Writes one item of the medical inventory. The medication is read first because its name is
// needed for the divider as well as for a row.
void WriteMedInventoryFieldBlock(ReportWriter& report, const MedInventoryRecord& item) {
  BlockRows rows(report);
  const MedicationRecord& medication = report.Read(item.AFID_MEDNAME, ReadMedication);
  // Name and key are put into locals, so the later rows do not depend on the record reference
  // while the writer reads other records.
  const QString medicationName = Field(medication.NAME);
  const RecordId medicationKey = medication.AFID_MED;
  report.WriteInventoryItemDivider(item, medicationName);
  report.WriteLine(QStringLiteral("<table cellspacing=2>"));
  // The item has no name, so its key serves as the value; asking for the key again would show it
  // twice.
  rows.Anchor(10393, u"ID", QString::number(item.AFID_MIN), u"MIN", item.AFID_MIN, false);
  report.WriteFieldRow(11549, QStringLiteral("Medication Name"), medicationName, u"MED", medicationKey);
  rows.Always(10135, u"Depleted", YesNo(item.FLAGS & 0x1));
  rows.Optional(10358, u"Lot Number", Field(item.LOT));
  rows.Optional(10629, u"Purchased", report.FieldDate(item.DATE).left(255));
  rows.Contact(10350, u"Source of Medication", item.AFID_SM, item.AFID_SM || rows.u());
  rows.Optional(11628, u"Cost", Field(item.COST));
  rows.Optional(10630, u"Expiration", report.FieldDate(item.DATE2).left(255));
  // Joins an amount with the name of its unit, for example "5 ml". The unit is read and marked
  // here, so neither happens for an amount whose row is left out.
  const auto amountWithUnit = [&](const char16_t* amount, RecordId unit) {
    const ListEntryRecord& entry = report.Read(unit, ReadListEntry);
    report.Mark(ReportCacheKind::ListEntries, entry.AFID_LST);
    return QStringLiteral("%1 %2").arg(Trimmed(QString::fromUtf16(amount)), Field(entry.NAME));
  };
  // Tests the raw column, not the trimmed text, and the unit alone does not bring up the row. The
  // remaining amount has its own unit key and follows the same rule.
  if (item.QUANTITY[0] || rows.u())
    rows.Always(10781, u"Quantity", amountWithUnit(item.QUANTITY, item.Q_AFID_UNITS));
  if (item.REMAINING[0] || rows.u())
    rows.Always(11574, u"Remaining", amountWithUnit(item.REMAINING, item.R_AFID_UNITS));
  rows.ListEntry(11551, u"Route of Administration", item.AFID_ROUTE, item.AFID_ROUTE || rows.u());
  rows.ListEntry(11552, u"Form of Medication", item.AFID_FORM, item.AFID_FORM || rows.u());
  rows.ListEntry(11553, u"Delivery Method", item.AFID_DM, item.AFID_DM || rows.u());
  rows.Optional(10336, u"Comment", Field(item.COMMENT));
  CloseBlock(report);
}

// All fields are plain texts of the medication itself, so nothing else has to be looked up.
void WriteMedicationFieldBlock(ReportWriter& report, const MedicationRecord& medication) {
  BlockRows rows(report);
  report.WriteMedicationDivider(medication);
  report.WriteLine(QStringLiteral("<table cellspacing=2>"));
  rows.Anchor(10366, u"Brand Name", Field(medication.NAME), u"MED", medication.AFID_MED, rows.k());
  rows.Optional(10367, u"Generic Name", Field(medication.GENERIC));
  rows.Optional(10308, u"Description", Field(medication.DESCRIPTION));
  rows.Optional(10368, u"Manufacturer", Field(medication.MANUFACTURER));
  rows.Optional(10369, u"Warnings", Field(medication.WARNINGS));
  rows.Optional(10370, u"Dosages", Field(medication.DOSAGES));
  rows.Optional(10336, u"Comment", Field(medication.COMMENT));
  CloseBlock(report);
}

// Describes an event type by listing the names of the fields its events offer, not their values.
// The lists mirror WriteEventFieldBlock: an entry with `true` is a field that is shown there
// without a flag test, the others repeat the flag tested there. A change to a condition in one
// place needs the same change in the other.
void WriteEventTypeFieldBlock(ReportWriter& report, const EventTypeRecord& type) {
  BlockRows rows(report);
  const int32_t f = type.FLAGS;
  OpenBlock(report, Field(type.NAME), kBottomRule);
  rows.Anchor(10306, u"Name", Field(type.NAME), u"ETY", type.AFID_ETY, rows.k());
  rows.Always(10338, u"Class. Category", EventClassificationGroupText(type.TYPE));
  rows.Always(10340, u"Classification", EventClassificationText(type.TYPE));
  // Keeps the names whose flag is on, in the given order, and joins them as in "Date, Location,
  // Comment", cut to 1023 characters.
  const auto join = [](std::initializer_list<std::pair<bool, QString>> names) {
    QStringList shown;
    for (const auto& [on, name] : names)
      if (on) shown += name;
    return shown.join(QStringLiteral(", ")).left(1023);
  };
  // Can be written unconditionally: date, location and comment are in every list, so it is never
  // empty.
  rows.Always(10342, u"General",
              join({{true, ::Text(10317, u"Date")},
                    {bool(f & kEventEndDate), ::Text(10335, u"End Date")},
                    {true, ::Text(10307, u"Location")},
                    {bool(f & kEventReason), ::Text(10329, u"Reason")},
                    {true, ::Text(10336, u"Comment")}}));
  // The list has a single optional entry, so without the weight flag it is empty and the row is
  // dropped, even when unpopulated fields are asked for.
  const QString characteristics = join({{bool(f & kEventWeight), ::Text(10785, u"Weight")}});
  if (!characteristics.isEmpty()) rows.Always(10461, u"Characteristics", characteristics);
  rows.Always(10348, u"Medication",
              join({{bool(f & kEventMedication), ::Text(11549, u"Medication Name")},
                    {true, ::Text(11551, u"Route of Administration")},
                    {true, ::Text(11552, u"Form of Medication")},
                    {true, ::Text(11553, u"Delivery Method")},
                    {bool(f & kEventDeliveryLocation), ::Text(11554, u"Delivery Location")},
                    {bool(f & kEventDosage), ::Text(11555, u"Dosage")},
                    {true, ::Text(10358, u"Lot Number")},
                    {bool(f & kEventCostPerTreatment), ::Text(10359, u"Cost per Treatment")},
                    {bool(f & kEventNextPlanned), ::Text(10361, u"Next Planned Procedure")},
                    {true, ::Text(10350, u"Source of Medication")},
                    {bool(f & kEventAdministeredBy), ::Text(10360, u"Administered by")}}));
  const QString treatment = join({{bool(f & kEventSymptoms), ::Text(10362, u"Symptoms")},
                                  {bool(f & kEventDiagnosis), ::Text(10363, u"Diagnosis")},
                                  {bool(f & kEventTreatment), ::Text(10364, u"Treatment")}});
  // All three entries depend on flags, so the row disappears when none of them is on.
  if (!treatment.isEmpty()) rows.Always(10364, u"Treatment", treatment);
  const QString defaultLocation = Field(report.Read(type.AFID_LOC, ReadLocation).NAME);
  if (!defaultLocation.isEmpty() || rows.u())
    report.WriteFieldRow(0, DefaultLabel(10307, u"Location"), defaultLocation);
  // The same default rows as in an event's block, built by the same helpers so that the wording
  // matches.
  if ((f & kEventTodaysDate) || rows.u()) report.WriteFieldRow(0, DefaultLabel(10317, u"Date"), DefaultDateText(f));
  rows.Always(10418, u"Shared Event", YesNo(f & kEventShared));
  CloseBlock(report);
}
