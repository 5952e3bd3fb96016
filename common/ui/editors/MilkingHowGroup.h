// The How group of the milking dialogs (the options, the milking record and the
// milking clipboard): Hand, Machine and Unspecified as radio buttons in a group box,
// shown from and read back as a stored MilkHow.
#pragma once

#include <cstdint>

class DialogLayout;
class QBoxLayout;
class QGroupBox;
class QRadioButton;
class QWidget;

enum MilkingHowControl : int {
  kHowGroupBox = 1524,
  kHowHandButton = 1455,
  kHowMachineButton = 1456,
  kHowUnspecifiedButton = 1458,
};

struct MilkingHowGroup {
  QGroupBox* group;
  QBoxLayout* buttons;  // the radio buttons' row (or column); callers may add to it
  QRadioButton* hand;
  QRadioButton* machine;
  QRadioButton* unspecified;
};

MilkingHowGroup AddMilkingHowGroup(DialogLayout* layout, QWidget* parent, bool vertical);
// Checks the button of `how`; an unknown value checks Unspecified.
void ShowMilkingHow(const MilkingHowGroup& group, int32_t how);
int16_t CheckedMilkingHow(const MilkingHowGroup& group);
