/*
 * Builds the radio buttons for how milking is done and converts between the checked button and the
 * stored value. The buttons are found again by their control ids in the DialogLayout, so
 * AddMilkingHowGroup must have run on that layout before the other two functions are called.
 */
#include "ui/MilkingHowGroup.h"

#include "core/Texts.h"
#include "db/FarmOptions.h"
#include "ui/DialogLayout.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

MilkingHowGroup AddMilkingHowGroup(DialogLayout* layout, QWidget* parent, bool vertical) {
  auto* group = new QGroupBox(Text(kTextHow), parent);
  layout->registerControl(kHowGroupBox, group);
  auto* buttons = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, group);
  const struct {
    int id;
    TextId text;
  } choices[] = {{kHowHandButton, kTextHand},
                 {kHowMachineButton, kTextMachine},
                 {kHowUnspecifiedButton, kTextUnspecified}};
  for (const auto& choice : choices) {
    auto* radio = new QRadioButton(Text(choice.text), group);
    layout->registerControl(choice.id, radio);
    buttons->addWidget(radio);
  }
  return {group, buttons};
}

void ShowMilkingHow(DialogLayout* layout, int32_t how) {
  // A value that is neither hand nor machine shows as unspecified.
  const int button = how == kMilkByHand      ? kHowHandButton
                     : how == kMilkByMachine ? kHowMachineButton
                                             : kHowUnspecifiedButton;
  layout->control<QRadioButton>(button)->setChecked(true);
}

int16_t CheckedMilkingHow(DialogLayout* layout) {
  if (layout->control<QRadioButton>(kHowHandButton)->isChecked()) return kMilkByHand;
  if (layout->control<QRadioButton>(kHowMachineButton)->isChecked()) return kMilkByMachine;
  // Also the answer when no button is checked.
  return kMilkHowUnspecified;
}
