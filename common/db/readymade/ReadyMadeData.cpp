/*
 * Turns the numbered sections of ready-made data files into farm records. A file is picked by kind
 * and language and loaded whole when a PredefinedDataFile is built; its sections are then found by
 * number through an index. Entry readers fetch text through value() and hand it to small parsers,
 * which answer 0, false or an empty string for input they reject, and the reader then drops that
 * value or the whole entry. LookupPredefinedSpecie loads the file anew on each call, while
 * ReadPredefinedEventType works on one passed in.
 */
#include "db/readymade/ReadyMadeData.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/PlainFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/CaseFold.h"
#include "core/dates/DateArithmetic.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/events/EventTypes.h"
#include "db/reference/SpeciesRules.h"

#include "TWACMisc.h"

#include <QStringList>

#include <iterator>
#include <string_view>

namespace {

// A whole number: digits with an optional sign first.
bool ParseWholeNumber(const QString& text, int* value) {
  if (text.isEmpty()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // isDigit also accepts digits of other scripts, so the bound keeps to ASCII. A sign passes
    // only in first place with something after it: "-1" is read, "-" and "1-" are not.
    if (c.isDigit() && c.unicode() < 0x80) continue;
    if (i == 0 && (c == u'+' || c == u'-') && text.size() > 1) continue;
    return false;
  }
  bool ok = false;
  *value = text.toInt(&ok);
  return ok;
}

QString SectionName(int number) { return QString::asprintf("%05d", number); }

bool SameName(const QString& a, const QString& b) {
  return EqualsIgnoringCase(a.toStdU16String(), b.toStdU16String());
}

// One code a data file may list and the flag bits it sets. Bits of 0 mean that the code is
// accepted but leaves the flags alone, unlike an unknown code, for which FindCode returns null.
struct FieldCode {
  const char16_t* code;
  int32_t bits;
};

constexpr FieldCode kGeneralCodes[] = {{u"DT", 0}, {u"ED", 0x4}, {u"LO", 0}, {u"RE", 0x8}, {u"CO", 0}, {u"2P", 0x80000}};
constexpr FieldCode kCharacteristicsCodes[] = {{u"WT", 0x100000}};
// Codes may share bits: DL, DU, CT, AB and NP each carry MN's 0x20 besides their own, so "DL,AB"
// gives 0x420 | 0x4020 = 0x4420 and has the MN bit without naming MN.
constexpr FieldCode kMedicationCodes[] = {{u"MN", 0x20},   {u"SM", 0},      {u"RA", 0},      {u"FM", 0},
                                          {u"DM", 0},      {u"LN", 0},      {u"DL", 0x420},  {u"DU", 0x820},
                                          {u"CT", 0x2020}, {u"AB", 0x4020}, {u"NP", 0x8020}};
constexpr FieldCode kTreatmentCodes[] = {{u"SY", 0x10000}, {u"DI", 0x20000}, {u"TR", 0x40000}};

constexpr int kBornClassification = 3;
constexpr int kLastLifeCycleClassification = 5;

template <size_t N>
const FieldCode* FindCode(const FieldCode (&codes)[N], const QString& item) {
  for (const FieldCode& code : codes)
    if (item.compare(QString::fromUtf16(code.code), Qt::CaseInsensitive) == 0) return &code;
  return nullptr;
}

}  // namespace

