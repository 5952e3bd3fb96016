// Brings a farm database of an older format ("0001" to "0024") to the current one
// ("0025") step by step: tables are created, columns added and stored values converted.
// Each step and the write of its format row are one transaction, so an interrupted or
// failed upgrade leaves the database at the last completed step, and the next opening
// resumes there.
#pragma once

#include "db/DbError.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>

// Upgrades the open database from `format` (the trimmed format text of option row 2).
// The key counters must be loaded. `message` (capacity characters, cleared first) may
// receive a text for the user, shown by the caller after a successful upgrade. `ask` puts
// the question "create reminders?" (text 10696) of step "0018" to the user and answers
// true for Yes (without one the answer is No). Success when the database reached "0025";
// else the failure of the step that failed (logged, module "ACFMDB_Upgrade"), or one
// without a message when no step starts from `format`.
using UpgradeQuestion = std::function<bool(const QString& text)>;
DbResult UpgradeDatabase(DbHandle database, const char16_t* format, char16_t* message, int capacity,
                         const UpgradeQuestion& ask);

// UpgradeDatabase that stops once the database has reached `lastFormat` (tests use it
// to stop part way, as an interrupted upgrade would).
DbResult UpgradeDatabaseTo(DbHandle database, const char16_t* format, char16_t* message, int capacity,
                           const char16_t* lastFormat, const UpgradeQuestion& ask = {});

// Gives the open farm `database` of the current format every index of its format that it
// lacks (a new farm has them all): an upgrade to "0025" by an earlier version left out
// that of dbEventXref.AFID_CLP, and every lookup by an Events Clipboard entry read the
// whole table. Success, or the first failure (logged, module "ACFMDB_Upgrade").
DbResult AddFormatIndexes(DbHandle database);
