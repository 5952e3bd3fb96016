// The name checks of the medication, contact, list entry and event type saves, on a farm
// file: each refused name answers its field and the box's title and message, a name
// another record has is refused, and what is accepted is written.
#include "db/FarmFixture.h"
#include "db/RuleAnswer.h"

#include "db/events/EventTypeSave.h"
#include "db/events/EventTypes.h"
#include "db/reference/NameRules.h"
#include "db/reference/ReferenceSaves.h"
#include "db/rows/RowAccess.h"

#include <initializer_list>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the name rules against a small farm that SetUp fills anew for each test, with one table of
// cases per kind of record. Medications and contacts go through ExpectNameChecks, which calls the
// check function alone with the stored and the typed record. List entries and event types go
// through their save functions, so an accepted case changes the farm and the cases after it in the
// table see that change. An empty RuleAnswer in a table means that the name is accepted.
const QString kTaken = u"This value already exists in the database"_s;
const QString kNoValue = u"Please enter a value"_s;
QString Forbidden(char16_t character) { return u"You cannot have a '%1' in the value"_s.arg(QChar(character)); }

constexpr int32_t kTypeName = static_cast<int32_t>(EventTypeField::kName);
constexpr int32_t kTypeLabel = static_cast<int32_t>(EventTypeField::kSecondPartyLabel);
// These kinds go into TYPE of a list entry. A name has to be unique within its kind only, so the
// tests need two of them.
constexpr int16_t kColours = 1;
constexpr int16_t kBreedingMethods = 2;
// No row is added under this key, so a save that edits it meets a record that is gone. It has to
// stay clear of the keys the seeded rows get.
constexpr RecordId kDeletedKey = 9999;

struct NameCase {
  const char* what;
  RecordId edited;  // 0: a new record
  const char16_t* name;
  RuleAnswer expected;
};

class NameRules : public FarmDbTest {
 protected:
  // The base class goes first, so that its fixture is in place before rows are added. Keys are
  // kept only for records that a test edits or compares; Penicillin, Vaccination and Green are
  // there just to hold their names.
  void SetUp() override {
    FarmDbTest::SetUp();
    Add<MedicationRecord>(kTableMedications, [](MedicationRecord& r) { CopyToField(r.NAME, u"Penicillin"); });
    ivermectin_ = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& r) { CopyToField(r.NAME, u"Ivermectin"); });
    jones_ = Add<ContactRecord>(kTableContacts, [](ContactRecord& r) { CopyToField(r.NAME, u"Jones Feed"); });
    smith_ = Add<ContactRecord>(kTableContacts, [](ContactRecord& r) { CopyToField(r.NAME, u"Smith Vet"); });
    red_ = AddEntry(kColours, u"Red");
    blue_ = AddEntry(kColours, u"Blue");
    AddEntry(kBreedingMethods, u"Green");
    shearing_ = Add<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& r) { CopyToField(r.NAME, u"Shearing"); });
    Add<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& r) { CopyToField(r.NAME, u"Vaccination"); });
  }

  RecordId AddEntry(int16_t kind, const char16_t* name) {
    return Add<ListEntryRecord>(kTableLists, [&](ListEntryRecord& r) {
      r.TYPE = kind;
      CopyToField(r.NAME, name);
    });
  }

  // Reads one row through the reader given and expects exactly one answer of 1. Key 0, passed for
  // a new record, must answer 1 as well. A failed read is reported but does not end the test, and
  // the caller still gets a record, never null.
  template <class Record>
  std::unique_ptr<Record> Stored(RecordId key, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
    auto record = std::make_unique<Record>();
    EXPECT_EQ(ReadRecordInto(db_, key, *record, read), 1);
    return record;
  }

  // Checks `check` on each case: the record `edited` (0: a new one) with the case's name typed.
  template <class Record, class Check>
  void ExpectNameChecks(std::initializer_list<NameCase> cases, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*),
                        Check check) {
    for (const NameCase& c : cases) {
      auto stored = Stored(c.edited, read);
      // The typed record starts as a copy of the stored one, key included, so the name is the only
      // difference the check can find.
      auto typed = std::make_unique<Record>(*stored);
      CopyToField(typed->NAME, c.name);
      const NameCheck answer = check(db_, *typed, *stored);
      // A failed database call and a refused name are separate answers: a refusal must leave
      // failed unset.
      EXPECT_FALSE(answer.result.failed) << c.what;
      ExpectRuleAnswer(answer.refused, c.expected, c.what);
    }
  }

  RecordId ivermectin_ = 0, jones_ = 0, smith_ = 0, red_ = 0, blue_ = 0, shearing_ = 0;
};

