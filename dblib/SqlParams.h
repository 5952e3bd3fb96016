// The values of the statement last built, kept beside its text: the same statement with
// a '?' in place of every value literal (its shape) and the values themselves. SQLite
// runs the shape with the values bound, so that a statement prepared once serves every
// row written the same way; the text with literals is what the caller sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dblib {

struct SqlParam {
  enum Kind : uint8_t { kInteger, kReal, kText, kArenaText };
  Kind kind;
  int64_t integer;
  double real;
  const char16_t* text;  // kText: the caller's memory, valid during the call
  size_t offset;         // kArenaText: position in the arena
  size_t length;         // characters of kText and kArenaText
};

struct SqlParams {
  std::u16string shape;
  std::u16string arena;  // texts of number literals written in quotes
  std::vector<SqlParam> values;
  void Clear() {
    shape.clear();
    arena.clear();
    values.clear();
  }
};

}  // namespace dblib
