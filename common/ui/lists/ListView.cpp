#include "ui/lists/ListView.h"

#include "core/AppMessage.h"
#include "core/lists/ListColumnSettings.h"
#include "core/texts/NameOrder.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextDirection.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/lists/OneLineTexts.h"
#include "ui/prompts/PromptSettingsUi.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QHelpEvent>

#include <algorithm>

namespace {

Qt::Alignment AlignmentOf(uint16_t format) {
  switch (format) {
    case kAlignRight: return Qt::AlignRight | Qt::AlignVCenter;
    case kAlignCentre: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

bool HasRestColumn(const ListColumnSet& set) {
  for (int i = 0; i < ListColumnCount(set); ++i)
    if (set.columns[i].width == kWidthRest || set.columns[i].width == kWidthRestLessScrollBar) return true;
  return false;
}

int ScrollBarWidth(const QWidget* view) { return view->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void ApplyWidths(RecordListView* view, const std::vector<int>& widths) {
  QHeaderView* header = view->header();
  for (int i = 0; i < static_cast<int>(widths.size()) && i < header->count(); ++i)
    header->resizeSection(i, widths[i]);
}

const QCollator* g_sortCollator = nullptr;

// Draws each cell on its line, and set apart whole, so that a name or date mixing
// right-to-left words with numbers and brackets reads as the same text alone would, in a
// left-to-right and a right-to-left window alike. Only the drawn text changes: the
// model's texts, which are sorted, copied and exported, stay as they are.
class CellTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // A line break or a tab in a field (a text pasted or imported into it) is drawn as a
  // blank in every window: left as it is, the cell draws a box for it. A cell without a
  // right-to-left letter ("12 Oct 2022") is set apart in a right-to-left window too, so
  // it reads left to right instead of taking the window's direction.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = BreaksAsBlanks(option->text, Breaks::Separators);
    if (IsSetApart(option->text))
      option->text = IsolateField(option->text);
    else if (option->direction == Qt::RightToLeft && !option->text.isEmpty())
      option->text = QChar(kFirstStrongIsolate) + ContainedField(option->text) + QChar(kPopDirectionalIsolate);
  }
};

ListSortState* SlotState(DialogLayout* layout, int slot) {
  if (!layout || slot < 1 || slot > DialogLayout::kListSlots) return nullptr;
  return &layout->lists[slot - 1];
}

}  // namespace

// ---- RecordListView ----

RecordListView::RecordListView(QWidget* parent) : QTreeView(parent), model_(new RecordListModel(this)) {
  setModel(model_);
  setItemDelegate(new CellTextDelegate(this));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling sideways goes by pixels and ends where the last column ends; scrolling by
  // columns would put the first, wide ones out of view at the first click.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* head = header();
  // The last column takes the width the others leave (never less than its own).
  head->setStretchLastSection(true);
  head->setMinimumSectionSize(0);
  head->setSectionsMovable(true);
  head->setSectionsClickable(true);
  head->setSortIndicatorShown(false);
  head->viewport()->installEventFilter(this);
  connect(head, &QHeaderView::sectionClicked, this, &RecordListView::onHeaderClicked);
  connect(head, &QHeaderView::sectionResized, this, [this](int logicalIndex) {
    // The last column follows the list's width by itself; only the others are the user's.
    if (fitting_ || logicalIndex == header()->logicalIndex(header()->count() - 1)) return;
    onHeaderChangedByUser();
    if (headerChanged_ && logicalIndex >= 0) {
      if (logicalIndex >= static_cast<int>(sizedByUser_.size())) sizedByUser_.resize(logicalIndex + 1, false);
      sizedByUser_[logicalIndex] = true;
    }
  });
  connect(head, &QHeaderView::sectionMoved, this, &RecordListView::onHeaderChangedByUser);
  // An empty list has nothing to scroll to.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(model_, signal, this, &RecordListView::updateHorizontalScrollBar);
  connect(model_, &QAbstractItemModel::modelReset, this, &RecordListView::updateHorizontalScrollBar);
  // Columns are widened to what the first page shows as rows come in or change; a row
  // already measured is measured again only when its texts change.
  connect(model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { fitColumnsToRows(first, last); });
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int last) { forgetFittedRows(first, last); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    fittedRecords_.clear();
    fitColumnsToRows(0, model_->rowCount() - 1);
  });
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
            if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole)) return;
            forgetFittedRows(topLeft.row(), bottomRight.row());
            fitColumnsToRows(topLeft.row(), bottomRight.row());
          });
  updateHorizontalScrollBar();
}

void RecordListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // The view works out what to paint again one changed row at a time, and on a list wider
  // than its columns it goes through every row of the range: ticking all of a long list
  // was a pass over all of it. Only the rows shown can need painting.
  if (isVisible() && topLeft.isValid() && bottomRight.isValid() && bottomRight.row() > topLeft.row()) {
    const QModelIndex top = indexAt(QPoint(0, 0));
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = std::max(topLeft.row(), top.isValid() ? top.row() : 0);
    const int last = std::min(bottomRight.row(), bottom.isValid() ? bottom.row() : model_->rowCount() - 1);
    if (first > last) return;
    QTreeView::dataChanged(model_->index(first, topLeft.column()), model_->index(last, bottomRight.column()), roles);
    return;
  }
  QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void RecordListView::setFitColumnsToTexts(bool fit) {
  fitColumnsToTexts_ = fit;
  sizedByUser_.clear();
  fittedRecords_.clear();
}

int RecordListView::firstPageRows() const {
  const int rowHeight = model_->rowCount() > 0 ? indexRowSizeHint(model_->index(0, 0)) : fontMetrics().height();
  return std::max(1, (viewport()->height() + std::max(1, rowHeight) - 1) / std::max(1, rowHeight));
}

void RecordListView::fitColumnsToRows(int first, int last) {
  // A hidden list is fitted when it is shown: the texts a list works out when they are
  // first needed are not worked out for a list nobody sees yet.
  if (!fitColumnsToTexts_ || !isVisible()) return;
  first = std::max(first, 0);
  last = std::min(last, model_->rowCount() - 1);
  if (first > last) return;
  last = std::min(last, firstPageRows() - 1);
  // The columns are as wide as the rows measured so far need; measuring a row's texts
  // lays them out, so no row is measured twice (a list shown again, rows added below).
  std::vector<int> rows;
  for (int row = first; row <= last; ++row) {
    const void* record = model_->rawRecordAt(row);
    if (std::find(fittedRecords_.begin(), fittedRecords_.end(), record) != fittedRecords_.end()) continue;
    rows.push_back(row);
    fittedRecords_.push_back(record);
  }
  if (rows.empty()) return;
  QHeaderView* head = header();
  for (int column = 0; column < head->count(); ++column) {
    // A hidden column stays hidden, and a width the user gave stays.
    if (head->sectionSize(column) == 0 || head->isSectionHidden(column)) continue;
    if (column < static_cast<int>(sizedByUser_.size()) && sizedByUser_[column]) continue;
    int needed = 0;
    for (int row : rows) needed = std::max(needed, sizeHintForIndex(model_->index(row, column)).width());
    if (needed > head->sectionSize(column)) {
      fitting_ = true;
      head->resizeSection(column, needed);
      fitting_ = false;
    }
  }
}

void RecordListView::forgetFittedRows(int first, int last) {
  for (int row = std::max(first, 0); row <= last && row < model_->rowCount(); ++row)
    std::erase(fittedRecords_, model_->rawRecordAt(row));
}

void RecordListView::updateHorizontalScrollBar() {
  // Setting a policy lays the shown list's scroll bars out again even when it does not
  // change, and every fill passes here.
  const Qt::ScrollBarPolicy policy = model_->rowCount() > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
  if (model_->rowCount() == 0) horizontalScrollBar()->setValue(0);
}

void RecordListView::setColumnSet(int listId, int subId, bool fillRestOnShow) {
  listId_ = listId;
  subId_ = subId;
  fillRestOnShow_ = fillRestOnShow;
}