// Names are compared without regard to capitals: PENICILLIN on a new record collides with
// Penicillin. The record being edited does not count against itself, so Ivermectin may become
// IVERMECTIN.
TEST_F(NameRules, AMedicationsBrandNameIsTypedAllowedAndNoOtherMedications) {
  ExpectNameChecks<MedicationRecord>(
      {
          {"a new name", 0, u"Oxytetracycline", {}},
          {"no name", 0, u"", {kNameField, u"Error: Missing information"_s, u"Brand Name of the Medication"_s}},
          {"a forbidden character", 0, u"Pen:cillin", {kNameField, QString(), Forbidden(u':')}},
          {"another's name in other capitals", 0, u"PENICILLIN", {kNameField, u"Medications"_s, kTaken}},
          {"another's name on an edit", ivermectin_, u"Penicillin", {kNameField, u"Medications"_s, kTaken}},
          {"its own name in other capitals", ivermectin_, u"IVERMECTIN", {}},
      },
      ReadMedication, CheckMedicationName);
}

// The same text in other capitals is refused or accepted depending on whose record is edited:
// jones feed is taken when typed for Smith Vet, while JONES FEED is fine for Jones Feed itself.
TEST_F(NameRules, AContactsNameIsTypedAllowedAndNoOtherContacts) {
  ExpectNameChecks<ContactRecord>(
      {
          {"a new name", 0, u"Brown Dairy", {}},
          {"no name", 0, u"", {kNameField, u"Error: Missing information"_s, u"Contact Name"_s}},
          {"a forbidden character", 0, u"Jones|Feed", {kNameField, QString(), Forbidden(u'|')}},
          {"another's name", smith_, u"jones feed", {kNameField, u"Contacts"_s, kTaken}},
          {"its own name", jones_, u"Jones Feed", {}},
          {"its own name in other capitals", jones_, u"JONES FEED", {}},
      },
      ReadContact, CheckContactName);
}

TEST_F(NameRules, AFailedLookUpAnswersTheFailureAndNoRefusal) {
  auto stored = std::make_unique<MedicationRecord>();
  auto typed = std::make_unique<MedicationRecord>();
  // A name that is neither empty, forbidden nor taken, so no rule can refuse it and only the
  // look-up is left to go wrong.
  CopyToField(typed->NAME, u"Oxytetracycline");
  // Closing the farm before the check makes its look-up fail.
  Close();
  const NameCheck check = CheckMedicationName(db_, *typed, *stored);
  EXPECT_TRUE(check.result.failed);
  EXPECT_FALSE(check.refused.has_value());
  // The check converts to false on a failure too, so a caller that tests only the refusal would
  // miss this case.
  EXPECT_FALSE(bool(check));
}