bool IsLanguageFileCode(const QString& code) {
  if (code.size() != 4) return false;
  for (const QChar c : code)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

namespace {

// The data file of `kind` and where it was read: in "Other", the file of the language in
// effect when there is one, else the English one. Other users of a shared application
// folder may have put anything under these names: an entry that is no plain file is
// neither followed nor waited on but said in the log, and the program's own copy of that
// file, beside the program, is read instead.
std::optional<IniFile> ReadDataFile(const QString& kind, QString* path) {
  const auto read = [](PlainFile& file) -> std::optional<IniFile> {
    QByteArray bytes;
    if (!file.ReadAll(&bytes)) return std::nullopt;
    return IniFile::FromBytes(bytes);
  };
  const QString folder = ApplicationFolderPath() + QStringLiteral("Other/");
  QStringList names;
  const QString code = QString::fromUtf16(LanguageCode);
  // With code "0409" and kind "EVENT" the list is EVENT_0409.INI, then EVENT_0000.INI. A code that
  // fails the test never becomes part of a path, and the English name stands alone.
  if (IsLanguageFileCode(code)) names << kind + u'_' + code + QStringLiteral(".INI");
  names << kind + QStringLiteral("_0000.INI");
  for (const QString& name : names) {
    *path = folder + name;
    PlainFile file = PlainFile::Open(*path);
    if (!file.refused()) {
      // A language's file is only read when it can be; the English one is read as it is.
      if (!file.valid() && name != names.last()) continue;
      return read(file);
    }
    const QString own = ProgramFolderPath() + name;
    PlainFile ownFile = PlainFile::Open(own);
    const QString line =
        FillNumbered(QStringLiteral("The ready-made data file %1 is %2, not a plain file; %3"),
                     {*path, EntryKindText(file.info()),
                      ownFile.valid() ? FillNumbered(QStringLiteral("the program's own copy %1 is read instead"), {own})
                                      : QStringLiteral("it is not read")});
    // The text goes in as an argument, not as the format, because the paths in it may hold percent
    // signs.
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
    // A refused language file without an own copy gives way to the English name. If that is
    // refused and has no copy either, the loop ends with *path still naming the English file in
    // the folder.
    if (!ownFile.valid()) continue;
    *path = own;
    return read(ownFile);
  }
  return std::nullopt;
}

}  // namespace

QString PredefinedDataPath(const QString& kind) {
  QString path;
  ReadDataFile(kind, &path);
  return path;
}

PredefinedDataFile::PredefinedDataFile(const QString& kind) {
  QString path;
  ini_ = ReadDataFile(kind, &path);
  numberSections();
}

// Loads exactly the given path, without the language choice or the program's own copy. The
// sections must be numbered after ini_ is set, as numberSections reads it.
PredefinedDataFile PredefinedDataFile::FromPath(const QString& path) {
  PredefinedDataFile file;
  file.ini_ = IniFile::Load(path);
  file.numberSections();
  return file;
}

// A section is found by its number only as SectionName writes it ("1" or "000001" is not
// section 1); the sections are numbered once so that a value costs no name to be built.
void PredefinedDataFile::numberSections() {
  // Without a file the index stays empty, and value() relies on that to keep from touching ini_.
  if (!ini_) return;
  const QStringList names = ini_->SectionNames();
  for (int position = 0; position < int(names.size()); ++position) {
    bool ok = false;
    const int number = names[position].toInt(&ok);
    // emplace leaves an existing entry alone, so of two sections with the same name the first one
    // counts.
    if (ok && SectionName(number) == names[position]) sectionOfNumber_.emplace(number, position);
  }
}

QString PredefinedDataFile::value(int number, const char16_t* key, int capacity, const QString& defaultValue) const {
  const auto section = sectionOfNumber_.find(number);
  const QString* found = section == sectionOfNumber_.end() ? nullptr : ini_->FindValue(section->second, key);
  // The cut comes before the trim, so leading blanks use up capacity: with capacity 4, "  abc" is
  // cut to "  a" and gives "a". A key found with an empty value stays empty instead of taking the
  // default.
  return (found ? *found : defaultValue).left(capacity - 1).trimmed();
}

int32_t ParseDayTriple(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 3) return 0;
  int days[3] = {};
  for (int i = 0; i < 3; ++i) {
    int value = 0;
    // A bad part keeps its 0 without spoiling the others: "145,x,1500" becomes 145, 0, 0, while
    // "145,150" was already turned away above for having two parts.
    if (ParseWholeNumber(parts[i].trimmed(), &value) && value >= 0 && value <= 999) days[i] = value;
  }
  return GestationTriple{days[0], days[1], days[2]}.pack();
}

int16_t ParseReminderDays(const QString& text) {
  int value = 0;
  if (!ParseWholeNumber(text.trimmed(), &value)) return 0;
  // The range is checked before the narrowing to int16_t, so 65537 gives 0 and not 1.
  if (value == -1 || (value >= 1 && value <= 365)) return int16_t(value);
  return 0;
}

bool IsYesValue(const QString& text) {
  const QString value = text.trimmed();
  return value.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 ||
         value.compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0;
}

// Reads up to three items, group, kind and detail, in any case and with blanks around them: "lc,
// ac, bo" gives 3, "LC" alone 1 and "AC,IN" 8. "AC" is a group in first place but a kind of LC in
// second.
int ParseEventClassification(const QString& text) {
  QStringList items = text.split(u',');
  for (QString& item : items) item = item.trimmed().toUpper();
  const auto item = [&](int i) { return i < items.size() ? items[i] : QString(); };
  const QString group = item(0);
  const QString kind = item(1);
  const QString detail = item(2);
  if (group == QStringLiteral("LC")) {
    if (kind.isEmpty() || kind == QStringLiteral("GN")) return 1;
    if (kind == QStringLiteral("AC")) {
      if (detail.isEmpty()) return 2;
      return detail == QStringLiteral("BO") ? 3 : 0;
    }
    if (kind == QStringLiteral("TE")) {
      if (detail.isEmpty()) return 4;
      return detail == QStringLiteral("DE") ? 5 : 0;
    }
    return 0;
  }
  if (group == QStringLiteral("AC")) {
    if (kind.isEmpty() || kind == QStringLiteral("GN")) return 6;
    if (kind == QStringLiteral("RM")) return 7;
    if (kind == QStringLiteral("IN")) return 8;
    if (kind == QStringLiteral("IL")) return 9;
    if (kind == QStringLiteral("ST")) return 10;
  }
  return 0;
}

