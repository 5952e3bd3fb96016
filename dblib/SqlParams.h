// The statement last built on a handle, kept as its shape (the statement with a '?' in
// place of every value literal) and its values. SQLite runs the shape with the values
// bound, so that a statement prepared once serves every row written the same way; the
// text with literals, which ODBC runs and the caller may read, is made from the two only
// when it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dblib {

struct SqlShape {
  std::u16string text;
  std::vector<uint32_t> marks;  // positions of the values' '?' in `text`
};

struct SqlParam {
  // kInteger binds `integer`, kReal binds `real`, kText binds its text, kTest binds `test`
  // as a pointer that only the column test function can take back; the literal of a
  // kReal or kText is its text, that of a kInteger its digits, that of a kTest NULL (the
  // function then passes every row).
  enum Kind : uint8_t { kInteger, kReal, kText, kTest };
  Kind kind;
  bool quoted;      // the literal stands in single quotes (its quotes doubled)
  int64_t integer;
  double real;
  uint32_t offset;  // the text in the arena
  uint32_t length;
  const void* test;  // a ColumnTest
};

struct SqlParams {
  uint64_t hash = 0;         // of the shape's text
  SqlShape built;            // the shape as built (empty when it was known); kept for its capacity
  std::shared_ptr<const SqlShape> shape;  // the shape known or built, or the equal one found with its statement
  void* statement = nullptr;              // the prepared statement found for the shape (SQLite)
  std::u16string arena;                   // the texts of the values
  std::vector<SqlParam> values;
  bool textPending = false;  // the handle's statement text is still to be made from these
  void Clear() {
    hash = 0;
    built.text.clear();
    built.marks.clear();
    shape.reset();
    statement = nullptr;
    arena.clear();
    values.clear();
    textPending = false;
  }
};

}  // namespace dblib
