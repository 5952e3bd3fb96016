#include "core/quantities/Hundredths.h"

#include "core/texts/TextUtil.h"

#include <string>

int FormatHundredths(uint32_t value, char16_t* text, int capacity, int always) {
  const uint32_t hundredths = value & 0xFFFF;
  std::u16string shown;
  if (hundredths || always) {
    const std::string digits = std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
                               std::to_string(hundredths % 10);
    shown.assign(digits.begin(), digits.end());
  }
  return CopyText(shown.c_str(), text, capacity, 0);
}
