/*
 * Writes the field-by-field blocks of a report: a label and value row for each filled field of an
 * animal, event, characteristics record, contact, inventory item, medication or event type. Each
 * block function builds a BlockRows, which holds the two options that change rows throughout: U
 * writes empty fields too, and K adds record keys to names. Records that a block refers to are
 * read through the ReportWriter and, for the cached reference tables, marked as used, so that the
 * lists at the report's end include them. Blocks other than the animal's also open and close their
 * own table, so those steps have to stay paired.
 */
#include "db/reports/ReportFieldBlocks.h"

#include "db/animals/AnimalLists.h"
#include "db/reference/ContactLinks.h"
#include "db/events/EventTypes.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/DimensionValue.h"
#include "core/quantities/QuantityText.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

#include <array>
#include <vector>

namespace {

constexpr int kLinkListCapacity = 1001;
constexpr int kValueCapacity = 256;

QString Yes() { return Text(kTextYes); }
QString No() { return Text(kTextNo); }
QString YesNo(bool yes) { return yes ? Yes() : No(); }

// Name "Bella" with key 12 gives "Bella [12]" when keys are wanted, else just "Bella".
QString NameWithKey(const QString& name, RecordId key, bool withKey) {
  return withKey ? QStringLiteral("%1 [%2]").arg(name, QString::number(key)) : name;
}

QString Trimmed(const QString& text) { return TrimmedText(u'B', text); }
template <size_t N>
QString Field(const char16_t (&field)[N]) {
  return Trimmed(FieldText(field));
}

// The number passes through as unsigned, the form FormatQuantityText takes. Whether an Optional
// weight row appears depends on the text that comes back, not on the number.
QString WeightText(int32_t weight) {
  char16_t text[kValueCapacity] = {};
  FormatQuantityText(static_cast<uint32_t>(weight), text, kValueCapacity, 1);
  return QString::fromUtf16(text);
}

// A stored decimal amount (a dose, a cost, a quantity) as the screen shows it.
template <size_t N>
QString Amount(const char16_t (&field)[N]) {
  // The stored text is trimmed before it is formatted, and callers test the formatted result for
  // emptiness.
  return AmountFieldText(Field(field));
}

QString DimensionText(int32_t value) {
  char16_t text[kValueCapacity] = {};
  FormatDimensionValue(static_cast<uint32_t>(value), text, kValueCapacity);
  return QString::fromUtf16(text);
}

// Sets the event type's defaults apart from the event's own rows of the same label, by adding the
// word for default in brackets.
QString DefaultLabel(TextId label) {
  return QStringLiteral("%1 (%2)").arg(Text(label), Text(kTextDefault)).left(255);
}

// The time flag counts only together with the today's date flag; alone it gives an empty text.
QString DefaultDateText(int32_t flags) {
  if (!(flags & kEventTodaysDate)) return {};
  QString text = Text(kTextTodaysDate);
  if (flags & kEventTime) text += u' ' + Text(kTextAnd) + u' ' + Text(kTextTime);
  return text;
}

// The rows every block writes the same way.
class BlockRows {
 public:
  explicit BlockRows(ReportWriter& report)
      : report_(report), u_(report.options().UnpopulatedFields != 0), k_(report.options().Rin != 0) {}

  bool u() const { return u_; }
  bool k() const { return k_; }

