// Amounts typed as decimals (a dose, a cost per treatment, a quantity, a fee) and stored
// as text with three decimals. The stored text always has "." as its decimal point,
// whatever the user's locale, so that amounts compare equal as text and read back
// anywhere; an amount whose text does not fit its column is refused, never cut. Fields
// show and read amounts in the user's locale; the stored text never follows it.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstdint>

enum class DecimalAmountStatus { kEmpty, kNumber, kNotNumber, kTooLong, kUnclearMarks };

struct DecimalAmount {
  DecimalAmountStatus status = DecimalAmountStatus::kEmpty;
  double value = 0;
  QString text;  // the stored form ("5.000"); empty unless status is kNumber
};

// Reads `typed` (blanks at both ends ignored) as a number of `locale`: digits of any
// script with an optional sign in front and at most one decimal mark, which is the
// locale's own, "." where the locale's marks are of another script (Arabic, Persian), or
// the Arabic "٫"; the locale's group mark only between the groups of
// digits where the locale puts them ("1,234.5" in English, "1.234,5" in German,
// "12,34,567" in India, a blank for a blank), never after a first group of "0". A text
// with a mark out of those places ("1,5" and "0,500" in English, "1.5" and "1.234.567" in
// German, "1'234" where "'" is not the group mark) could be read more than one way and is
// kUnclearMarks; anything else that is not a number is kNotNumber. A number is written
// with three decimals ("%1.3f", minus zero as "0.000"); when that text is longer than
// `capacity` - 1 characters (the column with its terminator) the status is kTooLong.
DecimalAmount ReadDecimalAmount(const QString& typed, int capacity, const QLocale& locale);
// The same in the locale of the chosen region (RegionalLocale).
DecimalAmount ReadDecimalAmount(const QString& typed, int capacity);

// Whether `c` is a decimal mark of an amount typed in `locale`, as ReadDecimalAmount
// takes it: the locale's own, the Arabic "٫", or "." where the locale's marks are of
// another script.
bool IsTypedDecimalMark(QChar c, const QLocale& locale);
// Whether `c` is the group mark of `locale`; a typed blank stands for a blank mark.
bool IsTypedGroupMark(QChar c, const QLocale& locale);

// What a field or a list cell shows for the stored amount `stored` to be edited: a
// stored number ("1234.500", "-2", ".5") with the digits, minus sign and decimal mark of
// `locale` and no group marks ("1234,500" in German, "١٢٣٤٫٥٠٠" in Egypt), its
// decimals as they are, so that ReadDecimalAmount reads it back as the same number; any
// other text as it is.
QString AmountFieldText(QStringView stored, const QLocale& locale);
QString AmountFieldText(QStringView stored);

// What a field that takes digits only (a count, a number of days, a port) shows for the
// whole number `number`: in the region's digits, as AmountFieldText shows an amount
// ("١٢" in Egypt), a negative number (stored by another program; no one types it) with
// "-" before them, so that DigitsFieldNumber reads the text back as `number`.
QString DigitsFieldText(long long number);

// The place of the stored amount `stored` in an order by value, for a list that shows it
// as AmountFieldText (whose text no longer sorts as its number): larger for a larger
// number, equal for equal numbers ("5" and "5.000"); every text that is not a stored
// number (an empty one included) comes before all numbers.
int64_t StoredAmountOrder(QStringView stored);

// Reads the text of a field that showed `stored` (AmountFieldText): while the field still
// holds what it showed, the stored text comes back as it is (kNumber, or kEmpty for an
// empty text), so an amount nobody touched is written back exactly, whatever its
// decimals; otherwise the field is read as typed (ReadDecimalAmount).
DecimalAmount ReadAmountField(const QString& typed, QStringView stored, int capacity, const QLocale& locale);
DecimalAmount ReadAmountField(const QString& typed, QStringView stored, int capacity);

// The message that refuses a kUnclearMarks amount, saying how to type it in `locale`
// ("Type the amount with "," as its decimal mark and no other mark, as in 1234,5").
QString UnclearAmountMessage(const QLocale& locale);
QString UnclearAmountMessage();

// The English default of the message that refuses an amount too long for its column.
inline constexpr char16_t kAmountTooLongText[] = u"Error: The amount is too large for this field";
