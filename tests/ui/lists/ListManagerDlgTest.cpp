/*
 * Drives the list dialog through its real controls and checks what the user would see and what the
 * caller gets back. A small caller class holds the rows and the functions the dialog calls to
 * fill, compare, edit, copy and delete; a test adjusts those parameters, opens the dialog and then
 * presses buttons, types or selects rows by index. The dialog works on the caller's own parameter
 * struct, so results are read from there and some tests change it while the dialog is open. Work
 * may be posted as messages, so the event loop must run before the outcome is checked.
 */
#include "core/AppMessage.h"
#include "core/settings/SettingsStore.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A row of the fake table the dialog manages.
struct Herd {
  // Ties a record in the list to its row in the caller's table: edit and delete look the row up by
  // id, since the list is sorted and its row numbers do not match the table's.
  int id = 0;
  QString name;
  QString description;
};

// The column set "Categories" (list id 1015): name and description.
constexpr uint32_t kCategoriesList = 1015;

// A small table and the caller's functions over it, as a subsystem would write them.
class HerdCaller {
 public:
  // The four rows are stored out of name order, so a test that sees Alpha, Bramble, Bravo, Charlie
  // knows that the fill sorted them.
  HerdCaller() {
    rows_ = {{1, "Bravo", "beef"}, {2, "Alpha", "dairy"}, {3, "Charlie", "sheep"}, {4, "Bramble", "goats"}};
    params.titleId = 0;
    // Six units: the five letters and the terminating zero.
    std::copy_n(u"Herds", 6, params.title);
    params.columnListId = kCategoriesList;
    // No row has id 77 and new ids start at 100, so the fill preselects nothing unless a test sets
    // another presetId.
    params.presetId = 77;
    // Rebuilds the list from rows_: empties it, inserts the rows in table order, marking the one
    // whose id is presetId as selected, and sorts last. The sort column has to be set before
    // sortRows, because the compare function reads it from the dialog's layout.
    params.fill = [this](QDialog* dialog, int32_t, RecordListView* list, int, const ListCompare& compare, int slot,
                         int32_t, int32_t, int32_t, uint16_t, int32_t presetId, int32_t) {
      ++fills;
      auto* layout = DialogLayout::Of(dialog);
      list->records()->clear();
      for (const Herd& herd : rows_) InsertListItem(list, list->records()->count(), herd, herd.id == presetId);
      SetListSortFirstColumn(layout, slot);
      // sortRows hands over two records only, so the dialog is added here for the three-argument
      // compare.
      list->records()->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
      return 1;
    };
    // capacity counts the terminating zero, so at most capacity - 1 units are copied: with room
    // for 4, "Alpha" becomes "Alp" and the zero. A capacity of at least 1 is required.
    params.cellText = [](QDialog*, const void* record, int column, char16_t* buffer, int capacity) {
      const auto* herd = static_cast<const Herd*>(record);
      const QString text = column == 0 ? herd->name : herd->description;
      const auto n = std::min<qsizetype>(text.size(), capacity - 1);
      std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
      buffer[n] = 0;
      return 1;
    };
    // Column 1 compares descriptions, any other column names. Multiplying by the direction, 1 or
    // -1, turns the order round without a second comparator.
    params.compare = [](const void* a, const void* b, QDialog* dialog) {
      const ListSortState& sort = DialogLayout::Of(dialog)->sort;
      const auto* first = static_cast<const Herd*>(a);
      const auto* second = static_cast<const Herd*>(b);
      const int order =
          sort.column == 1 ? first->description.compare(second->description) : first->name.compare(second->name);
      return order * sort.direction;
    };
    // Adds the row to the table only. The list shows it after the posted kMsgRefill has been
    // handled and fill has run again, so a caller must let events run before looking.
    params.onNew = [this](QDialog* dialog, int32_t, RecordListView*, int, int32_t, int32_t, int32_t, uint16_t) {
      rows_.push_back({nextId_++, "Delta", "new"});
      DialogLayout::Of(dialog)->changed = true;
      PostAppMessage(dialog, kMsgRefill);
      return 1;
    };
    // Logs afterCopy before any test, so refused edits are recorded too. It returns 0 when no row
    // is selected or acceptEdits is false, which stands for an edit the user cancelled.
    params.onEdit = [this](QDialog* dialog, int32_t, RecordListView* list, int32_t, uint16_t, int afterCopy) {
      editCalls.push_back(afterCopy);
      Herd* herd = SelectedRecord<Herd>(list);
      if (!herd || !acceptEdits) return 0;
      herd->name += " (edited)";
      // The name goes into the table as well as into the list's record; otherwise the next fill
      // would bring the old name back.
      findRow(herd->id).name = herd->name;
      // The list keeps the texts it has worked out, so the changed row must be refreshed before
      // its cell shows the new name.
      list->records()->refreshRow(GetSelectedListItem(list));
      DialogLayout::Of(dialog)->changed = true;
      return 1;
    };
    // Removes the selected row from table and list together. A nonzero afterCopy means the dialog
    // is taking back a copy whose edit was cancelled, and then no question is asked.
    params.onDelete = [this](QDialog* dialog, int32_t, RecordListView* list, int32_t, uint16_t, int afterCopy) {
      deleteCalls.push_back(afterCopy);
      const int row = GetSelectedListItem(list);
      if (row < 0) return 0;
      if (!afterCopy && MessageBox(dialog, "Delete this herd?", "", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
      // The id is read before anything is removed, because the record is gone from the list after
      // removeRecordAt.
      const int id = list->records()->recordAt<Herd>(row)->id;
      rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [id](const Herd& h) { return h.id == id; }), rows_.end());
      list->records()->removeRecordAt(row);
      DialogLayout::Of(dialog)->changed = true;
      return 1;
    };
    // Gives the duplicate an id of its own, so that later edits and deletes find it and not the
    // original. It is inserted unsorted as the last row and selected, which makes it the row the
    // edit that follows works on.
    params.onCopy = [this](QDialog*, int32_t, RecordListView* list, uint16_t) {
      const Herd* herd = SelectedRecord<Herd>(list);
      if (!herd) return 0;
      Herd copy = *herd;
      copy.id = nextId_++;
      rows_.push_back(copy);
      InsertListItem(list, list->records()->count(), copy, true);
      return 1;
    };
    // A match is a name that starts with the text, whatever the case: "br" fits both Bramble and
    // Bravo.
    params.findMatch = [](const char16_t* text, const void* record) {
      return static_cast<const Herd*>(record)->name.startsWith(QString::fromUtf16(text), Qt::CaseInsensitive) ? 1 : 0;
    };
  }

