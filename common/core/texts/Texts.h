// Interface texts by number. Every visible text has a number (10000 to 12000) and an
// English default, both named by one constant of TextTable.h; GetText gives the text of the language
// in effect from its cache below the product key ("Lang\<code>"), filled from the
// language files "DSK_<code>.INI" and "COM_<code>.INI" in the program's folder.
#pragma once

#include "core/settings/Registry.h"
#include "core/texts/TextTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The language in effect (both 0: built-in English) and its code "%02x%02x" ("0000").
extern uint16_t LanguagePrimary;
extern uint16_t LanguageSub;
extern char16_t LanguageCode[5];

// The version of the language files the programs read.
inline constexpr int kLanguageFileVersion = 1;

// Fills `buffer` (capacity in characters, terminator included) with text `number` of the
// language in effect, else `defaultText`; the escapes \t, \n and U+XXXX are expanded.
void GetText(HKEY handle, const char16_t* productKeyPath, int number, const char16_t* defaultText, char16_t* buffer,
             int capacity);
// GetText on the programs' product key, as a QString (texts up to 4,096 characters).
QString Text(int number, const char16_t* defaultText);
inline QString Text(TextId text) { return Text(text.number, text.text); }

// Chooses the language of `localeId` (0: the user's default locale), falling back to its
// sub-language 0 and then to built-in English, and brings its cache up to date.
// Returns 1 when the cache was rebuilt now.
int InitLanguage(uint32_t localeId, HKEY handle, const char16_t* productKeyPath, int expectedVersion);
// Checks the language files of (primary, sub-language) and rebuilds their cache when the
// files changed. Returns 1 when the files are usable and the cache is current;
// *rebuilt is set to 1 only when it was rebuilt.
int LoadTranslations(HKEY handle, const char16_t* productKeyPath, int expectedVersion, uint16_t primary,
                     uint16_t subLanguage, int* rebuilt);

// Expands the escapes of a text in place: backslash-t and backslash-n become a blank and
// a TAB or line feed, "U+" and four hexadecimal digits one UTF-16 code unit.
void ExpandTextEscapes(char16_t* text);

// The folder where the language files are looked for: the program's folder, unless a
// test points it elsewhere (an empty text gives the program's folder back).
QString LanguageFolder();
void SetLanguageFolderForTests(const QString& folder);

// Makes the utility library's log translate its text numbers through GetText.
void InstallLogTextLookup();

// A text of the form "Value must be between %d and %d" with its "%d", "%s" and "%c"
// filled in order from `values`; placeholders beyond the values stay as they are. The
// text is never used as a format, so a translation cannot make it read more values. The
// values are set apart from the sentence around them (SetsValuesApart,
// IsolateMessageField): a farm's name in Arabic at the start of an English message turns
// it right to left no more, nor runs into the path beside it.
QString FillPlaceholders(const QString& text, const QStringList& values);

// The same for a text whose values are numbered "%1" to "%99" (as QString::arg numbers
// them: each may stand more than once, in any order); a number beyond the values stays
// as it is.
QString FillNumbered(const QString& text, const QStringList& values);

// "<subject>: <reason>", as a failure is said of a file, a folder or a farm: the subject
// set apart as FillPlaceholders sets a value apart, the reason the sentence.
QString SubjectWithReason(const QString& subject, const QString& reason);

// A failure's text with what went wrong below it ("<file>: <the system's reason>"), as
// one box shows both; the text alone when there is no reason.
QString WithReason(const QString& text, const QString& reason);
