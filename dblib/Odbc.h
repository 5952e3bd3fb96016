// The ODBC side of the library over the unixODBC driver manager: handles, diagnostics
// mapped to DbErrorCode, connecting by driver name or data source, engine detection.
#pragma once

#include "Connection.h"

#include <string_view>

namespace dblib {

// Allocates the environment (ODBC 3) and connection of an ODBC handle; records the
// failing handle's diagnostics and returns 0 on failure.
int SetUpOdbcHandles(ConnectionRecord* rec);
// Frees the connection and environment of an ODBC handle (after it was closed).
void FreeOdbcHandles(ConnectionRecord* rec);

// Records the first diagnostic record of an ODBC handle (type 1 environment, 2
// connection, 3 statement) as the record's last error.
void SetOdbcError(ConnectionRecord* rec, short handleType, void* handle);

// Connects with each driver name in turn ("Driver={name}" + `rest`); on success sets the
// database type from the engine's DBMS name. Records the error and returns 0 otherwise.
int ConnectWithDrivers(ConnectionRecord* rec, const std::u16string_view* drivers, std::u16string_view rest);

// Runs one statement on a new statement handle; SQL_NO_DATA is a success only with
// `acceptNoData`.
int RunOdbcStatement(ConnectionRecord* rec, std::u16string_view sql, bool acceptNoData);

// Ends the connection's transaction (commit or rollback) and returns to auto-commit.
int OdbcTransaction(ConnectionRecord* rec, int action);

// Disconnects; records the diagnostics on failure.
int OdbcDisconnect(ConnectionRecord* rec);

// Drops a statement handle of a cursor slot.
void OdbcDropStatement(void* statement);

inline constexpr std::u16string_view kAccessDrivers[] = {
    u"Microsoft Access Driver (*.mdb)", u"Microsoft Access-Treiber (*.mdb)", u"Driver do Microsoft Access (*.mdb)", u""};
inline constexpr std::u16string_view kFoxProDrivers[] = {
    u"Microsoft Visual FoxPro Driver", u"Microsoft Visual FoxPro-Treiber", u"Microsoft FoxPro VFP Driver (*.dbf)",
    u"Microsoft dBase VFP Driver (*.dbf)", u"Driver para o Mirosoft Visual FoxPro", u""};

}  // namespace dblib