  // The id must be present in rows_. The reference holds only until a row is next added to or
  // removed from the table.
  Herd& findRow(int id) {
    return *std::find_if(rows_.begin(), rows_.end(), [id](const Herd& h) { return h.id == id; });
  }
  size_t size() const { return rows_.size(); }

  // The functions stored here capture this, so the object must stay where it is and outlive the
  // dialog. The tests declare it before the dialog, which is therefore destroyed first.
  ListDialogParams params;
  int fills = 0;
  bool acceptEdits = true;
  // The afterCopy argument of each call in turn: 0 for a plain edit or delete, 1 for one that
  // belongs to a copy.
  std::vector<int> editCalls;
  std::vector<int> deleteCalls;

 private:
  std::vector<Herd> rows_;
  int nextId_ = 100;
};

// Opens the dialog as a test drives it: shown, first fill done.
std::unique_ptr<ListManagerDlg> Open(ListDialogParams& params) {
  auto dialog = std::make_unique<ListManagerDlg>(params);
  dialog->show();
  QApplication::processEvents();
  return dialog;
}

QWidget* Control(ListManagerDlg& dialog, int id) { return dialog.dialogLayout()->control(id); }
// False for a control that is missing, hidden or disabled, without telling which. isVisibleTo
// looks at the control relative to the dialog, so the answer does not depend on the dialog itself
// being on screen.
bool Shown(ListManagerDlg& dialog, int id) {
  QWidget* widget = Control(dialog, id);
  return widget && widget->isVisibleTo(&dialog) && widget->isEnabled();
}
// A failed ASSERT leaves this function only; the calling test goes on. The event loop runs after
// the click so that messages posted by the handler, such as a refill, are dealt with before the
// test looks.
void Click(ListManagerDlg& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(Control(dialog, id));
  ASSERT_TRUE(button) << id;
  ASSERT_TRUE(button->isVisibleTo(&dialog) && button->isEnabled()) << "button " << id << " cannot be pressed";
  button->click();
  QApplication::processEvents();
}
// An empty string means that no row is selected.
QString SelectedName(ListManagerDlg& dialog) {
  const Herd* herd = SelectedRecord<Herd>(dialog.list());
  return herd ? herd->name : QString();
}
QStringList Names(ListManagerDlg& dialog) {
  QStringList names;
  for (int row = 0; row < dialog.list()->records()->count(); ++row)
    names << dialog.list()->records()->recordAt<Herd>(row)->name;
  return names;
}

