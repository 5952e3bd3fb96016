// What the animal editors need from the parts of the program above them: the open
// farm's name (for its media folder) from the main window, an animal's born and died
// events, its financial records, its reminders and its offspring, and the editors and
// lists of species, breeds, categories, the user's lists and contacts. The main program
// installs them at start. A service that is not installed leaves its buttons greyed.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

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
  // The species editor on a new species; its key, 0 when none was added.
  std::function<RecordId(QWidget* window, DbHandle database)> addSpecies;
  // The species list to choose from, `select` selected; the chosen key, 0 when cancelled.
  std::function<RecordId(QWidget* window, DbHandle database, RecordId select)> chooseSpecies;
  // The breed editor on a new breed of `species`; its key, 0 when none was added.
  std::function<RecordId(QWidget* window, DbHandle database, RecordId species)> addBreed;
  // The category dialog on a new category, which goes in at the top of `list` selected;
  // its key, 0 when cancelled.
  std::function<RecordId(QWidget* window, DbHandle database, RecordListView* list)> addCategory;
  // A new entry of one of the user's lists (a ListEntryType), its name labelled `label`;
  // its key, 0 when cancelled.
  std::function<RecordId(QWidget* window, DbHandle database, int kind, TextId label)> addListEntry;
  // Lets the user tick the contacts of role `type`, `held` ticked first, under `title`.
  // The ticked contacts after OK; no value after Cancel.
  std::function<std::optional<std::vector<RecordId>>(QWidget* window, DbHandle database,
                                                     const std::vector<RecordId>& held, int type, TextId title)>
      pickContacts;
};

const AnimalEditorServices& GetAnimalEditorServices();
void SetAnimalEditorServices(AnimalEditorServices services);

// The open farm's name ("" when no service gives it).
QString AnimalFarmName();
