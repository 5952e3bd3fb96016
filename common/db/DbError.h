// What the database layer answers when a statement fails: the library's message and the
// failing statement, logged once where the failure happens and handed up to the caller,
// which shows it (the layer itself shows nothing).
#pragma once

#include "TWACODBC.h"

#include <string>

// The outcome of a database-layer function: success, or what went wrong. A failure
// without a message is a refusal the database did not cause (a key 0, a format no
// upgrade starts from): there is no database error to show for it.
struct [[nodiscard]] DbResult {
  bool failed = false;
  std::u16string message;    // the database library's text
  std::u16string statement;  // the statement that failed, when the library kept one

  explicit operator bool() const { return !failed; }
};

inline DbResult DbSuccess() { return {}; }

// Takes the last failure of `database`: logs "Database error: <message> (See Log for
// more information)" at level 3 (text 10598), then the failing statement with
// `sourceModule` and `line` at level 2 (text 10099) when the library kept one, and
// returns both for the caller to show.
DbResult DbFailure(DbHandle database, const char16_t* sourceModule, int line);

// The last failure of `database` as a result, without logging it again: for a failure a
// row reader or writer below has logged already.
DbResult DbLastFailure(DbHandle database);

// The text of the error box for `failure` (text 10098 with the message in its %s).
std::u16string DbErrorText(const DbResult& failure);

// DbFailure for a function that answers only 0 or 1: its caller takes the message again
// from the handle (the library keeps the last failure until the next statement).
inline void LogDbFailure(DbHandle database, const char16_t* sourceModule, int line) {
  (void)DbFailure(database, sourceModule, line);
}
