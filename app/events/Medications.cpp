/*
 * Turns stored medications into rows of the generic list dialog and edits them in a modal form.
 * MedicationRow reduces a record to its key and column texts, and the list callbacks work on those
 * rows instead of whole records. Editing therefore reads the record again by key, lets the dialog
 * save it, and rebuilds the row from what was written. ShowMedicationsList hands the callbacks to
 * the dialog, and FillMedicationCombo reads the same table separately for a combo box.
 */
#include "events/Medications.h"

#include "details/ReferenceRows.h"
#include "ui/combos/ComboNames.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/EnteredRowSave.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/KeyCounters.h"
#include "db/reference/NameRules.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListedRowFill.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string_view>

namespace {

constexpr char16_t kMedsModule[] = u"ACFMMeds";
constexpr int kMedicationColumnSet = 1080;

// The case numbers are the list's column numbers: MedicationsListMatch and MedicationsListUsage
// address texts by them, so reordering the cases means changing those too. The pointer leads into
// the record and is valid only as long as the record is. An unknown column gives an empty text,
// not null, so a caller may look at the first character.
const char16_t* ColumnText(const MedicationRecord& record, int column) {
  switch (column) {
    case 0: return record.NAME;
    case 1: return record.GENERIC;
    case 2: return record.DESCRIPTION;
    case 3: return record.MANUFACTURER;
    case 4: return record.WARNINGS;
    case 5: return record.DOSAGES;
    case 6: return record.COMMENT;
    default: return u"";
  }
}

// Must equal the number of cases in ColumnText; a column added there stays blank in the list until
// this grows with it.
constexpr int kMedicationColumns = 7;

// The medication's row: its key and the texts of its columns.
std::unique_ptr<ListedRow> MedicationRow(const MedicationRecord& medication) {
  auto row = std::make_unique<ListedRow>();
  // The key is what lets Select, Edit, Delete and Usage find the stored medication again from a
  // listed row.
  row->key = medication.AFID_MED;
  // Empty texts are skipped, so a medication with nothing but a brand name sets column 0 alone.
  for (int column = kMedicationColumns - 1; column >= 0; --column)
    if (const char16_t* text = ColumnText(medication, column); text[0] != 0) row->setText(column, Str(text));
  return row;
}


}  // namespace

// ChangedColumns takes the edited row before the stored one, the reverse of the parameters here.
// SaveEnteredRow gets this function as a callback.
int32_t MedicationChangeMask(const MedicationRecord& stored, const MedicationRecord& edited) {
  return ChangedColumns(schema_tables::kMedications, edited, stored);
}

// The dialog keeps a reference to `record`, so the caller's record must outlive it. A key of 0
// marks a new medication, both for the title here and for the choice between insert and update in
// accept().
EditMedicationDlg::EditMedicationDlg(DbHandle database, MedicationRecord& record, QWidget* parent)
    : QDialog(parent), database_(database), record_(record) {
  setObjectName(QStringLiteral("EditMedicationDlg"));
  DialogLayout* layout = CreateDialogLayout(this);
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextMedication) + QStringLiteral(" (") +
                 (record.AFID_MED != 0 ? Text(kTextEdit) : Text(kTextNew)) + u')');
  auto* grid = new QGridLayout;
  // Top alignment keeps the label beside the first line of the taller multi-line fields.
  const auto label = [&](int labelId, TextId text, int row) {
    auto* widget = new QLabel(Text(text), this);
    layout->registerControl(labelId, widget);
    grid->addWidget(widget, row, 0, Qt::AlignTop);
  };
  label(1265, kTextBrandName, 0);
  brand_ = new QLineEdit(Str(record.NAME), this);
  brand_->setMaxLength(50);
  brand_->setMinimumWidth(320);
  layout->registerControl(kBrandName, brand_);
  grid->addWidget(brand_, 0, 1);
  label(1287, kTextGenericName, 1);
  generic_ = new QLineEdit(Str(record.GENERIC), this);
  generic_->setMaxLength(255);
  layout->registerControl(kGenericName, generic_);
  grid->addWidget(generic_, 1, 1);
  struct Multi {
    int labelId, editId;
    TextId text;
    const char16_t* value;
  };
  // The order counts: entry i goes to grid row 2 + i and to texts_[i], and accept() reads texts_
  // back by the same positions. Changing the order here alone would save texts into the wrong
  // columns.
  const Multi multis[5] = {{1268, kDescription, kTextDescription, record.DESCRIPTION},
                           {1271, kManufacturer, kTextManufacturer, record.MANUFACTURER},
                           {1273, kWarnings, kTextWarnings, record.WARNINGS},
                           {1275, kDosages, kTextDosages, record.DOSAGES},
                           {1291, kComment, kTextComment, record.COMMENT}};
  for (int i = 0; i < 5; ++i) {
    label(multis[i].labelId, multis[i].text, 2 + i);
    auto* edit = new QPlainTextEdit(Str(multis[i].value), this);
    // Tab moves on to the next field instead of putting a tab character into the text.
    edit->setTabChangesFocus(true);
    // Three text lines and 12 pixels more: with a line spacing of 16 the field is 60 pixels high.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
    // QPlainTextEdit has no maximum length of its own, unlike the line edits above.
    LimitPlainText(edit, 255);
    layout->registerControl(multis[i].editId, edit);
    grid->addWidget(edit, 2 + i, 1);
    texts_[i] = edit;
  }
  grid->setColumnStretch(1, 1);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout, this, kOk, kCancel);
  connect(ok, &QPushButton::clicked, this, &EditMedicationDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &EditMedicationDlg::reject);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addLayout(buttons);
  layout->setResizable(false, false);
  brand_->setFocus();
  layout->ready = true;
}

