// The weight entry that Edit Animal's characteristics, the event editor's
// Characteristics page and the offspring dialog share: a group of seven radio buttons
// (pounds and ounces, kilograms, five body scores) over a pounds-and-ounces pair and a
// kilograms-and-grams pair. Switching between the two units carries the typed weight
// over; a body score carries none.
#pragma once

#include <QGroupBox>

#include <cstdint>

class DialogLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

// Control ids, registered with the owner's DialogLayout.
enum WeightEntryControl : int {
  kWeightGroup = 1450,
  kWeightPoundsOunces = 1451,
  kWeightKilograms = 1452,
  kWeightScoreFirst = 1453,  // 1453 to 1457: body scores 95 to 99
  kWeightLabel = 1458,
  kWeightKilogramsEdit = 1459,
  kWeightPounds = 1460,
  kWeightOunces = 1461,
  kWeightGrams = 1462,
  kWeightSeparator = 1463,
};

class WeightEntry : public QGroupBox {
  Q_OBJECT

 public:
  // Registers the group and its controls with `layout`.
  WeightEntry(DialogLayout* layout, QWidget* parent);

  // Chooses `unit` (0, 1 or a body score; any other code counts as 0) and shows
  // `amount` in it.
  void setWeight(int unit, uint32_t amount);
  // A stored Quantity: its unit and amount as above.
  void setQuantity(uint32_t quantity);
  // What the entry holds as a Quantity: the typed weight in the chosen unit, a body
  // score's code, or 0 when no radio button is chosen.
  uint32_t quantity() const;
  int unit() const { return unit_; }
  // Whether the entry may be used at all (the radio buttons and the shown pair).
  void setEntryEnabled(bool enable);

 private:
  void onUnitClicked(int unit);
  // Enables the seven radio buttons together (`enabled_`), then shows the pair that fits
  // the unit: kilograms and grams for unit 1; pounds and ounces, disabled, for a body
  // score; pounds and ounces for any other unit. The shown pair is enabled by `enabled_`.
  void showFields();
  QRadioButton* buttonOf(int unit) const;

  DialogLayout* layout_;
  int unit_ = 0;
  bool enabled_ = true;
  QRadioButton* unitButtons_[7] = {};  // pounds and ounces, kilograms, the five body scores
  QLineEdit* pounds_ = nullptr;
  QLineEdit* ounces_ = nullptr;
  QLineEdit* kilograms_ = nullptr;
  QLabel* separator_ = nullptr;
  QLineEdit* grams_ = nullptr;
};
