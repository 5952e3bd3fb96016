// What a save's rules answer for input they refuse: which field is wrong, and the title
// and message of the box the dialog shows for it. The field is the rules' own number
// (the control id of the dialog that edits it, or an enum of the record kind that the
// dialog maps onto its control or row).
#pragma once

#include "core/texts/TextTable.h"
#include "core/texts/Texts.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

struct FieldRefusal {
  int32_t field = 0;
  QString title;
  QString message;
};

// Empty when the rules accept the input.
using FieldCheck = std::optional<FieldRefusal>;

// A rule of a table: the field it answers for and its texts, when `refuses` holds.
template <class Input>
struct FieldRule {
  struct Answer {
    int32_t field = 0;
    TextId title{0, u""};
    TextId message{0, u""};
  };
  bool (*refuses)(const Input& input);
  Answer refusal;
};

// The answer of the first rule of a table that refuses the input, or nothing when every
// rule holds. A rule without a title gets an empty one (the box then shows the program's).
template <class Input, std::size_t N>
FieldCheck FirstRefusal(const FieldRule<Input> (&rules)[N], const Input& input) {
  for (const FieldRule<Input>& rule : rules)
    if (rule.refuses(input))
      return FieldRefusal{rule.refusal.field, rule.refusal.title.number != 0 ? Text(rule.refusal.title) : QString(),
                          Text(rule.refusal.message)};
  return std::nullopt;
}
