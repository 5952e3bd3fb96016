/*
 * Runs a query from its criteria to its results: the user fills in tabs, fetches the matching rows
 * and edits, deletes, exports or emails them. QueryTypeInfo() picks pages, titles, columns and
 * help file by query type, and createPages() turns the pages into entries of table_, which the
 * loops walk up to the end marker. getResults() has the pages check and copy their fields into one
 * QueryBlock, then hands its criteria to FillQueryResults(). current_ and currentIndex_ describe
 * the page in front and have to change together. Cancel and the posted close message both end in
 * closePages().
 */
#include "queries/QueryDlg.h"

#include "queries/QueryAnimalsPanel.h"
#include "queries/QueryDatePanel.h"
#include "queries/QueryListPanels.h"
#include "queries/QueryProductionPanels.h"
#include "queries/QueryResultActions.h"
#include "queries/QueryResults.h"
#include "queries/QueryValuePanels.h"

#include "reference/SpeciesLists.h"

#include "core/AppMessage.h"
#include "core/StartupHeap.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/queries/Queries.h"
#include "db/reference/SpeciesRules.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/Help.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include "TWACMisc.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// One tab of a query type. Rows may share a template number, as Date and End Date do; the factory
// then makes the difference.
struct PageRow {
  TextId title;
  uint16_t dialogTemplate;
  TabPageFactory create;
};

// The order of the rows in these tables is the order of the tabs, and also the order in which the
// pages are checked.
constexpr PageRow kEventPages[] = {
    {kTextEventTypes, QueryListPanel::kTemplateId, CreateEventTypesPanel},
    {kTextDate, QueryDatePanel::kTemplateId, CreateDatePanel},
    {kTextEndDate, QueryDatePanel::kTemplateId, CreateEndDatePanel},
    {kTextLocations, QueryListPanel::kTemplateId, CreateLocationsPanel},
    {kTextComment, QueryTextPanel::kTemplateId, CreateTextPanel},
    {kTextModified, QueryDatePanel::kTemplateId, CreateModifiedPanel},
};
constexpr PageRow kMilkingPages[] = {
    {kTextAnimals, QueryAnimalsPanel::kTemplateId, CreateAnimalsPanel},
    {kTextDate, QueryDatePanel::kTemplateId, CreateDatePanel},
    {kTextLocations, QueryListPanel::kTemplateId, CreateLocationsPanel},
    {kTextQuantity, QueryMilkQuantityPanel::kTemplateId, CreateMilkQuantityPanel},
    {kTextHow, QueryMilkHowPanel::kTemplateId, CreateMilkHowPanel},
};
constexpr PageRow kEggsByBirdPages[] = {
    {kTextAnimals, QueryAnimalsPanel::kTemplateId, CreateAnimalsPanel},
    {kTextDate, QueryDatePanel::kTemplateId, CreateDatePanel},
    {kTextLocations, QueryListPanel::kTemplateId, CreateLocationsPanel},
    {kTextQuantity, QueryEggQuantityPanel::kTemplateId, CreateEggQuantityPanel},
    {kTextSize, QueryEggSizePanel::kTemplateId, CreateEggSizePanel},
    {kTextWeight, QueryWeightPanel::kTemplateId, CreateWeightPanel},
};
constexpr PageRow kEggsByFlockPages[] = {
    {kTextSpecies, QueryListPanel::kTemplateId, CreateSpeciesPanel},
    {kTextDate, QueryDatePanel::kTemplateId, CreateDatePanel},
    {kTextLocations, QueryListPanel::kTemplateId, CreateLocationsPanel},
    {kTextQuantity, QueryEggQuantityPanel::kTemplateId, CreateEggQuantityPanel},
    {kTextSize, QueryEggSizePanel::kTemplateId, CreateEggSizePanel},
    {kTextWeight, QueryWeightPanel::kTemplateId, CreateWeightPanel},
};
constexpr PageRow kFinancialPages[] = {
    {kTextAnimals, QueryAnimalsPanel::kTemplateId, CreateAnimalsPanel},
    {kTextAccount, QueryListPanel::kTemplateId, CreateAccountPanel},
    {kTextCategory, QueryListPanel::kTemplateId, CreateCategoryPanel},
    {kTextDate, QueryDatePanel::kTemplateId, CreateDatePanel},
    {kTextMemo, QueryTextPanel::kTemplateId, CreateTextPanel},
};

