/*
 * Moves weights and volumes between stored numbers and pairs of edits. Reading turns the two texts
 * into a value that carries its unit, and showing takes a bare amount with the unit given
 * separately. A unit switch reads the pair in the old unit, converts, shows the result and only
 * then prepares the pair, since the typing limits depend on the text already there. A KeptQuantity
 * lets an untouched pair return its exact value instead of what its rounded texts say.
 */
#include "ui/quantities/QuantityEdit.h"

#include "core/texts/Texts.h"
#include "core/quantities/DecimalAmount.h"
#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityEntry.h"
#include "ui/editors/DigitsValidator.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// A typing limit of `digits` digits in the region's digits that never cuts what the
// edit already shows: a line edit drops text beyond its maximum length, so a shown
// amount with more digits than can be typed would otherwise be lost on the next save.
void LimitTyping(QLineEdit* edit, int digits) {
  if (edit) edit->setMaxLength(std::max<int>(DigitsFieldLength(digits), edit->text().size()));
}

// The limit is raised before the text is set, or the edit would cut it; ApplyShape can narrow it
// again afterwards. A missing edit is skipped.
void SetEditText(QLineEdit* edit, const QString& text) {
  if (!edit) return;
  if (text.size() > edit->maxLength()) edit->setMaxLength(text.size());
  edit->setText(text);
}

// The parts in the region's digits, as the amount fields show theirs (the pair reads
// the digits of every script).
void ShowPair(const PairTexts& texts, QLineEdit* wholeEdit, QLineEdit* fractionEdit) {
  SetEditText(wholeEdit, AmountFieldText(texts.whole));
  SetEditText(fractionEdit, AmountFieldText(texts.fraction));
}

// Empty texts in both parts clear the pair.
void ClearPair(QLineEdit* wholeEdit, QLineEdit* fractionEdit) { ShowPair({}, wholeEdit, fractionEdit); }

// A missing edit reads the same as an empty one.
QString TextOf(const QLineEdit* edit) { return edit ? edit->text() : QString(); }

// Call this after the new texts are shown: LimitTyping measures the text in the edit, and an old,
// longer text would leave the limit too wide.
void ApplyShape(const PairShape& shape, QLineEdit* wholeEdit, QLabel* separator, QLineEdit* fractionEdit) {
  LimitTyping(wholeEdit, shape.wholeLength);
  LimitTyping(fractionEdit, shape.fractionLength);
  if (separator) separator->setText(PairSeparatorText(shape.separator));
}

// The operations of a kind of weight entered in two pairs (imperial, metric).
struct TwoPairOperations {
  // Takes the unit, the imperial whole and fraction edits, then the metric ones; show orders its
  // edits the same way.
  uint32_t (*read)(int, const QLineEdit*, const QLineEdit*, const QLineEdit*, const QLineEdit*);
  uint32_t (*convert)(uint32_t, int);
  // Takes the amount without its unit, so the caller strips the unit with QuantityAmount.
  void (*show)(int, uint32_t, QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*);
  int (*prepare)(int, QLabel*, QLineEdit*, QLabel*, QLineEdit*);
};

// Unit 1 for the metric radio, else 0. An enabled pair is converted (a converted amount
// of 0 leaves the texts as they are); the pair is then prepared for the new unit.
int SwitchTwoPairUnit(const TwoPairOperations& kind, int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit,
                      QLabel* separator, QLineEdit* fractionEdit) {
  // The number goes straight to the functions of the kind, so each kind must use 0 for its
  // imperial unit and 1 for its metric one.
  const int newUnit = radioId == kRadioWeightMetric ? 1 : 0;
  if (wholeEdit && wholeEdit->isEnabled()) {
    // The one pair is passed as both imperial and metric, so whichever the unit selects, these
    // edits are read.
    const uint32_t read = kind.read(oldUnit, wholeEdit, fractionEdit, wholeEdit, fractionEdit);
    const uint32_t converted = kind.convert(read, newUnit);
    if (QuantityAmount(converted) != 0) {
      kind.show(newUnit, QuantityAmount(converted), wholeEdit, fractionEdit, wholeEdit, fractionEdit);
    }
  }
  kind.prepare(newUnit, label, wholeEdit, separator, fractionEdit);
  return newUnit;
}

// An id that is not listed, like the pounds and ounces radio itself, gives pounds and ounces.
int MilkUnitOfRadio(int radioId) {
  switch (radioId) {
    case kRadioMilkKilograms: return kUnitKilograms;
    case kRadioMilkGallons: return kUnitGallons;
    case kRadioMilkQuarts: return kUnitQuarts;
    case kRadioMilkLiters: return kUnitLiters;
    default: return kUnitPoundsOunces;
  }
}

