/*
 * One widget class serves all four pages; its kind selects the columns, the stored table, the data
 * files, the comparison and the apply routine. Construction puts the stored rows in ticked, adds
 * the data file entries that the list lacks unticked, and sorts. The wizard then drives the page
 * through the messages registered in the constructor. Asked for its apply routine, the page copies
 * the rows the worker needs, so the run does not read the list. On the species page a toggled tick
 * is also carried along the dam and sire links, except while layout_->ready is false.
 */
#include "wizard/DataWizardPage.h"

#include "core/AppMessage.h"
#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/readymade/ReadyMadeData.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "wizard/DataWizardApply.h"
#include "wizard/DataWizardStoredRows.h"
#include "wizard/DataWizardMerge.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The list's sorting and the two ways of starting it in sortAtStart must name the same slot.
constexpr int kSortSlot = 1;

struct PageTraits {
  int columnSet;
  const char16_t* helpAnchor;
};

// Species is answered after the switch, so the function returns a value on every path.
PageTraits Traits(WizardPageKind kind) {
  switch (kind) {
    case WizardPageKind::Categories: return {1015, u"Categories"};
    case WizardPageKind::Locations: return {1000, u"Locations"};
    case WizardPageKind::Lists: return {1010, u"Lists"};
    case WizardPageKind::Species: break;
  }
  return {1240, u"Species"};
}

// What the worker needs of a stored row it may delete: the key, the name for its status
// line and a list entry's type, under which references to the entry are counted.
void FillStored(const WizardCategoryRow& row, CategoryRecord& record) {
  record.AFID_CAT = row.shown.key;
  CopyToField(record.NAME, row.shown.text(0));
}
void FillStored(const WizardLocationRow& row, LocationRecord& record) {
  record.AFID_LOC = row.shown.key;
  CopyToField(record.NAME, row.shown.text(0));
}
void FillStored(const WizardListEntryRow& row, ListEntryRecord& record) {
  record.AFID_LST = row.shown.key;
  CopyToField(record.NAME, row.shown.text(0));
  record.TYPE = row.listType;
}

// The rows that applying changes, in list order: the unticked stored rows (deleted when
// nothing refers to them) and the ticked entries not stored yet (added). The others are
// left alone and are not copied.
template <class Record>
std::vector<WizardRow<Record>> Changes(const RecordListModel* model) {
  std::vector<WizardRow<Record>> rows;
  for (int row = 0; row < model->count(); ++row) {
    const WizardListedRow<Record>* listed = model->recordAt<WizardListedRow<Record>>(row);
    const bool ticked = model->isChecked(row);
    // A null entry means a stored row, so the comparison is true when the tick already agrees with
    // the farm. Stored and ticked gives true == true, and offered and unticked gives false ==
    // false: both are skipped. Stored and unticked, or offered and ticked, differ and are kept.
    if (!listed || ticked == (listed->entry == nullptr)) continue;
    WizardRow<Record>& change = rows.emplace_back();
    change.ticked = ticked;
    if (listed->entry) {
      // A new row is written from its whole record, so all of it is copied; a stored row only has
      // to be found and named.
      change.record = *listed->entry;
    } else {
      FillStored(*listed, change.record);
    }
  }
  return rows;
}

template <class Row>
using ApplyFunction = void (*)(std::vector<WizardRow<Row>>&, WizardApplyParams&);

// The apply routine of a page over its own copy of the rows.
template <class Row>
std::function<void(WizardApplyParams&)> Routine(std::vector<WizardRow<Row>> snapshot, ApplyFunction<Row> apply) {
  // The rows sit behind a shared pointer, so copying the std::function does not copy them. All
  // copies of the routine therefore work on the same vector, which the apply function may change.
  auto rows = std::make_shared<std::vector<WizardRow<Row>>>(std::move(snapshot));
  return [rows, apply](WizardApplyParams& params) { apply(*rows, params); };
}

// Unlike Changes, this copies every species, ticked or not. A ticked stored species would be
// dropped there, yet the merge may have filled its empty fields and marked them in MODIFIED.
std::vector<WizardRow<WizardSpecie>> SpeciesSnapshot(const RecordListModel* model) {
  std::vector<WizardRow<WizardSpecie>> rows;
  for (int row = 0; row < model->count(); ++row)
    if (const WizardSpecie* specie = model->recordAt<WizardSpecie>(row))
      rows.push_back({*specie, model->isChecked(row)});
  return rows;
}