// What sets one query type apart from another. A subtitle whose text is null means there is none;
// the two egg types have one because they share the title and the help file.
struct TypeInfo {
  const PageRow* pages;
  int pageCount;
  TextId title;
  TextId subtitle;
  const char16_t* placement;
  int columnSet;
  int columnSubId;
  const char16_t* helpFile;
};

// Takes the length from the array type at compile time, so adding a row to a page table needs no
// second change.
template <size_t N>
constexpr int Count(const PageRow (&)[N]) {
  return int(N);
}

// The type serves as an index that starts at 1, so the rows must stay in the order of the type
// numbers: type 3 gives kTypes[2], eggs by bird. Types 0 and 6 give null, which callers have to
// test.
const TypeInfo* QueryTypeInfo(uint16_t type) {
  static const TypeInfo kTypes[] = {
      {kEventPages, Count(kEventPages), kTextEvents, {0, nullptr}, u"QueryEvents", 1360, 0, u"::/html/AFEvent.htm"},
      {kMilkingPages, Count(kMilkingPages), kTextMilking, {0, nullptr}, u"QueryMilking", 1230, 0,
       u"::/html/AFMilking.htm"},
      {kEggsByBirdPages, Count(kEggsByBirdPages), kTextEggs, kTextByBird, u"QueryEggs", 1350, 0,
       u"::/html/AFEgg.htm"},
      {kEggsByFlockPages, Count(kEggsByFlockPages), kTextEggs, kTextByFlock, u"QueryEggs", 1350, 1,
       u"::/html/AFEgg.htm"},
      {kFinancialPages, Count(kFinancialPages), kTextFinancial, {0, nullptr}, u"QueryFinancial", 1430, 0,
       u"::/html/AFFinancial.htm"},
  };
  return type >= 1 && type <= 5 ? &kTypes[type - 1] : nullptr;
}

// The case values are matched against the titleTextNumber that createPages() stores. A page whose
// title has no case here gets no help topic.
const char16_t* HelpAnchor(int titleNumber) {
  switch (titleNumber) {
    case 10007: return u"#QueryEventTypes";
    case 10317: return u"#QueryDate";
    case 10335: return u"#QueryEndDate";
    case 10002: return u"#QueryLocations";
    case 10336: return u"#QueryComment";
    case 10003: return u"#QueryAnimals";
    case 10781: return u"#QueryQuantity";
    case 10852: return u"#QueryHow";
    case 10947: return u"#QuerySize";
    case 10785: return u"#QueryWeight";
    case 10005: return u"#QuerySpecies";
    case 10494: return u"#QueryAccount";
    case 10334: return u"#QueryCategory";
    case 11525: return u"#QueryMemo";
    default: return nullptr;
  }
}

// The kind's name: "Events", or "Eggs - by Bird".
QString KindName(const TypeInfo& info) {
  QString name = Text(info.title);
  // A subtitle is recognised by its text pointer, not by its number.
  if (info.subtitle.text) name += QStringLiteral(" - ") + Text(info.subtitle);
  return LeftWhole(name, 255);
}

bool EmailSettingsValidated() {
  // The status starts at 0, and just the value 2 counts as validated.
  int32_t status = 0;
  ReadRegistryDword(0, ProductKeyPath, &status, kDefaultsSubKey, u"SMTPStatus");
  return status == 2;
}

}  // namespace

// Climbs from the widget itself through its parents to the enclosing dialog. The page factories
// already rely on this while the dialog's constructor is running, which works because qobject_cast
// knows the object as a QueryDlg once the constructor body has begun.
QueryParams* QueryParamsOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* dialog = qobject_cast<const QueryDlg*>(w)) return &dialog->params();
  }
  return nullptr;
}