TEST(ListManagerDlg, AddEditDeleteWithConfirmationAndCancel) {
  UiScript ui;
  HerdCaller caller;
  auto dialog = Open(caller.params);
  EXPECT_EQ(dialog->windowTitle(), "Acrefield Manager - Herds");
  EXPECT_EQ(caller.fills, 1);
  EXPECT_EQ(Names(*dialog), QStringList({"Alpha", "Bramble", "Bravo", "Charlie"}));
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kNewButton));
  // Nothing is selected yet, so the operations on a row are not offered.
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kEditButton));
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kUsageButton));  // no usage function
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kOkButton));     // nothing to select with
  EXPECT_EQ(qobject_cast<QPushButton*>(Control(*dialog, ListManagerDlg::kCancelButton))->text(), "Close");

  Click(*dialog, ListManagerDlg::kNewButton);
  EXPECT_EQ(caller.fills, 2);
  EXPECT_EQ(Names(*dialog).size(), 5);

  // The list is now Alpha, Bramble, Bravo, Charlie, Delta, so row 1 is Bramble.
  SelectListRow(dialog->list(), 1);
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kEditButton));
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kDeleteButton));
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kCopyButton));
  Click(*dialog, ListManagerDlg::kEditButton);
  EXPECT_EQ(SelectedName(*dialog), "Bramble (edited)");
  EXPECT_EQ(dialog->list()->records()->cellText(1, 0), "Bramble (edited)");
  // Without a select function a double click edits the row.
  Q_EMIT dialog->list()->doubleClicked(dialog->list()->records()->index(1, 0));
  EXPECT_EQ(SelectedName(*dialog), "Bramble (edited) (edited)");

  // A click on the sorted column's header turns the order round, with the caller's compare.
  Q_EMIT dialog->list()->header()->sectionClicked(0);
  EXPECT_EQ(Names(*dialog).front(), "Delta");
  Q_EMIT dialog->list()->header()->sectionClicked(0);
  EXPECT_EQ(Names(*dialog).front(), "Alpha");
  SelectListRow(dialog->list(), 1);

  // Deleting asks first; No keeps the row.
  ui.planAnswer(IDNO);
  Click(*dialog, ListManagerDlg::kDeleteButton);
  EXPECT_EQ(Names(*dialog).size(), 5);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Delete this herd?");

  // Deleting the last row selects the new last row.
  SelectListRow(dialog->list(), 4);
  const QString lastButOne = Names(*dialog)[3];
  ui.planAnswer(IDYES);
  Click(*dialog, ListManagerDlg::kDeleteButton);
  EXPECT_EQ(Names(*dialog).size(), 4);
  EXPECT_EQ(caller.size(), 4u);
  EXPECT_EQ(SelectedName(*dialog), lastButOne);

  Click(*dialog, ListManagerDlg::kCancelButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), 1);  // rows were changed: the caller refills
  EXPECT_EQ(caller.params.result1, 0);
  // 77 is the presetId the caller passed in; no row was chosen to replace it.
  EXPECT_EQ(caller.params.result2, 77);
  // Closing empties the list although the dialog object still exists, so rows must be read before
  // that.
  EXPECT_EQ(dialog->list()->records()->count(), 0);
}