// The texts a row of this page's type shows.
template <class Row>
const ListedRow& Shown(const void* row) {
  // The cast is unchecked: the caller must pick Row by the page's kind, which holds because a
  // page's list has rows of one type only.
  return static_cast<const Row*>(row)->shown;
}

// An empty first name matches nothing, so a species without a dam or sire is not taken as linked
// to a nameless row.
bool SameName(const char16_t* a, const char16_t* b) { return a[0] != 0 && EqualsIgnoringCase(a, b); }

}  // namespace

QString WizardPageTitle(WizardPageKind kind) {
  switch (kind) {
    case WizardPageKind::Categories: return Text(kTextCategories);
    case WizardPageKind::Locations: return Text(kTextLocations);
    case WizardPageKind::Lists: return Text(kTextLists);
    case WizardPageKind::Species: break;
  }
  return Text(kTextSpecies);
}

WizardPage::WizardPage(WizardPageKind kind, DbHandle database, QWidget* parent)
    : QWidget(parent), kind_(kind), layout_(new DialogLayout(this)) {
  name_ = new QLineEdit(this);
  name_->setMaxLength(50);
  name_->setPlaceholderText(Text(kTextName));
  description_ = new QLineEdit(this);
  // 255 characters and the terminator fill the 256 units that a description is copied into.
  description_->setMaxLength(255);
  description_->setPlaceholderText(Text(kTextDescription));
  offSite_ = new QCheckBox(Text(kTextOffSite), this);
  add_ = new QPushButton(Text(kTextWizardAdd), this);
  list_ = new RecordListView(this);
  // The edits share the width of the page with the list below them.
  layout_->registerControl(kNameEdit, name_, kAnchorGrowWidth);
  layout_->registerControl(kDescriptionEdit, description_, kAnchorGrowWidth);
  layout_->registerControl(kOffSiteBox, offSite_, kAnchorFixed);
  layout_->registerControl(kAddButton, add_, kAnchorFixed);
  layout_->registerControl(kList, list_, kAnchorGrow);

  auto* entry = new QHBoxLayout;
  entry->addWidget(name_, 2);
  entry->addWidget(description_, 3);
  entry->addWidget(offSite_);
  entry->addWidget(add_);
  auto* column = new QVBoxLayout(this);
  column->addLayout(entry);
  column->addWidget(list_, 1);

  offSite_->setVisible(kind == WizardPageKind::Locations);
  offSite_->setEnabled(kind == WizardPageKind::Locations);
  if (kind == WizardPageKind::Lists) {
    // List entries are only chosen here, never typed.
    for (QWidget* control : {static_cast<QWidget*>(name_), static_cast<QWidget*>(description_),
                             static_cast<QWidget*>(offSite_), static_cast<QWidget*>(add_)}) {
      control->setEnabled(false);
      control->setVisible(false);
    }
  }
  connect(add_, &QPushButton::clicked, this, [this] { addTypedEntry(); });

  list_->records()->setTextFunction([kind](const void* record, int column) {
    switch (kind) {
      case WizardPageKind::Categories: return Shown<WizardCategoryRow>(record).text(column);
      case WizardPageKind::Locations: return Shown<WizardLocationRow>(record).text(column);
      case WizardPageKind::Lists: return Shown<WizardListEntryRow>(record).text(column);
      case WizardPageKind::Species: break;
    }
    return WizardSpecieText(*static_cast<const WizardSpecie*>(record), column);
  });
  // The rows of the first three pages hold their texts: the list keeps no copy of them.
  list_->records()->setTextsOnDemand(kind != WizardPageKind::Species);
  PrepareListView(list_, Traits(kind).columnSet, 0, true);
  list_->setSorting(kSortSlot, [this](const void* a, const void* b) { return compareRows(a, b); });
  list_->watchColumnChanges(kList);
  // Connected before the list is filled; toggles reported during the filling are dropped by
  // onTickToggled, because ready is still false.
  connect(list_->records(), &RecordListModel::checkToggled, this, &WizardPage::onTickToggled);

  // A page chosen with the arrow keys on the tabs leaves the focus there, for the next arrow.
  layout_->onMessage(kMsgPageShown, [this](intptr_t shown, intptr_t) {
    if (shown != kShownFromTheTabs) PostAppMessage(this, kMsgWizardPageFocus);
  });
  layout_->onMessage(kMsgPageHidden, [](intptr_t, intptr_t) {});
  layout_->onMessage(kMsgWizardPageFocus, [this](intptr_t, intptr_t) {
    // A focus request that arrives before the page is complete is dropped.
    if (!layout_->ready) return;
    if (kind_ == WizardPageKind::Lists) {
      list_->setFocus(Qt::OtherFocusReason);
    } else {
      name_->setFocus(Qt::OtherFocusReason);
    }
  });
  layout_->onMessage(kMsgWizardApplyRoutine, [this](intptr_t, intptr_t lParam) {
    if (auto* page = reinterpret_cast<WizardApplyPage*>(lParam)) page->apply = applyRoutine();
  });
  const auto answerYes = [](intptr_t, intptr_t lParam) {
    if (auto* answer = reinterpret_cast<int32_t*>(lParam)) *answer = 1;
  };
  layout_->onMessage(kMsgWizardMayClose, answerYes);
  layout_->onMessage(kMsgWizardMayLeave, answerYes);
  layout_->onMessage(kMsgWizardShowError, [this](intptr_t, intptr_t lParam) {
    if (auto* params = reinterpret_cast<const WizardApplyParams*>(lParam)) showApplyError(*params);
  });
  layout_->onMessage(kMsgWizardSelectAll, [this](intptr_t, intptr_t) { selectAll(); });
  layout_->onMessage(kMsgWizardPageClose, [](intptr_t, intptr_t) {});

  {
    // A long table takes a while to list and sort.
    const BusyCursorScope busy(this);
    list_->setEnabled(false);
    fill(database);
    sortAtStart();
    list_->setEnabled(true);
  }
  // Set last: from here on focus requests are served and ticks on the species page pull their
  // dependents along.
  layout_->ready = true;
}

