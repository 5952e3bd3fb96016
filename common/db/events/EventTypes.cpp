/*
 * Turns classification codes into the texts that lists and filters show, and decides which types a
 * chosen classification selects. The classification texts start from one table lookup; birth and
 * death share their base word with acquisition and termination and are told apart by an added
 * word.
 */
#include "db/events/EventTypes.h"

#include "core/texts/Texts.h"

namespace {

// Codes 1 to 10 at 0 to 9.
constexpr TextId kClassification[] = {
    kTextGeneral,     kTextAcquisition,         kTextAcquisition, kTextTermination,
    kTextTermination, kTextGeneral,             kTextRoutineMaintenance,
    kTextInjury,      kTextIllness,             kTextSpecialTreatment};

bool Known(int classification) { return classification >= 1 && classification <= 10; }

// The table starts at code 1, so code 3 reads index 2. The range check keeps codes such as 0 or 11
// from reading outside the table and gives them its first entry.
QString BaseText(int classification) {
  return Text(kClassification[Known(classification) ? classification - 1 : 0]);
}

}  // namespace

QString EventClassificationGroupText(int classification) {
  return IsAnimalCareClassification(classification) ? Text(kTextAnimalCare) : Text(kTextLifeCycle);
}

QString EventClassificationText(int classification) {
  if (classification == kEventClassBorn) return BaseText(classification) + QStringLiteral(" (") + Text(kTextBorn) + u')';
  if (classification == kEventClassDied) return BaseText(classification) + QStringLiteral(" (") + Text(kTextDied) + u')';
  return BaseText(classification);
}

QString EventClassificationFilterText(int classification) {
  if (!Known(classification)) return Text(kTextAllInList);
  QString text = BaseText(classification);
  if (classification == kEventClassBorn) text += QStringLiteral(" - ") + Text(kTextBorn);
  if (classification == kEventClassDied) text += QStringLiteral(" - ") + Text(kTextDied);
  return EventClassificationGroupText(classification) + QStringLiteral(" (") + text + u')';
}

// The widening goes one way: chosen 2 selects codes 2 and 3, but chosen 3 selects 3 alone.
bool ClassificationSelects(int chosen, int classification) {
  if (chosen == kEventClassAcquisition) return classification == kEventClassAcquisition || classification == kEventClassBorn;
  if (chosen == kEventClassTermination) return classification == kEventClassTermination || classification == kEventClassDied;
  return chosen == classification;
}
