/*
 * Splits, builds and prints lengths packed as amount × 100 + unit code. The unit comes off with %
 * 100 and the amount with / 100, and the amount then divides into wholes and sixteenths or tenths.
 * DimensionFromParts packs the parts again without converting, so they must go back with the unit
 * they were shown in. No state is kept between calls.
 */
#include "core/quantities/DimensionValue.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"

#include <QString>

namespace {

constexpr const char16_t* kSixteenths[16] = {u"",      u"1/16", u"1/8",   u"3/16", u"1/4",  u"5/16",
                                             u"3/8",   u"7/16", u"1/2",   u"9/16", u"5/8",  u"11/16",
                                             u"3/4",   u"13/16", u"7/8",  u"15/16"};
constexpr const char16_t* kTenths[10] = {u"", u".10", u".20", u".30", u".40", u".50", u".60", u".70", u".80", u".90"};

// The largest amount that still leaves room for the unit code.
constexpr uint32_t kMaxAmount = (UINT32_MAX - 1) / 100;

// A unit label as the Part caps it (19 characters).
QString UnitLabel(TextId label) { return Text(label).left(19); }

}  // namespace

// A value already in the shown unit is only divided, so its parts are exact; the other two
// branches convert and can lose a little.
DimensionParts DimensionShownParts(uint32_t value, int showCentimetres) {
  const uint32_t unit = value % 100;
  const uint32_t amount = value / 100;
  DimensionParts parts;
  if (unit == kDimensionInches && !showCentimetres) {
    parts.whole = static_cast<int>(amount / 16);
    parts.fraction = static_cast<int>(amount % 16);
  } else if (unit != kDimensionInches && showCentimetres) {
    parts.whole = static_cast<int>(amount / 10);
    parts.fraction = static_cast<int>(amount % 10);
  } else if (unit == kDimensionInches) {
    const double inches = static_cast<double>(amount / 16) + static_cast<double>(amount % 16) / 16.0;
    // 3 5/16 inches is 3.3125 × 2.54 + 0.05 = 8.46375, so whole is 8 and fraction is 4. What
    // remains after the whole is below 1, so the index stays below 10.
    const double x = inches * 2.54 + 0.05;
    parts.whole = static_cast<int>(x);
    parts.fraction = static_cast<int>((x - parts.whole) * 10.0);
  } else {
    const double centimetres = static_cast<double>(amount / 10) + static_cast<double>(amount % 10) / 10.0;
    // 10.0 centimetres gives 3.937 + 0.05 = 3.987: whole 3, and 0.987 × 16 = 15.79 is cut to 15.
    const double x = centimetres * 0.3937 + 0.05;
    parts.whole = static_cast<int>(x);
    parts.fraction = static_cast<int>((x - parts.whole) * 16.0);
  }
  return parts;
}

uint32_t DimensionFromParts(uint32_t whole, int fraction, int centimetres) {
  const uint32_t steps = static_cast<uint32_t>(DimensionFractionSteps(centimetres));
  const uint32_t added = fraction > 0 ? static_cast<uint32_t>(fraction) : 0;
  const uint32_t maxWhole = (kMaxAmount - added) / steps;
  // Lowering the whole number before the multiplication keeps the packed result from wrapping
  // round to a small length. For inches without a fraction the limit is 42949672 / 16 = 2684354.
  if (whole > maxWhole) whole = maxWhole;
  return (whole * steps + added) * 100 + (centimetres ? kDimensionCentimetres : kDimensionInches);
}

const char16_t* DimensionFractionText(int centimetres, int index) {
  if (index <= 0 || index >= DimensionFractionSteps(centimetres)) return u"";
  return centimetres ? kTenths[index] : kSixteenths[index];
}

int AnyMetricDimension(uint32_t value1, uint32_t value2, uint32_t value3, uint32_t value4) {
  for (uint32_t value : {value1, value2, value3, value4}) {
    // Only code 1 counts here, whatever the amount, so a bare 1 (no length) still answers 1.
    if (value % 100 == kDimensionCentimetres) return 1;
  }
  return 0;
}

int FormatDimensionValue(uint32_t value, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 1;
  // Terminated first, so a zero amount leaves an empty text and not the buffer's old content.
  buffer[0] = 0;
  const uint32_t unit = value % 100;
  const uint32_t amount = value / 100;
  if (amount == 0) return 1;
  const int centimetres = unit != kDimensionInches ? 1 : 0;
  const uint32_t steps = static_cast<uint32_t>(DimensionFractionSteps(centimetres));
  const uint32_t whole = amount / steps;
  const int fraction = static_cast<int>(amount % steps);
  const QString label =
      centimetres ? UnitLabel(kTextCentimeters) : UnitLabel(kTextInches);
  QString text;
  if (fraction == 0) {
    text = QStringLiteral("%1 %2").arg(whole).arg(label);
  } else {
    // Centimetre fractions join the whole number (12.30), inch fractions follow a blank.
    const QString fractionText = QString::fromUtf16(DimensionFractionText(centimetres, fraction));
    // 12301 is amount 123, so "12" and ".30" join as "12.30"; 5300 is amount 53, giving "3 5/16".
    // A whole number of 0 is left out, as in ".80".
    const QString number = whole == 0 ? fractionText
                                      : QString::number(whole) + (centimetres ? QString() : QStringLiteral(" ")) +
                                            fractionText;
    text = number + u' ' + label;
  }
  CopyText(Utf16Chars(text), buffer, capacity, 0);
  return 1;
}
