// What a save answers when the user's input cannot be stored: the field that is wrong
// (the control id of the dialog that edits it) and the title and message of the box.
#pragma once

#include "core/TextTable.h"

#include <cstdint>
#include <optional>

struct FieldRefusal {
  int32_t field = 0;
  TextId title{0, u""};
  TextId message{0, u""};
};

// The first rule of a table that refuses the input, or nothing when every rule holds.
template <class Input>
struct FieldRule {
  bool (*refuses)(const Input& input);
  FieldRefusal refusal;
};

template <class Input, std::size_t N>
std::optional<FieldRefusal> FirstRefusal(const FieldRule<Input> (&rules)[N], const Input& input) {
  for (const FieldRule<Input>& rule : rules)
    if (rule.refuses(input)) return rule.refusal;
  return std::nullopt;
}
