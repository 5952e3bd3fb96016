// The database driver test of the install wizard: the unixODBC driver manager is
// loaded the way the database library loads it, its installed drivers are listed, and
// the two the farm databases can use through it are looked for.
#pragma once

#include <QString>
#include <QStringList>

struct OdbcDriverReport {
  bool managerLoaded = false;
  QString managerError;  // why the driver manager could not be used
  QStringList drivers;   // every installed driver, as the driver manager lists them
  bool sqlite = false;   // an SQLite driver is installed
  bool postgres = false; // a PostgreSQL driver is installed
};

// The outcome the driver page shows.
enum class DriverOutcome {
  kInstalled,       // both drivers are there
  kSecondMissing,   // SQLite is there, PostgreSQL is not
  kFirstMissing,    // no SQLite driver (or no driver manager)
};

// Loads the driver manager by `library` (empty: the name the database library uses),
// lists its drivers; it stays loaded for the rest of the process.
[[nodiscard]] OdbcDriverReport CheckOdbcDrivers(const QString& library = {});
DriverOutcome OutcomeOf(const OdbcDriverReport& report);
