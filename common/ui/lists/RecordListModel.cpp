#include "ui/lists/RecordListModel.h"

#include "ui/lists/OneLineTexts.h"
#include "ui/lists/ListSortTexts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numeric>
#include <unordered_map>

namespace {

// The deleter of a row whose record lives in one of the model's storages: the storage
// frees it, so the row does not.
void KeptInStorage(void*) {}

// The kept texts of a record of the sort running on this thread (null for a record not
// sorted), and how many each row has.
thread_local const std::function<const QString*(const void*)>* g_sortingTexts = nullptr;
thread_local int g_sortingColumns = 0;
// The number of that sort, and the last number given.
thread_local uint64_t g_sortNumber = 0;
thread_local uint64_t g_lastSortNumber = 0;

// A row is one line high, so a cell shows its text on one line: a line break (a message's
// body, a comment typed over several lines) reads as a blank. Left as they are, the
// lines would make the row as high as the most of them and push its other cells into
// the middle of that height.
QString OnOneLine(const QString& text) { return BreaksAsBlanks(text, Breaks::Lines); }

}  // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractItemModel(parent) {}

RecordListModel::~RecordListModel() = default;

void RecordListModel::setTextFunction(TextFunction textFunction) {
  textFunction_ = std::move(textFunction);
  refreshAll();
}

void RecordListModel::setKeyFunction(KeyFunction keyFunction) {
  keyFunction_ = keyFunction;
  for (Row& row : rows_) noteKey(row);
}

void RecordListModel::setCheckable(bool checkable) {
  if (checkable_ == checkable) return;
  checkable_ = checkable;
  if (!rows_.empty()) Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::CheckStateRole});
}

void RecordListModel::setColumns(const QStringList& titles, const std::vector<Qt::Alignment>& alignments,
                                 const std::vector<bool>& amountColumns) {
  beginResetModel();
  titles_ = titles;
  alignments_ = alignments;
  alignments_.resize(titles_.size(), Qt::AlignLeft | Qt::AlignVCenter);
  amountColumns_ = amountColumns;
  amountColumns_.resize(titles_.size(), false);
  for (Row& row : rows_) computeTexts(row);
  endResetModel();
}

void RecordListModel::setColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= titles_.size()) return;
  titles_[column] = title;
  Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void RecordListModel::reset() {
  beginResetModel();
  rows_.clear();
  storages_.clear();
  titles_.clear();
  alignments_.clear();
  amountColumns_.clear();
  endResetModel();
}

int RecordListModel::insertOwned(int position, void* record, void (*deleter)(void*), const std::type_info& type,
                                 bool checked) {
  Row row{std::unique_ptr<void, void (*)(void*)>(record, deleter), &type, {}, checked};
  noteKey(row);
  computeTexts(row);
  if (position < 0 || position > count()) position = count();
  beginInsertRows(QModelIndex(), position, position);
  rows_.insert(rows_.begin() + position, std::move(row));
  endInsertRows();
  return position;
}

int RecordListModel::insertOwnedRows(int position, Rows rows) {
  if (position < 0 || position > count()) position = count();
  if (rows.empty()) return position;
  for (Row& row : rows) {
    noteKey(row);
    computeTexts(row);
  }
  if (rows_.empty()) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return 0;
  }
  beginInsertRows(QModelIndex(), position, position + static_cast<int>(rows.size()) - 1);
  rows_.insert(rows_.begin() + position, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  endInsertRows();
  return position;
}

void RecordListModel::appendBuilt(size_t added, const std::function<void()>& build) {
  if (added == 0) return;
  // Built in place at the end: a long list is not first made in a vector of its own and
  // then moved, which would take its memory twice.
  const int first = count();
  if (first == 0) beginResetModel();
  else beginInsertRows(QModelIndex(), first, first + static_cast<int>(added) - 1);
  rows_.reserve(rows_.size() + added);
  build();
  for (size_t row = static_cast<size_t>(first); row < rows_.size(); ++row) computeTexts(rows_[row]);
  if (first == 0) endResetModel();
  else endInsertRows();
}

void RecordListModel::appendOwned(const std::vector<void*>& records, void (*deleter)(void*),
                                  const std::type_info& type) {
  appendBuilt(records.size(), [&] {
    for (void* record : records) {
      rows_.push_back(Row{std::unique_ptr<void, void (*)(void*)>(record, deleter), &type, {}, false});
      noteKey(rows_.back());
    }
  });
}

void RecordListModel::appendStored(std::shared_ptr<void> storage, size_t count,
                                   const std::function<void*(size_t)>& recordAt, const std::function<void()>& release,
                                   const std::type_info& type) {
  storages_.push_back(std::move(storage));
  appendBuilt(count, [&] {
    for (size_t row = 0; row < count; ++row) {
      rows_.push_back(Row{std::unique_ptr<void, void (*)(void*)>(recordAt(row), KeptInStorage), &type, {}, false});
      noteKey(rows_.back());
    }
    if (release) release();
  });
}

