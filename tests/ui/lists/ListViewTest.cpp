// Lists: columns from their set, sorting by header clicks, saved widths and order, rows
// owned by the model, check boxes, and the keys that become messages.
#include "ui/SampleDialog.h"

#include "core/AppMessage.h"
#include "core/lists/ListColumnSettings.h"
#include "core/prompts/PromptSettings.h"
#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextDirection.h"
#include "core/texts/Texts.h"
#include "support/AllocatedBytes.h"
#include "support/DialogDriving.h"
#include "support/LanguageCases.h"
#include "support/ReadingOrder.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/KeyFilters.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListSortTexts.h"
#include "ui/lists/RowFollower.h"
#include "ui/prompts/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QGlyphRun>
#include <QTextLayout>
#include <QToolTip>
#include <QHelpEvent>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace {

QStringList Column(const RecordListView* view, int column) {
  QStringList texts;
  for (int row = 0; row < view->records()->count(); ++row) texts << view->records()->cellText(row, column);
  return texts;
}

void ClickHeader(RecordListView* view, int column) {
  QHeaderView* header = view->header();
  const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

std::u16string ReadListValue(const char16_t* name) {
  char16_t buffer[kListSettingCapacity];
  ReadListSetting(0, ProductKeyPath, name, buffer, kListSettingCapacity);
  return buffer;
}

// A key press as the keyboard repeats it while the key is held down.
void HoldKey(QWidget* widget, Qt::Key key) {
  QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "", true);
  QApplication::sendEvent(widget, &repeat);
}

// Records the private messages a window receives.
class MessageRecorder : public QWidget {
 public:
  std::vector<int> numbers;
  bool event(QEvent* event) override {
    if (event->type() == AppMessageEvent::Type()) {
      numbers.push_back(static_cast<AppMessageEvent*>(event)->number());
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace

TEST(ListView, ColumnsComeFromTheirSet) {
  RecordListView view;
  EXPECT_TRUE(SetupListColumns(&view, 0, 1120, u"", u"", false));  // "CFU"
  ASSERT_EQ(view.records()->columnCount(), 6);
  EXPECT_EQ(view.records()->headerData(2, Qt::Horizontal).toString(), "Advanced");
  EXPECT_EQ(view.header()->sectionSize(0), 90);
  EXPECT_EQ(view.header()->sectionSize(3), 0) << "width 0: there but hidden";
  EXPECT_EQ(view.records()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter,
            int(Qt::AlignHCenter));
  // An unknown set leaves the list without columns.
  EXPECT_FALSE(SetupListColumns(&view, 5, 1120, u"", u"", false));
  EXPECT_EQ(view.records()->columnCount(), 0);

  // A "rest" column fills what the list has left once it is shown.
  RecordListView shown;
  shown.resize(600, 300);
  SetupListColumns(&shown, 0, 1030, u"", u"", false);  // "LCL": 300, rest
  shown.show();
  Settle();
  EXPECT_EQ(shown.header()->sectionSize(1), shown.width() - 300 - 2);
}

TEST(ListView, ScrollingSidewaysEndsAtTheLastColumnWhichFillsTheRest) {
  SampleDialog dialog;  // "CAT": Categories 250, Description 500
  RecordListView* list = dialog.list;
  QHeaderView* header = list->header();
  dialog.resize(400, 300);
  dialog.show();
  Settle();
  QScrollBar* bar = list->horizontalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  // The range ends where the last column ends, and one click moves by pixels, not columns.
  EXPECT_EQ(bar->maximum(), header->length() - list->viewport()->width());
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Settle();
  EXPECT_GT(header->sectionViewportPosition(0) + header->sectionSize(0), 0) << "the first column is still in view";
  bar->setValue(bar->maximum());
  Settle();
  EXPECT_EQ(header->sectionViewportPosition(1) + header->sectionSize(1), list->viewport()->width());

  // Empty, there is nothing to scroll to.
  list->records()->clear();
  Settle();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(header->sectionViewportPosition(0), 0);

  // Wider than its columns: the last one takes the rest, and no scroll bar.
  dialog.fill();
  dialog.resize(1100, 300);
  Settle();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), list->viewport()->width());
  EXPECT_EQ(header->sectionSize(0), 250);
}

// A cell too narrow for its text gives the whole text as its tool tip; a cell that shows
// all of it gives none.
TEST(ListView, ACutCellShowsItsWholeTextAsToolTip) {
  RecordListView view;
  SetupListColumns(&view, 0, 1030, u"", u"", false);  // "LCL": 300, rest
  view.records()->setTextFunction([](const void* record, int column) {
    return column == 0 ? *static_cast<const QString*>(record) : QStringLiteral("x");
  });
  const QString whole = QStringLiteral("13 December 2026 and a little more");
  view.records()->insertRecord(0, QStringLiteral("Short"));
  view.records()->insertRecord(1, whole);
  view.resize(600, 200);
  view.show();
  Settle();
  const auto tipOf = [&](int row) {
    const QRect cell = view.visualRect(view.records()->index(row, 0));
    QHelpEvent help(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view.viewport(), &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    return shown;
  };
  EXPECT_EQ(tipOf(1), QString()) << "300 pixels hold it";
  view.header()->resizeSection(0, view.fontMetrics().horizontalAdvance(whole) / 2);
  Settle();
  EXPECT_TRUE(view.cellTextCut(view.records()->index(1, 0)));
  EXPECT_FALSE(view.cellTextCut(view.records()->index(0, 0)));
  EXPECT_EQ(tipOf(1), whole);
  EXPECT_EQ(tipOf(0), QString());
}

// A column opens wide enough for the longest text of the list's first page, unless the
// user gave it a width: the reminders program's Date column (120 in its set) shows the
// time after the date.
TEST(ListView, ColumnsOpenWideEnoughForTheTextsOfTheFirstPage) {
  const QString date = QStringLiteral("Wednesday 14 December 2026 at 10:30 AM");
  const QString farm = QStringLiteral("Hilltop Farm with a name of some length");
  struct Row {
    QString farm, date, status;
  };
  const auto fill = [&](RecordListView& view, int rows, int longRow) {
    view.records()->setTextFunction([](const void* record, int column) {
      const auto* row = static_cast<const Row*>(record);
      return column == 0 ? row->farm : column == 3 ? row->date : column == 4 ? row->status : QStringLiteral("x");
    });
    view.records()->clear();
    std::vector<std::unique_ptr<Row>> records;
    for (int i = 0; i < rows; ++i)
      records.push_back(std::make_unique<Row>(Row{farm, i == longRow ? date : QStringLiteral("1 Dec 2026"), "Due"}));
    view.records()->appendRecords(std::move(records));
  };
  const auto open = [](RecordListView& view, int subId, const char16_t* savedWidths) {
    view.resize(700, 300);
    SetupListColumns(&view, subId, 1270, savedWidths, u"", false);
  };
  const auto neededFor = [](RecordListView& view, int row, int column) {
    return view.sizeHintForIndex(view.records()->index(row, column)).width();
  };

  // Filled before it is shown and again once shown: the Date column widens, the others
  // keep the widths of their set, a hidden column stays hidden.
  for (const bool fillWhileShown : {false, true}) {
    SCOPED_TRACE(fillWhileShown ? "filled while shown" : "filled before shown");
    RecordListView view;
    open(view, 0, u"");  // "RM0": the Acrefield column hidden, Date 180
    if (!fillWhileShown) fill(view, 3, 1);
    view.show();
    Settle();
    if (fillWhileShown) fill(view, 3, 1);
    EXPECT_GE(view.header()->sectionSize(3), neededFor(view, 1, 3));
    EXPECT_GT(view.header()->sectionSize(3), 180);
    EXPECT_FALSE(view.cellTextCut(view.records()->index(1, 3))) << "the whole date and time show";
    EXPECT_EQ(view.header()->sectionSize(4), 100) << "a column whose texts fit keeps its width";
    EXPECT_EQ(view.header()->sectionSize(0), 0) << "hidden stays hidden";
  }

  RecordListView program;
  open(program, 9, u"");  // "RM9": Acrefield 150, Date 120
  program.show();
  Settle();
  fill(program, 2, 0);
  EXPECT_FALSE(program.cellTextCut(program.records()->index(0, 3)));
  EXPECT_FALSE(program.cellTextCut(program.records()->index(0, 0)));

  // A long text below the first page does not widen its column.
  RecordListView longList;
  open(longList, 9, u"");
  longList.show();
  Settle();
  fill(longList, longList.firstPageRows() + 5, longList.firstPageRows() + 2);
  EXPECT_EQ(longList.header()->sectionSize(3), 120);

  // Widths the user saved stay as they are.
  RecordListView saved;
  open(saved, 9, u"150,180,100,90,100,220,100,220");
  saved.show();
  Settle();
  fill(saved, 2, 0);
  EXPECT_EQ(saved.header()->sectionSize(3), 90);

  // So does a width the user drags: the next fill leaves the column as the user left it.
  QWidget* header = program.header()->viewport();
  const int edge = program.header()->sectionViewportPosition(3) + program.header()->sectionSize(3) - 1;
  const int y = program.header()->height() / 2;
  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, y));
  QTest::mouseMove(header, QPoint(edge - 40, y));
  QTest::mouseMove(header, QPoint(edge - 80, y));
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge - 80, y));
  Settle();
  const int dragged = program.header()->sectionSize(3);
  ASSERT_LT(dragged, neededFor(program, 0, 3));
  fill(program, 2, 0);
  EXPECT_EQ(program.header()->sectionSize(3), dragged);
}

