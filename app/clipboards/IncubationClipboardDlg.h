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

// One row: what the list shows of an egg, kept as texts, and what orders it. The egg
// itself is read again by its key when it is edited or deleted.
struct IncubationClipboardRow {
  RecordId key = 0;
  int16_t status = 0;
  // The incubation period its estimate is counted by (a GestationTriple): the hen's, else
  // her breed's, else her species', or the cock's species' without a hen; 0 for none.
  int32_t period = 0;
  QString eggId;
  QString hen;
  QString cock;
  QString location;
  QString comment;
  // Stored dates (StoredDate texts): laid, the start of the last incubation method, ended.
  QString layDate;
  QString lastMethodDate;
  QString endDate;
};

// The Incubation dialog: `animal` is the bird a new egg is added for (0 when editing);
// `incubation` holds the egg to edit (key 0: a new one) and, after OK, the egg as
// written. 1 after OK.
using IncubationEditor =
    std::function<int(QWidget* owner, DbHandle database, RecordId animal, IncubationRecord& incubation)>;

// The estimated hatch date a row shows (a StoredDate; empty for none): its period from
// the start of its last method, else from its lay date; none once it has an end date.
// Without the full range only the period's average counts.
QString IncubationListEstimate(const IncubationClipboardRow& row, int fullRange);
// The text of a cell (columns 0 to 8).
QString IncubationClipboardText(const IncubationClipboardRow& row, int column, int fullRange, uint32_t dateFlags);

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
  IncubationEditor editor_;
};

// The menu command on the main window's category; reads and stores the two check
// boxes' settings. Answers 1.
int ShowIncubationClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category,
                            IncubationEditor editor);