// Works on a copy of the record, so a refused name or a failed save leaves the caller's record as
// it was and the dialog open with the user's input. Only a successful save ends the dialog with 1,
// the result that Add and Edit test for.
void EditMedicationDlg::accept() {
  auto row = std::make_unique<MedicationRecord>(record_);
  CopyToField(row->NAME, TrimmedText(u'B', LeftWhole(brand_->text(), 50)));
  CopyToField(row->GENERIC, TrimmedText(u'B', LeftWhole(generic_->text(), 255)));
  using MultiLineField = decltype(MedicationRecord::DESCRIPTION);
  // Same order as the table in the constructor. The pointers share the array type of DESCRIPTION,
  // so a field of another length would not compile here.
  MultiLineField* multis[5] = {&row->DESCRIPTION, &row->MANUFACTURER, &row->WARNINGS, &row->DOSAGES, &row->COMMENT};
  for (int i = 0; i < 5; ++i) CopyToField(*multis[i], TrimmedText(u'B', LeftWhole(texts_[i]->toPlainText(), 255)));

  if (!AcceptNameCheck(this, brand_, CheckMedicationName(database_, *row, record_))) return;
  bool written = false;
  // The callers read record_ after the dialog closes, the key of a new medication included, which
  // is why it is passed along with the entered row.
  const DbResult saved = SaveEnteredRow(database_, kTableMedications, record_.AFID_MED == 0, record_, *row,
                                        MedicationChangeMask, WriteMedication, &written);
  if (!saved) {
    ShowDbError(this, saved);
    brand_->setFocus();
    return;
  }
  record_.MODIFIED = 0;
  done(1);
}

// Updates are off while rows are added, so the list does not repaint for each one. There is no
// return between the two setUpdatesEnabled calls; an early one would leave the list frozen.
// Sorting is skipped when reading failed.
int MedicationsListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                        int sortSlot, RecordId preselected) {
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  const int result = FillListedRows<MedicationRecord>(
      list, database, kTableMedications, Conditions{},
      [](const MedicationRecord& medication) { return MedicationRow(medication); }, ListedRowText, preselected);
  if (!result) {
    ReportDbError(dialog, database, kMedsModule, __LINE__);
  } else {
    SortFilledList(dialog, list, sortSlot, compare);
  }
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int MedicationsListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(ListedRowText(row, column), buffer, capacity);
  return 1;
}

// A missing row compares as equal to the other one and never reaches CompareListedRows.
int MedicationsListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  return CompareListedRows(first, second, dialog);
}

int MedicationsListMatch(const char16_t* text, const void* row) {
  // The brand and generic names, the description, the manufacturer, the warnings and
  // the comment.
  return ListedRowTextContains(text, row, 0, 1) || ListedRowTextContains(text, row, 2, 3) ||
         ListedRowTextContains(text, row, 4, 6);
}

// Answers 0, after a message, when nothing is selected, so 0 can't be mistaken for a chosen key.
RecordId MedicationsListSelect(QWidget* dialog, RecordListView* list) {
  const ListedRow* medication = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!medication) {
    ShowSelectItem(dialog);
    return 0;
  }
  return medication->key;
}

// make_unique zeroes the record, and the key of 0 opens the editor as "new". Without a list the
// medication is still stored and its key returned.
RecordId MedicationsListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew) {
  auto record = std::make_unique<MedicationRecord>();
  EditMedicationDlg editor(database, *record, dialog);
  if (RunModal(editor) != 1) return 0;
  MarkDialogChanged(dialog);
  if (list) {
    // The index is the current row count, behind the existing rows. The temporary row lives until
    // the end of this statement, long enough to be moved from.
    InsertListItem(list, list->records()->count(), std::move(*MedicationRow(*record)), selectNew != 0);
    list->setEnabled(true);
  }
  return record->AFID_MED;
}