// Fitting measures each row of the first page once: no row below it, and no row again
// when the list is shown again or grows below its first page; a row whose texts change
// is measured again. The column is as wide as its widest cell of the first page.
TEST(ListView, ColumnsAreFittedToEachRowOfTheFirstPageOnce) {
  // Counts the Date cells whose size is asked for, by row.
  class CountingDelegate : public QStyledItemDelegate {
   public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable std::map<int, int> measuresByRow;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
      if (index.column() == 3) ++measuresByRow[index.row()];
      return QStyledItemDelegate::sizeHint(option, index);
    }
  };
  RecordListView view;
  view.resize(700, 300);
  SetupListColumns(&view, 9, 1270, u"", u"", false);  // "RM9": Date 120
  auto* delegate = new CountingDelegate(&view);
  view.setItemDelegate(delegate);
  view.records()->setTextFunction([](const void* record, int column) {
    return column == 3 ? *static_cast<const QString*>(record) : QStringLiteral("x");
  });
  view.show();
  Settle();
  constexpr int kLongerRow = 50;
  const QString longDate = QStringLiteral("Wednesday 14 December 2026 at 10:30 AM");
  const QString longer = longDate + QStringLiteral(", and a note of some length");
  std::vector<std::unique_ptr<QString>> rows;
  for (int row = 0; row < 60; ++row)
    rows.push_back(std::make_unique<QString>(row == 2 ? longDate : row == kLongerRow ? longer : QStringLiteral("1 Dec 2026")));
  view.records()->appendRecords(std::move(rows));
  Settle();
  const int page = view.firstPageRows();
  ASSERT_GT(page, 3);
  ASSERT_LT(page, kLongerRow);

  // The first row also gives the height of every row, which the view asks for itself.
  const auto measuredBelowTheFirstRow = [&] {
    std::map<int, int> measured = delegate->measuresByRow;
    measured.erase(0);
    return measured;
  };
  std::map<int, int> once;
  for (int row = 1; row < page; ++row) once[row] = 1;
  EXPECT_EQ(measuredBelowTheFirstRow(), once) << "each row of the first page once, none below it";

  view.hide();
  view.show();
  Settle();
  InsertListItem(&view, view.records()->count(), longer);
  Settle();
  EXPECT_EQ(measuredBelowTheFirstRow(), once) << "shown again or grown below, nothing is measured again";

  view.records()->refreshRow(1);
  ++once[1];
  EXPECT_EQ(measuredBelowTheFirstRow(), once) << "a changed row is measured again";

  const auto widthOf = [&](int row) { return view.sizeHintForIndex(view.records()->index(row, 3)).width(); };
  EXPECT_EQ(view.header()->sectionSize(3), widthOf(2)) << "as wide as the widest cell of the first page";
  EXPECT_LT(view.header()->sectionSize(3), widthOf(kLongerRow));
}

// A cell shows its text on one line: a text of several lines (a message's body with its
// signature) neither makes its row higher than the others nor moves its neighbours down.
TEST(ListView, ACellOfSeveralLinesShowsOnOneLine) {
  RecordListView view;
  view.resize(700, 300);
  SetupListColumns(&view, 0, 1330, u"", u"", false);  // "EML"
  view.records()->setTextFunction([](const void* record, int column) {
    return column == 3 ? *static_cast<const QString*>(record) : QStringLiteral("a@example.org; b@example.org");
  });
  // The first row sets the height of every row, so a row of several lines comes first.
  const QStringList bodies = {"See attachment\r\n\r\n-- \r\nHilltop Farm\r\n", "See attachment",
                              "See attachment\n\nHilltop Farm", QString::fromUtf16(u"See\u2028attachment\rHilltop")};
  for (const QString& body : bodies) view.records()->insertRecord(view.records()->count(), body);
  view.show();
  Settle();
  const int oneRow = view.visualRect(view.records()->index(0, 0)).height();
  for (int row = 0; row < view.records()->count(); ++row) {
    SCOPED_TRACE(row);
    const QString shown = view.records()->data(view.records()->index(row, 3)).toString();
    EXPECT_FALSE(shown.contains(u'\n') || shown.contains(u'\r') || shown.contains(QChar(0x2028)));
    EXPECT_EQ(view.visualRect(view.records()->index(row, 0)).height(), oneRow);
    EXPECT_EQ(view.visualRect(view.records()->index(row, 0)).top(), row * oneRow) << "no band above a row";
  }
  EXPECT_EQ(view.records()->data(view.records()->index(0, 3)).toString(), "See attachment  --  Hilltop Farm ");
  EXPECT_EQ(view.records()->cellText(0, 3), bodies[0]) << "the kept text, for sorting and export, is as it was";
  EXPECT_LE(oneRow, view.fontMetrics().height() * 2) << "a row is one line high";
}

