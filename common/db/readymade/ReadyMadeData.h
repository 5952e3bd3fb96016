// The ready-made data files ("<KIND>_<language code>.INI" in the application folder's
// "Other"): one section per entry, numbered "00001", "00002" ... without gaps, read
// until the section whose driving key is empty. This module reads them and turns their
// values (day triples, reminder days, yes/no, event classifications and field codes,
// list words) into the columns of the farm's rows; what is done with an entry is the
// wizard's business. The schema upgrade looks species up here.
#pragma once

#include "db/records/EventRecords.h"
#include "db/records/SpeciesRecords.h"
#include "core/files/IniFile.h"

#include <QString>

#include <optional>
#include <unordered_map>

// The kinds of data file, by their file stems.
inline constexpr char16_t kSpecieData[] = u"SPECIE";
inline constexpr char16_t kBreedData[] = u"BREED";
inline constexpr char16_t kEventData[] = u"EVENT";
inline constexpr char16_t kIdTypeData[] = u"ID";
inline constexpr char16_t kNameTypeData[] = u"NAME";
inline constexpr char16_t kListsData[] = u"LISTS";
inline constexpr char16_t kCategoryData[] = u"CATEGORY";
inline constexpr char16_t kOnSiteLocationData[] = u"LOCATION_ONSITE";
inline constexpr char16_t kOffSiteLocationData[] = u"LOCATION_OFFSITE";

// True when `code` is four hexadecimal digits, the only language codes a data file's
// name may carry.
bool IsLanguageFileCode(const QString& code);

// The path of the data file of `kind`: the file of the language in effect when it can
// be opened for reading, else the built-in English one ("0000"), which is not tested.
// A language code that is not four hexadecimal digits counts as missing.
QString PredefinedDataPath(const QString& kind);

// One data file, read whole. A missing, unreadable or undecodable file reads as empty.
class PredefinedDataFile {
 public:
  explicit PredefinedDataFile(const QString& kind);
  static PredefinedDataFile FromPath(const QString& path);

  // The value of `key` in section `number`, cut to `capacity` - 1 characters and
  // trimmed; `defaultValue` when the key is missing.
  QString value(int number, const char16_t* key, int capacity, const QString& defaultValue = {}) const;
  bool isEmpty() const { return !ini_; }

 private:
  PredefinedDataFile() = default;
  void numberSections();

  std::optional<IniFile> ini_;
  std::unordered_map<int, int> sectionOfNumber_;  // number -> its position in the file
};

// ---- Values ----
// "minimum,average,maximum" days as a GestationTriple; 0 unless there are exactly three
// comma-separated parts. A part that is empty, not a whole number or outside 0 to 999
// (the width of one field of the triple) counts 0.
int32_t ParseDayTriple(const QString& text);
// Days of a breeding reminder: 1 to 365, or -1 (defined but not applicable, stored as
// 0xFFFF); 0 for anything else, which is not valid.
int16_t ParseReminderDays(const QString& text);
// "Y" or "YES" in any case.
bool IsYesValue(const QString& text);
// The event classification (1 to 10) of a CLASSIFICATION value; 0 rejects the entry.
int ParseEventClassification(const QString& text);

// The keys of an event type's field codes.
enum class EventFieldKey { General, Characteristics, Medication, Treatment };
// OR-s the flag bits of a comma-separated code list (up to its first empty item) into
// *flags; a second-party code sets *party2 (15 characters at most; "2nd Party" when it
// names no label). False when an item is not a code of the key: the entry is rejected.
bool AddEventFieldCodes(EventFieldKey key, const QString& text, int32_t* flags, QString* party2);
// The list type (1 to 6) of a LISTS word; 0 for an empty or unknown word.
int16_t ListTypeOfWord(const QString& word);
// The species a SPECIES value names: the text before its first comma, trimmed ("*"
// stays "*").
QString SpeciesOfSection(const QString& species);

// Section `number` of the EVENT file as a new event type (NAME, TYPE, FLAGS, PARTY2;
// key, MODIFIED and TIMESTAMP left 0). False when a code rejects the entry.
bool ReadPredefinedEventType(const PredefinedDataFile& file, int number, EventTypeRecord* record);

// The breeding reminder of `pair` (1 to 5) of a SPECIE section when its days are valid
// and it has a label; false ends the chain.
bool ReadSpecieReminder(const PredefinedDataFile& file, int number, int pair, int16_t* days, QString* label);

// The dam (or sire) species a SPECIE section names, or "" when it names its own species,
// is not a name a species may have (IsAcceptedDataName) or the section's label of that
// parent holds a character no name may hold.
QString ReadDependentSpecieName(const PredefinedDataFile& file, int number, bool dam, const QString& ownName);

// ---- Species ----
// Clears `record` and fills it from the first SPECIE section whose NAME equals `name`
// without regard to case: name, description, dam and sire labels, GESTATION, and when
// that is not 0 HEAT and the breeding reminders up to the first invalid pair, OPTIONS
// 0x1 milking and 0x2 eggs. The names of the dam and sire species go to the optional
// outs. 1 when found; 0 with the record cleared otherwise (also without a file).
int LookupPredefinedSpecie(const char16_t* name, SpecieRecord* record, QString* damSpecieName = nullptr,
                           QString* sireSpecieName = nullptr);

// Whether a name read from a data file may become the NAME of a row whose column holds
// `capacity` characters (terminator included): not empty, without a character that no
// name may hold, without control or direction characters, and short enough for the
// column, so that two names never become one by being cut. Read names with room for
// more than the column to tell.
bool IsAcceptedDataName(const QString& name, int capacity);

// The characters that no name of a category, location or species may hold.
bool IsForbiddenNameCharacter(QChar c);
// The first forbidden character of `text`, or a null QChar.
QChar FirstForbiddenNameCharacter(const QString& text);