void RecordListModel::appendFrom(const RecordListModel& source, size_t candidates,
                                 const std::function<int(size_t)>& sourceRowAt, const std::function<bool(int)>& take,
                                 const std::type_info& type, void* (*copy)(const void*), void (*deleter)(void*)) {
  // Which candidates are taken, a bit each: a list of a hundred thousand taken rows was
  // memory touched for nothing, and asking `take` twice read every record twice.
  std::vector<bool> isTaken(candidates);
  size_t taken = 0;
  for (size_t n = 0; n < candidates; ++n) {
    const int index = sourceRowAt(n);
    isTaken[n] = index >= 0 && index < source.count() && *source.rows_[index].type == type && (!take || take(index));
    taken += isTaken[n] ? 1 : 0;
  }
  // Sharing keeps all of the source's blocks alive: worth it only when most of it is taken.
  const bool share = !source.storages_.empty() && taken * 2 >= source.rows_.size();
  if (share)
    for (const std::shared_ptr<void>& storage : source.storages_)
      if (std::find(storages_.begin(), storages_.end(), storage) == storages_.end()) storages_.push_back(storage);
  appendBuilt(taken, [&] {
    for (size_t n = 0; n < candidates; ++n) {
      if (!isTaken[n]) continue;
      const Row* from = &source.rows_[sourceRowAt(n)];
      if (share && from->record.get_deleter() == KeptInStorage)
        rows_.push_back(Row{std::unique_ptr<void, void (*)(void*)>(from->record.get(), KeptInStorage), &type, {}, false});
      else
        rows_.push_back(Row{std::unique_ptr<void, void (*)(void*)>(copy(from->record.get()), deleter), &type, {}, false});
      // The same record: the source's kept key when both lists key alike.
      if (source.keyFunction_ == keyFunction_) rows_.back().key = from->key;
      else noteKey(rows_.back());
    }
  });
}

void RecordListModel::clear() {
  // The room the rows took goes too: a refill reads its new rows before it lists them,
  // and room kept for the old ones would be held all through that read as well.
  if (rows_.empty()) {
    Rows().swap(rows_);
    storages_.clear();
    return;
  }
  beginResetModel();
  Rows().swap(rows_);
  storages_.clear();
  endResetModel();
}

bool RecordListModel::removeRecordAt(int row) {
  if (row < 0 || row >= count()) return false;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  return true;
}

const void* RecordListModel::rawRecordAt(int row) const {
  return row >= 0 && row < count() ? rows_[row].record.get() : nullptr;
}

int RecordListModel::rowOfRecord(const void* record) const {
  for (int i = 0; i < count(); ++i)
    if (rows_[i].record.get() == record) return i;
  return -1;
}

bool RecordListModel::isChecked(int row) const { return row >= 0 && row < count() && rows_[row].checked; }

void RecordListModel::setChecked(int row, bool checked) {
  if (row < 0 || row >= count() || rows_[row].checked == checked) return;
  rows_[row].checked = checked;
  Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

int RecordListModel::setAllChecked(bool checked) {
  if (!checkable_) return 0;
  int changed = 0;
  int first = -1;
  int last = -1;
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].checked == checked) continue;
    rows_[row].checked = checked;
    if (first < 0) first = static_cast<int>(row);
    last = static_cast<int>(row);
    ++changed;
  }
  if (changed > 0) Q_EMIT dataChanged(index(first, 0), index(last, 0), {Qt::CheckStateRole});
  return changed;
}

QString RecordListModel::cellText(int row, int column) const {
  if (row < 0 || row >= count()) return {};
  const QString* texts = textsOf(rows_[row]);
  return column >= 0 && column < static_cast<int>(titles_.size()) ? texts[column] : QString();
}

QString RecordListModel::shownText(int row, int column) const {
  if (row < 0 || row >= count() || column < 0 || column >= static_cast<int>(titles_.size())) return {};
  const Row& shown = rows_[row];
  if (shown.textsKept) return OnOneLine(shown.texts[column]);
  return textFunction_ ? OnOneLine(textFunction_(shown.record.get(), column)) : QString();
}

void RecordListModel::computeTexts(const Row& row) const {
  row.textsKept = false;
  row.texts.reset();
  if (!textsOnDemand_) textsOf(row);
}

const QString* RecordListModel::textsOf(const Row& row) const {
  if (!row.textsKept) {
    row.texts = std::make_unique<QString[]>(static_cast<size_t>(titles_.size()));
    if (textFunction_)
      for (int column = 0; column < titles_.size(); ++column) row.texts[column] = textFunction_(row.record.get(), column);
    row.textsKept = true;
  }
  return row.texts.get();
}

