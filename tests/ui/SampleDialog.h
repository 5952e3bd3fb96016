// A dialog built on the framework the way the programs' dialogs are: a list of records
// from a column set, bitmap buttons beside it, Help, OK and Cancel below.
#pragma once

#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

struct SampleRow {
  std::u16string name;
  std::u16string description;
  int number = 0;
  static inline int alive = 0;  // rows that exist, so tests see the model free them
  SampleRow(std::u16string n, std::u16string d, int k) : name(std::move(n)), description(std::move(d)), number(k) {
    ++alive;
  }
  // Written out because the destructor counts down for copies too; a copy that was not counted
  // would leave `alive` too low. Declaring it also rules out an implicit move constructor, so
  // moving a row comes through here as well.
  SampleRow(const SampleRow& other) : name(other.name), description(other.description), number(other.number) {
    ++alive;
  }
  ~SampleRow() { --alive; }
};

// The constructor makes and registers the controls, arranges them, sets up the list's texts,
// columns and sorting, and only then fills it and restores the placement under the name "Sample".
class SampleDialog : public QDialog {
 public:
  enum : int { kList = 1256, kNew = 1333, kEdit = 1366, kDelete = 1367, kHelp = 6, kOk = 1, kCancel = 2 };
  static constexpr int kColumnSet = 1015;  // "CAT": Categories, Description

  explicit SampleDialog(QWidget* parent = nullptr) : QDialog(parent), layout(new DialogLayout(this)) {
    setWindowTitle("Acrefield Manager - Categories");
    list = new RecordListView(this);
    layout->registerControl(kList, list, kAnchorGrow);
    auto* add = layout->addBitmapButton(kNew, kBitmapNew, kBitmapNewPressed, kAnchorRight);
    auto* edit = layout->addBitmapButton(kEdit, kBitmapEdit, kBitmapEditPressed, kAnchorRight);
    auto* remove = layout->addBitmapButton(kDelete, kBitmapDelete, kBitmapDeletePressed, kAnchorRight);
    auto* help = layout->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    layout->registerControl(kOk, ok, kAnchorBottomRight);
    layout->registerControl(kCancel, cancel, kAnchorBottomRight);
    layout->setTip(kNew, 10403, u"Create new item in list", 10402, u"New");
    layout->setTip(kEdit, 10405, u"Edit item in list", 10404, u"Edit");

    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(edit);
    side->addWidget(remove);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    // Constructed with the dialog, so it becomes the dialog's layout. The inner layouts are made
    // without a parent and get their owner when they are added.
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addLayout(bottom);
    // The results equal the button ids, so Cancel ends the dialog with 2 and not with
    // QDialog::Rejected, which is 0.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });

    // Column 0 shows the name and any other column the description; `number` is never displayed.
    // The cast requires that only SampleRow items are inserted.
    list->records()->setTextFunction([](const void* record, int column) {
      const auto* row = static_cast<const SampleRow*>(record);
      return QString::fromStdU16String(column == 0 ? row->name : row->description);
    });
    PrepareListView(list, kColumnSet, 0);
    list->setSorting(1);
    list->watchColumnChanges(kColumnSet);
    fill();
    layout->restorePlacement(QStringLiteral("Sample"));
    layout->ready = true;
  }

  // Clears first, so that calling it again leaves four rows and not eight. Each temporary row dies
  // at the end of its statement and counts in `alive` only until then.
  void fill() {
    list->records()->clear();
    InsertListItem(list, 99, SampleRow(u"Layers", u"Hens in lay", 3));
    // By plain character codes this name would come after "Layers" and "Ältere Tiere" last of all.
    InsertListItem(list, 99, SampleRow(u"breeding stock", u"Kept for breeding", 1));
    InsertListItem(list, 99, SampleRow(u"Culls", u"To be sold", 2));
    InsertListItem(list, 99, SampleRow(u"Ältere Tiere", u"Retired animals", 4));
  }

  // Hides QWidget::layout(), so the Qt layout can only be reached through the base class.
  DialogLayout* layout;
  RecordListView* list;
};
