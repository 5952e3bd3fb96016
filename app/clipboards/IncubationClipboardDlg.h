// The Incubation Clipboard: the eggs of the birds of the main window's category, one
// species at a time, with their hen, cock, lay date, location, status, comment, the
// start of the last incubation method and the end date or the estimated hatch date.
// Add and Edit go through the Incubation dialog, handed in by the caller; Delete
// removes an egg with its incubation methods.
#pragma once

#include "clipboards/RecordClipboardFrame.h"

#include "db/records/IncubationRecords.h"
#include "db/records/SpeciesRecords.h"
#include <QString>

#include <functional>

// One row: the egg and the start date of its last incubation method.
struct IncubationClipboardRow {
  int32_t present = 0;  // marks the rows found again by a refresh
  IncubationRecord incubation{};
  char16_t lastMethodDate[256] = {};
};

// The Incubation dialog: `animal` is the bird a new egg is added for (0 when editing);
// `incubation` holds the egg to edit (key 0: a new one) and, after OK, the egg as
// written. 1 after OK.
using IncubationEditor =
    std::function<int(QWidget* owner, DbHandle database, RecordId animal, IncubationRecord& incubation)>;

// The estimated hatch date a list shows for a stored egg (a StoredDate; empty for none):
// from the start of its last method, else its lay date, by the hen's incubation period
// (else her breed's, else her species'), or the cock's species' without a hen.
QString IncubationListEstimate(DbHandle database, const IncubationRecord& incubation, const char16_t* lastMethodDate,
                               int fullRange);
// The text of a cell (columns 0 to 8).
QString IncubationClipboardText(DbHandle database, const IncubationClipboardRow& row, int column, int fullRange,
                                uint32_t dateFlags);

class IncubationClipboardDlg : public RecordClipboardFrame {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1418;

  IncubationClipboardDlg(DbHandle database, int fullRange, int showYear, IncubationEditor editor,
                         QWidget* parent = nullptr);

 protected:
  void fillRows(const SpecieRecord& species, bool refresh) override;
  void addRecord() override;
  void editRecord() override;
  void deleteRecord() override;

 private:
  int compare(const IncubationClipboardRow& first, const IncubationClipboardRow& second) const;
  IncubationClipboardRow rowFor(const IncubationRecord& incubation) const;
  IncubationEditor editor_;
};

// The menu command on the main window's category; reads and stores the two check
// boxes' settings. Answers 1.
int ShowIncubationClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category,
                            IncubationEditor editor);