  // A text row written when the value is not empty, or always with U.
  void Optional(TextId label, const QString& value, bool large = false) {
    if (!value.isEmpty() || u_)
      report_.WriteFieldRow(label.number, QStringView(label.text), value, u"", 0, false, large);
  }
  // Writes the label even for an empty value. Callers use it when the row is fixed or when they
  // have already decided that it is shown.
  void Always(TextId label, const QString& value) {
    report_.WriteFieldRow(label.number, QStringView(label.text), value);
  }
  // The record's own name as the anchor of its row.
  void Anchor(TextId label, const QString& value, const char16_t* prefix, RecordId key, bool withKey) {
    // The prefix and key must be those that link rows elsewhere use: Contact links with CON and
    // the contact's key, and WriteContactFieldBlock anchors with the same pair.
    report_.WriteFieldRow(label.number, QStringView(label.text), value, prefix, key, true, true, withKey);
  }
  // A referenced lookup-list entry, written when set or with U (or when `forced`).
  void ListEntry(TextId label, RecordId key, bool written) {
    // The caller decides, because the condition differs by row: some also ask the event type's
    // flags, others whether an inventory item is involved.
    if (!written) return;
    const ListEntryRecord& entry = report_.Read(key, ReadListEntry);
    // The key is taken from the record that was read, not from the one asked for, so the mark and
    // the link follow what was found.
    const RecordId found = entry.AFID_LST;
    report_.Mark(ReportCacheKind::ListEntries, found);
    // The link prefix is given only when the report has the Lists option; without it the name
    // stands as plain text.
    report_.WriteFieldRow(label.number, QStringView(label.text), Field(entry.NAME),
                          report_.options().Lists ? u"LST" : u"", found);
  }
  // A referenced contact with its key, written when `written`.
  void Contact(TextId label, RecordId key, bool written) {
    if (!written) return;
    const ContactRecord& contact = report_.Read(key, ReadContact);
    const RecordId found = contact.AFID_CON;
    report_.Mark(ReportCacheKind::Contacts, found);
    // A contact record with key 0 gives an empty value, so no "[0]" is added to a blank name when
    // keys are shown.
    report_.WriteFieldRow(label.number, QStringView(label.text), found ? NameWithKey(Field(contact.NAME), found, k_) : QString(),
                          report_.options().Contacts ? u"CON" : u"", found);
  }

 private:
  ReportWriter& report_;
  bool u_;
  bool k_;
};

// Leaves a div and a table open, which CloseBlock ends in the reverse order. The divider passed in
// must therefore be one opening div, as kTopRule and kBottomRule are.
void OpenBlock(ReportWriter& report, const QString& comment, const QString& divider) {
  report.WriteLines({QStringLiteral("<!-- %1 -->").arg(ReportText(comment)), divider, QStringLiteral("&nbsp;"),
                     QStringLiteral("<table cellspacing=2>")});
}

// Also ends the contact, inventory and medication blocks, which write their own divider and table
// tag instead of calling OpenBlock.
void CloseBlock(ReportWriter& report) {
  report.WriteLines({QStringLiteral("</table>"), QStringLiteral("&nbsp;"), QStringLiteral("</div>")});
}

const QString kTopRule = QStringLiteral("<div style='border-top:solid windowtext 1.5pt'>");
const QString kBottomRule = QStringLiteral("<div style='border-bottom:solid windowtext 1.5pt'>");

// The dam or sire shown in an animal's block, and the animal its link goes to.
struct Parent {
  QString value;
  RecordId key = 0;
};

// A parent set directly on the animal wins. Otherwise the breeding result the animal came from is
// followed, and the name gets the pedigree word in brackets to show that it was derived.
Parent ParentOf(ReportWriter& report, const AnimalRecord& animal, bool dam, bool withKey) {
  const RecordId direct = dam ? animal.AFID_MOTHER : animal.AFID_FATHER;
  Parent parent;
  if (direct) {
    const AnimalRecord& found = report.Read(direct, ReadAnimal);
    parent.key = found.AFID_ANI;
    if (parent.key) parent.value = NameWithKey(Field(found.NAME), parent.key, withKey);
    // Returns even when the direct parent was not found: a set but unresolved link leaves the
    // value empty and does not fall back to the breeding result.
    return parent;
  }
  if (!animal.AFID_BRX) return parent;
  const BreedingXrefRecord& result = report.Read(animal.AFID_BRX, ReadBreedingXref);
  // The breeding result names the dam itself; the sire is one step further, on the breeding it
  // belongs to.
  RecordId through = result.AFID_ANI;
  if (!dam) through = report.Read(result.AFID_BRD, ReadBreeding).AFID_SIRE;
  const AnimalRecord& found = report.Read(through, ReadAnimal);
  parent.key = found.AFID_ANI;
  if (parent.key)
    parent.value = QStringLiteral("%1 (%2)").arg(NameWithKey(Field(found.NAME), parent.key, withKey),
                                                 Text(kTextPedigree));
  return parent;
}

}  // namespace

