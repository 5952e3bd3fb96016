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
  // The message is a sentence of its own for the user, shown as it is: a change of a farm
  // this user may only view was refused (it says why and how to go on), or a change cut
  // short left what only a user who may change the farm can undo.
  bool sentence = false;

  explicit operator bool() const { return !failed; }
};

inline DbResult DbSuccess() { return {}; }

// Takes the last failure of `database`: logs "Database error: <message> (See Log for
// more information)" at level 3 (text 10598), then the failing statement with
// `sourceModule` and `line` at level 2 (text 10099) when the library kept one, and
// returns both for the caller to show. A sentence of its own (DbResult::sentence) is
// logged alone, at level 3.
DbResult DbFailure(DbHandle database, const char16_t* sourceModule, int line);

// The last failure of `database` as a result, without logging it again: for a failure a
// row reader or writer below has logged already. A change the library refused because
// the farm may only be read here (kDbErrReadOnly, kDbErrJournalLeft) is the sentence
// that says so (FarmAccess.h).
DbResult DbLastFailure(DbHandle database);

// The text of the error box for `failure` (text 10098 with the message in its %s); the
// message alone for a sentence of its own.
std::u16string DbErrorText(const DbResult& failure);

// DbFailure for a function that answers only 0 or 1: its caller takes the message again
// from the handle (the library keeps the last failure until the next statement).
inline void LogDbFailure(DbHandle database, const char16_t* sourceModule, int line) {
  (void)DbFailure(database, sourceModule, line);
}
