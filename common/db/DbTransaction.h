// Writes that belong together: a scope that begins a transaction on the open database
// and rolls it back when it ends without Commit(), so a failed step leaves the farm as
// it was.
#pragma once

#include "TWACODBC.h"

class DbTransaction {
 public:
  explicit DbTransaction(DbHandle database)
      : database_(database), open_(fnODBCTransaction(database, kTransactionBegin) != 0) {}
  ~DbTransaction() {
    if (open_) fnODBCTransaction(database_, kTransactionRollback);
  }
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  // False when the transaction could not begin.
  bool IsOpen() const { return open_; }
  // Makes the writes since the start permanent; 1 on success. After a failed commit the
  // scope still rolls back.
  int Commit() {
    if (!open_) return 0;
    if (!fnODBCTransaction(database_, kTransactionCommit)) return 0;
    open_ = false;
    return 1;
  }

 private:
  DbHandle database_;
  bool open_;
};
