// Writes that belong together: a scope that begins a transaction on the open database
// and rolls it back when it ends without Commit(), so a failed step leaves the farm as
// it was.
//
// Scopes nest: a scope opened while another is open on the same handle joins it. The
// outermost scope alone begins and commits; an inner scope that ends without Commit()
// dooms the whole transaction, so the outer Commit() then rolls back and answers 0.
#pragma once

#include "TWACODBC.h"

class DbTransaction {
 public:
  explicit DbTransaction(DbHandle database);
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  // False when the transaction could not begin (the handle keeps the error).
  bool IsOpen() const { return active_; }
  // Makes the writes since the start permanent (an inner scope: hands them to the
  // outer one); 1 on success. After a failed commit the scope still rolls back.
  int Commit();

 private:
  DbHandle database_;
  bool active_ = false;
};
