// What a save's rules answer for input they refuse: which field is wrong, and the title
// and message of the box the dialog shows for it. The field is a number of the rules'
// own (an enum of the record kind), which the dialog maps onto its control or row.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct FieldRefusal {
  int32_t field = 0;
  QString title;
  QString message;
};

// Empty when the rules accept the input.
using FieldCheck = std::optional<FieldRefusal>;