// 1 is male, 2 female, anything else unknown. The fixed flag adds a word that follows the gender,
// so an unknown gender gets the general one.
QString ReportGenderText(int16_t gender, int32_t flags) {
  QString text = gender == 1 ? Text(kTextMale) : gender == 2 ? Text(kTextFemale) : Text(kTextUnknown);
  if (flags & kAnimalFixed) {
    const QString fixed = gender == 1 ? Text(kTextNeutered) : gender == 2 ? Text(kTextSpayed)
                                                                               : Text(kTextFixed);
    text += QStringLiteral(" (%1)").arg(fixed);
  }
  return text;
}

// Three numbers are packed into one, three decimal digits each for average and maximum with the
// minimum above them. 28030032 gives "28/30/32", 30000 holds just an average and gives "30", and 0
// gives an empty text.
QString ReportTripleText(int32_t triple) {
  const uint32_t value = static_cast<uint32_t>(triple);
  const uint32_t minimum = value / 1000000;
  const uint32_t average = value / 1000 % 1000;
  const uint32_t maximum = value % 1000;
  // Once a minimum or maximum is present all three are shown, zeros included: 28000032 becomes
  // "28/0/32".
  if (minimum || maximum) return QStringLiteral("%1/%2/%3").arg(minimum).arg(average).arg(maximum);
  if (average) return QString::number(average);
  return {};
}

// Writes rows only and neither opens nor closes a table, so the caller must have one open around
// it.
void WriteAnimalFieldBlock(ReportWriter& report, const AnimalRecord& animal) {
  const ReportOptions& options = report.options();
  BlockRows rows(report);
  // Held as a copy because its gestation, heat and label fields are still needed after other
  // records have been read.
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
  rows.Always(kTextGender, ReportGenderText(animal.GENDER, animal.FLAGS));
  // Gestation and heat rows are for females that are not fixed. Each also needs the species to
  // have a figure of its own, and U does not override either condition.
  const bool breedingFemale = animal.GENDER == 2 && !(animal.FLAGS & kAnimalFixed);
  if (breedingFemale && species.GESTATION && (animal.GESTATION || rows.u()))
    rows.Always(kTextGestation, ReportTripleText(animal.GESTATION));
  if (breedingFemale && species.HEAT && (animal.HEAT || rows.u()))
    rows.Always(kTextHeatCycle, ReportTripleText(animal.HEAT));
  rows.Always(kTextActive, YesNo(animal.FLAGS & kAnimalActive));
  rows.Optional(kTextUserRef, Field(animal.USERREF));
  // The species may have its own words for dam and sire. A blank one falls back to the standard
  // label with its text number; an own label is passed with number 0.
  const std::array<std::pair<QString, bool>, 2> parents = {
      std::pair{Field(species.DAM_LABEL), true}, std::pair{Field(species.SIRE_LABEL), false}};
  for (const auto& [ownLabel, dam] : parents) {
    const Parent parent = ParentOf(report, animal, dam, rows.k());
    if (parent.value.isEmpty() && !rows.u()) continue;
    if (!ownLabel.isEmpty())
      report.WriteFieldRow(0, ownLabel, parent.value, u"ANI", parent.key);
    else {
      const TextId label = dam ? kTextDam : kTextSire;
      report.WriteFieldRow(label.number, QStringView(label.text), parent.value, u"ANI", parent.key);
    }
  }
  report.WriteContactLinkRows(animal.AFID_ANI, kLinkAnimal, kContactOwner, 10716, QStringLiteral("Owner"),
                              options.Contacts, rows.k());
  report.WriteContactLinkRows(animal.AFID_ANI, kLinkAnimal, kContactBreeder, 10717, QStringLiteral("Breeder"),
                              options.Contacts, rows.k());
  report.WriteFieldRowMarkup(10001, QStringLiteral("Categories"),
                             report.BuildCategoryLinks(animal.AFID_ANI, kLinkListCapacity, options.Categories));

  std::vector<AltNameRecord> names;
  // A failed read is reported and the block goes on, so the rows after it are still written. The
  // identifiers below are handled alike.
  if (!ReadAnimalAltNames(report.database(), animal.AFID_ANI, &names))
    report.DbFailed(__LINE__);
  for (const AltNameRecord& name : names)
    report.WriteFieldRow(0, Field(report.Read(name.AFID_NMT, ReadNameType).NAME), Field(name.NMVVALUE));
  std::vector<IdentifierRecord> identifiers;
  if (!ReadAnimalIdentifiers(report.database(), animal.AFID_ANI, &identifiers))
    report.DbFailed(__LINE__);
  for (const IdentifierRecord& id : identifiers) {
    QString value = Field(id.IDVVALUE);
    const QString comment = Field(id.COMMENT);
    if (!comment.isEmpty()) value += QStringLiteral(" (%1)").arg(comment);
    // Cut after the comment has been added, so a very long value loses its comment first.
    report.WriteFieldRow(0, Field(report.Read(id.AFID_IDT, ReadIdType).NAME), value.left(512));
  }
}

