// The unixODBC driver manager and its installer library, loaded when the first ODBC handle
// is made rather than with the program: a SQLite farm never needs them, and they pull
// further libraries into every start.
#pragma once

#include "Connection.h"

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

// The functions the library calls, X(name) for each: those of the driver manager ...
#define DBLIB_ODBC_FUNCTIONS(X)                                                                                  \
  X(SQLAllocHandle) X(SQLBindCol) X(SQLConnectW) X(SQLDisconnect) X(SQLDriverConnectW) X(SQLEndTran)           \
  X(SQLExecDirectW) X(SQLFetch) X(SQLFreeHandle) X(SQLFreeStmt) X(SQLGetData) X(SQLGetDiagRecW) X(SQLGetInfoW) \
  X(SQLSetConnectAttr) X(SQLSetEnvAttr)
// ... and those of the installer library (creating a database through a driver).
#define DBLIB_ODBC_INSTALLER_FUNCTIONS(X) X(SQLConfigDataSourceW) X(SQLInstallerErrorW)

namespace dblib {

struct OdbcApi {
#define DBLIB_ODBC_MEMBER(name) decltype(&::name) name = nullptr;
  DBLIB_ODBC_FUNCTIONS(DBLIB_ODBC_MEMBER)
  DBLIB_ODBC_INSTALLER_FUNCTIONS(DBLIB_ODBC_MEMBER)
#undef DBLIB_ODBC_MEMBER
};

// Loads both libraries once per process (the first caller does, others wait for it). On
// failure the record, when given, gets a generic error whose message names what is
// missing; every later call fails the same way.
bool LoadOdbcLibrary(ConnectionRecord* rec);

// The loaded functions. Only valid once LoadOdbcLibrary succeeded: every ODBC handle,
// statement and connection of a record exists only after it did.
const OdbcApi& Odbc();

}  // namespace dblib
