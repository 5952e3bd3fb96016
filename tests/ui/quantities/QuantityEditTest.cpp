/*
 * Tests amounts shown as two text fields, a whole part and a fraction, with a separator between
 * them. A small widget rebuilds the milk entry with its unit radios, and the other tests call the
 * prepare, show, read and switch functions on bare fields. Preparing sets up the fields for a
 * unit, showing fills them, and switching converts the text they hold and returns the new unit. A
 * value read back is the amount times 100 plus a unit code, so the unit travels with the number.
 */
#include "core/quantities/Quantity.h"
#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "support/LanguageCases.h"
#include "support/Screenshot.h"
#include "ui/quantities/QuantityEdit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A milk quantity entry as the milking dialogs lay it out: a caption, the pair, and
// the five unit radios that switch it.
class MilkQuantityEntry : public QWidget {
 public:
  // The widgets are created without a parent; installing the layout on this widget makes them its
  // children, which then go with it. PrepareQuantityEntry comes last because it needs the whole
  // pair to exist.
  explicit MilkQuantityEntry(int unit) : unit_(unit) {
    auto* pairRow = new QHBoxLayout;
    label = new QLabel;
    whole = new QLineEdit;
    separator = new QLabel;
    fraction = new QLineEdit;
    for (QLineEdit* edit : {whole, fraction}) {
      edit->setAlignment(Qt::AlignRight);
      edit->setFixedWidth(48);
    }
    pairRow->addWidget(label);
    pairRow->addWidget(whole);
    pairRow->addWidget(separator);
    pairRow->addWidget(fraction);
    pairRow->addStretch();

    auto* radios = new QVBoxLayout;
    const std::pair<int, const char*> units[] = {{kRadioMilkPoundsOunces, "Pounds and Ounces"},
                                                 {kRadioMilkKilograms, "Kilograms"},
                                                 {kRadioMilkGallons, "Gallons"},
                                                 {kRadioMilkQuarts, "Quarts"},
                                                 {kRadioMilkLiters, "Liters"}};
    for (const auto& [id, text] : units) {
      auto* radio = new QRadioButton(text);
      group_.addButton(radio, id);
      radios->addWidget(radio);
    }
    // Relies on the radio ids running in the same order as the unit codes: gallons, code 2, is the
    // third id from pounds and ounces. Inserting a radio or a unit in just one of the two orders
    // would check the wrong button.
    group_.button(kRadioMilkPoundsOunces + unit)->setChecked(true);
    // idClicked reports user clicks and not setChecked, which is why choose sends a real mouse
    // click. The lambda passes the old unit, needed to read the present text, and then stores the
    // unit that the switch returns.
    QObject::connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
      unit_ = SwitchMilkQuantityUnit(id, unit_, label, whole, separator, fraction);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pairRow);
    layout->addLayout(radios);
    PrepareQuantityEntry(unit_, label, whole, separator, fraction);
  }

  // Clicked on the round indicator: a radio takes only clicks on its indicator and text.
  void choose(int radioId) { QTest::mouseClick(group_.button(radioId), Qt::LeftButton, {}, QPoint(6, 6)); }
  int unit() const { return unit_; }
  // Reads the fields in the current unit, so unit_ has to match what they show; the click handler
  // keeps the two in step.
  uint32_t quantity() const { return ReadQuantity(unit_, whole, fraction); }

  QLabel* label;
  QLineEdit* whole;
  QLabel* separator;
  QLineEdit* fraction;

 private:
  QButtonGroup group_;
  int unit_;
};

}  // namespace