// Which rows appear depends on three things: the flags of the event's type, whether the field is
// filled, and the U option. A row guarded by a flag stays out when the type lacks it, even with U.
// The animal's key is needed only for the shared event links at the end.
void WriteEventFieldBlock(ReportWriter& report, const EventRecord& event, RecordId animal) {
  const ReportOptions& options = report.options();
  BlockRows rows(report);
  // A copy, since its flags, second party label and default location are used right down to the
  // end of the block, after many other reads.
  const EventTypeRecord type = report.Read(event.AFID_ETY, ReadEventType);
  report.Mark(ReportCacheKind::EventTypes, type.AFID_ETY);
  const int32_t f = type.FLAGS;
  const bool medication = f & kEventMedication;
  // For an event that draws on an inventory item, U does not force empty form, lot number and
  // source rows. Filled values are still shown in both cases.
  const bool noInventory = event.AFID_MIN == 0 || !medication;

  OpenBlock(report, Field(type.NAME), kTopRule);
  report.WriteFieldRow(10316, QStringLiteral("Type"), Field(type.NAME), options.EventTypes ? u"ETY" : u"",
                       type.AFID_ETY, false, true);
  rows.Optional(kTextDate, report.FieldDate(event.DATE));
  if (f & kEventEndDate) rows.Optional(kTextEndDate, report.FieldDate(event.DATE2));
  if (event.AFID_LOC || rows.u()) {
    const LocationRecord& location = report.Read(event.AFID_LOC, ReadLocation);
    report.Mark(ReportCacheKind::Locations, location.AFID_LOC);
    report.WriteFieldRow(10307, QStringLiteral("Location"), Field(location.NAME), options.Locations ? u"LOC" : u"",
                         location.AFID_LOC);
  }
  if (f & kEventReason) rows.Optional(kTextReason, Field(event.REASON));
  rows.Optional(kTextComment, Field(event.COMMENT));
  if (f & kEventSecondParty) {
    const QString party = Field(type.PARTY2);
    // The type's own name for the second party replaces the standard label; text number 0 goes
    // with it, since the standard number belongs to the standard words.
    report.WriteContactLinkRows(event.AFID_EVT, kLinkEvent, kContactSecondParty, party.isEmpty() ? 10755 : 0,
                                party.isEmpty() ? QStringLiteral("2nd Party") : party, options.Contacts, rows.k());
  }
  if (f & kEventWeight) rows.Optional(kTextWeight, WeightText(event.WEIGHT));
  if (medication && event.AFID_MIN) {
    report.Mark(ReportCacheKind::MedInventory, event.AFID_MIN);
    rows.Always(kTextMedicalInventory, Yes());
  }
  // The medication flag comes first: without it neither a stored medication nor U brings up the
  // name row.
  if (medication && (event.AFID_MEDNAME || event.AFID_MIN || rows.u())) {
    RecordId medicationKey = event.AFID_MEDNAME;
    RecordId item = 0;
    // An inventory item decides the medication, overriding the one stored on the event. Both keys
    // are copied out before the medication is read.
    if (event.AFID_MIN) {
      const MedInventoryRecord& inventory = report.Read(event.AFID_MIN, ReadMedInventory);
      item = inventory.AFID_MIN;
      medicationKey = inventory.AFID_MEDNAME;
    }
    const MedicationRecord& found = report.Read(medicationKey, ReadMedication);
    report.Mark(ReportCacheKind::Medications, found.AFID_MED);
    const bool link = options.Medications != 0;
    // The name shown is the medication's either way, but the link differs: to the inventory item
    // when there is one, else to the medication.
    if (event.AFID_MIN)
      report.WriteFieldRow(11549, QStringLiteral("Medication Name"), Field(found.NAME), link ? u"MIN" : u"", item);
    else
      report.WriteFieldRow(11549, QStringLiteral("Medication Name"), Field(found.NAME), link ? u"MED" : u"",
                           found.AFID_MED);
  }
  // Route, form and delivery method do not ask the type's flags, whereas the delivery location
  // does.
  rows.ListEntry(kTextRouteOfAdministration, event.AFID_ROUTE, event.AFID_ROUTE || rows.u());
  rows.ListEntry(kTextFormOfMedication, event.AFID_FORM, event.AFID_FORM || (rows.u() && noInventory));
  rows.ListEntry(kTextDeliveryMethod, event.AFID_DM, event.AFID_DM || rows.u());
  rows.ListEntry(kTextDeliveryLocation, event.AFID_DL, (f & kEventDeliveryLocation) && (event.AFID_DL || rows.u()));
  const QString dose = Amount(event.DOSE);
  // Dose, units and frequency stand or fall together on the dose. Once it is shown, units and
  // frequency are written even when blank, and a filled frequency without a dose is left out
  // unless U is set.
  if ((f & kEventDosage) && (!dose.isEmpty() || rows.u())) {
    rows.Always(kTextDose, dose);
    rows.ListEntry(kTextUnits, event.AFID_UNITS, true);
    rows.Always(kTextFrequencyDuration, Field(event.FREQDUR));
  }
  const QString lot = Field(event.LOT);
  if (!lot.isEmpty() || (rows.u() && noInventory)) rows.Always(kTextLotNumber, lot);
  const QString cost = Amount(event.CPT);
  // The per animal answer only makes sense beside a cost, so it is written under the same
  // condition. Type 1 means per animal.
  if ((f & kEventCostPerTreatment) && (!cost.isEmpty() || rows.u())) {
    rows.Always(kTextCostPerTreatment, cost);
    rows.Always(kTextPerAnimal, YesNo(event.CPTTYPE == 1));
  }
  if (f & kEventNextPlanned) rows.Optional(kTextNextPlannedProcedure, report.FieldDate(event.NEXTPLANNED));
  rows.Contact(kTextSourceOfMedication, event.AFID_SM, event.AFID_SM || (rows.u() && noInventory));
  rows.Contact(kTextAdministeredBy, event.AFID_AB, (f & kEventAdministeredBy) && (event.AFID_AB || rows.u()));
  if (f & kEventSymptoms) rows.Optional(kTextSymptoms, Field(event.SYMPTOMS));
  if (f & kEventDiagnosis) rows.Optional(kTextDiagnosis, Field(event.DIAGNOSIS));
  if (f & kEventTreatment) rows.Optional(kTextTreatment, Field(event.TREATMENT));
  // This and the date row below show what the event's type prescribes as defaults, not what the
  // event itself holds.
  const QString defaultLocation = Field(report.Read(type.AFID_LOC, ReadLocation).NAME);
  if (!defaultLocation.isEmpty() || rows.u())
    report.WriteFieldRow(0, DefaultLabel(kTextLocation), defaultLocation);
  // With U the row is written even if the type has no default date, and its value is then empty.
  if ((f & kEventTodaysDate) || rows.u()) report.WriteFieldRow(0, DefaultLabel(kTextDate), DefaultDateText(f));
  if (f & kEventShared) {
    // The links come back as ready markup, hence WriteFieldRowMarkup here rather than
    // WriteFieldRow.
    const QString shared = report.BuildSharedEventLinks(event.AFID_EVT, animal, kLinkListCapacity, rows.k());
    if (!shared.isEmpty() || rows.u()) report.WriteFieldRowMarkup(10418, QStringLiteral("Shared Event"), shared);
  }
  CloseBlock(report);
}

