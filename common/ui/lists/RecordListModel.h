// The one model behind every list of the programs: a row per record the model owns,
// cell texts from the owner's text function, computed when the row goes in and kept
// (painting never calls the owner), an optional check box per row, and ordering by the
// owner's comparator. Rows are freed when the list is cleared for a refill. A long list
// whose text function only formats what its records hold may have the texts of a row
// worked out when the row is first shown or asked for instead (then kept).
#pragma once

#include "core/lists/LargePageBlocks.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class RecordListModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // The text of one cell of a record.
  using TextFunction = std::function<QString(const void* record, int column)>;
  // Negative, 0 or positive, like the two records' order in the list.
  using Comparator = std::function<int(const void* first, const void* second)>;
  // The key a record stands for in its list (an animal's, say).
  using KeyFunction = int32_t (*)(const void* record);

  explicit RecordListModel(QObject* parent = nullptr);
  ~RecordListModel() override;

  void setTextFunction(TextFunction textFunction);
  // Each row keeps its record's key beside its check mark, worked out when the row goes in
  // or is refreshed: walking the keys of a long list then reads the rows alone, not every
  // record scattered over memory.
  void setKeyFunction(KeyFunction keyFunction);
  bool keepsKeys() const { return keyFunction_ != nullptr; }
  void setCheckable(bool checkable);
  // Texts of a row on its first need rather than when it goes in.
  void setTextsOnDemand(bool onDemand) { textsOnDemand_ = onDemand; }
  bool checkable() const { return checkable_; }

  // Columns: titles and alignments (Qt flags), and which of them hold amounts the program
  // wrote through its amount display (none when not given); the rows' texts are computed
  // again.
  void setColumns(const QStringList& titles, const std::vector<Qt::Alignment>& alignments,
                  const std::vector<bool>& amountColumns = {});
  // Whether the cells of `column` are amounts (an export writes them as numbers).
  bool amountColumn(int column) const {
    return column >= 0 && column < static_cast<int>(amountColumns_.size()) && amountColumns_[size_t(column)];
  }
  void setColumnTitle(int column, const QString& title);
  // Removes every row and every column.
  void reset();

  // Rows. The model keeps a copy of `record` and frees it with the row.
  template <class T>
  int insertRecord(int position, T record, bool checked = false) {
    auto* copy = new T(std::move(record));
    return insertOwned(position, copy, [](void* p) { delete static_cast<T*>(p); }, typeid(T), checked);
  }
  // Inserts copies of `records` at `position` (past the end: appended) in their order,
  // with one notice to the views for all of them; answers the row of the first.
  template <class T>
  int insertRecords(int position, std::vector<T> records) {
    Rows rows;
    rows.reserve(records.size());
    for (T& record : records)
      rows.push_back(Row{{new T(std::move(record)), +[](void* p) { delete static_cast<T*>(p); }}, &typeid(T), {}, false});
    return insertOwnedRows(position, std::move(rows));
  }
  // Appends records the caller made, in their order, as one insertion (for long lists;
  // into an empty list as one reset).
  template <class T>
  void appendRecords(std::vector<std::unique_ptr<T>> records) {
    std::vector<void*> owned;
    owned.reserve(records.size());
    for (std::unique_ptr<T>& record : records) owned.push_back(record.release());
    appendOwned(owned, [](void* p) { delete static_cast<T*>(p); }, typeid(T));
  }
  // Appends rows whose records live in `storage` (kept until the list is cleared), in
  // the order of `records`, as one insertion: a long list built without a heap block
  // per row.
  template <class T, class Storage>
  void appendStoredRecords(std::shared_ptr<Storage> storage, const std::vector<T*>& records) {
    appendStored(std::shared_ptr<void>(std::move(storage)), records.size(),
                 [&records](size_t row) -> void* { return records[row]; }, {}, typeid(T));
  }
  // The same with the order handed over: it is freed as soon as the rows are made, before
  // the views lay them out, so that a long list never holds it beside its rows.
  template <class T, class Storage>
  void appendStoredRecords(std::shared_ptr<Storage> storage, std::vector<T*>&& records) {
    appendStored(std::shared_ptr<void>(std::move(storage)), records.size(),
                 [&records](size_t row) -> void* { return records[row]; }, [&records] { std::vector<T*>().swap(records); },
                 typeid(T));
  }
  // Appends rows showing the records of `sourceRows` of `source` (rows of type T), in
  // their order, as one insertion. When most of `source`'s rows are taken, its blocks of
  // records are shared, kept alive here, instead of copied row by row: choosing all of a
  // long list costs no copy. Otherwise, or for a record `source` owns alone, a copy.
  template <class T>
  void appendRecordsOf(const RecordListModel& source, const std::vector<int>& sourceRows) {
    appendFrom(source, sourceRows.size(), [&sourceRows](size_t n) { return sourceRows[n]; }, {}, typeid(T),
               &CopyRecord<T>, &DeleteRecord<T>);
  }
  // The same for the rows of `source`, in its order, for which `take(row)` is true: no
  // list of the rows taken is made.
  template <class T, class Take>
  void appendRecordsOf(const RecordListModel& source, Take take) {
    appendFrom(source, static_cast<size_t>(source.count()), [](size_t row) { return static_cast<int>(row); },
               std::move(take), typeid(T), &CopyRecord<T>, &DeleteRecord<T>);
  }
  // Frees every row and the room they took (a refill starts from here).
  void clear();
  bool removeRecordAt(int row);
  int count() const { return static_cast<int>(rows_.size()); }

  // The record of a row, or null when the row does not exist or holds another type.
  template <class T>
  T* recordAt(int row) const {
    if (row < 0 || row >= count() || *rows_[row].type != typeid(T)) return nullptr;
    return static_cast<T*>(rows_[row].record.get());
  }
  const void* rawRecordAt(int row) const;
  int rowOfRecord(const void* record) const;

  bool isChecked(int row) const;
  // The kept key of a row; 0 without a key function or row.
  int32_t keyAt(int row) const { return row >= 0 && row < count() ? rows_[row].key : 0; }
  void setChecked(int row, bool checked);
  // Sets the check mark of every row (of a checkable model) with one notice to the views
  // for all of them and no checkToggled; answers how many marks changed.
  int setAllChecked(bool checked);

  // The kept text of a cell.
  QString cellText(int row, int column) const;
  // The text of a cell as the list shows it (on one line): from the kept texts, else
  // worked out for this call alone, so that reading every row of a long list (an
  // export) keeps no text of the rows not shown.
  QString shownText(int row, int column) const;
  // Asks the owner again for the texts of one row, or of every row.
  void refreshRow(int row);
  void refreshAll();

  // Reorders the rows (stable); selections follow their rows.
  void sortRows(const Comparator& comparator);
  // Orders the rows by the kept texts of `column` compared with `collator`, times
  // `direction` (1 or -1).
  void sortRowsByText(int column, int direction, const QCollator& collator);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 Q_SIGNALS:
  // The user ticked or cleared a row's check box.
  void checkToggled(int row, bool checked);

 private:
  // One of these a row, so a long list keeps it small: the kept texts are one block of
  // as many texts as the model has columns (they are worked out again whenever the
  // columns change).
  struct Row {
    std::unique_ptr<void, void (*)(void*)> record;
    const std::type_info* type;
    mutable std::unique_ptr<QString[]> texts;
    bool checked = false;
    mutable bool textsKept = false;
    int32_t key = 0;  // in what the two flags leave of the row's last word
  };
  // A long list's rows are one block of large pages.
  using Rows = std::vector<Row, LargePageAllocator<Row>>;

  void reorder(const std::function<bool(const Row&, const Row&)>& less);
  int insertOwned(int position, void* record, void (*deleter)(void*), const std::type_info& type, bool checked);
  int insertOwnedRows(int position, Rows rows);
  void appendOwned(const std::vector<void*>& records, void (*deleter)(void*), const std::type_info& type);
  void appendStored(std::shared_ptr<void> storage, size_t count, const std::function<void*(size_t)>& recordAt,
                    const std::function<void()>& release, const std::type_info& type);
  void appendBuilt(size_t added, const std::function<void()>& build);
  // Appends the rows of `source` that `sourceRowAt(n)` names for n below `candidates`
  // (-1 or a row past the end: none) and that `take` (when given) keeps.
  void appendFrom(const RecordListModel& source, size_t candidates, const std::function<int(size_t)>& sourceRowAt,
                  const std::function<bool(int)>& take, const std::type_info& type, void* (*copy)(const void*),
                  void (*deleter)(void*));
  template <class T>
  static void* CopyRecord(const void* p) {
    return new T(*static_cast<const T*>(p));
  }
  template <class T>
  static void DeleteRecord(void* p) {
    delete static_cast<T*>(p);
  }
  void computeTexts(const Row& row) const;
  void noteKey(Row& row) const { row.key = keyFunction_ ? keyFunction_(row.record.get()) : 0; }
  // The row's texts (one a column), worked out first when they are not kept yet.
  const QString* textsOf(const Row& row) const;

  TextFunction textFunction_;
  KeyFunction keyFunction_ = nullptr;
  bool checkable_ = false;
  bool textsOnDemand_ = false;
  QStringList titles_;
  std::vector<Qt::Alignment> alignments_;
  std::vector<bool> amountColumns_;
  Rows rows_;
  // The blocks of records that rows of appendStoredRecords point into.
  std::vector<std::shared_ptr<void>> storages_;
};
