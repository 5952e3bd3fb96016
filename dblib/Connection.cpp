// Handles: the process-wide list of connection records, its lock, handle numbering and
// the last-error store.
#include "Connection.h"

#include "Database.h"
#include "Odbc.h"
#include "ShapeMemo.h"
#include "SideFiles.h"
#include "SqlParams.h"
#include "SqliteApi.h"
#include "StatementBuilder.h"
#include "TWACMisc.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace dblib {
namespace {

// Guards the list and the counter; held only while a handle is created, unlinked or
// looked up, never while SQL is built or run.
std::mutex g_listLock;
ConnectionRecord* g_head = nullptr;
int32_t g_counter = 0;
// Counts the handles taken off the list (changed under the lock).
std::atomic<uint64_t> g_releases{0};

// The handle a thread used last: found again without the lock as long as no handle was
// released since. A handle is used by one thread at a time, so it cannot leave the list
// while its own thread is in a call.
struct RecentHandle {
  DbHandle id;
  ConnectionRecord* rec;
  uint64_t releases;
};
thread_local RecentHandle t_recent{};

ConnectionRecord* FindLocked(DbHandle handle) {
  if (handle == 0) return nullptr;
  for (ConnectionRecord* rec = g_head; rec; rec = rec->next) {
    if (rec->id == handle) return rec;
  }
  return nullptr;
}

void Unlink(ConnectionRecord* rec) {
  if (rec->previous) rec->previous->next = rec->next;
  else g_head = rec->next;
  if (rec->next) rec->next->previous = rec->previous;
  rec->previous = rec->next = nullptr;
  g_releases.fetch_add(1, std::memory_order_release);
}

constexpr std::u16string_view kUnknownHandleMessage = u"KNSLODBC: Unable to retrieve Last Error Message";

}  // namespace

ConnectionRecord* FindConnection(DbHandle handle, bool clearError) {
  ConnectionRecord* rec = nullptr;
  const RecentHandle recent = t_recent;
  if (handle != 0 && recent.id == handle && recent.releases == g_releases.load(std::memory_order_acquire)) {
    rec = recent.rec;
  } else {
    std::lock_guard<std::mutex> lock(g_listLock);
    rec = FindLocked(handle);
    if (rec) t_recent = RecentHandle{handle, rec, g_releases.load(std::memory_order_relaxed)};
  }
  // The record belongs to the caller's handle: its error needs no lock, and is cleared
  // only when there is one. A side file refused during an earlier call that the engine
  // got over is no failure of this call's.
  if (rec && clearError) {
    ClearError(rec);
    ForgetSideFileRefusal();
  }
  return rec;
}

void FormatMessage(char16_t* buffer, int capacity, std::u16string_view text) {
  if (!buffer || capacity <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
}

void SetError(ConnectionRecord* rec, int code, std::u16string_view message) {
  rec->lastError = code;
  rec->errorSet = true;
  FormatMessage(rec->message, kDbMessageCapacity, message);
}

void ClearError(ConnectionRecord* rec) {
  if (!rec->errorSet && rec->lastError == 0) return;
  rec->lastError = 0;
  rec->errorSet = false;
  std::memset(rec->message, 0, sizeof rec->message);
}

int FailNotOpen(ConnectionRecord* rec) {
  SetError(rec, kDbErrGeneric, u"The database of this handle is not open.");
  return 0;
}

}  // namespace dblib

using namespace dblib;

int fnODBCGetHandle(DbHandle* out, int mode) {
  if (!out) return 0;
  ConnectionRecord* rec = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_listLock);
    *out = 0;
    ++g_counter;
    if (g_counter == 0) ++g_counter;
    rec = static_cast<ConnectionRecord*>(fnTWACMisc_Alloc(sizeof(ConnectionRecord)));
    if (!rec) return 0;
    rec->id = g_counter;
    if (!g_head) {
      g_head = rec;
    } else {
      ConnectionRecord* last = g_head;
      while (last->next) last = last->next;
      last->next = rec;
      rec->previous = last;
    }
    *out = rec->id;
  }
  // The caller owns the new handle alone until it returns; no other thread knows its id.
  rec->mode = mode;
  if (mode == 0) {
    if (!LoadSqliteLibrary(nullptr)) {
      SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
      return 0;
    }
    return 1;
  }
  return SetUpOdbcHandles(rec);
}

int fnODBCReleaseHandle(DbHandle handle) {
  ConnectionRecord* rec = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_listLock);
    rec = FindLocked(handle);
    if (!rec) return 1;
    Unlink(rec);
  }
  // A handle released while open would keep its connection (and file locks) for the rest
  // of the process: end its cursors and close it first.
  CloseDatabaseOf(rec);
  FreeOdbcHandles(rec);
  delete rec->params;
  delete rec->shapes;
  fnTWACMisc_Free(rec->sqlBuffer);
  fnTWACMisc_Free(rec);
  return 1;
}

int fnODBCGetLastError(DbHandle handle, char16_t* buffer, int capacity, const char16_t** sqlOut) {
  std::lock_guard<std::mutex> lock(g_listLock);
  if (buffer && capacity > 0) std::memset(buffer, 0, static_cast<size_t>(capacity) * sizeof(char16_t));
  if (sqlOut) *sqlOut = nullptr;
  ConnectionRecord* rec = FindLocked(handle);
  if (!rec) {
    FormatMessage(buffer, capacity, kUnknownHandleMessage);
    return -1;
  }
  FormatMessage(buffer, capacity, rec->message);
  if (sqlOut) {
    // The text of the last statement is made here, when it is asked for; what fits when
    // the buffer cannot grow.
    MakeSqlText(rec);
    *sqlOut = rec->sqlBuffer;
  }
  return rec->lastError;
}