// Shows one set of measurements. The four dimensions have no fixed meaning: each stores the key of
// a list entry that names it, next to its value.
void WriteCharacteristicsFieldBlock(ReportWriter& report, const CharacteristicRecord& record) {
  BlockRows rows(report);
  OpenBlock(report, ::Text(kTextCharacteristicsTable).left(255), kTopRule);
  rows.Optional(kTextDate, report.FieldDate(record.DATE), true);
  rows.Optional(kTextComment, Field(record.COMMENT));
  rows.Optional(kTextWeight, WeightText(record.WEIGHT));
  const std::array<std::pair<int32_t, int32_t>, 4> dimensions = {
      std::pair{record.AFID_DIM1, record.DIMENSION1}, std::pair{record.AFID_DIM2, record.DIMENSION2},
      std::pair{record.AFID_DIM3, record.DIMENSION3}, std::pair{record.AFID_DIM4, record.DIMENSION4}};
  static const char16_t* const kDimensionLabels[] = {u"Dimension 1", u"Dimension 2", u"Dimension 3", u"Dimension 4"};
  for (size_t i = 0; i < dimensions.size(); ++i) {
    const auto [typeKey, value] = dimensions[i];
    if (!typeKey) {
      // A dimension without a type has no name of its own, so U gives it a numbered standard
      // label: i = 2 writes text number 10835, "Dimension 3".
      if (rows.u()) rows.Always({10833 + static_cast<int>(i), kDimensionLabels[i]}, QString());
      continue;
    }
    report.Mark(ReportCacheKind::ListEntries, typeKey);
    const QString text = DimensionText(value);
    // Only the third dimension leaves out an empty value; the others always show.
    if (i == 2 && text.isEmpty() && !rows.u()) continue;
    report.WriteFieldRow(0, Field(report.Read(typeKey, ReadListEntry).NAME), text);
  }
  rows.Optional(kTextColor, Field(record.COLOR));
  rows.Optional(kTextEyeColor, Field(record.EYE));
  rows.Optional(kTextCoat, Field(record.COAT));
  rows.Optional(kTextFiber, Field(record.FIBER));
  CloseBlock(report);
}