// Each switch starts from the text left by the one before, not from the gallon first typed, so
// rounding carries along the chain and the order of the steps decides the expected numbers.
TEST(QuantityEdit, AMilkPairSwitchesUnitsAndConvertsWhatWasTyped) {
  // Conversions, checked on the texts in ASCII digits (EveryPairShowsTheRegionsDigits).
  const ScopedRegionLanguage english("en_US");
  MilkQuantityEntry entry(kUnitGallons);
  entry.show();
  EXPECT_EQ(entry.label->text(), "Volume");
  EXPECT_EQ(entry.separator->text(), RegionalLocale().decimalPoint());

  QTest::keyClicks(entry.whole, "123");
  EXPECT_EQ(entry.whole->text(), "12") << "two digits can be typed";
  entry.whole->clear();
  QTest::keyClicks(entry.whole, "1");
  QTest::keyClicks(entry.fraction, "0");
  // 1.0 gallon is 128 fluid ounces, and 128 * 100 plus unit code 2 gives 12802.
  EXPECT_EQ(entry.quantity(), 12802u);

  entry.choose(kRadioMilkLiters);
  EXPECT_EQ(entry.unit(), kUnitLiters);
  // A gallon is about 3.785 liters, rounded to 3.79. From then on the pair holds 3790 milliliters,
  // which reads back as 3790 * 100 + 4.
  EXPECT_EQ(entry.whole->text(), "3");
  EXPECT_EQ(entry.fraction->text(), "79");
  EXPECT_EQ(entry.quantity(), 379004u);

  entry.choose(kRadioMilkPoundsOunces);
  EXPECT_EQ(entry.label->text(), "Weight");
  // Ounces run to 16 in a pound, so the pair is not a decimal number and is not joined by the
  // decimal point.
  EXPECT_EQ(entry.separator->text(), RegionalLocale().groupSeparator());
  EXPECT_EQ(entry.whole->text(), "8");
  EXPECT_EQ(entry.fraction->text(), "10");

  entry.choose(kRadioMilkKilograms);
  EXPECT_EQ(entry.separator->text(), RegionalLocale().decimalPoint());
  EXPECT_EQ(entry.fraction->maxLength(), 3);
  // Converted from the 8 pounds 10 ounces on show: 138 ounces at about 28.35 grams are 3912 grams,
  // so 3 and 912. The fraction now takes three digits, for grams.
  EXPECT_EQ(entry.whole->text(), "3");
  EXPECT_EQ(entry.fraction->text(), "912");

  EXPECT_FALSE(entry.grab().isNull());
  SaveScreenshot(entry, "quantity-edit-pair");

  // An empty pair stays empty through a switch.
  entry.whole->clear();
  entry.fraction->clear();
  entry.choose(kRadioMilkQuarts);
  EXPECT_EQ(entry.whole->text(), "");
  EXPECT_EQ(entry.fraction->text(), "");
}

TEST(QuantityEdit, AShownAmountIsNeverCutByTheTypingLimit) {
  // Conversions, checked on the texts in ASCII digits (EveryPairShowsTheRegionsDigits).
  const ScopedRegionLanguage english("en_US");
  QLabel label, separator;
  QLineEdit whole, fraction;
  PrepareQuantityEntry(kUnitKilograms, &label, &whole, &separator, &fraction);
  // 125500 grams need three digits before the separator. The limit is meant for typing, so a
  // stored amount has to appear in full; cut to 12, it would be read back as a different weight.
  ShowQuantity(kUnitKilograms, 125500, &whole, &fraction);
  EXPECT_EQ(whole.text(), "125");
  EXPECT_EQ(ReadQuantity(kUnitKilograms, &whole, &fraction), 12550001u);
  // Switches to the unit already in use, which must leave the long whole part as it is.
  SwitchMilkQuantityUnit(kRadioMilkKilograms, kUnitKilograms, &label, &whole, &separator, &fraction);
  EXPECT_EQ(whole.text(), "125");
}

TEST(QuantityEdit, WeightPairsSwitchOnlyWhenEnabled) {
  // Conversions, checked on the texts in ASCII digits (EveryPairShowsTheRegionsDigits).
  const ScopedRegionLanguage english("en_US");
  QLabel separator;
  QLineEdit whole, fraction;
  // A null label stands for a pair that has no caption of its own.
  PrepareWeightEntry(kUnitPoundsOunces, nullptr, &whole, &separator, &fraction);
  // The same two fields are passed as both the pounds pair and the kilograms pair. The 35 ounces
  // are 2 pounds 3 ounces, or about 992 grams, which the switch below turns into 0 and 992.
  ShowWeight(kUnitPoundsOunces, 35, &whole, &fraction, &whole, &fraction);
  EXPECT_EQ(SwitchWeightUnit(kRadioWeightMetric, kUnitPoundsOunces, nullptr, &whole, &separator, &fraction),
            kUnitKilograms);
  EXPECT_EQ(whole.text(), "0");
  EXPECT_EQ(fraction.text(), "992");
  EXPECT_EQ(separator.text(), RegionalLocale().decimalPoint());

  // Disabling the whole part alone is enough to hold the text of both fields. The unit returned
  // and the separator still change.
  whole.setEnabled(false);
  EXPECT_EQ(SwitchWeightUnit(kRadioWeightImperial, kUnitKilograms, nullptr, &whole, &separator, &fraction),
            kUnitPoundsOunces);
  EXPECT_EQ(fraction.text(), "992") << "a disabled pair keeps its text";
  EXPECT_EQ(separator.text(), RegionalLocale().groupSeparator());

  // Body conditions and kilograms empty the other pair.
  QLineEdit kilograms, grams;
  ShowWeight(kNormalWeight, 0, &whole, &fraction, &kilograms, &grams);
  EXPECT_EQ(whole.text(), "");
  ShowWeight(kUnitKilograms, 0, &whole, &fraction, &kilograms, &grams);
  // A weight of zero is shown as 0 in both fields, not left blank, so it can be told apart from a
  // pair that was emptied.
  EXPECT_EQ(kilograms.text(), "0");
  EXPECT_EQ(grams.text(), "0");
}

