// The statements SQLite runs during a piece of work, for tests that a piece of work over
// many rows does not read a whole table again for each row, or that looks at what holds
// while each runs.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>

// Every statement SQLite starts on a connection opened after Install(), counted by its
// text (the library binds values, so a statement run for each row has one text).
class StatementLog {
 public:
  static void Install() {
    static const bool installed = [] {
      return sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Attach)) == SQLITE_OK;
    }();
    ASSERT_TRUE(installed);
  }
  // The statements `work` ran, with how often each ran; `each` (when given) is called with
  // every statement as it starts, to look at what holds meanwhile.
  static std::map<std::string, int> During(const std::function<void()>& work,
                                           const std::function<void(const std::string&)>& each = {}) {
    Counts().clear();
    Observer() = each;
    Recording() = true;
    work();
    Recording() = false;
    Observer() = {};
    return Counts();
  }

 private:
  static int Attach(sqlite3* db, const char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traced, nullptr);
    return SQLITE_OK;
  }
  static int Traced(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (!Recording() || !sql) return 0;
    ++Counts()[sql];
    if (Observer()) Observer()(sql);
    return 0;
  }
  static std::function<void(const std::string&)>& Observer() {
    static std::function<void(const std::string&)> observer;
    return observer;
  }
  static bool& Recording() {
    static bool recording = false;
    return recording;
  }
  static std::map<std::string, int>& Counts() {
    static std::map<std::string, int> counts;
    return counts;
  }
};
