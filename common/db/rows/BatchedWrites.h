// Many rows written in batches, one transaction each, so that a long run neither waits
// for the disk once per row nor holds the farm for long. The caller opens a batch before
// each row's writes and counts the row after them; a full batch, and the end, commit.
#pragma once

#include "db/DbTransaction.h"

#include <memory>

class BatchedWrites {
 public:
  explicit BatchedWrites(DbHandle database, int rowsPerBatch) : database_(database), rowsPerBatch_(rowsPerBatch) {}
  BatchedWrites(const BatchedWrites&) = delete;
  BatchedWrites& operator=(const BatchedWrites&) = delete;

  // Before a row's writes: begins a transaction when none is open. False when it could
  // not begin (the handle keeps the error).
  [[nodiscard]] bool Begin() {
    if (transaction_) return true;
    transaction_ = std::make_unique<DbTransaction>(database_);
    if (transaction_->IsOpen()) return true;
    transaction_.reset();
    return false;
  }
  // After a row's writes: commits when the batch is full. False after a failed commit.
  template <class BeforeRollback>
  [[nodiscard]] bool RowDone(BeforeRollback&& onFailure) {
    return ++rows_ < rowsPerBatch_ || Commit(onFailure);
  }
  // Commits what is open; true when nothing is. After a failed commit `onFailure` runs
  // while the handle still holds the commit's error, then the batch is rolled back.
  template <class BeforeRollback>
  [[nodiscard]] bool Commit(BeforeRollback&& onFailure) {
    if (!transaction_) return true;
    rows_ = 0;
    const bool committed = transaction_->Commit() != 0;
    if (!committed) onFailure();
    transaction_.reset();
    return committed;
  }

 private:
  DbHandle database_;
  int rowsPerBatch_;
  std::unique_ptr<DbTransaction> transaction_;
  int rows_ = 0;
};