TEST(ListManagerDlg, SelectAndDoubleClickHandTheRowBack) {
  HerdCaller caller;
  caller.params.presetId = 3;  // preselected by the fill
  // Captured by reference, so the test can change what select1 returns while the dialog is open:
  // id times 0 refuses, id times 1 gives the row's id.
  int answer = 0;
  caller.params.select1 = [&answer](QDialog*, RecordListView* list) {
    const Herd* herd = SelectedRecord<Herd>(list);
    return herd ? herd->id * answer : 0;
  };
  std::copy_n(u"Pick", 5, caller.params.okText);
  caller.params.okTextId = 10999;
  auto dialog = Open(caller.params);
  EXPECT_EQ(SelectedName(*dialog), "Charlie");
  EXPECT_EQ(qobject_cast<QPushButton*>(Control(*dialog, ListManagerDlg::kOkButton))->text(), "Pick");
  EXPECT_EQ(qobject_cast<QPushButton*>(Control(*dialog, ListManagerDlg::kCancelButton))->text(), "Cancel");

  Click(*dialog, ListManagerDlg::kOkButton);  // select1 answers 0: the dialog stays open
  EXPECT_TRUE(dialog->isVisible());

  answer = 1;
  // Set after opening: the dialog has to look at the parameter when the double click comes, not
  // keep its value from the start.
  caller.params.doubleClickSelects = 1;
  const QModelIndex alpha = dialog->list()->records()->index(0, 0);
  // select1 reads the selection and not the index sent with the signal, so the row is selected
  // first, as a real double click would do.
  SelectListRow(dialog->list(), 0);
  Q_EMIT dialog->list()->doubleClicked(alpha);
  QApplication::processEvents();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(caller.params.result1, 2);  // Alpha, the row double-clicked
  // No row was added, edited or deleted, hence 0 where the first test gets 1.
  EXPECT_EQ(dialog->result(), 0);
}

TEST(ListManagerDlg, FindTypesAheadAndFindNextWraps) {
  HerdCaller caller;
  auto dialog = Open(caller.params);
  auto* find = qobject_cast<QLineEdit*>(Control(*dialog, ListManagerDlg::kFindEdit));
  ASSERT_TRUE(find);
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kFindNextButton));

  QTest::keyClicks(find, "b");
  EXPECT_EQ(SelectedName(*dialog), "Bramble");
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kFindNextButton));
  QTest::keyClicks(find, "r");  // the selected row still matches
  EXPECT_EQ(SelectedName(*dialog), "Bramble");
  // "bra" still fits Bramble; "brav" does not, and the search moves on to Bravo.
  QTest::keyClicks(find, "av");  // the next match onward
  EXPECT_EQ(SelectedName(*dialog), "Bravo");
  // Back at "bra", which Bramble fits as well, yet the selection stays on Bravo.
  QTest::keyClick(find, Qt::Key_Backspace);  // shorter: only the selected row is tested
  EXPECT_EQ(SelectedName(*dialog), "Bravo");

  find->setText("b");
  // From Bravo in row 2 the search passes Charlie and Alpha before it reaches Bramble in row 1.
  Click(*dialog, ListManagerDlg::kFindNextButton);
  EXPECT_EQ(SelectedName(*dialog), "Bramble");  // wrapped round from the last hit
  Click(*dialog, ListManagerDlg::kFindNextButton);
  EXPECT_EQ(SelectedName(*dialog), "Bravo");
  Click(*dialog, ListManagerDlg::kFindPreviousButton);
  EXPECT_EQ(SelectedName(*dialog), "Bramble");

  // Find-next from the last row wraps round to the first.
  find->setText("");
  find->setText("c");
  EXPECT_EQ(SelectedName(*dialog), "Charlie");
  find->setText("");
  find->setText("a");
  // Moves to Charlie, the last row, by hand, so that the next hit can only come by wrapping.
  SelectListRow(dialog->list(), 3);
  Click(*dialog, ListManagerDlg::kFindNextButton);
  EXPECT_EQ(SelectedName(*dialog), "Alpha");

  // A miss clears the selection.
  find->setText("az");
  EXPECT_EQ(GetSelectedListItem(dialog->list()), -1);
  EXPECT_EQ(dialog->foundRow(), 0);
}

