// The ready-made data files merged into the wizard's page lists: each entry that the
// list does not hold yet goes in unticked at the top; a species entry that matches a
// listed species fills that species' empty fields instead and marks them changed. And
// the checks of a name the user types on a page.
#pragma once

#include "db/rows/ColumnBits.h"
#include "wizard/DataWizardRows.h"

#include <QChar>
#include <QString>

class PredefinedDataFile;
class RecordListModel;

void MergePredefinedCategories(RecordListModel* list, const PredefinedDataFile& file);
// Entries of an off-site file get FLAGS 1.
void MergePredefinedLocations(RecordListModel* list, const PredefinedDataFile& file, bool offSite);
void MergePredefinedListEntries(RecordListModel* list, const PredefinedDataFile& file);
void MergePredefinedSpecies(RecordListModel* list, const PredefinedDataFile& file);

// The row of the list whose NAME equals `name` without regard to case (the first), or -1.
int FindWizardRowByName(const RecordListModel* list, const QString& name);

// A typed name: empty, holding a character no name may hold, already listed, or fine.
enum class WizardNameCheck { Accepted, Empty, ForbiddenCharacter, Listed };
WizardNameCheck CheckWizardName(const RecordListModel* list, const QString& name, QChar* forbidden);

