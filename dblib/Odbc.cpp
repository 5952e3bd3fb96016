// ODBC through the unixODBC driver manager.
#include "Odbc.h"

#include "OdbcApi.h"
#include "SqlText.h"
#include "TWACMisc.h"
#include "Utf16.h"

#include <cstdio>
#include <string>

namespace dblib {
namespace {

// unixODBC's cursor library serves only the narrow-character functions, and the library
// speaks the wide ones: the drivers' own cursors are used.
constexpr SQLULEN kCursorUse = SQL_CUR_USE_DRIVER;

SQLWCHAR* W(char16_t* text) { return reinterpret_cast<SQLWCHAR*>(text); }
SQLWCHAR* W(const char16_t* text) { return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text)); }

struct Diagnostic {
  SQLRETURN rc = SQL_ERROR;
  SQLINTEGER native = 0;
  char16_t state[6] = {};
  std::u16string text;
};

Diagnostic ReadDiagnostic(short handleType, void* handle) {
  Diagnostic d;
  char16_t message[450] = {};
  SQLSMALLINT length = 0;
  d.rc = Odbc().SQLGetDiagRecW(handleType, handle, 1, W(d.state), &d.native, W(message), 450, &length);
  d.text.assign(message, BoundedLength(message, 450));
  return d;
}

std::u16string DiagnosticMessage(const Diagnostic& d) {
  if (d.rc != SQL_SUCCESS && d.rc != SQL_SUCCESS_WITH_INFO) return u"<SQL Error " + IntText(d.rc) + u">";
  return u"Native Error=" + IntText(d.native) + u", State=" + std::u16string(d.state) + u", Msg=" + d.text;
}

int MapState(const Diagnostic& d, int databaseType) {
  if (d.rc == SQL_NO_DATA) return kDbErrNoData;
  const std::u16string_view s(d.state);
  const int n = d.native;
  if (EqualsNoCase(s, u"42S01")) return kDbErrTableExists;
  if (EqualsNoCase(s, u"42S02")) return kDbErrNoSuchTable;
  if (EqualsNoCase(s, u"IM002")) return kDbErrDataSourceNotFound;
  if (EqualsNoCase(s, u"23000") && n == -1605) return kDbErrDuplicateKey;
  if (EqualsNoCase(s, u"23505") && n == -803) return kDbErrDuplicateKey;
  if (EqualsNoCase(s, u"HYS21") && n == -1508) return kDbErrDuplicateColumn;
  if (EqualsNoCase(s, u"40003") && n == -30081) return kDbErrConnectionLost;
  if (EqualsNoCase(s, u"08001") && n == 101) return kDbErrCannotConnect;
  if (EqualsNoCase(s, u"23503")) return kDbErrReferenceViolated;
  // PostgreSQL reports its own SQLSTATEs for the same situations.
  if (databaseType == kDatabasePostgres) {
    if (EqualsNoCase(s, u"42P07")) return kDbErrTableExists;
    if (EqualsNoCase(s, u"42P01")) return kDbErrNoSuchTable;
    if (EqualsNoCase(s, u"23505")) return kDbErrDuplicateKey;
    if (EqualsNoCase(s, u"42701")) return kDbErrDuplicateColumn;
  }
  return kDbErrGeneric;
}

void Print(std::u16string_view text) { std::fputs(utf16::ToUtf8(text).c_str(), stdout); }

// Sets the database type from the connection's DBMS name.
int DetectEngine(ConnectionRecord* rec, int nameCapacity) {
  rec->databaseType = kDatabaseNone;
  char16_t name[100] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN rc = Odbc().SQLGetInfoW(rec->connection, SQL_DBMS_NAME, name,
                                          static_cast<SQLSMALLINT>(nameCapacity * sizeof(char16_t)), &length);
  if (!SQL_SUCCEEDED(rc)) {
    std::fputs("Unable to determine the type of database\r\n", stdout);
    SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
    return 0;
  }
  const std::u16string_view dbms(name, BoundedLength(name, static_cast<size_t>(nameCapacity)));
  struct Known {
    std::u16string_view name;
    int type;
  };
  static constexpr Known kKnown[] = {{u"ACCESS", kDatabaseAccess},
                                     {u"DB2/NT", kDatabaseDb2},
                                     {u"Visual FoxPro", kDatabaseFoxPro},
                                     {u"PostgreSQL", kDatabasePostgres}};
  for (const Known& k : kKnown) {
    if (EqualsNoCase(dbms, k.name)) {
      rec->databaseType = k.type;
      return 1;
    }
  }
  const std::u16string message = u"Database Driver '" + std::u16string(dbms) + u"' is Unsupported";
  SetError(rec, kDbErrUnsupportedDriver, message);
  Print(message + u"\n");
  return 0;
}

}  // namespace

