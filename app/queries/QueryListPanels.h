// The list criterion panels of the query dialog: Locations, Event Types, Species,
// Account and Category. Each lists every record of its kind with a check box; with the
// criterion on, a record passes only when its value is among the checked rows. The
// Event Types panel always hands on its types (all of them with the criterion off) and
// can tick or clear the types of one classification at once.
#pragma once

#include "queries/QueryPanel.h"

class QToolButton;
class RecordListView;

enum class QueryListKind { Locations, EventTypes, Species, Accounts, Categories };

class QueryListPanel : public QueryPanel {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1391;
  enum ControlId : int { kList = 1147, kSelectAll = 2016, kDeselectAll = 2017, kFilter = 2014 };

  QueryListPanel(QueryListKind kind, QueryParams& params, QWidget* parent = nullptr);

  QueryListKind kind() const { return kind_; }
  RecordListView* list() const { return list_; }
  void setAllChecked(bool checked);
  // The classification dialog, then every event type of the chosen classification
  // ticked (Select) or cleared (Deselect).
  void selectByClassification();

 protected:
  void enableControls() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  void fill();
  // The key of a row's record (-1 for the row without one).
  int32_t rowKey(int row) const;

  QueryListKind kind_;
  RecordListView* list_;
  QToolButton* selectAll_;
  QToolButton* deselectAll_;
  QToolButton* filter_;
};

// Whether an event type of `classification` is taken by a choice of `chosen`: the
// acquisition and termination choices take their born and died kinds too.
bool ClassificationMatches(int16_t chosen, int16_t classification);

QWidget* CreateLocationsPanel(QWidget* parent);
QWidget* CreateEventTypesPanel(QWidget* parent);
QWidget* CreateSpeciesPanel(QWidget* parent);
QWidget* CreateAccountPanel(QWidget* parent);
QWidget* CreateCategoryPanel(QWidget* parent);