QSize RecordListView::sizeHint() const {
  constexpr int kMaxHintWidth = 760;
  constexpr int kMinHintWidth = 240;
  int columns = 0;
  for (int i = 0; i < header()->count(); ++i) columns += header()->sectionSize(i);
  if (const ListColumnSet* set = FindListColumnSet(ListColumnTable, listId_, subId_); set && HasRestColumn(*set))
    columns += 100;
  const int frame = 2 * frameWidth();
  const int width = std::clamp(columns + frame + ScrollBarWidth(this), kMinHintWidth, kMaxHintWidth);
  const int rows = 10 * fontMetrics().height() * 5 / 4 + header()->sizeHint().height();
  return {width, rows + frame};
}

void RecordListView::setSorting(int slot, RecordListModel::Comparator comparator) {
  sortSlot_ = slot;
  comparator_ = std::move(comparator);
  header()->setSortIndicatorShown(slot > 0);
}

void RecordListView::watchColumnChanges(int listId) { watchedListId_ = listId; }

void RecordListView::showEvent(QShowEvent* event) {
  QTreeView::showEvent(event);
  // A "rest" column fills the list's width, which is known only once it is laid out.
  if (fillRestOnShow_) {
    fillRestOnShow_ = false;
    if (const ListColumnSet* set = FindListColumnSet(ListColumnTable, listId_, subId_))
      ApplyWidths(this, ComputeListColumnWidths(*set, u"", width(), ScrollBarWidth(this)));
  }
  fitColumnsToRows(0, model_->rowCount() - 1);
}

void RecordListView::onHeaderClicked(int column) {
  if (sortSlot_ > 0) SortListByColumn(DialogLayout::Of(this), this, column, sortSlot_, comparator_);
}

void RecordListView::onHeaderChangedByUser() {
  // Only the user's drags count, not the columns the program sets up.
  if (QApplication::mouseButtons() & Qt::LeftButton) headerChanged_ = true;
}

bool RecordListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport() && event->type() == QEvent::MouseButtonRelease && headerChanged_) {
    headerChanged_ = false;
    if (watchedListId_ > 0)
      PostAppMessage(window(), kMsgListColumnsChanged, watchedListId_, reinterpret_cast<intptr_t>(this));
  }
  return QTreeView::eventFilter(watched, event);
}

bool RecordListView::cellTextCut(const QModelIndex& index) const {
  if (!index.isValid() || model_->data(index, Qt::DisplayRole).toString().isEmpty()) return false;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QRect cell = visualRect(index);
  option.rect = cell;
  const QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
  return delegate && delegate->sizeHint(option, index).width() > cell.width();
}

bool RecordListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (cellTextCut(index)) {
      QToolTip::showText(help->globalPos(),
                         IsolateField(model_->data(index, Qt::DisplayRole).toString()), viewport(),
                         visualRect(index));
      return true;
    }
  }
  return QTreeView::viewportEvent(event);
}

// ---- Columns ----

bool SetupListColumns(RecordListView* view, int subId, int listId, const char16_t* savedWidths,
                      const char16_t* savedOrder, bool checkBoxes) {
  RecordListModel* model = view->records();
  model->setCheckable(checkBoxes);
  model->reset();
  view->setColumnSet(0, 0, false);
  const ListColumnSet* set = FindListColumnSet(ListColumnTable, listId, subId);
  if (!set) return false;

  const int count = ListColumnCount(*set);
  QStringList titles;
  std::vector<Qt::Alignment> alignments;
  std::vector<bool> amounts;
  for (int i = 0; i < count; ++i) {
    const ListColumn& column = set->columns[i];
    titles << Text(column.title);
    alignments.push_back(AlignmentOf(column.format));
    amounts.push_back(column.cells == kAmountCells);
  }
  model->setColumns(titles, alignments, amounts);

  const bool saved = savedWidths && *savedWidths;
  ApplyWidths(view, ComputeListColumnWidths(*set, savedWidths, view->width(), ScrollBarWidth(view)));
  view->setColumnSet(listId, subId, !saved && HasRestColumn(*set) && !view->isVisible());
  // Widths the user saved are kept as they are; the table's are only where a column starts.
  view->setFitColumnsToTexts(!saved);

  QHeaderView* header = view->header();
  const std::vector<int> order = ParseNumberList(savedOrder);
  for (int position = 0; position < static_cast<int>(order.size()) && position < count; ++position) {
    const int logical = order[position];
    if (logical < 0 || logical >= count) continue;
    header->moveSection(header->visualIndex(logical), position);
  }
  return true;
}