TEST(ListView, HeaderClicksSortAscendingThenDescendingWithTheArrow) {
  const RegionalState before = CurrentRegionalState();
  RegionalState english = before;
  english.locale = QLocale(QLocale::English, QLocale::UnitedStates);
  SetRegionalState(english);
  struct Restore {
    const RegionalState& state;
    ~Restore() { SetRegionalState(state); }
  } restore{before};
  SampleDialog dialog;
  dialog.show();
  Settle();
  RecordListView* list = dialog.list;
  SelectListRow(list, 0);  // "Layers"
  ClickHeader(list, 0);
  EXPECT_EQ(Column(list, 0), QStringList({"Ältere Tiere", "breeding stock", "Culls", "Layers"}));
  EXPECT_EQ(list->header()->sortIndicatorSection(), 0);
  EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(dialog.layout->lists[0].column, 0);
  EXPECT_EQ(dialog.layout->sort.direction, 1);
  const SampleRow* selected = SelectedRecord<SampleRow>(list);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->name, u"Layers") << "the selection follows its row";

  ClickHeader(list, 0);
  EXPECT_EQ(Column(list, 0), QStringList({"Layers", "Culls", "breeding stock", "Ältere Tiere"}));
  EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(dialog.layout->sort.direction, -1);

  ClickHeader(list, 1);  // another column: ascending again
  EXPECT_EQ(Column(list, 1), QStringList({"Hens in lay", "Kept for breeding", "Retired animals", "To be sold"}));
  EXPECT_EQ(dialog.layout->sort.column, 1);
  EXPECT_EQ(dialog.layout->sort.direction, 1);

  // A comparator of the owner's: reads the layout's sort state.
  DialogLayout* layout = dialog.layout;
  list->setSorting(1, [layout](const void* a, const void* b) {
    const int difference = static_cast<const SampleRow*>(a)->number - static_cast<const SampleRow*>(b)->number;
    return difference * layout->sort.direction;
  });
  ClickHeader(list, 1);
  ClickHeader(list, 0);
  QStringList numbers;
  for (int row = 0; row < 4; ++row) numbers << QString::number(list->records()->recordAt<SampleRow>(row)->number);
  EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4"}));
  ResetListSort(layout, 1);
  EXPECT_EQ(layout->lists[0].column, -1);
  SetListSortFirstColumn(layout, 1);
  EXPECT_EQ(layout->sort.column, 0);
}

TEST(ListView, SavedWidthsAndOrderComeBackPerLanguage) {
  LoadPromptSettings();
  SetPromptSetting(kPromptSaveColumnLayout, kPromptYes, 0);
  {
    SampleDialog dialog;
    dialog.show();
    Settle();
    // Narrower than its columns, the list keeps the widths given to them: a last column
    // that fills the list would be saved as wide as it is drawn.
    dialog.resize(dialog.minimumSize());
    Settle();
    QHeaderView* header = dialog.list->header();
    header->resizeSection(0, 180);
    header->moveSection(1, 0);
    PostAppMessage(&dialog, kMsgListColumnsChanged, SampleDialog::kColumnSet,
                   reinterpret_cast<intptr_t>(dialog.list));
    Settle();
  }
  EXPECT_EQ(ReadListValue(u"CAT_0000_W"), u"180,500");
  EXPECT_EQ(ReadListValue(u"CAT_0000_O"), u"1,0");
  {
    SampleDialog again;
    EXPECT_EQ(again.list->header()->sectionSize(0), 180);
    EXPECT_EQ(again.list->header()->logicalIndex(0), 1);
  }
  // In another language the table's widths apply again.
  const std::u16string saved = LanguageCode;
  std::copy_n(u"0c01", 5, LanguageCode);
  {
    SampleDialog french;
    EXPECT_EQ(french.list->header()->sectionSize(0), 250);
    EXPECT_EQ(french.list->header()->logicalIndex(0), 0);
  }
  std::copy_n(saved.c_str(), 5, LanguageCode);
}

TEST(ListView, ColumnChangesAreOfferedForSavingThroughThePrompt) {
  LoadPromptSettings();
  UiScript ui;
  SampleDialog dialog;
  dialog.show();
  Settle();
  dialog.list->header()->resizeSection(1, 321);
  ui.planDialog([](QDialog& prompt) {
    DialogLayout* layout = DialogLayout::Of(&prompt);
    layout->control<QCheckBox>(1228)->setChecked(true);
    layout->control<QPushButton>(kPromptSecond)->click();  // No, and don't ask again
  });
  PostAppMessage(&dialog, kMsgListColumnsChanged, SampleDialog::kColumnSet, reinterpret_cast<intptr_t>(dialog.list));
  Settle();
  EXPECT_EQ(ReadListValue(u"CAT_0000_W"), u"");
  EXPECT_EQ(GetPromptSetting(kPromptSaveColumnLayout), kPromptNo);
  PostAppMessage(&dialog, kMsgListColumnsChanged, SampleDialog::kColumnSet, reinterpret_cast<intptr_t>(dialog.list));
  Settle();  // answered No without a prompt (an unplanned one would fail)
  EXPECT_EQ(ReadListValue(u"CAT_0000_W"), u"");
}

TEST(ListView, RowsAreOwnedByTheModelAndFreedAtEveryRefill) {
  const int before = SampleRow::alive;
  {
    SampleDialog dialog;
    EXPECT_EQ(SampleRow::alive, before + 4);
    dialog.fill();
    EXPECT_EQ(SampleRow::alive, before + 4);
    const void* record = nullptr;
    EXPECT_EQ(GetSelectedListItem(dialog.list, &record), -1);
    EXPECT_EQ(record, nullptr);
    dialog.list->records()->removeRecordAt(0);
    EXPECT_EQ(SampleRow::alive, before + 3);
    EXPECT_EQ(dialog.list->records()->recordAt<int>(0), nullptr) << "a row of another type is not handed out";
  }
  EXPECT_EQ(SampleRow::alive, before);
}