QString WizardPage::helpTopic() const {
  return QStringLiteral("::/html/AFWizard.htm#") + QString::fromUtf16(Traits(kind_).helpAnchor);
}

namespace {

// Puts the stored rows at the top of the list, ticked, the last read first, as one
// insertion.
template <class Record>
void InsertStoredRows(RecordListModel* model, std::vector<Record> rows) {
  // Taken before the move empties the vector. Since the rows go in at the top, indexes 0 to count
  // - 1 are then exactly the stored ones: A, B, C as read become rows C, B, A, all ticked.
  const int count = int(rows.size());
  std::reverse(rows.begin(), rows.end());
  model->insertRecords(0, std::move(rows));
  for (int row = 0; row < count; ++row) model->setChecked(row, true);
}

// The same for the stored rows of the page's table, read now.
template <class Row>
void InsertTableRows(RecordListModel* model, DbHandle database) {
  std::vector<Row> stored;
  ReadStoredWizardRows(database, stored);
  InsertStoredRows(model, std::move(stored));
}

}  // namespace

// The stored rows must go in before any data file is merged, because the merge looks names up in
// the list: a name the farm already has is then not offered a second time.
void WizardPage::fill(DbHandle database) {
  RecordListModel* model = list_->records();
  switch (kind_) {
    case WizardPageKind::Categories: {
      InsertTableRows<WizardCategoryRow>(model, database);
      MergePredefinedCategories(model, PredefinedDataFile{QString::fromUtf16(kCategoryData)});
      break;
    }
    case WizardPageKind::Locations: {
      InsertTableRows<WizardLocationRow>(model, database);
      // The on-site file goes first, so a name that stands in both files is offered once, with
      // FLAGS 0.
      MergePredefinedLocations(model, PredefinedDataFile{QString::fromUtf16(kOnSiteLocationData)}, false);
      MergePredefinedLocations(model, PredefinedDataFile{QString::fromUtf16(kOffSiteLocationData)}, true);
      break;
    }
    case WizardPageKind::Lists: {
      InsertTableRows<WizardListEntryRow>(model, database);
      MergePredefinedListEntries(model, PredefinedDataFile{QString::fromUtf16(kListsData)});
      break;
    }
    case WizardPageKind::Species: {
      std::vector<WizardSpecie> stored;
      ForEachStoredSpecie(database, [&](const SpecieRecord& row) {
        WizardSpecie& specie = stored.emplace_back();
        specie.row = row;
        // Starts with no marks, so that the bits set later show only what the merge filled in.
        specie.row.MODIFIED = 0;
      });
      // The names of the dam and sire species of the stored species.
      std::unordered_map<RecordId, const char16_t*> names;
      // The map points into the NAME fields of `stored`, so the vector must not grow or be moved
      // while the map is in use.
      for (const WizardSpecie& specie : stored) names.try_emplace(specie.row.AFID_SPE, specie.row.NAME);
      // A key without a species gives an empty name, which the merge treats as missing and may
      // fill from the data file.
      const auto nameOf = [&](RecordId key) {
        const auto it = names.find(key);
        return it == names.end() ? u"" : it->second;
      };
      for (WizardSpecie& specie : stored) {
        if (specie.row.AFID_DAM != 0) CopyToField(specie.damSpecieName, nameOf(specie.row.AFID_DAM));
        if (specie.row.AFID_SIRE != 0) CopyToField(specie.sireSpecieName, nameOf(specie.row.AFID_SIRE));
      }
      // The pointers are dropped before the vector they point into is handed over.
      names.clear();
      InsertStoredRows(model, std::move(stored));
      MergePredefinedSpecies(model, PredefinedDataFile{QString::fromUtf16(kSpecieData)});
      break;
    }
  }
  model->refreshAll();
}