// A query type without a TypeInfo still gives a dialog, but one without pages, result columns or a
// restored placement.
QueryDlg::QueryDlg(QueryParams& params, QWidget* parent) : QDialog(parent), params_(params), layout_(new DialogLayout(this)) {
  const TypeInfo* info = QueryTypeInfo(params_.QueryType);
  QString title = ProductTitle() + QStringLiteral(" - ") + Text(kTextQuery);
  if (info) title += QStringLiteral(" (") + KindName(*info) + QStringLiteral(")");
  setWindowTitle(title.left(256));

  tabs_ = new QTabWidget(this);
  doNotFilter_ = new QCheckBox(DoNotFilterText(QString()), this);
  auto* getResultsButton = new QPushButton(Text(kTextGetResults), this);
  results_ = new RecordListView(this);
  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  edit_ = layout_->addBitmapButton(kEdit, kBitmapEdit, kBitmapEditPressed, kAnchorBottom);
  delete_ = layout_->addBitmapButton(kDelete, kBitmapDelete, kBitmapDeletePressed, kAnchorBottom);
  export_ = layout_->addBitmapButton(kExport, 356, 357, kAnchorBottom);
  email_ = layout_->addBitmapButton(kEmail, 336, 337, kAnchorBottom);
  auto* cancel = new QPushButton(Text(kTextCancel), this);
  layout_->registerControl(kTabs, tabs_, kAnchorGrowWidth);
  layout_->registerControl(kDoNotFilter, doNotFilter_, kAnchorGrowWidth);
  layout_->registerControl(kGetResults, getResultsButton, kAnchorRight);
  layout_->registerControl(kResults, results_, kAnchorGrow);
  layout_->registerControl(kCancel, cancel, kAnchorBottomRight);
  layout_->setTip(kEdit, kTextEditItemInList, kTextEdit);
  layout_->setTip(kDelete, kTextDeleteItemInList, kTextDelete);
  layout_->setTip(kExport, kTextExportTheEntireListToA, kTextExport);
  layout_->setTip(kEmail, kTextEmailTheEntireList, kTextEmail);
  // Nothing is selected or listed yet. Edit and Delete come into view with a selected row, Export
  // and Email once a query has found something.
  for (QToolButton* button : {edit_, delete_, export_, email_}) {
    button->setEnabled(false);
    button->setVisible(false);
  }

  auto* criteriaRow = new QHBoxLayout;
  criteriaRow->addWidget(doNotFilter_, 1);
  criteriaRow->addWidget(getResultsButton);
  auto* buttons = new QHBoxLayout;
  for (QWidget* button : {static_cast<QWidget*>(help), static_cast<QWidget*>(edit_), static_cast<QWidget*>(delete_),
                          static_cast<QWidget*>(export_), static_cast<QWidget*>(email_)})
    buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addWidget(tabs_);
  column->addLayout(criteriaRow);
  column->addWidget(results_, 1);
  column->addLayout(buttons);

  connect(getResultsButton, &QPushButton::clicked, this, [this] { getResults(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edit_, &QToolButton::clicked, this, [this] { editSelected(true); });
  connect(delete_, &QToolButton::clicked, this, [this] { deleteSelected(); });
  connect(export_, &QToolButton::clicked, this, [this] { exportResults(false); });
  connect(email_, &QToolButton::clicked, this, [this] { exportResults(true); });
  connect(help, &QToolButton::clicked, this, [this] {
    const QString topic = helpTopic();
    if (!topic.isEmpty()) ShowHelpTopic(topic, this);
  });
  connect(doNotFilter_, &QCheckBox::clicked, this, [this](bool checked) {
    // The page in front is told of the switch by a message, with 1 for checked and 0 for
    // unchecked.
    if (current_) PostAppMessage(current_, kMsgCriterionSwitched, checked ? 1 : 0);
  });
  // A double click passes false, so without a selected row it does nothing; the Edit button asks
  // for a selection instead.
  connect(results_, &QAbstractItemView::doubleClicked, this, [this] { editSelected(false); });

  if (info) {
    PrepareListView(results_, info->columnSet, info->columnSubId, false);
    results_->watchColumnChanges(info->columnSet);
  }
  UseQueryResultRows(results_);
  results_->records()->setTextsOnDemand(true);  // long results: texts of the rows shown
  // The comparison reads column and direction from the layout each time it runs, so a changed sort
  // order needs no new comparator.
  results_->setSorting(1, [this](const void* a, const void* b) {
    return QueryResultCompare(*static_cast<const QueryResultRow*>(a), *static_cast<const QueryResultRow*>(b),
                              layout_->sort.column, layout_->sort.direction);
  });
  connect(results_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateRowButtons(); });

  // The species have to be loaded before the pages are made, because the Animals page fills its
  // list from params_.Species while it is being built.
  const bool speciesFound = loadSpecies();
  createPages();
  if (!speciesFound) {
    // The dialog closes as soon as it has opened.
    closingAtOnce_ = true;
    // The message is posted because the dialog is not running yet. event() receives it later and
    // closes with 2, the result that Cancel gives.
    PostAppMessage(this, kMsgClose, 2);
  }
  // The default size comes first, so that a stored placement can replace it.
  resize(780, 600);
  if (info) layout_->restorePlacement(QString::fromUtf16(info->placement));
  // Set last: until then updateRowButtons() returns at once when the selection changes.
  layout_->ready = true;
}

QueryDlg::~QueryDlg() = default;

// Fills params_.Species for the milking and egg queries. The other types need no species and
// succeed with an empty list. False means that there is still no suitable species, and the
// constructor then has the dialog close.
bool QueryDlg::loadSpecies() {
  params_.Species.clear();
  int32_t mask = 0;
  const char16_t* option = nullptr;
  int optionNumber = 0;
  if (params_.QueryType == kQueryMilking) {
    mask = kSpeciesMilking;
    option = u"Milking";
    optionNumber = 10024;
  } else if (params_.QueryType == kQueryEggsByBird || params_.QueryType == kQueryEggsByFlock) {
    mask = kSpeciesEggs;
    option = u"Eggs";
    optionNumber = 10027;
  } else {
    return true;
  }
  const auto load = [&] {
    params_.Species.clear();
    SpecieRecord* species = LoadSpeciesWithOptions(params_.Db, mask);
    // The loaded array has no count; a record with key 0 ends it, and a null result gives no rows.
    for (const SpecieRecord* s = species; s && s->AFID_SPE != 0; ++s) params_.Species.push_back(*s);
    // The records have been copied by now, so the library's array can go back through the
    // library's own free function.
    if (species) fnTWACMisc_Free(species);
    // Users of the list get a bare pointer from data() and need an end record to stop at: two
    // species make a vector of three. An empty result gets none, so that empty() still tells that
    // nothing was found.
    if (!params_.Species.empty()) params_.Species.push_back(SpecieRecord{});  // the end record
    return !params_.Species.empty();
  };
  if (load()) return true;
  const QString question =
      FillPlaceholders(Text(kTextThereAreNoDefinedSpeciesWith),
                       {Text(optionNumber, option)});
  // Any answer but Yes gives up. After Yes the species list is shown and the load is tried once
  // more, without asking a second time.
  if (MessageBox(this, question, ProductTitle(), MB_YESNO | MB_ICONERROR) != IDYES) return false;
  ShowSpeciesList(this, params_.Db, 0, 0);
  return load();
}

void QueryDlg::createPages() {
  const TypeInfo* info = QueryTypeInfo(params_.QueryType);
  if (!info) return;
  for (int i = 0; i < info->pageCount && i < kMaxPages; ++i) {
    TabPageEntry& entry = table_[size_t(i)];
    const PageRow& row = info->pages[i];
    // Page numbers start at 1 and tab indexes at 0, so the page 1 shown below goes with
    // currentIndex_ 0.
    entry.pageNumber = i + 1;
    entry.titleTextNumber = row.title.number;
    const std::u16string_view title(row.title.text);
    std::copy_n(title.data(), std::min<size_t>(title.size(), 29), entry.defaultTitle);
    entry.dialogTemplate = row.dialogTemplate;
    entry.createPage = row.create;
    AddTabPage(entry, tabs_);
  }
  // The marker goes right behind the last entry, at index 5 for a type with five pages if
  // kMaxPages allows them. table_ therefore needs one entry more than kMaxPages.
  table_[size_t(std::min(info->pageCount, kMaxPages))].marker = kTabTableEnd;
  // The tab control's height follows its tallest page.
  current_ = ShowTabPage(table_.data(), tabs_, 1, reinterpret_cast<intptr_t>(this), kDoNotFilter);
  currentIndex_ = 0;
  // Connected after the pages were added, because QTabWidget reports a change of page for the
  // first tab it receives and onTabChanged() would take that for a click.
  connect(tabs_, &QTabWidget::currentChanged, this, &QueryDlg::onTabChanged);
  // The Tab key leads from the tab into the page in front.
  SubclassTabFocus(tabs_);
}

QWidget* QueryDlg::page(int n) const {
  for (const TabPageEntry& entry : table_) {
    // The entries behind the marker are unused and must not be looked at.
    if (entry.marker == kTabTableEnd) break;
    if (entry.pageNumber == n) return entry.page;
  }
  return nullptr;
}

void QueryDlg::onTabChanged(int index) {
  // Qt has already switched when this runs, so the page being left is found through currentIndex_,
  // which still holds the old index.
  QWidget* left = tabs_->widget(currentIndex_);
  if (left && left != tabs_->widget(index)) {
    // A refusal switches back with the signals blocked; otherwise the switch would call this
    // function again. current_ and currentIndex_ have not been touched yet and remain right.
    if (!PageMayLeave(left)) {
      // The page that refused stays in front.
      const QSignalBlocker blocker(tabs_);
      tabs_->setCurrentIndex(currentIndex_);
      return;
    }
    PostAppMessage(left, kMsgPageHidden);
  }
  currentIndex_ = index;
  current_ = tabs_->widget(index);
  if (current_) PostAppMessage(current_, kMsgPageShown, kDoNotFilter, reinterpret_cast<intptr_t>(this));
}

// Shows a page that has an error to report. The page in front is not asked whether it may be left,
// unlike in onTabChanged(). With the tab signals blocked that function does not run, so the
// messages and both members are handled here.
void QueryDlg::bringForward(int index) {
  QWidget* page = tabs_->widget(index);
  if (!page) return;
  if (current_ && current_ != page) SendAppMessage(current_, kMsgPageHidden);
  {
    const QSignalBlocker blocker(tabs_);
    tabs_->setCurrentIndex(index);
  }
  currentIndex_ = index;
  current_ = page;
  SendAppMessage(page, kMsgPageShown, kDoNotFilter, reinterpret_cast<intptr_t>(this));
}

// Returns 0 when a page refuses its fields, else 1, even if no row was found. The old results are
// cleared before the check, so after a refusal the list is empty and Export and Email are hidden.
int QueryDlg::getResults() {
  export_->setEnabled(false);
  export_->setVisible(false);
  email_->setEnabled(false);
  email_->setVisible(false);
  // The last run's rows go, and their memory back to the system, before the next are
  // read: the list never holds two runs' worth, and a window that runs the query again
  // and again stays at the size of one run.
  const int lastRows = results_->records()->count();
  results_->records()->clear();
  ReturnFreedPagesOf(size_t(lastRows));
  // The selection went with the rows, so Edit and Delete have to be hidden as well.
  updateRowButtons();

  QueryBlock block;
  // Counts entries that have a page, because bringForward() wants a tab index. If the second of
  // three entries had no page, the third would be entry 2 of the table but tab 1.
  int counter = 0;
  for (const TabPageEntry& entry : table_) {
    if (entry.marker == kTabTableEnd || !block.ok) break;
    if (!entry.page) continue;
    if (!PageCheck(entry.page, block)) {
      // The page comes to the front before it shows its error, so that the user sees the field
      // concerned. Later pages are not checked.
      bringForward(counter);
      PageShowError(entry.page, block);
      return 0;
    }
    ++counter;
  }
  layout_->setWaitCursor(true);
  FillQueryResults(this, params_, block.criteria, results_);
  layout_->setWaitCursor(false);
  if (results_->records()->count() > 0) {
    export_->setEnabled(true);
    export_->setVisible(true);
    // Email needs validated settings and an available composer; Export just needs rows.
    const bool email = EmailSettingsValidated() && EmailComposerAvailable();
    email_->setEnabled(email);
    email_->setVisible(email);
  }
  return 1;
}

void QueryDlg::updateRowButtons() {
  if (!layout_->ready) return;
  const bool selected = GetSelectedListItem(results_) >= 0;
  for (QToolButton* button : {edit_, delete_}) {
    button->setEnabled(selected);
    button->setVisible(selected);
  }
}

void QueryDlg::editSelected(bool fromButton) {
  const int row = GetSelectedListItem(results_);
  if (row < 0) {
    if (fromButton) ShowSelectItem(this);
    return;
  }
  EditQueryResult(this, params_, results_, row);
  // The selection may differ after editing, so the buttons are set again.
  updateRowButtons();
}

void QueryDlg::deleteSelected() {
  const int row = GetSelectedListItem(results_);
  if (row < 0) {
    ShowSelectItem(this);
    return;
  }
  DeleteQueryResult(this, params_, results_, row);
  updateRowButtons();
  // Once the last row is deleted there is nothing left to export or send. The next run of
  // getResults() decides on both buttons anew.
  if (results_->records()->count() == 0) {
    export_->setVisible(false);
    email_->setVisible(false);
  }
}

void QueryDlg::exportResults(bool email) {
  const TypeInfo* info = QueryTypeInfo(params_.QueryType);
  if (!info) return;
  // A title number can name just "Eggs", not "Eggs - by Bird". Types with a subtitle pass 0, and
  // the full name goes along as text.
  const int titleNumber = info->subtitle.text ? 0 : info->title.number;
  ExportList(this, results_, titleNumber, KindName(*info), Text(kTextQuery), email);
}

// Joins the type's help file and the anchor of the page in front, for example
// "::/html/AFMilking.htm#QueryHow". An empty result means no topic, and both callers then open
// nothing.
QString QueryDlg::helpTopic() const {
  const TypeInfo* info = QueryTypeInfo(params_.QueryType);
  if (!info) return {};
  for (const TabPageEntry& entry : table_) {
    if (entry.marker == kTabTableEnd) break;
    if (entry.page && entry.page == current_) {
      const char16_t* anchor = HelpAnchor(entry.titleTextNumber);
      if (!anchor) return {};
      return QString::fromUtf16(info->helpFile) + QString::fromUtf16(anchor);
    }
  }
  return {};
}

// All pages are asked before the first is closed, so a page that objects finds the dialog still
// whole. That page is brought forward with its message, and the dialog stays open.
void QueryDlg::reject() {
  if (closed_) return;
  QueryBlock block;
  int counter = 0;
  for (const TabPageEntry& entry : table_) {
    if (entry.marker == kTabTableEnd) break;
    if (!entry.page) continue;
    if (!PageMayCancel(entry.page, block)) {
      bringForward(counter);
      PageShowError(entry.page, block);
      return;
    }
    ++counter;
  }
  closePages(2);
}

void QueryDlg::closePages(int result) {
  if (closed_) return;
  // Set before the pages are closed, so that a further close request arriving meanwhile returns at
  // once and no page is closed twice.
  closed_ = true;
  for (TabPageEntry& entry : table_) {
    if (entry.marker == kTabTableEnd) break;
    if (entry.page) PageClose(entry.page);
  }
  // The placement is flushed while the dialog is still open; done() then ends it with the result.
  layout_->flushPlacement();
  done(result);
}

bool QueryDlg::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type()) {
    const auto* message = static_cast<const AppMessageEvent*>(event);
    if (message->number() == kMsgClose) {
      // This path does not ask the pages through PageMayCancel(), so none of them can hold the
      // dialog open. The message carries the dialog's result.
      closePages(int(message->wParam()));
      return true;
    }
  }
  // F1 does the same as the Help button. The key counts as handled even when the page in front has
  // no topic.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    const QString topic = helpTopic();
    if (!topic.isEmpty()) ShowHelpTopic(topic, this);
    return true;
  }
  return QDialog::event(event);
}

// The dialog lives on the stack for the length of this call, and the caller gets what RunModal()
// returns.
int RunQueryDialog(QWidget* owner, QueryParams& params) {
  QueryDlg dialog(params, owner);
  return RunModal(dialog);
}