// Bits may already be set in *flags when a later item returns false, so a caller has to drop the
// flags on failure, as ReadPredefinedEventType does with its locals. Repeated calls add to the
// same *flags.
bool AddEventFieldCodes(EventFieldKey key, const QString& text, int32_t* flags, QString* party2) {
  for (const QString& raw : text.split(u',')) {
    const QString item = raw.trimmed();
    // An empty item ends the list without error: "DT,,ZZ" succeeds and ZZ is not looked at.
    if (item.isEmpty()) break;
    const FieldCode* code = nullptr;
    switch (key) {
      case EventFieldKey::General:
        if (item.left(3).compare(QStringLiteral("2P="), Qt::CaseInsensitive) == 0) {
          *flags |= kEventSecondParty;
          // Fifteen characters and the terminator fill PARTY2. The label cannot hold a comma,
          // since the list was split at commas.
          const QString label = item.mid(3).left(15).trimmed();
          *party2 = label.isEmpty() ? Text(kText2ndParty).left(15) : label;
          continue;
        }
        code = FindCode(kGeneralCodes, item);
        if (code && code->bits == kEventSecondParty) *party2 = Text(kText2ndParty).left(15);
        break;
      case EventFieldKey::Characteristics:
        code = FindCode(kCharacteristicsCodes, item);
        break;
      case EventFieldKey::Medication:
        code = FindCode(kMedicationCodes, item);
        break;
      case EventFieldKey::Treatment:
        code = FindCode(kTreatmentCodes, item);
        break;
    }
    if (!code) return false;
    *flags |= code->bits;
  }
  return true;
}

// The place of a word in kWords fixes its number, from ROA as 1 to DIM as 6, so inserting or
// reordering words would renumber the others.
int16_t ListTypeOfWord(const QString& word) {
  static const char16_t* const kWords[] = {u"ROA", u"FORM", u"DM", u"DL", u"UNITS", u"DIM"};
  const QString trimmed = word.trimmed();
  for (int i = 0; i < int(std::size(kWords)); ++i)
    if (trimmed.compare(QString::fromUtf16(kWords[i]), Qt::CaseInsensitive) == 0) return int16_t(i + 1);
  return 0;
}

QString SpeciesOfSection(const QString& species) { return species.section(u',', 0, 0).trimmed(); }

// NAME is filled before the first check, so it is there even when false is returned, whereas TYPE,
// FLAGS and PARTY2 are set only once every check has passed. An empty NAME does not by itself
// cause false.
bool ReadPredefinedEventType(const PredefinedDataFile& file, int number, EventTypeRecord* record) {
  *record = EventTypeRecord{};
  CopyToField(record->NAME, file.value(number, u"NAME", 51));
  const int classification = ParseEventClassification(file.value(number, u"CLASSIFICATION", 256));
  if (classification == 0) return false;
  int32_t flags = 0;
  QString party2;
  if (!AddEventFieldCodes(EventFieldKey::General, file.value(number, u"GENERAL", 256), &flags, &party2) ||
      !AddEventFieldCodes(EventFieldKey::Characteristics, file.value(number, u"CHARACTERISTICS", 256), &flags,
                          &party2))
    return false;
  // Medication and treatment fields belong to animal care only.
  const QString medication = file.value(number, u"MEDICATION", 256);
  const QString treatment = file.value(number, u"TREATMENT", 256);
  if (classification <= kLastLifeCycleClassification && (!medication.isEmpty() || !treatment.isEmpty())) return false;
  if (!AddEventFieldCodes(EventFieldKey::Medication, medication, &flags, &party2) ||
      !AddEventFieldCodes(EventFieldKey::Treatment, treatment, &flags, &party2))
    return false;
  if (IsYesValue(file.value(number, u"SHARED", 256))) flags |= kEventShared;
  // A birth always records the weight and belongs to one species.
  if (classification == kBornClassification) flags = (flags | kEventWeight) & ~kEventShared;
  record->TYPE = int16_t(classification);
  record->FLAGS = flags;
  CopyToField(record->PARTY2, party2);
  return true;
}

