/*
 * Loads the ODBC driver manager at run time, asks it for its installed drivers and turns the
 * answer into one of three outcomes. CheckOdbcDrivers opens the library, resolves four functions
 * by name, then walks the driver list inside an ODBC environment of its own. A failure before the
 * walk leaves managerLoaded false and the reason in managerError, which OutcomeOf treats like a
 * missing SQLite driver.
 */
#include "install/DriverCheck.h"

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>

#include <array>

namespace {

// decltype takes the signatures from the ODBC headers without using the functions themselves, so
// this code needs no driver manager at link time.
struct OdbcFunctions {
  decltype(&::SQLAllocHandle) allocHandle = nullptr;
  decltype(&::SQLSetEnvAttr) setEnvAttr = nullptr;
  decltype(&::SQLDrivers) drivers = nullptr;
  decltype(&::SQLFreeHandle) freeHandle = nullptr;
};

// The driver manager stays loaded once it was: it keeps what it read of its
// configuration for the life of the process, and unloading it would lose that memory.
void* OpenManager(const QString& library, QString& error) {
  const QByteArray name = library.isEmpty() ? QByteArray(INSTALL_ODBC_SONAME) : library.toLocal8Bit();
  void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
  // The second name is tried for the default only; a library the caller named is not replaced by
  // another.
  if (!handle && library.isEmpty()) handle = dlopen("libodbc.so", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? QString::fromLocal8Bit(why) : QString::fromLatin1(name);
  }
  return handle;
}

bool NameStartsWith(const QString& name, const char* prefix) {
  return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

}  // namespace

OdbcDriverReport CheckOdbcDrivers(const QString& library) {
  OdbcDriverReport report;
  void* manager = OpenManager(library, report.managerError);
  if (!manager) return report;
  OdbcFunctions odbc;
  odbc.allocHandle = reinterpret_cast<decltype(odbc.allocHandle)>(dlsym(manager, "SQLAllocHandle"));
  odbc.setEnvAttr = reinterpret_cast<decltype(odbc.setEnvAttr)>(dlsym(manager, "SQLSetEnvAttr"));
  odbc.drivers = reinterpret_cast<decltype(odbc.drivers)>(dlsym(manager, "SQLDrivers"));
  odbc.freeHandle = reinterpret_cast<decltype(odbc.freeHandle)>(dlsym(manager, "SQLFreeHandle"));
  if (!odbc.allocHandle || !odbc.setEnvAttr || !odbc.drivers || !odbc.freeHandle) {
    report.managerError = QStringLiteral("The ODBC driver manager lacks a function the test needs");
    return report;
  }

  SQLHENV environment = SQL_NULL_HENV;
  if (SQL_SUCCEEDED(odbc.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) {
    // The ODBC version must be declared first: without it SQLDrivers fails with a sequence error.
    odbc.setEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    report.managerLoaded = true;
    std::array<SQLCHAR, 256> description{};
    std::array<SQLCHAR, 1024> attributes{};
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // A name longer than the buffer comes back cut, with success-with-info.
    while (SQL_SUCCEEDED(odbc.drivers(environment, direction, description.data(), SQLSMALLINT(description.size()),
                                      &descriptionLength, attributes.data(), SQLSMALLINT(attributes.size()),
                                      &attributesLength))) {
      // Asking for the first driver again would repeat it for ever; SQL_NO_DATA after the last one
      // ends the loop.
      direction = SQL_FETCH_NEXT;
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(description.data()));
      report.drivers << name;
      // A prefix in any letter case is enough: "SQLite3" and "PostgreSQL Unicode" both count.
      if (NameStartsWith(name, "SQLite")) report.sqlite = true;
      if (NameStartsWith(name, "PostgreSQL")) report.postgres = true;
    }
    odbc.freeHandle(SQL_HANDLE_ENV, environment);
  } else {
    report.managerError = QStringLiteral("The ODBC driver manager gave no environment");
  }
  return report;
}

DriverOutcome OutcomeOf(const OdbcDriverReport& report) {
  // SQLite is decided first, so a report with PostgreSQL alone still gives kFirstMissing.
  if (!report.managerLoaded || !report.sqlite) return DriverOutcome::kFirstMissing;
  return report.postgres ? DriverOutcome::kInstalled : DriverOutcome::kSecondMissing;
}
