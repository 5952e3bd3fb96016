// A count of hundredths as a decimal text.
#pragma once

#include <cstdint>

// "%d.%02d" of the low 16 bits of `value` read as hundredths (1205 gives "12.05"), shown
// with the region's digits and decimal mark (AmountFieldText: "12,05" in German); an
// empty text when they are 0 and `always` is 0. The text is cut to `capacity`
// characters; returns 1 when it fitted.
int FormatHundredths(uint32_t value, char16_t* text, int capacity, int always);