TEST(ListView, TextsAreComputedOnceAndCheckBoxesToggle) {
  RecordListView view;
  SetupListColumns(&view, 0, 1015, u"", u"", true);
  int calls = 0;
  view.records()->setTextFunction([&calls](const void* record, int) {
    ++calls;
    return QString::number(*static_cast<const int*>(record));
  });
  InsertListItem(&view, 0, 7, true, true);
  InsertListItem(&view, 1, 8);
  EXPECT_EQ(calls, 4);
  view.show();
  Settle();
  view.viewport()->repaint();
  EXPECT_EQ(calls, 4) << "painting uses the kept texts";
  EXPECT_EQ(GetSelectedListItem(&view), 0);
  EXPECT_TRUE(view.records()->isChecked(0));
  EXPECT_FALSE(view.records()->isChecked(1));
  const QModelIndex second = view.records()->index(1, 0);
  EXPECT_TRUE(view.records()->flags(second) & Qt::ItemIsUserCheckable);
  view.records()->setData(second, Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(view.records()->isChecked(1));
  view.records()->refreshRow(1);
  EXPECT_EQ(calls, 6);
}

TEST(ListView, TextsOnDemandAreWorkedOutForTheRowsShownAndKept) {
  RecordListView view;
  view.resize(200, 120);
  SetupListColumns(&view, 0, 1015, u"", u"", true);
  std::vector<int> asked;
  view.records()->setTextFunction([&asked](const void* record, int) {
    asked.push_back(*static_cast<const int*>(record));
    return QString::number(*static_cast<const int*>(record));
  });
  view.records()->setTextsOnDemand(true);
  int resets = 0, inserts = 0;
  QObject::connect(view.records(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(view.records(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  std::vector<std::unique_ptr<int>> rows;
  for (int n = 1000; n > 0; --n) rows.push_back(std::make_unique<int>(n));
  view.records()->appendRecords(std::move(rows));
  EXPECT_EQ(resets, 1) << "an empty list is filled in one reset";
  EXPECT_EQ(inserts, 0);
  EXPECT_TRUE(asked.empty());
  view.show();
  Settle();
  view.viewport()->repaint();
  ASSERT_FALSE(asked.empty());
  EXPECT_LT(asked.size(), 100u) << "only the rows on the first page";
  const size_t shown = asked.size();
  view.viewport()->repaint();
  EXPECT_EQ(asked.size(), shown) << "kept once worked out";
  EXPECT_EQ(view.records()->cellText(999, 0), "1");
  EXPECT_EQ(asked.back(), 1);
  *view.records()->recordAt<int>(999) = 5;
  view.records()->refreshRow(999);
  EXPECT_EQ(view.records()->cellText(999, 0), "5") << "a refreshed row is asked again";
  // A comparator that compares what the records hold works out no text.
  const size_t beforeSort = asked.size();
  view.records()->sortRows([](const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); });
  EXPECT_EQ(*view.records()->recordAt<int>(0), 2);
  EXPECT_EQ(asked.size(), beforeSort) << "no texts for a sort by the records";
  // One that reads the kept texts has them worked out, each row's once.
  view.records()->sortRows([](const void* a, const void* b) {
    return KeptTextWhileSorting(b, 0)->toInt() - KeptTextWhileSorting(a, 0)->toInt();
  });
  EXPECT_EQ(*view.records()->recordAt<int>(0), 1000);
  EXPECT_LE(asked.size(), beforeSort + 2u * 1000);
  EXPECT_GT(asked.size(), beforeSort + 2u * 900);
  view.records()->sortRowsByText(0, 1, QCollator());
  EXPECT_EQ(view.records()->cellText(0, 0), "10");  // texts compared: "10" < "100" < "1000" < "11"
  // Sorting worked out the rows not yet kept: every row's two texts once, and the
  // refreshed row's twice.
  EXPECT_EQ(asked.size(), 2u * 1000 + 2);
}

TEST(ListView, TextsOnDemandFormatTheRowsShownOnceAndStoredRecordsLiveUntilTheRefill) {
  RecordListView view;
  SetupListColumns(&view, 0, 1015, u"", u"", false);
  view.records()->setTextsOnDemand(true);
  std::set<int> formatted;
  int calls = 0;
  view.records()->setTextFunction([&](const void* record, int) {
    ++calls;
    const int value = *static_cast<const int*>(record);
    formatted.insert(value);
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
  });
  auto storage = std::make_shared<std::vector<int>>(5000);
  std::iota(storage->begin(), storage->end(), 0);
  std::vector<int*> records;
  for (int& value : *storage) records.push_back(&value);
  const std::weak_ptr<std::vector<int>> watched = storage;
  view.records()->appendStoredRecords(std::move(storage), records);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(view.records()->count(), 5000);

  view.resize(300, 200);
  view.show();
  Settle();
  view.viewport()->repaint();
  EXPECT_FALSE(formatted.empty());
  EXPECT_LT(formatted.size(), 100u) << "only the rows in view are formatted";
  const int shown = calls;
  view.viewport()->repaint();
  EXPECT_EQ(calls, shown) << "a row's texts are kept once made";

  EXPECT_EQ(view.records()->cellText(4321, 0), QStringLiteral("4321")) << "asked for, a row not shown has its text";
  view.records()->sortRowsByText(0, -1, ListCollator());
  EXPECT_EQ(view.records()->cellText(0, 0), QStringLiteral("4999")) << "a sort by text sees every row";
  EXPECT_EQ(*view.records()->recordAt<int>(0), 4999);

  view.records()->removeRecordAt(0);
  EXPECT_FALSE(watched.expired()) << "the other rows still point into the storage";
  view.records()->clear();
  EXPECT_TRUE(watched.expired()) << "a refill frees the storage";
}

// A refill clears the list and then reads the new rows: a cleared list that kept the
// room of its rows held it while the next fill made its own, and the program's peak grew
// with the first refill of a long list. Every way rows go in.
TEST(ListView, AClearedListGivesBackTheRoomOfItsRows) {
  static constexpr int kRows = 20000;
  const std::vector<std::pair<const char*, std::function<void(RecordListModel&)>>> fills = {
      {"stored", [](RecordListModel& model) {
         auto storage = std::make_shared<std::vector<int>>(kRows);
         std::vector<int*> records;
         for (int& value : *storage) records.push_back(&value);
         model.appendStoredRecords(std::move(storage), records);
       }},
      {"appended", [](RecordListModel& model) {
         std::vector<std::unique_ptr<int>> records;
         for (int n = 0; n < kRows; ++n) records.push_back(std::make_unique<int>(n));
         model.appendRecords(std::move(records));
       }},
      {"inserted together", [](RecordListModel& model) { model.insertRecords(0, std::vector<int>(kRows)); }},
      {"inserted one by one", [](RecordListModel& model) {
         for (int n = 0; n < kRows; ++n) model.insertRecord(model.count(), n);
       }},
  };
  for (const auto& [how, fill] : fills) {
    RecordListModel model;
    model.setTextsOnDemand(true);
    const size_t before = AllocatedBytes();
    fill(model);
    ASSERT_EQ(model.count(), kRows) << how;
    model.clear();
    const size_t after = AllocatedBytes();
    // The rows alone took more than a megabyte.
    EXPECT_LT(after, before + 64 * 1024) << how << ": before " << before << " after " << after;
  }
}

// Rows taken from another list (a chooser's OK), named by their rows or picked by a test
// of each row: most of a long list shares its block, which outlives the list it came
// from; a few rows, and rows the source owns alone, are copied, so the source's block
// goes with it.
TEST(ListView, RowsTakenFromAnotherListShareItsBlockOnlyWhenMostAreTaken) {
  struct Case {
    std::vector<int> taken;
    bool shared;
  };
  for (const bool byTest : {false, true}) {
    for (const Case& test : {Case{{0, 1, 2, 3, 5}, true}, Case{{1, 4}, false}}) {
      auto storage = std::make_shared<std::vector<int>>(6);
      std::iota(storage->begin(), storage->end(), 100);
      const std::weak_ptr<std::vector<int>> watched = storage;
      RecordListModel target;
      target.insertRecord(0, 7);
      {
        RecordListModel source;
        std::vector<int*> records;
        for (int& value : *storage) records.push_back(&value);
        source.appendStoredRecords(std::move(storage), records);
        source.insertRecord(source.count(), 999);  // owned by the source alone
        source.insertRecord(source.count(), QString());  // of another type: never taken
        std::vector<int> taken = test.taken;
        taken.push_back(source.count() - 2);
        if (byTest) {
          target.appendRecordsOf<int>(source, [&](int row) { return std::ranges::count(taken, row) > 0; });
        } else {
          taken.push_back(source.count() - 1);
          taken.push_back(source.count());  // past the end: left out
          target.appendRecordsOf<int>(source, taken);
        }
      }
      EXPECT_EQ(watched.expired(), !test.shared) << byTest;
      std::vector<int> values;
      for (int row = 0; row < target.count(); ++row) values.push_back(*target.recordAt<int>(row));
      std::vector<int> expected{7};
      for (int row : test.taken) expected.push_back(100 + row);
      expected.push_back(999);
      EXPECT_EQ(values, expected) << byTest;
      target.clear();
      EXPECT_TRUE(watched.expired());
    }
  }
}

// A row's kept key is its record's, however the row came in, moved or changed; rows of a
// list without a key function keep none.
TEST(ListView, EveryRowKeepsItsRecordsKey) {
  const RecordListModel::KeyFunction valueIsKey = [](const void* record) -> int32_t {
    return *static_cast<const int*>(record);
  };
  const auto expectKeys = [](const RecordListModel& model, const char* step) {
    for (int row = 0; row < model.count(); ++row)
      EXPECT_EQ(model.keyAt(row), *model.recordAt<int>(row)) << step << ", row " << row;
  };
  RecordListModel model;
  model.insertRecord(0, 5);
  model.setKeyFunction(valueIsKey);
  expectKeys(model, "set after a row");
  model.insertRecord(0, 3);
  model.insertRecords(1, std::vector<int>{8, 1});
  std::vector<std::unique_ptr<int>> made;
  made.push_back(std::make_unique<int>(13));
  model.appendRecords(std::move(made));
  auto storage = std::make_shared<std::vector<int>>(std::vector<int>{21, 34});
  model.appendStoredRecords(storage, std::vector<int*>{&(*storage)[0], &(*storage)[1]});
  expectKeys(model, "inserted");
  model.sortRows([](const void* a, const void* b) { return *static_cast<const int*>(b) - *static_cast<const int*>(a); });
  expectKeys(model, "sorted");
  *model.recordAt<int>(2) = 55;
  model.refreshRow(2);
  model.removeRecordAt(0);
  expectKeys(model, "changed");

  for (const bool sameKeys : {true, false}) {
    RecordListModel target;
    if (sameKeys) target.setKeyFunction(valueIsKey);
    target.appendRecordsOf<int>(model, [](int) { return true; });         // shared
    target.appendRecordsOf<int>(model, std::vector<int>{0});               // copied
    ASSERT_EQ(target.count(), model.count() + 1);
    for (int row = 0; row < target.count(); ++row)
      EXPECT_EQ(target.keyAt(row), sameKeys ? *target.recordAt<int>(row) : 0) << sameKeys << ", row " << row;
  }
}

TEST(KeyFilters, ListKeysAndNumericFieldsPostMessages) {
  MessageRecorder window;
  DialogLayout layout(&window);
  auto* list = new RecordListView(&window);
  SetupListColumns(list, 0, 1015, u"", u"", false);
  InsertListItem(list, 0, 1);
  InsertListItem(list, 1, 2);
  auto* field = new QLineEdit(&window);
  SubclassListKeys(list);
  SubclassNumericEdit(field);
  window.show();
  Settle();

  QTest::keyPress(list, Qt::Key_Return);
  QTest::keyRelease(list, Qt::Key_Return);
  QTest::keyRelease(list, Qt::Key_Return);  // a release without its press posts nothing
  QTest::keyPress(list, Qt::Key_Space);
  HoldKey(list, Qt::Key_Space);  // held: every repeat counts
  QTest::keyRelease(list, Qt::Key_Down);  // the keys that move the row post nothing
  QTest::keyRelease(list, Qt::Key_Left);
  QTest::keyRelease(list, Qt::Key_Insert);
  QTest::keyRelease(list, Qt::Key_Delete);
  QTest::keyClicks(field, "1,5.2");  // the group mark is not typed, the decimal mark moves on
  Settle();
  EXPECT_EQ(window.numbers, (std::vector<int>{kMsgEnterKey, kMsgEnterKey, kMsgEnterKey, kMsgInsertKey, kMsgDeleteKey,
                                              kMsgDecimalSeparator}));
  EXPECT_EQ(field->text(), "152");

  RestoreKeyHandling(list);
  window.numbers.clear();
  QTest::keyRelease(list, Qt::Key_Insert);
  Settle();
  EXPECT_TRUE(window.numbers.empty());
}

// What a list's row drives is answered once for what moved the row in one turn of the
// event loop, not at all when the program settled it, at once when flushed, and while a
// key is held down only when it is let go or the list loses the keyboard.
TEST(RowFollower, AnswersEachTurnOnceAndAHeldKeyWhenItEnds) {
  QWidget window;
  auto* list = new RecordListView(&window);
  auto* other = new QLineEdit(&window);
  SetupListColumns(list, 0, 1015, u"", u"", false);
  for (int row = 0; row < 5; ++row) InsertListItem(list, row, row);
  int answers = 0;
  auto* follower = new RowFollower(list, [&] { ++answers; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->setFocus();
  Settle();
  answers = 0;  // the focus gave the list a current row

  SelectListRow(list, 1);  // current row and selection: one answer
  EXPECT_EQ(answers, 0) << "answered before the turn ended";
  Settle();
  EXPECT_EQ(answers, 1);
  SelectListRow(list, 2);
  follower->settle();
  Settle();
  EXPECT_EQ(answers, 1) << "the program's own fill was answered again";
  SelectListRow(list, 3);
  follower->flush();
  EXPECT_EQ(answers, 2);
  Settle();
  EXPECT_EQ(answers, 2);

  for (const bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go" : "focus elsewhere");
    SelectListRow(list, 0);
    follower->settle();
    list->setFocus();
    const int before = answers;
    QTest::keyPress(list, Qt::Key_Down);
    Settle();
    EXPECT_EQ(answers, before + 1);
    for (int repeat = 0; repeat < 2; ++repeat) {
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(list, &release);
      HoldKey(list, Qt::Key_Down);
    }
    Settle();
    EXPECT_EQ(GetSelectedListItem(list), 3);
    EXPECT_EQ(answers, before + 1) << "a repeat was answered";
    if (letGo)
      QTest::keyRelease(list, Qt::Key_Down);
    else
      other->setFocus();
    Settle();
    EXPECT_EQ(answers, before + 2);
  }
}

// In every region (one of each pair of marks): only its decimal mark, the Arabic one and
// the keypad's decimal key move on from the whole part of a two-part number; its group
// mark and a point or comma it does not write are not typed at all. Between pounds and
// ounces, where the pair shows the group mark, that moves on too.
TEST(KeyFilters, OnlyADecimalMarkMovesOnFromAWholePart) {
  using namespace Qt::StringLiterals;
  MessageRecorder window;
  DialogLayout layout(&window);
  auto* field = new QLineEdit(&window);
  SubclassNumericEdit(field);
  auto* pounds = new QLineEdit(&window);
  auto* between = new QLabel(&window);
  SubclassNumericEdit(pounds, between);
  window.show();
  Settle();
  std::set<std::pair<QString, QString>> seen;
  for (const QLocale& locale : EveryLocale()) {
    if (!seen.insert({locale.decimalPoint(), locale.groupSeparator()}).second) continue;
    const ScopedRegionLanguage region(locale);
    SCOPED_TRACE(testing::Message() << locale.name().toStdString() << " decimal '" << locale.decimalPoint().toStdString()
                                    << "' group '" << locale.groupSeparator().toStdString() << "'");
    const struct {
      QString key;
      Qt::KeyboardModifiers modifiers;
      bool movesOn;
    } keys[] = {
        {locale.decimalPoint(), Qt::NoModifier, true},
        {QString(QChar(u'\u066B')), Qt::NoModifier, true},
        {u"."_s, Qt::KeypadModifier, true},
        {u","_s, Qt::KeypadModifier, true},
        {locale.groupSeparator(), Qt::NoModifier, false},
        {u"."_s, Qt::NoModifier, IsTypedDecimalMark(u'.', locale)},
        {u","_s, Qt::NoModifier, IsTypedDecimalMark(u',', locale)},
    };
    for (const auto& key : keys) {
      SCOPED_TRACE(key.key.toStdString());
      field->setText(u"12"_s);
      window.numbers.clear();
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, key.key, key.modifiers);
      Settle();
      EXPECT_EQ(field->text(), u"12"_s) << "no mark is typed in the whole part";
      EXPECT_EQ(window.numbers, key.movesOn ? std::vector<int>{kMsgDecimalSeparator} : std::vector<int>{});
    }
    between->setText(locale.groupSeparator());
    for (const QString& mark : {locale.groupSeparator(), locale.decimalPoint()}) {
      SCOPED_TRACE("pounds and ounces " + mark.toStdString());
      pounds->setText(u"12"_s);
      window.numbers.clear();
      QTest::sendKeyEvent(QTest::Click, pounds, Qt::Key_unknown, mark, Qt::NoModifier);
      Settle();
      EXPECT_EQ(pounds->text(), u"12"_s);
      EXPECT_EQ(window.numbers, std::vector<int>{kMsgDecimalSeparator});
    }
  }
}

TEST(ListView, DraggingAColumnEdgeTellsTheDialogOnce) {
  MessageRecorder window;
  DialogLayout layout(&window);
  auto* list = new RecordListView(&window);
  list->resize(500, 200);
  SetupListColumns(list, 0, 1015, u"", u"", false);
  list->watchColumnChanges(1015);
  layout.onMessage(kMsgListColumnsChanged, [&](intptr_t wParam, intptr_t lParam) {
    EXPECT_EQ(wParam, 1015);
    EXPECT_EQ(lParam, reinterpret_cast<intptr_t>(list));
    window.numbers.push_back(kMsgListColumnsChanged);
  });
  window.resize(520, 220);
  window.show();
  Settle();
  QWidget* header = list->header()->viewport();
  const int edge = list->header()->sectionSize(0) - 1;
  const int y = list->header()->height() / 2;
  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, y));
  QTest::mouseMove(header, QPoint(edge + 30, y));
  QTest::mouseMove(header, QPoint(edge + 60, y));
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge + 60, y));
  Settle();
  EXPECT_GT(list->header()->sectionSize(0), 250);
  EXPECT_EQ(window.numbers, std::vector<int>{kMsgListColumnsChanged});
  // Columns the program sets up are not the user's changes.
  window.numbers.clear();
  list->header()->resizeSection(1, 90);
  QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, y));
  Settle();
  EXPECT_TRUE(window.numbers.empty());
}

