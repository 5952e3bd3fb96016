// Amounts as the editors meet them in the user's region: stored texts a record may hold
// (also with fewer or more decimals than the program writes, as older versions and other
// programs left them), and texts a user of the region types with what each stands for.
#pragma once

#include <QLocale>
#include <QString>

#include <vector>

// Stored amounts that fit every amount column (ten characters) and are not zero.
inline const std::vector<QString> kUntouchedAmounts = {
    QStringLiteral("12.5"), QStringLiteral("1234.500"), QStringLiteral("1.500"), QStringLiteral("0.0005"),
    QStringLiteral("-3"),   QStringLiteral("999999.000")};

struct TypedAmount {
  QString typed;
  QString stored;  // empty: refused, saying how to type the amount
};

// What a user of `locale` types: the locale's own marks where it puts them are read as
// it means them; its group mark out of place or after a first group of "0" (no region
// writes 500 as "0,500"), and the decimal mark of another region, are refused.
inline std::vector<TypedAmount> TypedAmountsOf(const QLocale& locale) {
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  const QString other = decimal == QStringLiteral(",") ? QStringLiteral(".") : QStringLiteral(",");
  return {
      {locale.toString(1234.5, 'f', 1), QStringLiteral("1234.500")},
      {QStringLiteral("12") + group + QStringLiteral("345") + decimal + QStringLiteral("25"), QStringLiteral("12345.250")},
      {QStringLiteral("7") + decimal + QStringLiteral("125"), QStringLiteral("7.125")},
      {QStringLiteral("1") + group + QStringLiteral("234"), QStringLiteral("1234.000")},
      {QStringLiteral("1") + group + QStringLiteral("5"), QString()},
      {QStringLiteral("0") + group + QStringLiteral("500"), QString()},
      {QStringLiteral("-0") + group + QStringLiteral("750"), QString()},
      {QStringLiteral("0") + group + QStringLiteral("500") + group + QStringLiteral("000"), QString()},
      {QStringLiteral("2") + other + QStringLiteral("5"), QString()},
  };
}