TEST(ListManagerDlg, FindListItemVisitsRowsInTheOrderOfEachMode) {
  HerdCaller caller;
  auto dialog = Open(caller.params);  // Alpha, Bramble, Bravo, Charlie
  std::vector<int> visited;
  // Notes the row of the record it is offered and refuses it, so the search runs through its whole
  // order and ends with -1.
  const auto record = [&](const char16_t*, const void* r) {
    visited.push_back(dialog->list()->records()->rowOfRecord(r));
    return 0;
  };
  struct Case {
    int selected;
    int mode;
    std::vector<int> order;
  };
  // The expected orders follow from four rows. Next from row 1 goes 2, 3, 0 and tries the selected
  // row last; previous from row 2 goes 1, 0, 3, 2. Searching from the selected row starts with
  // that row, or with row 0 when the selection is -1.
  for (const Case& c :
       {Case{1, kFindFromSelected, {1, 2, 3, 0}}, Case{-1, kFindFromSelected, {0, 1, 2, 3}},
        Case{2, kFindSelectedOnly, {2}}, Case{2, kFindPrevious, {1, 0, 3, 2}}, Case{0, kFindPrevious, {3, 2, 1, 0}},
        Case{1, kFindNext, {2, 3, 0, 1}}, Case{3, kFindNext, {0, 1, 2, 3}}}) {
    SelectListRow(dialog->list(), c.selected);
    visited.clear();
    EXPECT_EQ(FindListItem(dialog->list(), "x", c.mode, record), -1);
    EXPECT_EQ(visited, c.order) << "selected " << c.selected << " mode " << c.mode;
  }
}

