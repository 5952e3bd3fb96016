// The Breeding Clipboard: the breeding results of the females of the main window's
// category, one species at a time, with their heats, next heat, pregnancy, the
// breeding's type and dates, conception, sire, reminder dates and due date. Add and Edit
// go through the Breeding dialog; Delete removes the selected result.
#pragma once

#include "clipboards/RecordClipboardFrame.h"

#include "db/breeding/BreedingResults.h"
#include "db/records/JoinRecords.h"
#include "db/records/AnimalRecords.h"
#include "db/records/SpeciesRecords.h"

#include <QString>

// One row: the result with its breeding, her records and the sire.
struct BreedingClipboardRow {
  BreedingResultJoinRecord join{};
  BreedingResultDam dam{};
  QString damNotes;
  AnimalRecord sire{};
  int32_t seen = 0;  // marks the rows found again by a refresh
};

// The column set of a species: reminders 1 to n shown (n the highest reminder with
// lead days), the heat columns only for a species with a heat cycle.
int BreedingClipboardColumnSubId(const SpecieRecord& species);
// The text of a cell (columns 0 to 19).
QString BreedingClipboardText(const BreedingClipboardRow& row, int column, int fullRange, uint32_t dateFlags);
// The sort key of a date column's value (999999991 when it shows no date); -1 for a
// column that is no date.
int32_t BreedingClipboardSortKey(const BreedingClipboardRow& row, int column, int fullRange);

class BreedingClipboardDlg : public RecordClipboardFrame {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1395;

  BreedingClipboardDlg(DbHandle database, int fullRange, int showYear, QWidget* parent = nullptr);

 protected:
  void fillRows(const SpecieRecord& species, bool refresh) override;
  void addRecord() override;
  void editRecord() override;
  void deleteRecord() override;
  void selectionChanged() override;

 private:
  int compare(const BreedingClipboardRow& first, const BreedingClipboardRow& second) const;
  void showColumnTitles(const BreedingClipboardRow* selected);
  QString damLabel_;
};

// The menu command on the main window's category (`categorySelected` false: no category
// row is selected). Reads and stores the two check boxes' settings. Answers 1.
int ShowBreedingClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category);