TEST(QuantityEdit, EggWeightPairsSwitchBetweenOuncesAndGrams) {
  // Conversions, checked on the texts in ASCII digits (EveryPairShowsTheRegionsDigits).
  const ScopedRegionLanguage english("en_US");
  QLabel separator;
  QLineEdit whole, fraction;
  PrepareDecimalWeightEntry(kDecimalOunces, nullptr, &whole, &separator, &fraction);
  EXPECT_EQ(whole.maxLength(), 3);
  QTest::keyClicks(&whole, "2");
  QTest::keyClicks(&fraction, "05");
  // 2.05 ounces are 205 hundredths, times 100, plus 0 for ounces.
  EXPECT_EQ(ReadDecimalWeight(kDecimalOunces, &whole, &fraction, &whole, &fraction), 20500u);
  EXPECT_EQ(SwitchDecimalWeightUnit(kRadioWeightMetric, kDecimalOunces, nullptr, &whole, &separator, &fraction),
            kDecimalGrams);
  // 2.05 ounces at about 28.35 grams make 58.12 grams to two places. Grams run to larger numbers
  // than ounces, and the whole part takes four digits instead of three.
  EXPECT_EQ(whole.text(), "58");
  EXPECT_EQ(fraction.text(), "12");
  EXPECT_EQ(whole.maxLength(), 4);
}

// Every kind of pair shows what it holds in the region's digits, as the amount fields
// do, and reads it back as the same amount.
TEST(QuantityEdit, EveryPairShowsTheRegionsDigits) {
  // Lists each region with the character of its digit zero. The other nine follow it in Unicode,
  // so the zero is enough to build the expected text.
  const struct {
    const char* locale;
    char16_t zero;
  } regions[] = {{"en_US", u'0'}, {"de_DE", u'0'}, {"ar_EG", u'\u0660'}, {"fa_IR", u'\u06F0'},
                 {"mr_IN", u'\u0966'}, {"bn_BD", u'\u09E6'}, {"my_MM", u'\u1040'}};
  // Plain function pointers let the table mix named functions with lambdas that capture nothing.
  // The weight lambdas pass one pair as both pairs, so any emptying of the other pair has to come
  // before the filling.
  const struct {
    const char* what;
    int unit;
    uint32_t amount;
    const char* whole;
    const char* fraction;
    void (*show)(int, uint32_t, QLineEdit*, QLineEdit*);
    uint32_t (*read)(int, const QLineEdit*, const QLineEdit*);
  } pairs[] = {
      {"pounds and ounces", kUnitPoundsOunces, 203, "12", "11", ShowQuantity, ReadQuantity},
      {"kilograms", kUnitKilograms, 12050, "12", "050", ShowQuantity, ReadQuantity},
      {"gallons", kUnitGallons, 160, "1", "25", ShowQuantity, ReadQuantity},
      {"quarts", kUnitQuarts, 40, "1", "25", ShowQuantity, ReadQuantity},
      {"liters", kUnitLiters, 12500, "12", "50", ShowQuantity, ReadQuantity},
      {"weight in pounds", 0, 203, "12", "11",
       [](int u, uint32_t a, QLineEdit* w, QLineEdit* f) { ShowWeight(u, a, w, f, w, f); },
       [](int u, const QLineEdit* w, const QLineEdit* f) { return ReadWeight(u, w, f, w, f); }},
      {"weight in kilograms", kUnitKilograms, 12050, "12", "050",
       [](int u, uint32_t a, QLineEdit* w, QLineEdit* f) { ShowWeight(u, a, w, f, w, f); },
       [](int u, const QLineEdit* w, const QLineEdit* f) { return ReadWeight(u, w, f, w, f); }},
      {"egg weight in grams", 1, 5812, "58", "12",
       [](int u, uint32_t a, QLineEdit* w, QLineEdit* f) { ShowDecimalWeight(u, a, w, f, w, f); },
       [](int u, const QLineEdit* w, const QLineEdit* f) { return ReadDecimalWeight(u, w, f, w, f); }},
  };
  for (const auto& region : regions) {
    const ScopedRegionLanguage language(region.locale);
    const auto digits = [&](const char* ascii) {
      QString text;
      // Shifts each ASCII digit to the region's own: 3 in ar_EG becomes U+0660 + 3. The expected
      // texts may hold digits and nothing else.
      for (const char* c = ascii; *c; ++c) text += QChar(char16_t(region.zero + (*c - '0')));
      return text;
    };
    for (const auto& pair : pairs) {
      SCOPED_TRACE(std::string(region.locale) + " " + pair.what);
      QLineEdit whole, fraction;
      pair.show(pair.unit, pair.amount, &whole, &fraction);
      EXPECT_EQ(whole.text(), digits(pair.whole));
      EXPECT_EQ(fraction.text(), digits(pair.fraction));
      // QuantityAmount takes the unit code off again: 12050 grams are read as 1205001 and compared
      // as 12050. The amounts are chosen to fit the shown digits exactly, such as 160 / 128 = 1.25
      // gallons, so no rounding gets in the way.
      EXPECT_EQ(QuantityAmount(pair.read(pair.unit, &whole, &fraction)), pair.amount);
    }
  }
}