TEST(ListManagerDlg, CheckBoxesShowOkOnceARowIsChecked) {
  HerdCaller caller;
  caller.params.checkBoxes = 1;
  // Returns how many rows are checked; the dialog hands this number back in result3.
  caller.params.selectChecked = [](QDialog*, RecordListView* list) {
    int checked = 0;
    for (int row = 0; row < list->records()->count(); ++row) checked += list->records()->isChecked(row) ? 1 : 0;
    return checked;
  };
  auto dialog = Open(caller.params);
  RecordListModel* rows = dialog->list()->records();
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kOkButton));
  const QModelIndex first = rows->index(0, 0);
  EXPECT_TRUE(rows->flags(first) & Qt::ItemIsUserCheckable);
  rows->setData(first, Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kOkButton));
  rows->setData(first, Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kOkButton));
  // Two separate rows, so that the expected 2 is a count and cannot be mistaken for a plain
  // success value of 1.
  rows->setData(rows->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  rows->setData(rows->index(3, 0), Qt::Checked, Qt::CheckStateRole);
  Click(*dialog, ListManagerDlg::kOkButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(caller.params.result3, 2);
}

TEST(ListManagerDlg, CopyWithACancelledEditDeletesTheCopy) {
  HerdCaller caller;
  auto dialog = Open(caller.params);
  // Bramble's copy becomes row 4. Its edit is refused, so the dialog calls onDelete with afterCopy
  // 1 and the table is back to four rows. No answer is planned here, since that delete must not
  // ask.
  SelectListRow(dialog->list(), 1);
  caller.acceptEdits = false;
  Click(*dialog, ListManagerDlg::kCopyButton);
  EXPECT_EQ(caller.editCalls, std::vector<int>({1}));
  EXPECT_EQ(caller.deleteCalls, std::vector<int>({1}));
  EXPECT_EQ(Names(*dialog), QStringList({"Alpha", "Bramble", "Bravo", "Charlie"}));
  EXPECT_EQ(caller.size(), 4u);
  EXPECT_EQ(SelectedName(*dialog), "Charlie");  // the copy's place, now past the end: the last row

  caller.acceptEdits = true;
  SelectListRow(dialog->list(), 0);
  // This time the edit is accepted: Alpha's copy stays as a fifth row, and the number of deletes
  // remains 1 from the cancelled copy.
  Click(*dialog, ListManagerDlg::kCopyButton);
  EXPECT_EQ(Names(*dialog).size(), 5);
  EXPECT_EQ(SelectedName(*dialog), "Alpha (edited)");
  EXPECT_EQ(caller.deleteCalls.size(), 1u);
}

TEST(ListManagerDlg, AllowedOperationsAndCustomButtons) {
  HerdCaller caller;
  caller.params.onUsage = [](QDialog*, int32_t, RecordListView*, uint16_t) { return 1; };
  // Needs a selected row, as it reads the record's id directly. Alpha, id 2, allows usage alone;
  // the other rows allow edit and delete, so Copy stays unavailable for them although onCopy is
  // set.
  caller.params.allowedOps = [](QDialog* dialog, QComboBox*) {
    auto* list = DialogLayout::Of(dialog)->control<RecordListView>(ListManagerDlg::kList);
    return SelectedRecord<Herd>(list)->id == 2 ? kListOpUsage : kListOpEdit | kListOpDelete;
  };
  int customAnswer = 0;
  caller.params.custom1.textId = 10998;
  std::copy_n(u"Merge", 6, caller.params.custom1.text);
  caller.params.custom1.enable = [](QDialog*, int32_t, RecordListView* list, int, uint16_t) {
    return GetSelectedListItem(list) >= 0 ? 1 : 0;
  };
  // Clears the selection on purpose, so the test can tell whether the dialog selects the row again
  // after an answer of 1.
  caller.params.custom1.action = [&customAnswer](QDialog*, int32_t, RecordListView* list, int id, ListDialogParams*) {
    EXPECT_EQ(id, ListManagerDlg::kCustomButton1);
    SelectListRow(list, -1);
    return customAnswer;
  };
  auto dialog = Open(caller.params);
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kCustomButton1));
  SelectListRow(dialog->list(), 0);  // Alpha, id 2: usage only
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kUsageButton));
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kEditButton));
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kCustomButton1));
  EXPECT_EQ(qobject_cast<QPushButton*>(Control(*dialog, ListManagerDlg::kCustomButton1))->text(), "Merge");
  SelectListRow(dialog->list(), 1);
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kUsageButton));
  EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kEditButton));
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kCopyButton));

  customAnswer = 1;  // done, and the row it cleared is selected again
  Click(*dialog, ListManagerDlg::kCustomButton1);
  EXPECT_EQ(GetSelectedListItem(dialog->list()), 1);
  customAnswer = 0;  // a 0 answer hides the first custom button
  Click(*dialog, ListManagerDlg::kCustomButton1);
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kCustomButton1));
}

