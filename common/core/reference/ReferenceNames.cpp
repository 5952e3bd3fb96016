/*
 * Searches a name for its earliest character out of the forbidden set.
 */
#include "core/reference/ReferenceNames.h"

char16_t FirstForbiddenNameCharacter(std::u16string_view name) {
  const size_t at = name.find_first_of(kForbiddenNameCharacters);
  return at == std::u16string_view::npos ? char16_t{0} : name[at];
}
