// Brings a farm database of an older format ("0001" to "0024") to the current one
// ("0025") step by step: tables are created, columns added and stored values converted.
// Each step and the write of its format row are one transaction, so an interrupted or
// failed upgrade leaves the database at the last completed step, and the next opening
// resumes there.
#pragma once

#include "TWACODBC.h"

#include <QString>

#include <functional>

class QWidget;

// Upgrades the open database from `format` (the trimmed format text of option row 2).
// The key counters must be loaded. `message` (capacity characters, cleared first) may
// receive a text for the user, shown by the caller after a successful upgrade. Failures
// are reported (ReportDbError with `window`, module "ACFMDB_Upgrade"). 1 when the
// database reached "0025", 0 when a step failed.
int UpgradeDatabase(QWidget* window, DbHandle database, const char16_t* format, char16_t* message, int capacity);

// UpgradeDatabase that stops once the database has reached `lastFormat` (tests use it
// to stop part way, as an interrupted upgrade would).
int UpgradeDatabaseTo(QWidget* window, DbHandle database, const char16_t* format, char16_t* message, int capacity,
                      const char16_t* lastFormat);

// The question "create reminders?" (text 10696) of step "0018": the user-interface layer
// installs the asker, which shows it on the user-interface thread and answers true for
// Yes. Without one the answer is No.
using UpgradeQuestion = std::function<bool(QWidget* window, const QString& text)>;
void SetUpgradeQuestion(UpgradeQuestion ask);