TEST(ListManagerDlg, EmailButtonNeedsValidatedMailSettings) {
  // The composer is set for the whole program and not for one dialog, so the test has to take it
  // away again before it ends.
  SetEmailComposer([](QWidget*, const QString&, const QString&, const QString&, const QString&,
                      const WrittenFileProof&) { return 1; });
  // Status 1 hides the button and status 2 shows it, unless hideEmail is set. Export is expected
  // in all three cases, so it does not depend on the mail settings.
  for (const auto& [status, hideEmail, shown] :
       {std::tuple{1u, 0, false}, std::tuple{2u, 0, true}, std::tuple{2u, 1, false}}) {
    WriteRegistryDword(0, ProductKeyPath, &status, u"Options\\Defaults", u"SMTPStatus");
    HerdCaller caller;
    caller.params.hideEmail = hideEmail;
    auto dialog = Open(caller.params);
    EXPECT_EQ(Shown(*dialog, ListManagerDlg::kEmailButton), shown) << status << " " << hideEmail;
    EXPECT_TRUE(Shown(*dialog, ListManagerDlg::kExportButton));
  }
  // The last case left the status at 2, so the button is now hidden for want of a composer and not
  // because of the settings.
  SetEmailComposer(nullptr);
  HerdCaller caller;
  auto dialog = Open(caller.params);
  EXPECT_FALSE(Shown(*dialog, ListManagerDlg::kEmailButton));  // no e-mail editor yet
}

TEST(ListManagerDlg, FilterRefreshAndExportNameTheFilteredList) {
  UiScript ui;
  HerdCaller caller;
  int filterFills = 0;
  std::vector<QString> chosenFilters;
  caller.params.filterFill = [&filterFills](QDialog*, QComboBox* combo, ListDialogParams*) {
    combo->clear();
    combo->addItems({"<< All >>", "North", "South"});
    combo->setCurrentIndex(0);
    ++filterFills;
    return 1;
  };
  // Leaves the filling to the dialog by posting kMsgRefill, so the second fill is counted only
  // after events have run.
  caller.params.filterChanged = [&chosenFilters](QDialog* dialog, RecordListView*, QComboBox* combo, ListDialogParams*) {
    chosenFilters.push_back(combo->currentText());
    PostAppMessage(dialog, kMsgRefill);
    return 1;
  };
  caller.params.showRefresh = 1;
  auto dialog = Open(caller.params);
  auto* combo = qobject_cast<QComboBox*>(Control(*dialog, ListManagerDlg::kFilterCombo));
  ASSERT_TRUE(combo);
  EXPECT_TRUE(combo->isVisibleTo(dialog.get()));
  EXPECT_EQ(filterFills, 1);

  auto* find = qobject_cast<QLineEdit*>(Control(*dialog, ListManagerDlg::kFindEdit));
  QTest::keyClicks(find, "c");
  combo->setCurrentIndex(1);
  // Qt sends activated only for a choice made by the user, so after setCurrentIndex the test sends
  // it itself.
  Q_EMIT combo->activated(1);
  QApplication::processEvents();
  EXPECT_EQ(chosenFilters, std::vector<QString>({"North"}));
  EXPECT_EQ(find->text(), "");  // a new filter starts a new search
  EXPECT_EQ(caller.fills, 2);

  // The export's file is named after the list and its filter; "<< All >>" adds nothing.
  ui.planChoice(QString());
  Click(*dialog, ListManagerDlg::kExportButton);
  // Without activated this changes the combo's text but starts no refill. The count of 3 further
  // down is therefore opening, the North filter and Refresh.
  combo->setCurrentIndex(0);
  ui.planChoice(QString());
  Click(*dialog, ListManagerDlg::kExportButton);
  ASSERT_EQ(ui.chooserRequests().size(), 2u);
  EXPECT_TRUE(ui.chooserRequests()[0].startPath.endsWith("/Herds (North)"));
  EXPECT_TRUE(ui.chooserRequests()[1].startPath.endsWith("/Herds"));

  Click(*dialog, ListManagerDlg::kRefreshButton);
  EXPECT_EQ(filterFills, 2);
  EXPECT_EQ(caller.fills, 3);
  EXPECT_EQ(Names(*dialog).size(), 4);
}

// Whether the wait cursor is up over the program and the dialog counts itself busy.
bool Busy(QDialog* dialog) {
  // overrideCursor() is null while no cursor is set, so it is tested before its shape is read.
  return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor &&
         DialogLayout::Of(dialog)->waitCursorShown();
}