// Both outs are written whether or not the pair is valid, so *days may be non-zero on false when
// just the label is missing. Pair 2 reads the keys BrdRem2Days and BrdRem2Label.
bool ReadSpecieReminder(const PredefinedDataFile& file, int number, int pair, int16_t* days, QString* label) {
  const QString daysKey = QStringLiteral("BrdRem%1Days").arg(pair);
  const QString labelKey = QStringLiteral("BrdRem%1Label").arg(pair);
  const QString daysText = file.value(number, Utf16Chars(daysKey), 256);
  *label = file.value(number, Utf16Chars(labelKey), 256);
  *days = ParseReminderDays(daysText);
  return *days != 0 && !label->isEmpty();
}

QString ReadDependentSpecieName(const PredefinedDataFile& file, int number, bool dam, const QString& ownName) {
  // Read with far more room than the 50 characters allowed, so that an overlong name is noticed
  // and turned into "" instead of being cut to a different name.
  const QString name = file.value(number, dam ? u"DAMSPECIE" : u"SIRESPECIE", 256);
  // A dependent species must be a name that can be looked up among the species.
  if (!IsAcceptedDataName(name, 51) || SameName(name, ownName) || !FirstForbiddenNameCharacter(name).isNull())
    return {};
  return name;
}

int LookupPredefinedSpecie(const char16_t* name, SpecieRecord* record, QString* damSpecieName,
                           QString* sireSpecieName) {
  *record = SpecieRecord{};
  if (damSpecieName) damSpecieName->clear();
  if (sireSpecieName) sireSpecieName->clear();
  const PredefinedDataFile file{QString::fromUtf16(kSpecieData)};
  const QString wanted = QString::fromUtf16(name ? name : u"");
  // Stops at the first number whose NAME is empty, so entries after a gap are not reached; without
  // a file that is number 1.
  for (int number = 1;; ++number) {
    const QString sectionName = file.value(number, u"NAME", 256);
    if (sectionName.isEmpty()) return 0;
    if (!SameName(sectionName, wanted)) continue;
    CopyToField(record->NAME, sectionName);
    CopyToField(record->DESCRIPTION, file.value(number, u"DESCRIPTION", 256));
    CopyToField(record->DAM_LABEL, file.value(number, u"DAM", 21));
    CopyToField(record->SIRE_LABEL, file.value(number, u"SIRE", 21));
    const QString ownName = QString::fromUtf16(record->NAME);
    if (damSpecieName) *damSpecieName = ReadDependentSpecieName(file, number, true, ownName);
    if (sireSpecieName) *sireSpecieName = ReadDependentSpecieName(file, number, false, ownName);
    record->GESTATION = ParseDayTriple(file.value(number, u"GESTATION", 20));
    // With a GESTATION of 0, HEAT and the reminders stay as the cleared record has them, whatever
    // the section says.
    if (record->GESTATION != 0) {
      record->HEAT = ParseDayTriple(file.value(number, u"HEAT", 20));
      int16_t* days[] = {&record->BRDREM1D, &record->BRDREM2D, &record->BRDREM3D, &record->BRDREM4D,
                         &record->BRDREM5D};
      for (int pair = 1; pair <= 5; ++pair) {
        QString label;
        // Clears days that were valid but had no label, then ends the chain: with pairs 1 and 3
        // good and 2 missing, just pair 1 is kept.
        if (!ReadSpecieReminder(file, number, pair, days[pair - 1], &label)) {
          *days[pair - 1] = 0;
          break;
        }
        CopyToField(ReminderLabel(*record, pair - 1), label);
      }
    }
    if (IsYesValue(file.value(number, u"MILKING", 20, QStringLiteral("N")))) record->OPTIONS |= kSpeciesMilking;
    if (IsYesValue(file.value(number, u"EGGS", 20, QStringLiteral("N")))) record->OPTIONS |= kSpeciesEggs;
    return 1;
  }
}

bool IsAcceptedDataName(const QString& name, int capacity) {
  if (name.isEmpty() || name.size() > capacity - 1 || !FirstForbiddenNameCharacter(name).isNull()) return false;
  // Format characters include the invisible marks that change text direction; with them two names
  // could look alike and still differ.
  for (const QChar c : name)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return false;
  return true;
}

bool IsForbiddenNameCharacter(QChar c) {
  return std::u16string_view(u"\\:*?\"<>|~{}").find(c.unicode()) != std::u16string_view::npos;
}

QChar FirstForbiddenNameCharacter(const QString& text) {
  for (const QChar c : text)
    if (IsForbiddenNameCharacter(c)) return c;
  return {};
}