void RecordListModel::refreshRow(int row) {
  if (row < 0 || row >= count()) return;
  noteKey(rows_[row]);
  computeTexts(rows_[row]);
  Q_EMIT dataChanged(index(row, 0), index(row, std::max<int>(0, columnCount() - 1)));
}

void RecordListModel::refreshAll() {
  if (rows_.empty()) return;
  for (Row& row : rows_) {
    noteKey(row);
    computeTexts(row);
  }
  Q_EMIT dataChanged(index(0, 0), index(count() - 1, std::max<int>(0, columnCount() - 1)));
}

void RecordListModel::sortRows(const Comparator& comparator) {
  if (!comparator) return;
  // The rows by record, and their texts, only once the comparator asks for a text: most
  // compare what their records hold, and working out every row's texts for them made a
  // long list keep the texts of all its rows from its first sort on.
  std::unordered_map<const void*, const Row*> rowOf;
  const std::function<const QString*(const void*)> texts = [&](const void* record) -> const QString* {
    if (rowOf.empty()) {
      rowOf.reserve(rows_.size());
      for (const Row& row : rows_) rowOf.emplace(row.record.get(), &row);
    }
    const auto found = rowOf.find(record);
    return found == rowOf.end() ? nullptr : textsOf(*found->second);
  };
  const auto* outer = g_sortingTexts;
  const int outerColumns = g_sortingColumns;
  const uint64_t outerNumber = g_sortNumber;
  g_sortingTexts = &texts;
  g_sortingColumns = static_cast<int>(titles_.size());
  g_sortNumber = ++g_lastSortNumber;
  reorder([&](const Row& a, const Row& b) { return comparator(a.record.get(), b.record.get()) < 0; });
  g_sortingTexts = outer;
  g_sortingColumns = outerColumns;
  g_sortNumber = outerNumber;
}

uint64_t CurrentSortNumber() { return g_sortNumber; }

const QString* KeptTextWhileSorting(const void* record, int column) {
  if (!g_sortingTexts || column < 0 || column >= g_sortingColumns) return nullptr;
  const QString* texts = (*g_sortingTexts)(record);
  return texts ? &texts[column] : nullptr;
}

void RecordListModel::sortRowsByText(int column, int direction, const QCollator& collator) {
  const auto text = [this, column](const Row& row) {
    return column >= 0 && column < static_cast<int>(titles_.size()) ? textsOf(row)[column] : QString();
  };
  reorder([&](const Row& a, const Row& b) { return collator.compare(text(a), text(b)) * direction < 0; });
}

void RecordListModel::reorder(const std::function<bool(const Row&, const Row&)>& less) {
  if (rows_.size() < 2) return;
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(rows_[a], rows_[b]); });
  std::vector<int> newRowOf(rows_.size());
  Rows sorted;
  sorted.reserve(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    newRowOf[order[i]] = static_cast<int>(i);
    sorted.push_back(std::move(rows_[order[i]]));
  }
  rows_ = std::move(sorted);
  const QModelIndexList oldIndexes = persistentIndexList();
  QModelIndexList newIndexes;
  newIndexes.reserve(oldIndexes.size());
  for (const QModelIndex& old : oldIndexes)
    newIndexes.append(old.isValid() ? index(newRowOf[old.row()], old.column()) : QModelIndex());
  changePersistentIndexList(oldIndexes, newIndexes);
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex RecordListModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= count() || column < 0 || column >= columnCount()) return {};
  return createIndex(row, column);
}

QModelIndex RecordListModel::parent(const QModelIndex&) const { return {}; }

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case Qt::DisplayRole: {
      return index.column() < static_cast<int>(titles_.size()) ? OnOneLine(textsOf(row)[index.column()]) : QString();
    }
    case Qt::TextAlignmentRole:
      return index.column() < static_cast<int>(alignments_.size()) ? QVariant(alignments_[index.column()].toInt())
                                                                  : QVariant();
    case Qt::CheckStateRole:
      if (checkable_ && index.column() == 0) return row.checked ? Qt::Checked : Qt::Unchecked;
      return {};
    default: return {};
  }
}

bool RecordListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || !checkable_ || index.column() != 0) return false;
  const bool checked = value.toInt() == Qt::Checked;
  if (rows_[index.row()].checked == checked) return true;
  rows_[index.row()].checked = checked;
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  Q_EMIT checkToggled(index.row(), checked);
  return true;
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (checkable_ && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return {};
  if (role == Qt::DisplayRole) return titles_[section];
  if (role == Qt::TextAlignmentRole) {
    const Qt::Alignment horizontal = alignments_[section] & Qt::AlignHorizontal_Mask;
    return QVariant((horizontal | Qt::AlignVCenter).toInt());
  }
  return {};
}