// What an untouched pair is compared by: the unit it shows and its two texts.
QStringList PairState(int unit, const QLineEdit* wholeEdit, const QLineEdit* fractionEdit) {
  return {QString::number(unit), TextOf(wholeEdit), TextOf(fractionEdit)};
}

}  // namespace

uint32_t ReadQuantity(int unit, const QLineEdit* wholeEdit, const QLineEdit* fractionEdit) {
  return QuantityFromPair(unit, TextOf(wholeEdit), TextOf(fractionEdit));
}

void ShowQuantity(int unit, uint32_t amount, QLineEdit* wholeEdit, QLineEdit* fractionEdit) {
  ShowPair(QuantityPairTexts(unit, amount), wholeEdit, fractionEdit);
}

int PrepareQuantityEntry(int unit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                         QLineEdit* fractionEdit) {
  if (label) {
    // All units numbered from gallons to litres count as volumes, so a new weight unit must not be
    // numbered between them.
    const bool volume = unit >= kUnitGallons && unit <= kUnitLiters;
    label->setText(volume ? Text(kTextVolume) : Text(kTextWeight));
  }
  ApplyShape(QuantityPairShape(unit), wholeEdit, separator, fractionEdit);
  return 1;
}

int SwitchMilkQuantityUnit(int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                           QLineEdit* fractionEdit) {
  const int newUnit = MilkUnitOfRadio(radioId);
  // The old texts must be read before ShowQuantity replaces them. Unlike SwitchTwoPairUnit, a
  // result of 0 is shown too.
  const uint32_t converted = ConvertQuantity(ReadQuantity(oldUnit, wholeEdit, fractionEdit), newUnit);
  ShowQuantity(newUnit, QuantityAmount(converted), wholeEdit, fractionEdit);
  PrepareQuantityEntry(newUnit, label, wholeEdit, separator, fractionEdit);
  return newUnit;
}

void ShowKeptQuantity(KeptQuantity& kept, uint32_t stored, int unit, QLineEdit* wholeEdit, QLineEdit* fractionEdit) {
  const int storedUnit = QuantityUnitOf(stored);
  // An amount in a unit the program does not know is shown as it is, and kept so.
  const uint32_t shown = storedUnit == unit || storedUnit > kUnitLiters ? stored : ConvertQuantity(stored, unit);
  ShowQuantity(unit, QuantityAmount(shown), wholeEdit, fractionEdit);
  kept.stored = stored;
  // The state is taken from the edits after they are filled, so it matches what they really hold.
  // `shown` may be the converted value, while `stored` stays as given for later switches.
  kept.shown.keep(shown, PairState(unit, wholeEdit, fractionEdit));
}

uint32_t ReadKeptQuantity(const KeptQuantity& kept, int unit, const QLineEdit* wholeEdit,
                          const QLineEdit* fractionEdit) {
  // One changed text is enough to have both parts read as typed.
  if (const auto untouched = kept.shown.untouched(PairState(unit, wholeEdit, fractionEdit))) return *untouched;
  return ReadQuantity(unit, wholeEdit, fractionEdit);
}

int SwitchKeptQuantityUnit(KeptQuantity& kept, int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit,
                           QLabel* separator, QLineEdit* fractionEdit) {
  // A changed pair, or an amount in a unit the program cannot convert, goes by its texts.
  if (!kept.stored || QuantityUnitOf(*kept.stored) > kUnitLiters ||
      !kept.shown.untouched(PairState(oldUnit, wholeEdit, fractionEdit))) {
    // With `stored` empty, later switches take this branch as well, and reads go by the texts.
    kept.stored.reset();
    kept.shown.forget();
    return SwitchMilkQuantityUnit(radioId, oldUnit, label, wholeEdit, separator, fractionEdit);
  }
  const int newUnit = MilkUnitOfRadio(radioId);
  // Each switch starts from the stored value, so rounding does not add up: kilograms to pounds and
  // back to kilograms shows the stored kilograms again, not a twice converted amount.
  ShowKeptQuantity(kept, *kept.stored, newUnit, wholeEdit, fractionEdit);
  PrepareQuantityEntry(newUnit, label, wholeEdit, separator, fractionEdit);
  return newUnit;
}