TEST(KeyFilters, ActivatingControlsAndTabPages) {
  MessageRecorder window;
  DialogLayout layout(&window);
  auto* picture = new QLabel("picture", &window);
  picture->setFocusPolicy(Qt::StrongFocus);
  auto* tabs = new QTabWidget(&window);
  auto* page = new MessageRecorder;
  tabs->addTab(page, "Page");
  auto* column = new QVBoxLayout(&window);
  column->addWidget(picture);
  column->addWidget(tabs);
  SubclassActivateKeys(picture);
  SubclassTabFocus(tabs);
  window.show();
  Settle();

  QTest::keyPress(picture, Qt::Key_Return);
  QTest::keyRelease(picture, Qt::Key_Return);
  QTest::keyPress(picture, Qt::Key_Space);
  HoldKey(picture, Qt::Key_Space);  // a held key activates once
  QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(5, 6));
  tabs->tabBar()->setFocus();
  Settle();
  EXPECT_EQ(window.numbers, (std::vector<int>{kMsgActivate, kMsgActivate, kMsgActivate}));
  EXPECT_EQ(page->numbers, std::vector<int>{kMsgTabFocused});
}

namespace {

// What the view hands its style to draw in each cell, with the direction of the line.
class DrawnCells : public QProxyStyle {
 public:
  struct Cell {
    QString text;
    Qt::LayoutDirection direction;
  };
  mutable std::vector<Cell> cells;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option); item && element == CE_ItemViewItem)
      cells.push_back({item->text, item->direction});
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// Where the pieces (found in this order in the text) come on the line as it is laid out
// in that direction: the middle of each, from the left.
std::vector<qreal> DrawnMiddles(const DrawnCells::Cell& cell, const QFont& font, const QStringList& pieces) {
  QTextLayout layout(cell.text, font);
  QTextOption option;
  option.setTextDirection(cell.direction);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(100000);
  layout.endLayout();
  std::vector<qreal> middles;
  qsizetype from = 0;
  for (const QString& piece : pieces) {
    const qsizetype at = cell.text.indexOf(piece, from);
    EXPECT_GE(at, 0) << piece.toStdString();
    // The positions inside the piece: its edges would be shared with its neighbours.
    qreal sum = 0;
    for (qsizetype i = at + 1; i < at + piece.size(); ++i) sum += line.cursorToX(int(i));
    middles.push_back(sum / qreal(piece.size() - 1));
    from = at + piece.size();
  }
  return middles;
}