void SetOdbcError(ConnectionRecord* rec, short handleType, void* handle) {
  const Diagnostic d = ReadDiagnostic(handleType, handle);
  SetError(rec, MapState(d, rec->databaseType), DiagnosticMessage(d));
}

int SetUpOdbcHandles(ConnectionRecord* rec) {
  if (!LoadOdbcLibrary(rec)) return 0;
  const OdbcApi& odbc = Odbc();
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(odbc.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
    SetError(rec, kDbErrGeneric, u"[ODBC] Error Allocating Environment Handle");
    return 0;
  }
  rec->environment = env;
  if (!SQL_SUCCEEDED(odbc.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    SetOdbcError(rec, SQL_HANDLE_ENV, env);
    return 0;
  }
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    SetOdbcError(rec, SQL_HANDLE_ENV, env);
    return 0;
  }
  rec->connection = dbc;
  if (!SQL_SUCCEEDED(odbc.SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(kCursorUse), 0)) ||
      !SQL_SUCCEEDED(odbc.SQLSetConnectAttr(dbc, SQL_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0))) {
    SetOdbcError(rec, SQL_HANDLE_DBC, dbc);
    return 0;
  }
  return 1;
}

void FreeOdbcHandles(ConnectionRecord* rec) {
  if (rec->mode == 0) return;
  if (rec->connection) Odbc().SQLFreeHandle(SQL_HANDLE_DBC, rec->connection);
  if (rec->environment) Odbc().SQLFreeHandle(SQL_HANDLE_ENV, rec->environment);
  rec->connection = nullptr;
  rec->environment = nullptr;
}

int ConnectWithDrivers(ConnectionRecord* rec, const std::u16string_view* drivers, std::u16string_view rest) {
  if (rec->mode == 0 || !rec->connection) {
    SetError(rec, kDbErrGeneric, u"This handle was not made for ODBC.");
    return 0;
  }
  bool connected = false;
  for (const std::u16string_view* name = drivers; !name->empty(); ++name) {
    std::u16string text = u"Driver={" + std::u16string(*name) + u"}" + std::u16string(rest);
    if (text.size() >= 4096) continue;
    char16_t out[4096] = {};
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = Odbc().SQLDriverConnectW(rec->connection, nullptr, W(text.c_str()), SQL_NTS, W(out), 4096,
                                                  &outLength, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
      connected = true;
      break;
    }
  }
  if (!connected) {
    SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
    return 0;
  }
  rec->isOpen = true;
  if (!DetectEngine(rec, 50)) {
    Odbc().SQLDisconnect(rec->connection);
    rec->isOpen = false;
    return 0;
  }
  return 1;
}

int RunOdbcStatement(ConnectionRecord* rec, std::u16string_view sql, bool acceptNoData) {
  if (!rec->isOpen || !rec->connection) return FailNotOpen(rec);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, rec->connection, &stmt))) {
    SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
    return 0;
  }
  std::u16string text(sql);
  const SQLRETURN rc = Odbc().SQLExecDirectW(stmt, W(text.data()), static_cast<SQLINTEGER>(text.size()));
  int result = 1;
  if (rc == SQL_NO_DATA) {
    if (!acceptNoData) {
      SetError(rec, kDbErrNoData, u"<SQL Error 100>");
      result = 0;
    }
  } else if (!SQL_SUCCEEDED(rc)) {
    SetOdbcError(rec, SQL_HANDLE_STMT, stmt);
    result = 0;
  }
  Odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return result;
}