// Needs both the row's index, to refresh it, and the row itself, to overwrite it. Answers 1 only
// after a save; cancelling leaves the listed row untouched.
int MedicationsListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = list ? GetSelectedListItem(list) : -1;
  ListedRow* listed = row < 0 ? nullptr : list->records()->recordAt<ListedRow>(row);
  if (!listed) {
    ShowSelectItem(dialog);
    return 0;
  }
  // The editor opens the medication as stored now.
  auto medication = std::make_unique<MedicationRecord>();
  if (!ReadRecordInto(database, listed->key, *medication, &ReadMedication)) {
    ReportDbError(dialog, database, kMedsModule, __LINE__);
    return 0;
  }
  // The read can succeed without finding a row, which leaves the key at 0. Going on would open the
  // editor as for a new medication and insert one.
  if (medication->AFID_MED == 0) return 0;  // deleted meanwhile
  EditMedicationDlg editor(database, *medication, dialog);
  if (RunModal(editor) != 1) return 0;
  MarkDialogChanged(dialog);
  *listed = std::move(*MedicationRow(*medication));
  // The row was overwritten in place, so the view has to be told to show the new texts.
  list->records()->refreshRow(row);
  return 1;
}

// With nothing selected key 0 is passed on; that case, the count of references and the deletion
// are left to DeleteUnreferencedRow.
int MedicationsListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* medication = list ? SelectedRecord<ListedRow>(list) : nullptr;
  return DeleteUnreferencedRow(dialog, database, list, medication ? medication->key : 0,
                               CountReferencesToMedication, DeleteMedicationRow, kMedsModule);
}

int MedicationsListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* medication = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!medication) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, medication->text(0), kTableMedications, medication->key, 0);
  return 1;
}

RecordId ShowMedicationsList(QWidget* window, DbHandle database, RecordId preselected, int picker) {
  ListDialogParams params;
  params.db = database;
  params.titleId = kTextMedicationName.number;
  CopyToField(params.title, kTextMedicationName.text);
  // Travels through the dialog as context1 and comes back to the fill callback below as the
  // preselected key.
  params.context1 = preselected;
  params.columnListId = kMedicationColumnSet;
  params.sortSlot = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  // The lambdas capture nothing and only fit the dialog's longer callback signatures to the
  // functions above.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                   int32_t context1, int32_t, int32_t, uint16_t, int32_t, int32_t) {
    return MedicationsListFill(dialog, db, list, compare,
                               sortSlot, context1);
  };
  params.cellText = MedicationsListGetText;
  params.compare = MedicationsListCompare;
  params.findMatch = MedicationsListMatch;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    // The last argument selects the new medication in the list. Its key is the result, so it is
    // nonzero when one was added.
    return static_cast<int>(MedicationsListAdd(dialog, db, list, 1));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return MedicationsListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return MedicationsListDelete(dialog, db, list);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return MedicationsListUsage(dialog, db, list);
  };
  // The Select text is set in either form, but the callback exists only when picking, and result1
  // is passed on only then.
  if (picker)
    params.select1 = [](QDialog* dialog, RecordListView* list) {
      return static_cast<int>(MedicationsListSelect(dialog, list));
    };
  RunListDialog(window, params);
  return picker ? params.result1 : 0;
}

// The combo holds names without keys. Sorting follows filling and moves the entries, so the chosen
// one is remembered by name: with "Zinc" added before "Aspirin", Zinc goes from index 0 to 1.
int FillMedicationCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selected) {
  if (!combo) return 0;
  combo->clear();
  QString chosen;
  const int result = ForEachStoredRow<MedicationRecord>(database, kTableMedications, Conditions{}, [&](MedicationRecord& medication) {
        // Trimmed before it is added and remembered, so the exact search below compares equal
        // texts.
        TrimText(u'B', medication.NAME);
        combo->addItem(Str(medication.NAME));
        if (selected != 0 && medication.AFID_MED == selected) chosen = Str(medication.NAME);
      }, TableOrdinal(kTableMedications, u"NAME"));
  if (!result && dialog) ReportDbError(dialog, database, kMedsModule, __LINE__);
  SortComboNames(combo, 0);
  // No selected key, or one that no row has, leaves the combo without a choice.
  combo->setCurrentIndex(chosen.isNull() ? -1 : combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
  return result ? 1 : 0;
}
