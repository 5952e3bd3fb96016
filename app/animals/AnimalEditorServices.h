// What the animal editors need from the parts of the program above them: the open
// farm's name (for its media folder) from the main window, an animal's born and died
// events, its financial records, its reminders and its offspring. The main program
// installs them at start. A service that is not installed leaves its buttons greyed.
#pragma once

#include "db/RecordBasics.h"
#include "TWACODBC.h"

#include <QString>

#include <functional>

class QWidget;
class RecordListView;

// Event classifications of the born and died events.
enum : int { kClassificationBorn = 3, kClassificationDied = 5 };

enum class FinanceCommand { Fill, Add, Edit, Delete, ShowList };

struct AnimalEditorServices {
  // The name of the open farm.
  std::function<QString()> farmName;
  // Opens the animal's born (classification 3) or died (5) event, or lets the user add
  // one. Answers the event's date sort key afterwards, 0 when it no longer exists, -1
  // when nothing changed.
  std::function<int32_t(QWidget* window, DbHandle database, RecordId animal, int classification)> editLifeEvent;
  // The animal's financial records in `list`: fill it, add, edit or delete through it,
  // or the full list dialog. Nonzero when something changed.
  std::function<int(FinanceCommand command, QWidget* window, DbHandle database, RecordListView* list,
                    RecordId animal)>
      finance;
  // The reminders of the animal.
  std::function<void(QWidget* window, DbHandle database, RecordId animal)> remindersList;
  // The offspring of the animal; nonzero when something was written.
  std::function<int(QWidget* window, DbHandle database, RecordId animal, int gender)> offspringList;
};

const AnimalEditorServices& GetAnimalEditorServices();
void SetAnimalEditorServices(AnimalEditorServices services);

// The open farm's name ("" when no service gives it).
QString AnimalFarmName();
