// The two kinds of value an animal holds through links: alternate names (each of a name
// type) and identifiers (each of an identifier type). What the list dialogs and the
// details of either kind need to know about its records, and the choice of the type of a
// new value, which both offer alike.
#pragma once

#include "animals/ValueTypeLists.h"
#include "animals/AnimalValueEditor.h"

#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/MessageBox.h"
#include "db/records/AnimalRecords.h"

#include "TWACODBC.h"

struct AltNameKind {
  using Params = NameEditParams;
  using Type = NameTypeRecord;
  using Value = AltNameRecord;
  using Link = NameXrefRecord;
  static constexpr const char16_t* kModule = u"ACFMName";
  static constexpr int kValueTable = kTableNames;
  static constexpr int kLinkTable = kTableNameXref;
  static constexpr const char16_t* kValueColumn = u"AFID_NMV";
  static RecordId PickType(QWidget* w, DbHandle db, const char16_t* help) { return PickNameType(w, db, help); }
  static int FindType(DbHandle db, RecordId key, Type* t) { return FindNameTypeById(db, key, t); }
  static int HasOfType(DbHandle db, RecordId a, RecordId t, int* found) { return AnimalHasNameOfType(db, a, t, found); }
  static int RunEditor(QWidget* w, DbHandle db, Params& p) { return RunEditNameDialog(w, db, p); }
  static RecordId& Key(Value& v) { return v.AFID_NMV; }
  static RecordId& TypeKey(Value& v) { return v.AFID_NMT; }
  static RecordId TypeKey(const Value& v) { return v.AFID_NMT; }
  static RecordId& LinkKey(Link& l) { return l.AFID_NMX; }
  static RecordId LinkKey(const Link& l) { return l.AFID_NMX; }
  static RecordId LinkValue(const Link& l) { return l.AFID_NMV; }
};

struct IdentifierKind {
  using Params = IdEditParams;
  using Type = IdTypeRecord;
  using Value = IdentifierRecord;
  using Link = IdXrefRecord;
  static constexpr const char16_t* kModule = u"ACFMID";
  static constexpr int kValueTable = kTableIds;
  static constexpr int kLinkTable = kTableIdXref;
  static constexpr const char16_t* kValueColumn = u"AFID_IDV";
  static RecordId PickType(QWidget* w, DbHandle db, const char16_t* help) { return PickIdType(w, db, help); }
  static int FindType(DbHandle db, RecordId key, Type* t) { return FindIdTypeById(db, key, t); }
  static int HasOfType(DbHandle db, RecordId a, RecordId t, int* found) { return AnimalHasIdOfType(db, a, t, found); }
  static int RunEditor(QWidget* w, DbHandle db, Params& p) { return RunEditIdDialog(w, db, p); }
  static RecordId& Key(Value& v) { return v.AFID_IDV; }
  static RecordId& TypeKey(Value& v) { return v.AFID_IDT; }
  static RecordId TypeKey(const Value& v) { return v.AFID_IDT; }
  static RecordId& LinkKey(Link& l) { return l.AFID_IDX; }
  static RecordId LinkKey(const Link& l) { return l.AFID_IDX; }
  static RecordId LinkValue(const Link& l) { return l.AFID_IDV; }
};

enum class NewValueType {
  kNone,     // no type chosen, or it could not be read (a failed check is reported)
  kTaken,    // the animal has a value of the type already (said so)
  kChosen,   // the type is in *type
};

// Lets the user pick the type of a new value of `Kind` for `animal` (help topic `help`)
// and refuses a type the animal has a value of already: duplicates are not allowed.
template <class Kind>
NewValueType ChooseNewValueType(QWidget* window, DbHandle database, RecordId animal, const char16_t* help,
                                typename Kind::Type* type) {
  const RecordId typeKey = Kind::PickType(window, database, help);
  if (typeKey == 0) return NewValueType::kNone;
  if (Kind::FindType(database, typeKey, type) != 1 || type->NAME[0] == 0) return NewValueType::kNone;
  int found = 0;
  if (!Kind::HasOfType(database, animal, typeKey, &found)) {
    ReportDbError(window, database, Kind::kModule, __LINE__);
    return NewValueType::kNone;
  }
  if (!found) return NewValueType::kChosen;
  MessageBox(window, Text(kTextTheAnimalAlreadyHasThisType), ProductTitle(),
             MB_OK | MB_ICONERROR);
  return NewValueType::kTaken;
}
