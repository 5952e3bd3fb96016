/*
 * Hosts the four pages in a tab control and turns their ticks into work for a background run. The
 * constructor fills table_ from kWizardPages, and page lookup, collection and closing all walk
 * that table, so index i means the same page in both arrays. OK takes one apply routine from each
 * created page by message, then runs them on the worker behind the progress dialog. The run's
 * parameters live on the stack of accept(); running_ points to them only for that time, so that a
 * failing page can read the error. Both OK and Cancel close the pages before done().
 */
#include "wizard/DataWizardDlg.h"

#include "core/AppMessage.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/Help.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/ProgressDlg.h"
#include "ui/RunModal.h"
#include "wizard/DataWizardApply.h"
#include "wizard/DataWizardPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The pages find the farm's handle on the wizard they belong to.
constexpr char kDatabaseProperty[] = "wizardDatabase";

// The window of a page's parent is the wizard. Without a parent, or on a window that lacks the
// property, the handle comes out as 0.
DbHandle DatabaseOf(QWidget* parent) {
  return parent ? DbHandle(parent->window()->property(kDatabaseProperty).toInt()) : 0;
}

// A factory receives nothing but the parent, so the kind is bound at compile time: each kind gets
// a function of its own.
template <WizardPageKind kind>
QWidget* CreatePage(QWidget* parent) {
  return new WizardPage(kind, DatabaseOf(parent), parent);
}

struct PageRow {
  TextId title;
  TabPageFactory create;
};

// The order here is also the apply order and gives the page numbers, index + 1: Categories is 1,
// Species 4. table_ has 5 entries, these four and the end marker, so a further page needs a larger
// table.
constexpr PageRow kWizardPages[] = {
    {kTextCategories, CreatePage<WizardPageKind::Categories>},
    {kTextLocations, CreatePage<WizardPageKind::Locations>},
    {kTextLists, CreatePage<WizardPageKind::Lists>},
    {kTextSpecies, CreatePage<WizardPageKind::Species>},
};

}  // namespace

PredefinedDataWizardDlg::PredefinedDataWizardDlg(DbHandle database, const QString& databasePath, QWidget* parent)
    : QDialog(parent), layout_(new DialogLayout(this)), database_(database), databasePath_(databasePath) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") +
                 Text(kTextWizardToAddPredefinedDataTo));
  // Must be set before the first page is created: DatabaseOf reads it while a page is being built,
  // and the page fills its list at once.
  setProperty(kDatabaseProperty, int(database));
  tabs_ = new QTabWidget(this);
  layout_->registerControl(kTabs, tabs_, kAnchorGrow);

  for (size_t i = 0; i < std::size(kWizardPages); ++i) {
    TabPageEntry& entry = table_[i];
    entry.pageNumber = int32_t(i + 1);
    entry.titleTextNumber = kWizardPages[i].title.number;
    // The + 1 takes the terminator along: a title of 10 characters copies 11 units.
    std::copy_n(kWizardPages[i].title.text, std::char_traits<char16_t>::length(kWizardPages[i].title.text) + 1,
                entry.defaultTitle);
    entry.dialogTemplate = 1368;
    entry.createPage = kWizardPages[i].create;
    AddTabPage(entry, tabs_);
  }
  // The loops over table_ stop at this marker.
  table_[std::size(kWizardPages)].marker = kTabTableEnd;

  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  auto* selectAll = new QPushButton(Text(kTextSelectAll), this);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  buttons->insertWidget(0, help);
  buttons->insertWidget(1, selectAll);
  endingButtons_ = {help, selectAll, ok, cancel};
  layout_->registerControl(kSelectAll, selectAll, kAnchorBottom);
  auto* column = new QVBoxLayout(this);
  column->addWidget(tabs_, 1);
  column->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(selectAll, &QPushButton::clicked, this, [this] {
    if (WizardPage* page = currentPage()) SendAppMessage(page, kMsgWizardSelectAll);
  });
  layout_->onMessage(kMsgWizardShowError, [this](intptr_t pageNumber, intptr_t) { showApplyError(int(pageNumber)); });

  ShowTabPage(table_, tabs_, 1, 0, 0);
  layout_->setHelpTopic(page(1)->helpTopic(), kHelp);
  // Connected only after the first page is shown, so that the initial selection does not run
  // onTabChanged; currentIndex_ already starts at 0, the tab of page 1.
  connect(tabs_, &QTabWidget::currentChanged, this, &PredefinedDataWizardDlg::onTabChanged);
  resize(760, 480);
  layout_->restorePlacement(QStringLiteral("Wizard"));
  layout_->ready = true;
}