// Whether the pieces come one after the other, left to right or right to left.
bool InOrder(const std::vector<qreal>& middles) {
  return std::is_sorted(middles.begin(), middles.end(), std::less_equal<>()) ||
         std::is_sorted(middles.begin(), middles.end(), std::greater_equal<>());
}

// Shows `texts` in one column of `view`, laid out in `direction`, and draws them once
// more with `style` recording the cells.
void DrawTexts(RecordListView& view, DrawnCells& style, Qt::LayoutDirection direction, const QStringList& texts,
               int height, const char* screenshot) {
  view.setStyle(&style);
  view.setLayoutDirection(direction);
  view.records()->setColumns({QStringLiteral("Text")}, {Qt::AlignLeft});
  view.records()->setTextFunction([](const void* record, int) { return *static_cast<const QString*>(record); });
  for (const QString& text : texts) view.records()->insertRecord(view.records()->count(), text);
  view.resize(900, height);
  view.header()->resizeSection(0, 880);
  view.show();
  Settle();
  style.cells.clear();
  SaveScreenshot(view, screenshot);
  view.viewport()->grab();
}

}  // namespace

// A date with an Arabic month, an Arabic name with its number and a qualified date are
// drawn with their parts in order, in a left-to-right and a right-to-left window alike;
// the texts kept for sorting, copies and exports have no mark added.
TEST(ListView, RightToLeftDatesAndNamesAreDrawnInOrder) {
  const ScopedRegionLanguage arabic("ar_EG");  // whose dates these are
  const QString day = QStringLiteral("12"), year = QStringLiteral("2022");
  const QString october = QString::fromUtf16(u"\u0623\u0643\u062A\u0648\u0628\u0631");
  const QString january = QString::fromUtf16(u"\u064A\u0646\u0627\u064A\u0631");
  const QString march = QString::fromUtf16(u"\u0645\u0627\u0631\u0633");
  const QString cow = QString::fromUtf16(u"\u0628\u0642\u0631\u0629"), digits = QString::fromUtf16(u"\u0661\u0662"),
                letter = QString::fromUtf16(u"(\u0623)");
  const QStringList texts = {day + u' ' + october + u' ' + year, cow + u' ' + digits + u' ' + letter + QStringLiteral(" [6]"),
                             QStringLiteral("Bet 15 ") + january + QStringLiteral(" 2022 and 15 ") + march +
                                 QStringLiteral(" 2023"),
                             QStringLiteral("12 Oct 2022")};
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    DrawnCells style;
    RecordListView view;
    DrawTexts(view, style, direction, texts, 200,
              direction == Qt::LeftToRight ? "ListView_ArabicLeftToRight" : "ListView_ArabicRightToLeft");
    ASSERT_GE(style.cells.size(), 4u);
    const auto drawn = [&](int row) {
      for (const DrawnCells::Cell& cell : style.cells) {
        QString plain = cell.text;
        plain.remove(QChar(kFirstStrongIsolate)).remove(QChar(u'\u2066')).remove(QChar(kPopDirectionalIsolate));
        if (plain == texts[row]) return cell;
      }
      ADD_FAILURE() << "row " << row << " was not drawn";
      return DrawnCells::Cell{};
    };
    const QFont font = view.font();
    EXPECT_TRUE(InOrder(DrawnMiddles(drawn(0), font, {day, october, year}))) << "day, month, year";
    const std::vector<qreal> name = DrawnMiddles(drawn(1), font, {cow, digits, letter, QStringLiteral("[6]")});
    EXPECT_TRUE(InOrder({name[0], name[1], name[2]})) << "the name's words";
    // A field that starts right to left reads so whole, in either window, as the text
    // alone draws: its last part, "[6]", comes after the name, at its left.
    EXPECT_TRUE(name[3] < *std::min_element(name.begin(), name.begin() + 3)) << "the number after the name";
    const std::vector<qreal> between = DrawnMiddles(
        drawn(2), font, {QStringLiteral("Bet"), QStringLiteral("15"), january, year, QStringLiteral("and"),
                         QStringLiteral("15"), march, QStringLiteral("2023")});
    EXPECT_TRUE(InOrder({between[1], between[2], between[3]})) << "the first date";
    EXPECT_TRUE(InOrder({between[5], between[6], between[7]})) << "the second date";
    // A cell that starts left to right reads left to right in either window.
    EXPECT_TRUE(between[0] < std::min({between[1], between[2], between[3]}) &&
                std::max({between[1], between[2], between[3]}) < between[4] &&
                between[4] < std::min({between[5], between[6], between[7]}))
        << "Bet, the first date, and, the second date";
    EXPECT_TRUE(InOrder(DrawnMiddles(drawn(3), font, {day, QStringLiteral("Oct"), year}))) << "12 Oct 2022";
    for (int row = 0; row < view.records()->count(); ++row)
      EXPECT_EQ(view.records()->data(view.records()->index(row, 0)).toString(), texts[row]);
    const ExportTable exported = ExportTableFromList(view);
    ASSERT_EQ(exported.rows.size(), size_t(texts.size()));
    for (int row = 0; row < texts.size(); ++row) EXPECT_EQ(exported.rows[size_t(row)].first(), texts[row]);
  }
}


