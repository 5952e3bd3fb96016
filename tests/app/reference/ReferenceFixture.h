// A farm database for the reference-list tests, with short ways to store rows, to see
// what was stored, and a list dialog to run the callbacks in.
#pragma once

#include "db/FarmFixture.h"

#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ReferenceRecords.h"

#include <QDialog>
#include <QVBoxLayout>

// A dialog with a layout and one list registered as 1147, as the list dialog has.
class ListHost : public QDialog {
 public:
  static constexpr int kList = 1147;
  ListHost() : layout_(new DialogLayout(this)), list_(new RecordListView(this)) {
    layout_->registerControl(kList, list_);
    (new QVBoxLayout(this))->addWidget(list_);
  }
  DialogLayout* layout() const { return layout_; }
  RecordListView* list() const { return list_; }
  // The text of column `column` of every row, top to bottom.
  QStringList column(int column) const {
    QStringList texts;
    for (int row = 0; row < list_->records()->count(); ++row) texts << list_->records()->cellText(row, column);
    return texts;
  }
  // Makes the dialog's current sort that of a click on `column` (direction 1 or -1).
  void sortOn(int column, int direction) { layout_->sort = ListSortState{column, column, direction}; }

 private:
  DialogLayout* layout_;
  RecordListView* list_;
};

class ReferenceTest : public FarmDbTest {
 protected:
  void TearDown() override {
    host_.list()->records()->clear();
    FarmDbTest::TearDown();
  }

  RecordId AddCategory(const char16_t* name, const char16_t* description = u"") {
    return Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) {
      CopyToField(c.NAME, name);
      CopyToField(c.DESCRIPTION, description);
    });
  }
  RecordId AddLocation(const char16_t* name, int32_t flags = 0) {
    return Add<LocationRecord>(kTableLocations, [&](LocationRecord& l) {
      CopyToField(l.NAME, name);
      l.FLAGS = flags;
    });
  }
  RecordId AddEntry(int16_t kind, const char16_t* name) {
    return Add<ListEntryRecord>(kTableLists, [&](ListEntryRecord& e) {
      CopyToField(e.NAME, name);
      e.TYPE = kind;
    });
  }

  // The user answers the next `count` error boxes with OK.
  void PlanOk(int count = 1) {
    for (int i = 0; i < count; ++i) ui.planAnswer(IDOK);
  }
  // The texts of the message boxes shown so far.
  QStringList BoxTexts() const {
    QStringList texts;
    for (const MessageBoxCall& box : ui.boxes()) texts << box.text;
    return texts;
  }

  UiScript ui;
  ListHost host_;
};
