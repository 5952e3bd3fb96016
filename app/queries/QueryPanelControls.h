// The control groups several criterion panels build alike: a box of radio buttons made
// from rows, and an amount typed in a whole part and a fraction.
#pragma once

#include "core/texts/TextTable.h"

#include <functional>

class DialogLayout;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

struct QueryRadioRow {
  int id;
  TextId text;
};

// A box of radio buttons; each button's id in `buttons` is the control id of its row.
struct QueryRadioGroup {
  QGroupBox* box = nullptr;
  QButtonGroup* buttons = nullptr;

  // The id of the checked button, else `fallback`.
  int checkedId(int fallback) const;
  QRadioButton* button(int id) const;
  void setEnabled(bool on) const;
};

// Builds a group of radio buttons (id and text) in two columns of four
// or in one column, registered with `layout`; the first is checked.
QueryRadioGroup MakeRadioGroup(DialogLayout* layout, QWidget* parent, int groupId, TextId title,
                               const QueryRadioRow* rows, int count, int columns,
                               const std::function<void(int)>& clicked);

// An amount typed in two parts: the whole-number edit (where "." and "," lead on to the
// fraction), the separator and the fraction edit.
struct AmountPair {
  QLineEdit* whole = nullptr;
  QLabel* separator = nullptr;
  QLineEdit* fraction = nullptr;
};

// Adds an amount pair in `row` of `grid`, registered under the ids.
AmountPair AddAmountPair(DialogLayout* layout, QGridLayout* grid, QWidget* parent, int row, int wholeId,
                         int separatorId, int fractionId);
// A decimal separator typed in a whole-number edit: the focus goes to the fraction of the
// pair whose whole part had it (the second's when its whole edit has it, else the
// first's), all of it selected.
void MoveToFraction(const AmountPair& first, const AmountPair& second);