// Null for a number that is not in the table, and also for a page that has not been created.
WizardPage* PredefinedDataWizardDlg::page(int pageNumber) const {
  for (const TabPageEntry& entry : table_) {
    if (entry.marker == kTabTableEnd) break;
    if (entry.pageNumber == pageNumber) return static_cast<WizardPage*>(entry.page);
  }
  return nullptr;
}

WizardPage* PredefinedDataWizardDlg::currentPage() const { return static_cast<WizardPage*>(tabs_->currentWidget()); }

void PredefinedDataWizardDlg::onTabChanged(int index) {
  // The page being left is asked first; the pages always let the user go.
  if (QWidget* left = tabs_->widget(currentIndex_); left && left != tabs_->widget(index)) {
    int32_t mayLeave = 0;
    SendAppMessage(left, kMsgWizardMayLeave, 0, reinterpret_cast<intptr_t>(&mayLeave));
    PostAppMessage(left, kMsgPageHidden);
  }
  // The signal brings only the new index, so the current one is kept here to find the page being
  // left next time.
  currentIndex_ = index;
  if (WizardPage* shown = currentPage()) {
    PostAppMessage(shown, kMsgPageShown, tabs_->tabBar()->hasFocus() ? kShownFromTheTabs : 0);
    layout_->setHelpTopic(shown->helpTopic(), kHelp);
  }
}

std::vector<WizardApplyPage> PredefinedDataWizardDlg::collectApplyPages() {
  std::vector<WizardApplyPage> pages;
  for (size_t i = 0; i < std::size(kWizardPages); ++i) {
    // A page that was never created has no ticks to apply and is left out.
    if (!table_[i].page) continue;
    WizardApplyPage page{table_[i].pageNumber, kWizardPages[i].title.number, kWizardPages[i].title.text, {}};
    // The page writes its routine straight into this local through the pointer, so the message has
    // to be handled before the call returns; it cannot be posted.
    SendAppMessage(table_[i].page, kMsgWizardApplyRoutine, 0, reinterpret_cast<intptr_t>(&page));
    pages.push_back(std::move(page));
  }
  return pages;
}

void PredefinedDataWizardDlg::accept() {
  if (closing_) return;
  // Shared with reject(): while the progress dialog runs, a second OK or an Escape returns at once
  // and cannot close the wizard under the worker.
  closing_ = true;
  for (QWidget* button : endingButtons_) button->setEnabled(false);
  WizardApplyParams params;
  params.wizardWindow = this;
  params.continueFlag = 1;
  // Collected before the worker starts, while the lists may still be read; the routines carry
  // copies of the rows.
  std::vector<WizardApplyPage> pages = collectApplyPages();
  // The worker's own handle opens the file the farm's handle has open, never another put
  // at its name since the farm was opened; where that file is not known, none (no file
  // has inode 0).
  DbFileIdentity farmFile;
  if (fnODBCGetDatabaseFile(database_, &farmFile) != 1) farmFile = DbFileIdentity{};
  // Lets showApplyError pass the error fields to the failing page. It is cleared after the run
  // because params ends with this function; a request that comes later is ignored.
  running_ = &params;
  RunProgressDialog(this, ProductTitle(), QString(), true, false, [&](QObject* window) {
    params.progressWindow = window;
    ApplyWizardThread(params, pages, databasePath_, farmFile);
  });
  running_ = nullptr;
  closePages();
  done(1);
}

void PredefinedDataWizardDlg::reject() {
  if (closing_) return;
  closing_ = true;
  for (const TabPageEntry& entry : table_) {
    if (entry.marker == kTabTableEnd) break;
    int32_t mayClose = 1;
    if (entry.page) SendAppMessage(entry.page, kMsgWizardMayClose, 0, reinterpret_cast<intptr_t>(&mayClose));
  }
  closePages();
  done(2);
}

// The failing page is brought to the front first, so that its error appears over the page it
// concerns. Without a run in progress there are no error fields to show.
void PredefinedDataWizardDlg::showApplyError(int pageNumber) {
  WizardPage* failed = page(pageNumber);
  if (!failed || !running_) return;
  tabs_->setCurrentWidget(failed);
  SendAppMessage(failed, kMsgWizardShowError, 0, reinterpret_cast<intptr_t>(running_));
}

void PredefinedDataWizardDlg::closePages() {
  for (const TabPageEntry& entry : table_) {
    if (entry.marker == kTabTableEnd) break;
    if (entry.page) SendAppMessage(entry.page, kMsgWizardPageClose);
  }
  layout_->flushPlacement();
}

int RunPredefinedDataWizard(QWidget* window, DbHandle database, const QString& databasePath) {
  PredefinedDataWizardDlg wizard(database, databasePath, window);
  return RunModal(wizard);
}
