/*
 * Decides whether a typed name may be stored, returning texts for a refusal instead of showing
 * them. The checks run from cheap to costly: missing text, forbidden character, then for
 * medications and contacts a database look-up, which is skipped when the name differs from the
 * stored one at most in capitals. A failed look-up comes back as a result of its own, not as a
 * refusal.
 */
#include "db/reference/NameRules.h"

#include "core/texts/CaseFold.h"
#include "core/reference/ReferenceNames.h"
#include "core/texts/Texts.h"
#include "db/queries/Queries.h"

#include <QString>

#include <memory>

namespace {

// The refusal of a name holding `bad`, under the program's title.
FieldRefusal ForbiddenCharacterRefusal(int32_t field, char16_t bad) {
  return {field, QString(), FillPlaceholders(Text(kTextYouCannotHaveAInThe), {QString(QChar(bad))})};
}

// An edited name that is typed and free of forbidden characters, or its refusal under
// `missingTitle` and `missingMessage`.
FieldCheck CheckTypedName(const char16_t* name, TextId missingTitle, TextId missingMessage) {
  if (name[0] == 0) return FieldRefusal{kNameField, Text(missingTitle), Text(missingMessage)};
  // The character found doubles as the condition: 0 means the name holds no forbidden one.
  if (const char16_t bad = FirstForbiddenNameCharacter(name)) return ForbiddenCharacterRefusal(kNameField, bad);
  return std::nullopt;
}

}  // namespace

FieldCheck CheckReferenceName(int32_t field, const char16_t* name) {
  if (!name || name[0] == 0) return FieldRefusal{field, QString(), Text(kTextPleaseEnterAValue)};
  if (const char16_t bad = FirstForbiddenNameCharacter(name)) return ForbiddenCharacterRefusal(field, bad);
  return std::nullopt;
}

FieldRefusal NameTakenRefusal(int32_t field, TextId title) {
  return {field, title.number != 0 ? Text(title) : QString(), Text(kTextThisValueAlreadyExistsInTheDatabase)};
}

NameCheck CheckMedicationName(DbHandle database, const MedicationRecord& typed, const MedicationRecord& stored) {
  if (FieldCheck refused = CheckTypedName(typed.NAME, kTextErrorMissingInformation, kTextBrandNameOfTheMedication))
    return {std::move(refused), DbSuccess()};
  // Changing "aspirin" to "Aspirin" stops here; the look-up below could find the edited row itself
  // and refuse it, since it does not compare keys.
  if (QString::fromUtf16(typed.NAME).toUpper() == QString::fromUtf16(stored.NAME).toUpper()) return {};
  auto found = std::make_unique<MedicationRecord>();
  if (!FindMedicationByName(database, typed.NAME, found.get())) return {std::nullopt, DbLastFailure(database)};
  if (found->AFID_MED != 0) return {NameTakenRefusal(kNameField, kTextMedications), DbSuccess()};
  return {};
}

NameCheck CheckContactName(DbHandle database, const ContactRecord& typed, const ContactRecord& stored) {
  if (FieldCheck refused = CheckTypedName(typed.NAME, kTextErrorMissingInformation, kTextContactName))
    return {std::move(refused), DbSuccess()};
  if (EqualsIgnoringCase(typed.NAME, stored.NAME)) return {};
  auto found = std::make_unique<ContactRecord>();
  if (!FindContactByName(database, typed.NAME, found.get())) return {std::nullopt, DbLastFailure(database)};
  // A hit on the edited contact's own key is no clash; only another contact's row refuses the
  // name.
  if (found->AFID_CON != 0 && found->AFID_CON != stored.AFID_CON) return {NameTakenRefusal(kNameField, kTextContacts), DbSuccess()};
  return {};
}