// Both pointers must be rows of this page's own type. The same function serves the list's sorting
// and the first sort, so both give the same order.
int WizardPage::compareRows(const void* a, const void* b) const {
  switch (kind_) {
    case WizardPageKind::Categories:
      return CompareWizardCategories(layout_, Shown<WizardCategoryRow>(a), Shown<WizardCategoryRow>(b));
    case WizardPageKind::Locations:
      return CompareWizardLocations(layout_, Shown<WizardLocationRow>(a), Shown<WizardLocationRow>(b));
    case WizardPageKind::Lists:
      return CompareWizardListEntries(layout_, Shown<WizardListEntryRow>(a), Shown<WizardListEntryRow>(b));
    case WizardPageKind::Species: break;
  }
  return CompareWizardSpecies(layout_, *static_cast<const WizardSpecie*>(a), *static_cast<const WizardSpecie*>(b));
}

// The sort state in layout_ is set before the rows are sorted, since compareRows hands layout_ to
// the comparison. Lists starts with its sort reset and the arrow index at -1; the other pages
// start on their first column, index 0.
void WizardPage::sortAtStart() {
  if (kind_ == WizardPageKind::Lists) {
    ResetListSort(layout_, kSortSlot);
    SetListSortArrow(list_, -1, 1);
  } else {
    SetListSortFirstColumn(layout_, kSortSlot);
    SetListSortArrow(list_, 0, 1);
  }
  list_->records()->sortRows([this](const void* a, const void* b) { return compareRows(a, b); });
}

// Checks the typed name and puts it in as a ticked row at the top; nothing is written to the farm
// until OK. Answers 1 when a row was added and 0 when the name was refused, in which case the
// typed text stays for correction.
int WizardPage::addTypedEntry() {
  // Trimmed before the check, so "  Cow " is compared as "Cow" and refused when "cow" is listed,
  // because the lookup ignores case.
  const QString name = LeftWhole(name_->text(), 255).trimmed();
  const QString description = LeftWhole(description_->text(), 255).trimmed();
  QChar forbidden;
  // The check gives one result, so at most one of the messages below is chosen; `forbidden` is
  // filled only when a forbidden character was found.
  const WizardNameCheck check = CheckWizardName(list_->records(), name, &forbidden);
  QString error;
  if (check == WizardNameCheck::Empty) error = Text(kTextPleaseEnterAValue);
  if (check == WizardNameCheck::ForbiddenCharacter)
    error = FillPlaceholders(Text(kTextYouCannotHaveAInThe), {QString(forbidden)});
  if (check == WizardNameCheck::Listed) error = Text(kTextThisValueAlreadyExistsInTheList);
  if (!error.isEmpty()) {
    MessageBox(this, error, ProductTitle(), MB_OK | MB_ICONERROR);
    name_->setFocus(Qt::OtherFocusReason);
    return 0;
  }
  RecordListModel* model = list_->records();
  switch (kind_) {
    case WizardPageKind::Categories: {
      CategoryRecord row{};
      CopyToField(row.NAME, name);
      CopyToField(row.DESCRIPTION, description);
      model->insertRecord(0, OfferedWizardRow(row), true);
      break;
    }
    case WizardPageKind::Locations: {
      LocationRecord row{};
      CopyToField(row.NAME, name);
      CopyToBuffer(description, row.DESCRIPTION, 256);
      row.FLAGS = offSite_->isChecked() ? 1 : 0;
      model->insertRecord(0, OfferedWizardRow(row), true);
      break;
    }
    case WizardPageKind::Species: {
      WizardSpecie specie;
      CopyToField(specie.row.NAME, name);
      CopyToField(specie.row.DESCRIPTION, description);
      model->insertRecord(0, specie, true);
      break;
    }
    case WizardPageKind::Lists:
      return 0;
  }
  // The off-site box keeps its state, so several off-site locations can be typed one after
  // another.
  name_->clear();
  description_->clear();
  name_->setFocus(Qt::OtherFocusReason);
  return 1;
}