// The cases share one farm, so their order matters: Red is tried as its own name before the rename
// to Crimson, after which it would be an ordinary new name. An unchanged name is accepted without
// a write, and Green is free here because only a breeding method has it.
TEST_F(NameRules, AListEntryTakesANameNoOtherEntryOfItsKindHas) {
  struct Case {
    const char* what;
    RecordId edited;
    const char16_t* name;
    RuleAnswer expected;
    bool written;
    bool gone;
  } cases[] = {
      {"no name", 0, u"", {0, QString(), kNoValue}, false, false},
      {"a forbidden character", 0, u"Re{d", {0, QString(), Forbidden(u'{')}, false, false},
      {"another entry's name", red_, u"BLUE", {0, QString(), kTaken}, false, false},
      {"its own name", red_, u"Red", {}, false, false},
      {"a rename", red_, u"Crimson", {}, true, false},
      {"a name only another kind has", 0, u"Green", {}, true, false},
      {"an entry deleted meanwhile", kDeletedKey, u"Teal", {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto entry = std::make_unique<ListEntryRecord>();
    const ListEntrySave save = SaveListEntryEdit(db_, c.name, 26, kColours, c.edited, *entry);
    EXPECT_FALSE(save.result.failed);
    ExpectRuleAnswer(save.refused, c.expected, c.what);
    EXPECT_EQ(save.written, c.written);
    EXPECT_EQ(save.gone, c.gone);
    // Refused, unchanged and deleted entries end here, as they have no written row to read back.
    if (!c.written) continue;
    // An edit must keep its key. A new entry has no key to compare with, but the one left in the
    // record is used for the read below.
    if (c.edited != 0) {
      EXPECT_EQ(entry->AFID_LST, c.edited);
    }
    auto stored = Stored(entry->AFID_LST, ReadListEntry);
    EXPECT_EQ(QString::fromUtf16(stored->NAME), QString::fromUtf16(c.name));
    EXPECT_EQ(stored->TYPE, kColours);
  }
}

// The label is required only when the flags hold kEventSecondParty, and its refusals answer the
// label field instead of the name field. Unlike a list entry, a type deleted meanwhile has no flag
// of its own here: it comes back as a refusal on the name field.
TEST_F(NameRules, AnEventTypeNeedsItsNameAndLabelAndANameNoOtherTypeHas) {
  struct Case {
    const char* what;
    RecordId edited;
    const char16_t* name;
    const char16_t* label;
    int32_t flags;
    RuleAnswer expected;
  } cases[] = {
      {"no name", 0, u"", u"", 0, {kTypeName, QString(), kNoValue}},
      {"a forbidden character", 0, u"Dip*", u"", 0, {kTypeName, QString(), Forbidden(u'*')}},
      {"a second party without label", 0, u"Sale", u"", kEventSecondParty, {kTypeLabel, QString(), kNoValue}},
      {"a label with a forbidden character", 0, u"Sale", u"Buy<er", kEventSecondParty,
       {kTypeLabel, QString(), Forbidden(u'<')}},
      {"another type's name", shearing_, u"vaccination", u"", 0, {kTypeName, QString(), kTaken}},
      {"a type deleted meanwhile", kDeletedKey, u"Dipping", u"", 0,
       {kTypeName, QString(), u"This event type no longer exists in the database."_s}},
      {"a new type without second party needs no label", 0, u"Weaning", u"", 0, {}},
      {"a rename", shearing_, u"Clipping", u"", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = std::make_unique<EventTypeRecord>();
    // The key in the record tells the save which type is edited; 0 makes a new one.
    record->AFID_ETY = c.edited;
    const EventTypeSave save = SaveEventTypeEntry(db_, *record, EventTypeEntry{c.name, c.label, 0, c.flags, 0});
    EXPECT_FALSE(save.result.failed);
    ExpectRuleAnswer(save.refused, c.expected, c.what);
    if (save.refused) continue;
    // A new type must have its key filled in by the save, because the row is read back by it.
    // Without a key the test stops here.
    ASSERT_NE(record->AFID_ETY, 0);
    EXPECT_EQ(QString::fromUtf16(Stored(record->AFID_ETY, ReadEventType)->NAME), QString::fromUtf16(c.name));
  }
}

}  // namespace