int OdbcTransaction(ConnectionRecord* rec, int action) {
  if (!rec->isOpen || !rec->connection) return FailNotOpen(rec);
  if (action == kTransactionBegin) {
    if (!SQL_SUCCEEDED(Odbc().SQLSetConnectAttr(rec->connection, SQL_ATTR_AUTOCOMMIT,
                                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
      SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
      return 0;
    }
    return 1;
  }
  const SQLRETURN rc =
      Odbc().SQLEndTran(SQL_HANDLE_DBC, rec->connection, action == kTransactionCommit ? SQL_COMMIT : SQL_ROLLBACK);
  int result = 1;
  if (!SQL_SUCCEEDED(rc)) {
    SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
    result = 0;
  }
  Odbc().SQLSetConnectAttr(rec->connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return result;
}

int OdbcDisconnect(ConnectionRecord* rec) {
  if (!rec->connection) return 1;
  if (!SQL_SUCCEEDED(Odbc().SQLDisconnect(rec->connection))) {
    SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
    return 0;
  }
  rec->isOpen = false;
  return 1;
}

void OdbcDropStatement(void* statement) {
  if (!statement) return;
  Odbc().SQLFreeStmt(statement, SQL_UNBIND);
  Odbc().SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

}  // namespace dblib

using namespace dblib;

int fnODBCOpenDatabaseByDSN(DbHandle handle, const char16_t* dataSource, const char16_t* user,
                            const char16_t* password) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (rec->mode == 0 || !rec->connection) {
    SetError(rec, kDbErrGeneric, u"This handle was not made for ODBC.");
    return 0;
  }
  auto length = [](const char16_t* t) { return static_cast<SQLSMALLINT>(t ? BoundedLength(t, 32767) : 0); };
  const SQLRETURN rc =
      Odbc().SQLConnectW(rec->connection, W(dataSource ? dataSource : u""), length(dataSource), W(user ? user : u""),
                         length(user), W(password ? password : u""), length(password));
  if (!SQL_SUCCEEDED(rc)) {
    SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
    return 0;
  }
  rec->isOpen = true;
  if (!DetectEngine(rec, 100)) {
    Odbc().SQLDisconnect(rec->connection);
    rec->isOpen = false;
    return 0;
  }
  return 1;
}

int fnODBCSetup(void) {
  // The library has no windows: reports go to the log and the error stream.
  auto report = [](const char* call, std::u16string_view message) {
    char16_t text[256] = {};
    FormatMessage(text, 256, message);
    fnLogMsg(0, u"Software\\TWK\\ACRF", kLogNotice, 0, u"%S: %s", call, text);
    std::fprintf(stderr, "%s: %s\n", call, utf16::ToUtf8(text).c_str());
    return 0;
  };
  auto fail = [&report](short type, void* h, const char* call) {
    ConnectionRecord probe{};
    SetOdbcError(&probe, type, h);
    return report(call, probe.message);
  };
  ConnectionRecord loadProbe{};
  if (!LoadOdbcLibrary(&loadProbe)) return report("ODBC", loadProbe.message);
  const OdbcApi& odbc = Odbc();
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(odbc.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    return report("ODBC", u"[ODBC] Error Allocating Environment Handle");
  if (!SQL_SUCCEEDED(odbc.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
    return fail(SQL_HANDLE_ENV, env, "SQLSetEnvAttr");
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
    return fail(SQL_HANDLE_ENV, env, "SQLAllocHandle");
  int result = 1;
  if (!SQL_SUCCEEDED(odbc.SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(kCursorUse), 0)))
    result = fail(SQL_HANDLE_DBC, dbc, "SQLSetConnectAttr");
  else if (!SQL_SUCCEEDED(odbc.SQLSetConnectAttr(dbc, SQL_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0)))
    result = fail(SQL_HANDLE_DBC, dbc, "SQLSetConnectOption");
  // A test of the set-up only: nothing stays allocated.
  odbc.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  odbc.SQLFreeHandle(SQL_HANDLE_ENV, env);
  return result;
}