// A fill of a long list takes a while: every fill runs under the wait cursor, whether the
// dialog asks for it (opening, New, Refresh) or the caller fills for a new filter itself,
// and the cursor is down again once the rows are in.
TEST(ListManagerDlg, EveryFillRunsUnderTheWaitCursor) {
  HerdCaller caller;
  std::vector<bool> busy;
  // Copied before params.fill is replaced and captured by value in the wrapper. Calling through
  // params.fill there would make the wrapper call itself.
  const auto fill = caller.params.fill;
  caller.params.fill = [&busy, fill](QDialog* dialog, int32_t db, RecordListView* list, int reserved,
                                     const ListCompare& compare, int slot, int32_t c1, int32_t c2, int32_t c3,
                                     uint16_t kind, int32_t presetId, int32_t checkBoxes) {
    // Recorded on entry, before a row is inserted: the cursor must already be up when the caller's
    // work begins.
    busy.push_back(Busy(dialog));
    return fill(dialog, db, list, reserved, compare, slot, c1, c2, c3, kind, presetId, checkBoxes);
  };
  caller.params.filterFill = [](QDialog*, QComboBox* combo, ListDialogParams*) {
    combo->clear();
    combo->addItems({"<< All >>", "North"});
    return 1;
  };
  caller.params.filterChanged = [](QDialog* dialog, RecordListView* list, QComboBox*, ListDialogParams* p) {
    // Fills directly instead of posting a refill. p->fill is the wrapper, so this call is recorded
    // like the others.
    return p->fill(dialog, p->db, list, 0, p->compare, p->sortSlot, 0, 0, 0, 0, 0, 0);
  };
  caller.params.showRefresh = 1;
  auto dialog = Open(caller.params);
  Click(*dialog, ListManagerDlg::kNewButton);
  Click(*dialog, ListManagerDlg::kRefreshButton);
  auto* combo = qobject_cast<QComboBox*>(Control(*dialog, ListManagerDlg::kFilterCombo));
  combo->setCurrentIndex(1);
  Q_EMIT combo->activated(1);
  QApplication::processEvents();
  EXPECT_EQ(busy, std::vector<bool>(4, true)) << "opening, New, Refresh, the filter";
  EXPECT_FALSE(Busy(dialog.get()));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ListManagerDlg, ColumnWidthsKeptWhenTheUserSaysSo) {
  UiScript ui;
  HerdCaller caller;
  {
    // The block destroys the first dialog, so the width checked afterwards can only come from the
    // saved settings.
    auto dialog = Open(caller.params);
    dialog->list()->header()->resizeSection(1, 321);
    ui.planDialog([](QDialog& prompt) {
      DialogLayout::Of(&prompt)->control<QAbstractButton>(kPromptFirst)->click();  // Yes
    });
    // resizeSection called by the program does not count as the user's change, so the test posts
    // the message a dragged column edge would cause, with the column set's id and the list.
    PostAppMessage(dialog.get(), kMsgListColumnsChanged, kCategoriesList, reinterpret_cast<intptr_t>(dialog->list()));
    QApplication::processEvents();
    Click(*dialog, ListManagerDlg::kCancelButton);
  }
  auto reopened = Open(caller.params);
  // The saved width, or more where the last column fills the rest of the list.
  EXPECT_GE(reopened->list()->header()->sectionSize(1), 321);
}

TEST(ListManagerDlg, Screenshot) {
  HerdCaller caller;
  caller.params.showRefresh = 1;
  caller.params.select1 = [](QDialog*, RecordListView*) { return 1; };
  // Twenty units: the nineteen characters of the topic and the terminating zero.
  std::copy_n(u"::/html/AFHerds.htm", 20, caller.params.helpTopic);
  auto dialog = Open(caller.params);
  SelectListRow(dialog->list(), 1);
  EXPECT_FALSE(dialog->grab().isNull());
  SaveScreenshot(*dialog, "list-dialog");
}

}  // namespace
