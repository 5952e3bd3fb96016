// The validator of fields that take a whole number: the decimal digits of every script,
// since a user types the digits of their language ("١٢" in Arabic, "१२" in Hindi); what
// reads the field passes its text through AsciiDigits.
#pragma once

class QObject;
class QValidator;

// Takes decimal digits of any script and nothing else, at most `most` of them (any
// number when `most` is negative); owned by `parent`.
QValidator* NewDigitsValidator(QObject* parent, int most = -1);

// The length in UTF-16 units of a field of `digits` digits in the region's own digits: a
// digit of some scripts (Chakma, Adlam) is two units, and a field as long as its digits
// took only half of them.
int DigitsFieldLength(int digits);