// The divider is written by the report writer, so the table tag follows here by hand and OpenBlock
// is not used. CloseBlock still ends the block.
void WriteContactFieldBlock(ReportWriter& report, const ContactRecord& contact) {
  BlockRows rows(report);
  report.WriteContactDivider(contact);
  report.WriteLine(QStringLiteral("<table cellspacing=2>"));
  rows.Anchor(kTextName, Field(contact.NAME), u"CON", contact.AFID_CON, rows.k());
  rows.Optional(kTextAddressLine1, Field(contact.ADDRESS1));
  rows.Optional(kTextAddressLine2, Field(contact.ADDRESS2));
  rows.Optional(kTextCity, Field(contact.CITY));
  rows.Optional(kTextState, Field(contact.STATE));
  rows.Optional(kTextPostal, Field(contact.POSTAL));
  rows.Optional(kTextCountry, Field(contact.COUNTRY));
  rows.Optional(kTextTelephone, Field(contact.PHONE));
  rows.Optional(kTextFax, Field(contact.FAX));
  rows.Optional(kTextEmail, Field(contact.EMAIL));
  rows.Optional(kTextInternet, Field(contact.URL));
  rows.Optional(kTextNote, Field(contact.CONNOTE));
  struct Person {
    TextId heading;
    const char16_t* fields[6];
  };
  // The order of the six fields is fixed as name, title, telephone, fax, email, comment, because
  // the rows below pick them by index.
  const Person people[2] = {
      {kTextContact1, {contact.C1NAME, contact.C1TITLE, contact.C1PHONE, contact.C1FAX, contact.C1EMAIL, contact.C1COMMENT}},
      {kTextContact2, {contact.C2NAME, contact.C2TITLE, contact.C2PHONE, contact.C2FAX, contact.C2EMAIL, contact.C2COMMENT}}};
  for (const Person& person : people) {
    QString values[6];
    bool any = false;
    for (int i = 0; i < 6; ++i) {
      values[i] = Trimmed(QString::fromUtf16(person.fields[i]));
      any = any || !values[i].isEmpty();
    }
    // A person with all six fields blank is skipped, heading included, unless U is set. Any single
    // filled field brings up the heading and the name row, even if the name is blank.
    if (!any && !rows.u()) continue;
    report.WriteFieldRow(0, QString(), ::Text(person.heading));
    rows.Always(kTextName, values[0]);
    rows.Optional(kTextTitle, values[1]);
    rows.Optional(kTextTelephone, values[2]);
    rows.Optional(kTextFax, values[3]);
    rows.Optional(kTextEmail, values[4]);
    rows.Optional(kTextComment, values[5]);
  }
  CloseBlock(report);
}