uint32_t ReadWeight(int unit, const QLineEdit* poundsEdit, const QLineEdit* ouncesEdit,
                    const QLineEdit* kilogramsEdit, const QLineEdit* gramsEdit) {
  if (unit == kUnitKilograms) return ReadQuantity(unit, kilogramsEdit, gramsEdit);
  if (unit == kUnitPoundsOunces) return ReadQuantity(unit, poundsEdit, ouncesEdit);
  // A unit without a pair, such as a body condition, gives amount 0 in that unit and no edit is
  // read.
  return MakeQuantity(0, unit);
}

void ShowWeight(int unit, uint32_t amount, QLineEdit* poundsEdit, QLineEdit* ouncesEdit, QLineEdit* kilogramsEdit,
                QLineEdit* gramsEdit) {
  // When a dialog passes the same edits for both, there is no other pair to clear.
  const bool samePairs = poundsEdit == kilogramsEdit && ouncesEdit == gramsEdit;
  if (unit == kUnitKilograms) {
    if (!samePairs) ClearPair(poundsEdit, ouncesEdit);
    ShowPair(WeightPairTexts(unit, amount), kilogramsEdit, gramsEdit);
  } else if (IsBodyCondition(unit)) {
    // A body condition is not a weight, so both pairs are left empty.
    ClearPair(poundsEdit, ouncesEdit);
    if (!samePairs) ClearPair(kilogramsEdit, gramsEdit);
  } else {
    if (!samePairs) ClearPair(kilogramsEdit, gramsEdit);
    ShowPair(WeightPairTexts(unit, amount), poundsEdit, ouncesEdit);
  }
}

// The caption is left alone; the parameter is there to fit TwoPairOperations::prepare.
int PrepareWeightEntry(int unit, QLabel*, QLineEdit* wholeEdit, QLabel* separator, QLineEdit* fractionEdit) {
  ApplyShape(WeightPairShape(unit), wholeEdit, separator, fractionEdit);
  return 1;
}

int SwitchWeightUnit(int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                     QLineEdit* fractionEdit) {
  static constexpr TwoPairOperations kWeight = {ReadWeight, ConvertWeight, ShowWeight, PrepareWeightEntry};
  return SwitchTwoPairUnit(kWeight, radioId, oldUnit, label, wholeEdit, separator, fractionEdit);
}

uint32_t ReadDecimalWeight(int unit, const QLineEdit* ouncesWhole, const QLineEdit* ouncesFraction,
                           const QLineEdit* gramsWhole, const QLineEdit* gramsFraction) {
  // Any unit other than grams is read from the ounces pair; there is no zero result for unknown
  // units as in ReadWeight.
  if (unit == kDecimalGrams) return DecimalWeightFromPair(unit, TextOf(gramsWhole), TextOf(gramsFraction));
  return DecimalWeightFromPair(unit, TextOf(ouncesWhole), TextOf(ouncesFraction));
}

void ShowDecimalWeight(int unit, uint32_t hundredths, QLineEdit* ouncesWhole, QLineEdit* ouncesFraction,
                       QLineEdit* gramsWhole, QLineEdit* gramsFraction) {
  const bool samePairs = ouncesWhole == gramsWhole && ouncesFraction == gramsFraction;
  // The texts do not depend on the unit, as both count in hundredths: 250 stands for 2.50 ounces
  // or 2.50 grams.
  const PairTexts texts = DecimalWeightPairTexts(hundredths);
  if (unit == kDecimalGrams) {
    if (!samePairs) ClearPair(ouncesWhole, ouncesFraction);
    ShowPair(texts, gramsWhole, gramsFraction);
  } else {
    if (!samePairs) ClearPair(gramsWhole, gramsFraction);
    ShowPair(texts, ouncesWhole, ouncesFraction);
  }
}

int PrepareDecimalWeightEntry(int unit, QLabel*, QLineEdit* wholeEdit, QLabel* separator,
                              QLineEdit* fractionEdit) {
  ApplyShape(DecimalWeightPairShape(unit), wholeEdit, separator, fractionEdit);
  return 1;
}

int SwitchDecimalWeightUnit(int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                            QLineEdit* fractionEdit) {
  // SwitchTwoPairUnit takes the amount out of the converted value with QuantityAmount, so
  // ConvertDecimalWeight has to return its unit and amount packed as a Quantity is.
  static constexpr TwoPairOperations kDecimalWeight = {ReadDecimalWeight, ConvertDecimalWeight, ShowDecimalWeight,
                                                       PrepareDecimalWeightEntry};
  return SwitchTwoPairUnit(kDecimalWeight, radioId, oldUnit, label, wholeEdit, separator, fractionEdit);
}
