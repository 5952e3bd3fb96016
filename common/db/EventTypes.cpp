/*
 * Supplies the display texts of event classifications and the rule by which a filter choice
 * selects them. The texts build on BaseText, which looks a code up in a table.
 */
#include "db/EventTypes.h"

#include "core/Texts.h"

namespace {

struct ClassificationTexts {
  int number;
  const char16_t* text;
};

// Codes 1 to 10 at 0 to 9.
constexpr ClassificationTexts kClassification[] = {
    {10342, u"General"},     {10414, u"Acquisition"},         {10414, u"Acquisition"}, {10416, u"Termination"},
    {10416, u"Termination"}, {10342, u"General"},             {10344, u"Routine Maintenance"},
    {10345, u"Injury"},      {10346, u"Illness"},             {10347, u"Special Treatment"}};

bool Known(int classification) { return classification >= 1 && classification <= 10; }

QString BaseText(int classification) {
  // A code outside 1 to 10 falls back to index 0 and reads "General"; code 9 takes index 8,
  // "Illness".
  const ClassificationTexts& texts = kClassification[Known(classification) ? classification - 1 : 0];
  return Text(texts.number, texts.text);
}

}  // namespace

QString EventClassificationGroupText(int classification) {
  return IsAnimalCareClassification(classification) ? Text(10343, u"Animal Care") : Text(10341, u"Life Cycle");
}

// The table repeats "Acquisition" and "Termination", so the added word is what tells born and died
// events apart.
QString EventClassificationText(int classification) {
  if (classification == kEventClassBorn) return BaseText(classification) + QStringLiteral(" (") + Text(10323, u"Born") + u')';
  if (classification == kEventClassDied) return BaseText(classification) + QStringLiteral(" (") + Text(10324, u"Died") + u')';
  return BaseText(classification);
}

QString EventClassificationFilterText(int classification) {
  // Tested before BaseText, whose fallback would show an unknown code such as 0 as "General".
  if (!Known(classification)) return Text(10319, u"<< All >>");
  QString text = BaseText(classification);
  if (classification == kEventClassBorn) text += QStringLiteral(" - ") + Text(10323, u"Born");
  if (classification == kEventClassDied) text += QStringLiteral(" - ") + Text(10324, u"Died");
  return EventClassificationGroupText(classification) + QStringLiteral(" (") + text + u')';
}

// The widening goes one way: Acquisition also selects born events, while Born selects only born
// ones. A choice of 0 matches only classification 0 here, not everything.
bool ClassificationSelects(int chosen, int classification) {
  if (chosen == kEventClassAcquisition) return classification == kEventClassAcquisition || classification == kEventClassBorn;
  if (chosen == kEventClassTermination) return classification == kEventClassTermination || classification == kEventClassDied;
  return chosen == classification;
}