bool PrepareListView(RecordListView* view, int listId, int subId, bool checkBoxes) {
  char16_t widths[kListSettingCapacity];
  char16_t order[kListSettingCapacity];
  LoadListColumns(listId, ListColumnTable, subId, widths, kListSettingCapacity, order, kListSettingCapacity,
                  LanguageCode);
  const bool known = SetupListColumns(view, subId, listId, widths, order, checkBoxes);
  view->header()->setSortIndicatorShown(true);
  view->header()->setSortIndicator(-1, Qt::AscendingOrder);
  return known;
}

void SaveListColumns(const RecordListView* view) {
  if (view->columnListId() == 0) return;
  const QHeaderView* header = view->header();
  std::vector<int> widths;
  std::vector<int> order;
  for (int i = 0; i < header->count(); ++i) {
    widths.push_back(header->sectionSize(i));
    order.push_back(header->logicalIndex(i));
  }
  SaveListColumns(view->columnListId(), ListColumnTable, view->columnSubId(), widths, order, LanguageCode);
}

// ---- Rows ----

int GetSelectedListItem(const RecordListView* view, const void** record) {
  int first = -1;
  if (view->selectionModel()) {
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
      if (first < 0 || index.row() < first) first = index.row();
  }
  if (record) *record = first >= 0 ? view->records()->rawRecordAt(first) : nullptr;
  return first;
}

void SelectListRow(RecordListView* view, int row) {
  if (row < 0 || row >= view->records()->count()) {
    view->clearSelection();
    return;
  }
  const QModelIndex index = view->records()->index(row, 0);
  view->setCurrentIndex(index);
  view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->scrollTo(index);
}

// ---- Sorting ----

void SetListSortArrow(RecordListView* view, int column, int direction) {
  view->header()->setSortIndicatorShown(true);
  view->header()->setSortIndicator(column, direction == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QCollator ListCollator() { return NameCollator(); }

QCollator ListCollator(const QLocale& locale) { return NameCollator(locale); }

int CompareListTexts(const QString& first, const QString& second) {
  // During a sort every comparison uses the collator of that sort.
  const int result = g_sortCollator ? g_sortCollator->compare(first, second) : ListCollator().compare(first, second);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

void SortListByColumn(DialogLayout* layout, RecordListView* view, int column, int slot,
                      const RecordListModel::Comparator& comparator) {
  WaitCursorScope wait(layout);
  ListSortState local;
  ListSortState* state = SlotState(layout, slot);
  if (!state) state = &local;
  state->direction = column == state->lastColumn ? -state->direction : 1;
  state->lastColumn = column;
  state->column = column;
  SetListSortArrow(view, column, state->direction);
  if (layout) layout->sort = *state;

  RecordListModel* model = view->records();
  const QCollator collator = ListCollator();
  g_sortCollator = &collator;
  if (comparator)
    model->sortRows(comparator);
  else
    model->sortRowsByText(column, state->direction, collator);  // the kept texts of the column
  g_sortCollator = nullptr;
}

void ResetListSort(DialogLayout* layout, int slot) {
  if (ListSortState* state = SlotState(layout, slot)) {
    *state = ListSortState{-1, -1, 1};
    layout->sort = *state;
  }
}

void SetListSortFirstColumn(DialogLayout* layout, int slot) {
  if (ListSortState* state = SlotState(layout, slot)) {
    *state = ListSortState{0, 0, 1};
    layout->sort = *state;
  }
}

bool HandleListColumnsChanged(QWidget* dialog, const AppMessageEvent& event) {
  if (event.number() != kMsgListColumnsChanged) return false;
  auto* view = reinterpret_cast<RecordListView*>(event.lParam());
  // The view may have gone between the post and now.
  const QList<RecordListView*> views = dialog->findChildren<RecordListView*>();
  if (!views.contains(view)) return true;
  if (AskSaveColumnLayout(dialog)) SaveListColumns(view);
  return true;
}