// Describes one stock item. The medication comes first because the divider needs its name, and its
// name and key are copied out before the later reads.
void WriteMedInventoryFieldBlock(ReportWriter& report, const MedInventoryRecord& item) {
  BlockRows rows(report);
  const MedicationRecord& medication = report.Read(item.AFID_MEDNAME, ReadMedication);
  const QString medicationName = Field(medication.NAME);
  const RecordId medicationKey = medication.AFID_MED;
  report.WriteInventoryItemDivider(item, medicationName);
  report.WriteLine(QStringLiteral("<table cellspacing=2>"));
  // The item has no name, so its key is both the value shown and the anchor. Adding the key again
  // in brackets would repeat it, hence false whatever the K option says.
  rows.Anchor(kTextID, QString::number(item.AFID_MIN), u"MIN", item.AFID_MIN, false);
  report.WriteFieldRow(11549, QStringLiteral("Medication Name"), medicationName, u"MED", medicationKey);
  // The lowest bit of FLAGS means depleted.
  rows.Always(kTextDepleted, YesNo(item.FLAGS & 0x1));
  rows.Optional(kTextLotNumber, Field(item.LOT));
  rows.Optional(kTextPurchased, report.FieldDate(item.DATE).left(255));
  rows.Contact(kTextSourceOfMedication, item.AFID_SM, item.AFID_SM || rows.u());
  rows.Optional(kTextCost, Amount(item.COST));
  rows.Optional(kTextExpiration, report.FieldDate(item.DATE2).left(255));
  // Joins an amount with its unit's name and marks the unit as used, so the lists at the end
  // include it.
  const auto amountWithUnit = [&](const QString& amount, RecordId unit) {
    const ListEntryRecord& entry = report.Read(unit, ReadListEntry);
    report.Mark(ReportCacheKind::ListEntries, entry.AFID_LST);
    return QStringLiteral("%1 %2").arg(amount, Field(entry.NAME));
  };
  // Tests the stored field because the joined text holds at least the space between amount and
  // unit. Optional would find it filled every time and write a row for an item with no quantity.
  if (item.QUANTITY[0] || rows.u())
    rows.Always(kTextQuantity, amountWithUnit(Amount(item.QUANTITY), item.Q_AFID_UNITS));
  if (item.REMAINING[0] || rows.u())
    rows.Always(kTextRemaining, amountWithUnit(Amount(item.REMAINING), item.R_AFID_UNITS));
  rows.ListEntry(kTextRouteOfAdministration, item.AFID_ROUTE, item.AFID_ROUTE || rows.u());
  rows.ListEntry(kTextFormOfMedication, item.AFID_FORM, item.AFID_FORM || rows.u());
  rows.ListEntry(kTextDeliveryMethod, item.AFID_DM, item.AFID_DM || rows.u());
  rows.Optional(kTextComment, Field(item.COMMENT));
  CloseBlock(report);
}

