/*
 * Checks an animal's required entries and answers the first one missing as a field number with its
 * title and message, or nullopt when none is.
 */
#include "db/animals/AnimalRules.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

namespace {

FieldRefusal AnimalRefusal(AnimalField field, TextId title, TextId message) {
  return {static_cast<int32_t>(field), Text(title), Text(message)};
}

}  // namespace

FieldCheck CheckAnimalName(const AnimalRecord& animal) {
  // fromUtf16 gets no length here, so NAME must end in a zero character.
  if (TrimmedText(u'B', QString::fromUtf16(animal.NAME)).isEmpty())
    return AnimalRefusal(AnimalField::kName, kTextNameMostCommonlyUsedForAnimal, kTextErrorMissingInformation);
  return std::nullopt;
}

FieldCheck CheckAnimalEntry(const AnimalRecord& animal, std::size_t categoryCount) {
  if (FieldCheck refused = CheckAnimalName(animal)) return refused;
  // Key 0 stands for no species chosen.
  if (animal.AFID_SPE == 0) return AnimalRefusal(AnimalField::kSpecie, kTextSpecie, kTextErrorMissingInformation);
  if (categoryCount == 0) return AnimalRefusal(AnimalField::kCategories, kTextCategories, kTextAtLeastOneCategoryMustBe);
  return std::nullopt;
}
