// The installed text lookup of the library (see fnSetTextLookup).
#pragma once

// Fills `buffer` with the text of `number` in the user's language, or with
// `defaultText` when the number is 0 or no lookup is installed.
void LookupText(const char16_t* productKeyPath, int number, const char16_t* defaultText, char16_t* buffer,
                int capacity);