// Names mixing Arabic, Hebrew, Persian and Latin with brackets, "&" and digits are set
// apart whole, once: the cell draws each as the same text alone draws it, in a
// left-to-right and a right-to-left window alike.
TEST(ListView, MixedNamesAreDrawnAsTheSameTextAlone) {
  const QStringList texts = {
      QString::fromUtf16(u"Bella (\u0628\u064A\u0644\u0627 2)"),
      QString::fromUtf16(u"\u062D\u0642\u0646\u0629 (2 \u0645\u0644)"),
      QString::fromUtf16(u"\u0634\u0631\u0643\u0629 \u0627\u0644\u0639\u0644\u0641 3 & \u0623\u0648\u0644\u0627\u062F\u0647"),
      QString::fromUtf16(u"before 31 Dec 1899 \u05E7\u05D5\u05D3\u05DD"),
      QString::fromUtf16(u"Paddock 7 \u0637\u0648\u064A\u0644\u0629"),
      QString::fromUtf16(u"\u06AF\u0627\u0648 \u06F1\u06F2 (\u0633\u06CC\u0627\u0647) & Co"),
      QString::fromUtf16(u"Farm & Sons (\u05D7\u05D5\u05D5\u05D4 5)"),
      QString::fromUtf16(u"Lot 4 [\u062F\u0627\u0645\u0627\u0646 1400] <x>"),
      // a number, Arabic words and a number that are no date ("between 1 and 2")
      QString::fromUtf16(u"between \u0628\u064A\u0646 1 \u0648 2"),
  };
  const ScopedRegionLanguage arabic("ar_EG");  // a region whose months are Arabic words
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    DrawnCells style;
    RecordListView view;
    DrawTexts(view, style, direction, texts, 400,
              direction == Qt::LeftToRight ? "ListView_MixedLeftToRight" : "ListView_MixedRightToLeft");
    for (const QString& text : texts) {
      SCOPED_TRACE(text.toStdString());
      const auto cell = std::find_if(style.cells.begin(), style.cells.end(), [&](const DrawnCells::Cell& c) {
        QString plain = c.text;
        return plain.remove(QChar(kFirstStrongIsolate)).remove(QChar(kPopDirectionalIsolate)) == text;
      });
      ASSERT_NE(cell, style.cells.end()) << "not drawn";
      EXPECT_EQ(cell->text.count(QChar(kFirstStrongIsolate)), 1) << "set apart once, whole";
      EXPECT_TRUE(cell->text.startsWith(QChar(kFirstStrongIsolate)) && cell->text.endsWith(QChar(kPopDirectionalIsolate)));
      EXPECT_EQ(CharactersLeftToRight(cell->text, cell->direction, view.font()),
                CharactersLeftToRight(text, Qt::LayoutDirectionAuto, view.font()));
    }
  }
}

