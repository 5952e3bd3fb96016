// The ready-made data files merged into the wizard's page lists: each entry that the
// list does not hold yet goes in unticked at the top; a species entry that matches a
// listed species fills that species' empty fields instead and marks them changed. And
// the checks of a name the user types on a page.
#pragma once

#include "wizard/ACFMWizardRows.h"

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

// Change bits of the species columns the data file can fill in.
enum : int32_t {
  kSpecieDescriptionBit = 0x2,
  kSpecieDamLabelBit = 0x4,
  kSpecieSireLabelBit = 0x8,
  kSpecieDamBit = 0x10,
  kSpecieSireBit = 0x20,
  kSpecieGestationBit = 0x40,
  kSpecieOptionsBit = 0x80,
  kSpecieHeatBit = 0x100,
  kSpecieFirstReminderBit = 0x200,  // reminder k: 0x200 << (k - 1)
};