// Reads the list at the time of the call: ticks changed afterwards do not reach a routine already
// handed out.
std::function<void(WizardApplyParams&)> WizardPage::applyRoutine() const {
  const RecordListModel* model = list_->records();
  switch (kind_) {
    case WizardPageKind::Categories: return Routine(Changes<CategoryRecord>(model), ApplyCategorySelection);
    case WizardPageKind::Locations: return Routine(Changes<LocationRecord>(model), ApplyLocationSelection);
    case WizardPageKind::Lists: return Routine(Changes<ListEntryRecord>(model), ApplyListSelection);
    case WizardPageKind::Species: break;
  }
  return Routine(SpeciesSnapshot(model), ApplySpeciesSelection);
}

void WizardPage::onTickToggled(int row, bool ticked) {
  // Ticks set by code while ready is false, during construction or by selectAll, must not raise
  // the question about dependent species.
  if (kind_ != WizardPageKind::Species || !layout_->ready) return;
  keepDependentsInStep(row, ticked);
}

// Brings the linked species to the state that row `changed` already has. Ticking works upwards:
// the dam and sire species of the row are ticked too. Unticking works downwards: the species that
// name it as dam or sire are unticked. With a Mule whose dam is Horse and sire Donkey, ticking
// Mule ticks both others, while unticking Horse unticks Mule.
void WizardPage::keepDependentsInStep(int changed, bool ticked) {
  RecordListModel* model = list_->records();
  // A copy, so that the names compared do not depend on the list's storage during the question and
  // the nested calls.
  const WizardSpecie c = *model->recordAt<WizardSpecie>(changed);
  bool asked = false;
  for (int row = 0; row < model->count(); ++row) {
    const WizardSpecie& r = *model->recordAt<WizardSpecie>(row);
    const bool related = ticked ? (SameName(c.damSpecieName, r.row.NAME) || SameName(c.sireSpecieName, r.row.NAME))
                                : (SameName(r.damSpecieName, c.row.NAME) || SameName(r.sireSpecieName, c.row.NAME));
    // Rows already in the wanted state are passed over. This also ends the recursion when links
    // form a circle, or when a species is its own dam, as each row is set before its own links are
    // followed.
    if (!related || model->isChecked(row) == ticked) continue;
    // Asked only once a linked row really has to change, and once for all the rows of this call.
    if (!asked) {
      asked = true;
      const QString question =
          ticked ? Text(kTextSelectingThisSpecieRequiresDependantSpecies)
                 : Text(kTextDeselectingThisSpecieRequiresDependantSpecies);
      if (MessageBox(this, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // The question comes before the first change of this call, so putting back the one toggled
        // row is enough here.
        model->setChecked(changed, !ticked);
        return;
      }
    }
    model->setChecked(row, ticked);
    keepDependentsInStep(row, ticked);
  }
}

void WizardPage::selectAll() {
  // With ready off the ticks are not followed along the links; none need be, as every row ends up
  // ticked. The former value is put back rather than true, so a page that is not ready does not
  // become so here.
  const bool ready = layout_->ready;
  layout_->ready = false;
  RecordListModel* model = list_->records();
  for (int row = 0; row < model->count(); ++row) model->setChecked(row, true);
  layout_->ready = ready;
}

void WizardPage::showApplyError(const WizardApplyParams& params) {
  const QString title = Text(params.errorTitleTextId, params.errorTitle);
  // With message number 0, errorMessage is shown as it stands; otherwise the text is looked up by
  // its number and errorMessage goes along with it.
  const QString message = params.errorMessageTextId ? Text(params.errorMessageTextId, params.errorMessage)
                                                    : QString::fromUtf16(params.errorMessage);
  ShowFieldError(this, layout_->control(params.errorControlId), kFieldPlain, title, message);
}
