#include "db/DbTransaction.h"

#include <map>
#include <mutex>

namespace {

struct OpenTransaction {
  int depth = 0;
  bool doomed = false;
};

// The transactions open through scopes, by handle. A handle is used by one thread at
// a time, but several threads may each hold one.
std::mutex g_lock;
std::map<DbHandle, OpenTransaction> g_open;

}  // namespace

DbTransaction::DbTransaction(DbHandle database) : database_(database) {
  std::lock_guard guard(g_lock);
  auto found = g_open.find(database);
  if (found != g_open.end()) {
    ++found->second.depth;
    active_ = true;
    return;
  }
  if (!fnODBCTransaction(database, kTransactionBegin)) return;
  g_open[database] = OpenTransaction{1, false};
  active_ = true;
}

DbTransaction::~DbTransaction() {
  if (!active_) return;
  std::lock_guard guard(g_lock);
  OpenTransaction& open = g_open[database_];
  if (--open.depth > 0) {
    open.doomed = true;
    return;
  }
  fnODBCTransaction(database_, kTransactionRollback);
  g_open.erase(database_);
}

int DbTransaction::Commit() {
  if (!active_) return 0;
  std::lock_guard guard(g_lock);
  OpenTransaction& open = g_open[database_];
  if (open.depth > 1) {
    --open.depth;
    active_ = false;
    return 1;
  }
  if (open.doomed || !fnODBCTransaction(database_, kTransactionCommit)) return 0;
  g_open.erase(database_);
  active_ = false;
  return 1;
}