// The anchor row carries the MED prefix and the medication's key, which is where the medication
// links of events and inventory items lead.
void WriteMedicationFieldBlock(ReportWriter& report, const MedicationRecord& medication) {
  BlockRows rows(report);
  report.WriteMedicationDivider(medication);
  report.WriteLine(QStringLiteral("<table cellspacing=2>"));
  rows.Anchor(kTextBrandName, Field(medication.NAME), u"MED", medication.AFID_MED, rows.k());
  rows.Optional(kTextGenericName, Field(medication.GENERIC));
  rows.Optional(kTextDescription, Field(medication.DESCRIPTION));
  rows.Optional(kTextManufacturer, Field(medication.MANUFACTURER));
  rows.Optional(kTextWarnings, Field(medication.WARNINGS));
  rows.Optional(kTextDosages, Field(medication.DOSAGES));
  rows.Optional(kTextComment, Field(medication.COMMENT));
  CloseBlock(report);
}

// Describes which fields an event of this type offers, by listing their names in groups. The same
// flags steer WriteEventFieldBlock, so a flag added or changed there needs its entry here.
void WriteEventTypeFieldBlock(ReportWriter& report, const EventTypeRecord& type) {
  BlockRows rows(report);
  const int32_t f = type.FLAGS;
  OpenBlock(report, Field(type.NAME), kBottomRule);
  rows.Anchor(kTextName, Field(type.NAME), u"ETY", type.AFID_ETY, rows.k());
  rows.Always(kTextClassCategory, EventClassificationGroupText(type.TYPE));
  rows.Always(kTextClassification, EventClassificationText(type.TYPE));
  // Keeps the names whose condition holds, in the order given. In the general group below, a type
  // with only the end date flag lists date, end date, location and comment.
  const auto join = [](std::initializer_list<std::pair<bool, QString>> names) {
    QStringList shown;
    for (const auto& [on, name] : names)
      if (on) shown += name;
    return shown.join(QStringLiteral(", ")).left(1023);
  };
  rows.Always(kTextGeneral,
              join({{true, ::Text(kTextDate)},
                    {bool(f & kEventEndDate), ::Text(kTextEndDate)},
                    {true, ::Text(kTextLocation)},
                    {bool(f & kEventReason), ::Text(kTextReason)},
                    {true, ::Text(kTextComment)}}));
  const QString characteristics = join({{bool(f & kEventWeight), ::Text(kTextWeight)}});
  if (!characteristics.isEmpty()) rows.Always(kTextCharacteristics, characteristics);
  // The entries marked true are fields that WriteEventFieldBlock writes without asking a flag, so
  // the group is not empty even for a type without the medication flag.
  rows.Always(kTextMedication,
              join({{bool(f & kEventMedication), ::Text(kTextMedicationName)},
                    {true, ::Text(kTextRouteOfAdministration)},
                    {true, ::Text(kTextFormOfMedication)},
                    {true, ::Text(kTextDeliveryMethod)},
                    {bool(f & kEventDeliveryLocation), ::Text(kTextDeliveryLocation)},
                    {bool(f & kEventDosage), ::Text(kTextDosage)},
                    {true, ::Text(kTextLotNumber)},
                    {bool(f & kEventCostPerTreatment), ::Text(kTextCostPerTreatment)},
                    {bool(f & kEventNextPlanned), ::Text(kTextNextPlannedProcedure)},
                    {true, ::Text(kTextSourceOfMedication)},
                    {bool(f & kEventAdministeredBy), ::Text(kTextAdministeredBy)}}));
  const QString treatment = join({{bool(f & kEventSymptoms), ::Text(kTextSymptoms)},
                                  {bool(f & kEventDiagnosis), ::Text(kTextDiagnosis)},
                                  {bool(f & kEventTreatment), ::Text(kTextTreatment)}});
  // Like the characteristics above, the group is left out when none of its flags is set, and U
  // does not bring it back.
  if (!treatment.isEmpty()) rows.Always(kTextTreatment, treatment);
  const QString defaultLocation = Field(report.Read(type.AFID_LOC, ReadLocation).NAME);
  if (!defaultLocation.isEmpty() || rows.u())
    report.WriteFieldRow(0, DefaultLabel(kTextLocation), defaultLocation);
  // The value is built from the same flags as on an event of this type, so both places show the
  // same default.
  if ((f & kEventTodaysDate) || rows.u()) report.WriteFieldRow(0, DefaultLabel(kTextDate), DefaultDateText(f));
  rows.Always(kTextSharedEvent, YesNo(f & kEventShared));
  CloseBlock(report);
}
