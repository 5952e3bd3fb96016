/*
 * Starts the all-data, category, animal and pedigree reports on the open farm. The first three go
 * through RunFarmReport with a callback that fills in the title and the keys of the animals to
 * report, and answers false when it cannot. The pedigree report takes a ready title and one animal
 * instead. Menu and context-menu ids lead to the same functions.
 */
#include "main/ReportCommands.h"

#include "main/CategoryAnimals.h"
#include "main/FarmFileCommands.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"
#include "reports/ReportRun.h"

#include "TWACMisc.h"

#include "core/texts/Texts.h"
#include "db/rows/RowAccess.h"

#include <memory>

namespace {

ReportPlace OpenFarmReportPlace() { return {CurrentDatabase, OpenFarmName(), DefaultReportsFolder()}; }

// `title`, a blank and the record's name when the record is found.
template <class Record>
QString TitleWithName(QString title, RecordId key, int (*reader)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  // Key 0 stands for no record, so the title stays as it is and nothing is read.
  if (key == 0) return title;
  auto record = std::make_unique<Record>();
  if (ReadRecordInto(CurrentDatabase, key, *record, reader) && record->NAME[0])
    title += u' ' + QString::fromUtf16(record->NAME);
  // Cuts the joined title to 255 UTF-16 units: a 9-unit title, the blank and a 300-unit name make
  // 310, of which the last 55 are dropped.
  return title.left(255);
}

void ReportAllData(MainDlg* main) {
  RunFarmReport(main, OpenFarmReportPlace(), DefaultReportOptions(kReportAllData),
                [](const ReportOptions&, QString* title, std::vector<RecordId>* keys) {
                  *title = Text(kTextAllData);
                  // No keys are listed for this report; its kind, kReportAllData, sets it apart
                  // from one that names animals.
                  keys->clear();
                  return true;
                });
}

void ReportByAnimal(MainDlg* main) {
  RunFarmReport(main, OpenFarmReportPlace(), DefaultReportOptions(kReportByAnimal),
                [main](const ReportOptions&, QString* title, std::vector<RecordId>* keys) {
                  const RecordId animal = GetMainSelection(main).animalKey;
                  // Without a selected animal the callback gives up before it touches the title or
                  // the keys.
                  if (animal == 0) return false;
                  *title = TitleWithName(Text(kTextByAnimal), animal, ReadAnimal);
                  *keys = {animal};
                  return true;
                });
}

// The category the dialog ends with is the report's: the main window's selection is only
// its first choice.
void ReportByCategory(MainDlg* main) {
  const RecordId selected = GetMainSelection(main).categoryKey;
  RunFarmReport(main, OpenFarmReportPlace(), DefaultReportOptions(kReportByCategory, selected),
                [main](const ReportOptions& options, QString* title, std::vector<RecordId>* keys) {
                  // Comes from the options handed to the callback, not from `selected`. A category
                  // of 0 means all animals and gets the "all" text in place of a name.
                  const RecordId category = options.CategoryId;
                  *title = category ? TitleWithName(Text(kTextByCategory), category, ReadCategory)
                                    : Text(kTextByCategory) + u' ' + Text(kTextAll);
                  // The array ends with a 0 key and belongs to this function: {12, 7, 0} yields
                  // the keys 12 and 7. It must be released with fnTWACMisc_Free once copied; a
                  // null result ends the callback with false.
                  int32_t* animals = GetCategoryAnimalIds(main, CurrentDatabase, category);
                  if (!animals) return false;
                  keys->clear();
                  for (const int32_t* key = animals; *key != 0; ++key) keys->push_back(*key);
                  fnTWACMisc_Free(animals);
                  return true;
                });
}

void ReportPedigree(MainDlg* main) {
  const RecordId animal = GetMainSelection(main).animalKey;
  WriteOpenFarmPedigreeReport(main, TitleWithName(Text(kTextPedigreeFor), animal, ReadAnimal), animal);
}

}  // namespace

bool IsReportCommand(int commandId) {
  switch (commandId) {
    case kCmdReportAllData:
    case kCmdReportByCategory:
    case kCmdReportByAnimal:
    case kCmdReportPedigree:
    case kCmdListReportByCategory:
    case kCmdListReportByAnimal:
      return true;
    default:
      return false;
  }
}

bool RunReportCommand(QWidget* window, int commandId) {
  if (!IsReportCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  // A known id is answered with true even if no farm is open, so the result does not tell whether
  // a report was written.
  if (!CurrentDatabase || !main) return true;
  switch (commandId) {
    case kCmdReportAllData: ReportAllData(main); break;
    case kCmdReportByCategory:
    case kCmdListReportByCategory: ReportByCategory(main); break;
    case kCmdReportByAnimal:
    case kCmdListReportByAnimal: ReportByAnimal(main); break;
    case kCmdReportPedigree: ReportPedigree(main); break;
    default: break;
  }
  return true;
}

// Checks for an open farm itself, since it can be called from outside without passing through
// RunReportCommand.
void WriteOpenFarmPedigreeReport(QWidget* window, const QString& title, RecordId animal) {
  if (!CurrentDatabase) return;
  RunPedigreeReport(window, OpenFarmReportPlace(), title, animal);
}
