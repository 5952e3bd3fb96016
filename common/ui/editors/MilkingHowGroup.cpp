/*
 * Builds a box of three radio buttons and translates between the checked one and a stored number.
 * AddMilkingHowGroup() checks none of them, so the start value comes from a call of
 * ShowMilkingHow().
 */
#include "ui/editors/MilkingHowGroup.h"

#include "core/texts/Texts.h"
#include "db/options/FarmOptions.h"
#include "ui/DialogLayout.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

MilkingHowGroup AddMilkingHowGroup(DialogLayout* layout, QWidget* parent, bool vertical) {
  auto* group = new QGroupBox(Text(kTextHow), parent);
  layout->registerControl(kHowGroupBox, group);
  auto* buttons = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, group);
  const auto radio = [&](int id, TextId text) {
    auto* button = new QRadioButton(Text(text), group);
    layout->registerControl(id, button);
    buttons->addWidget(button);
    return button;
  };
  QRadioButton* hand = radio(kHowHandButton, kTextHand);
  QRadioButton* machine = radio(kHowMachineButton, kTextMachine);
  QRadioButton* unspecified = radio(kHowUnspecifiedButton, kTextUnspecified);
  return {group, buttons, hand, machine, unspecified};
}

void ShowMilkingHow(const MilkingHowGroup& group, int32_t how) {
  QRadioButton* button = how == kMilkByHand      ? group.hand
                         : how == kMilkByMachine ? group.machine
                                                 : group.unspecified;
  // Checking one button unchecks the other two: they share the group box as parent, and Qt makes
  // such radio buttons exclusive by default.
  button->setChecked(true);
}

int16_t CheckedMilkingHow(const MilkingHowGroup& group) {
  if (group.hand->isChecked()) return kMilkByHand;
  if (group.machine->isChecked()) return kMilkByMachine;
  // Also the answer while no button is checked, so an unknown number that was shown reads back as
  // kMilkHowUnspecified.
  return kMilkHowUnspecified;
}
