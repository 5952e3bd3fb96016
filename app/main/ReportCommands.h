// The main window's report commands: Reports > All Data, By Category, By Animal and
// Basic Pedigree, and the Report items of the categories' and animals' context menus.
#pragma once

#include "db/records/RecordBasics.h"
#include <QString>

class QWidget;

enum ReportCommand : int {
  kCmdReportAllData = 32888,
  kCmdReportByCategory = 32940,
  kCmdReportByAnimal = 32930,
  kCmdReportPedigree = 32933,
  kCmdListReportByCategory = 32943,
  kCmdListReportByAnimal = 32945,
};

bool IsReportCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunReportCommand(QWidget* window, int commandId);

// The pedigree report of `animal` in the open farm, as the pedigree dialog asks for it.
void WriteOpenFarmPedigreeReport(QWidget* window, const QString& title, RecordId animal);