// A name's own marks of direction and breaks of paragraphs end within its cell: a close
// of an isolate it never opened, or a record separator, leaves the rest of the name
// ordered as the name alone, not with the window's direction.
TEST(ListView, ANamesOwnMarksAndBreaksEndWithinItsCell) {
  const struct {
    const char16_t* stored;
    const char16_t* readsAs;  // the text alone whose order the cell draws
  } cases[] = {
      {u"Bella \u2069(\u0628\u064A\u0644\u0627 2) x", u"Bella (\u0628\u064A\u0644\u0627 2) x"},
      {u"Bella \u2069x \u05D7\u05D5\u05D5\u05D4", u"Bella x \u05D7\u05D5\u05D5\u05D4"},
      {u"Bella\x1E(\u0628\u064A\u0644\u0627 2) x", u"Bella (\u0628\u064A\u0644\u0627 2) x"},
      {u"Bella\x85x \u05D7\u05D5\u05D5\u05D4 (3)", u"Bella x \u05D7\u05D5\u05D5\u05D4 (3)"},
      {u"12 Oct 2022\u2069", u"12 Oct 2022"},
  };
  QStringList texts;
  for (const auto& c : cases) texts << QString::fromUtf16(c.stored);
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    DrawnCells style;
    RecordListView view;
    DrawTexts(view, style, direction, texts, 200,
              direction == Qt::LeftToRight ? "ListView_MarksLeftToRight" : "ListView_MarksRightToLeft");
    // The cell's text without marks of direction, its breaks as blanks: the text it draws.
    const auto withoutMarks = [](QString text) {
      text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
      for (QChar& c : text)
        if (c == u'\x1E' || c == u'\x85') c = u' ';
      return text;
    };
    for (const auto& c : cases) {
      const QString readsAs = QString::fromUtf16(c.readsAs);
      SCOPED_TRACE(readsAs.toStdString());
      const auto cell = std::find_if(style.cells.begin(), style.cells.end(),
                                     [&](const DrawnCells::Cell& drawn) { return withoutMarks(drawn.text) == readsAs; });
      ASSERT_NE(cell, style.cells.end()) << "not drawn";
      EXPECT_EQ(CharactersLeftToRight(cell->text, cell->direction, view.font()),
                CharactersLeftToRight(readsAs, Qt::LayoutDirectionAuto, view.font()));
    }
  }
}

// A field holding a line break or a tab (pasted, imported) is drawn on its line with a
// blank in its place, in a left-to-right and a right-to-left window alike: a cell draws
// a box for any of them left as it is. The model's text, which is sorted, copied and
// exported, keeps what it kept.
TEST(ListView, LineBreaksAndTabsInAFieldAreDrawnAsBlanks) {
  const struct {
    const char16_t* stored;
    bool modelKeeps;  // the model's text holds it as stored
  } cases[] = {
      {u"Bella\tDaisy", true},      {u"Bella\nDaisy", false},     {u"Bella\rDaisy", false},
      {u"Bella\r\nDaisy", false},   {u"Bella\vDaisy", false},     {u"Bella\fDaisy", false},
      {u"Bella\x1C" u"Daisy", true}, {u"Bella\x1E" u"Daisy", true}, {u"Bella\x85" u"Daisy", true},
      {u"Bella\u2028" u"Daisy", false}, {u"Bella\u2029" u"Daisy", false},
  };
  QStringList texts;
  for (const auto& c : cases) texts << QString::fromUtf16(c.stored);
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    DrawnCells style;
    RecordListView view;
    DrawTexts(view, style, direction, texts, 400,
              direction == Qt::LeftToRight ? "ListView_BreaksLeftToRight" : "ListView_BreaksRightToLeft");
    ASSERT_GE(style.cells.size(), size_t(texts.size()));
    for (const DrawnCells::Cell& cell : style.cells) {
      QString text = cell.text;
      text.remove(QChar(kFirstStrongIsolate)).remove(QChar(kPopDirectionalIsolate));
      EXPECT_EQ(text.toStdU16String(), u"Bella Daisy");
    }
    for (int row = 0; row < texts.size(); ++row) {
      if (cases[row].modelKeeps) {
        EXPECT_EQ(view.records()->data(view.records()->index(row, 0)).toString(), texts[row]);
      }
    }
  }
}
