/*
 * Builds the event editor, moves between its tabs and maintains its animal list. The page table
 * and the type's flags decide which pages exist; the pages receive the shared edit parameters, and
 * their hooks are asked before a tab is left or the dialog is cancelled. Adding and removing
 * animals changes only the list on screen, and the stored links follow when OK saves. Tab
 * positions and page entries are numbered differently, so code here goes from one to the other
 * through the page widget.
 */
#include "events/EditEventDlg.h"

#include "events/EventCharacteristicsPage.h"
#include "events/EventGeneralPage.h"
#include "events/EventMedicationPage.h"
#include "events/EventTreatmentPage.h"

#include "animals/AnimalListRows.h"
#include "animals/SelectAnimalsDlg.h"
#include "animals/AnimalEditorFrame.h"

#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/events/EventLifeCycle.h"
#include "db/events/EventTypes.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr char16_t kEventModule[] = u"ACFMEvent";

struct PageRow {
  int32_t number;
  TextId title;
  uint16_t dialog;
  int32_t needs;  // any of these type bits; 0: always
  const char16_t* help;
};
// The order here is the order of the tabs. The four rows and the end marker fill the five entries
// of pages_, so another row needs a larger array.
constexpr PageRow kPageRows[] = {
    {kEventGeneralPage, kTextGeneral, 1359, 0, u"::/html/AFEvent.htm#General"},
    {kEventCharacteristicsPage, kTextCharacteristics, 1375, kEventWeight, u"::/html/AFEvent.htm#Characteristics"},
    {kEventMedicationPage, kTextMedication, 1360, kEventMedication, u"::/html/AFEvent.htm#Medication"},
    {kEventTreatmentPage, kTextTreatment, 1361, kEventTreatmentFields, u"::/html/AFEvent.htm#Treatment"}};

bool IsShared(const EventTypeRecord& type) { return (type.FLAGS & kEventShared) != 0; }

}  // namespace

EditEventDlg::EditEventDlg(EventEditParams& params, DbHandle database, QWidget* parent)
    : QDialog(parent), params_(params), database_(database), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EditEventDlg"));
  // The link's key, not the event's, decides between the titles for editing and for a new event;
  // fillAnimals uses the same test.
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextEvent) + QStringLiteral(" (") +
                 (params_.link.AFID_EVX != 0 ? Text(kTextEdit) : Text(kTextNew)) + u')');
  const AnimalEditorFrame frame = BuildAnimalEditorFrame(this, layout_, {});
  tabs_ = frame.tabs;
  animals_ = frame.animals;
  addAnimals_ = frame.add;
  removeAnimal_ = frame.remove;
  ok_ = frame.ok;

  // Pages and animals are filled in before the signals are connected, because adding the first tab
  // already makes it current and would call onTabChanged on a half-built dialog.
  createPages();
  fillAnimals();
  updateAnimalButtons();

  connect(tabs_, &QTabWidget::currentChanged, this, &EditEventDlg::onTabChanged);
  connect(frame.add, &QToolButton::clicked, this, &EditEventDlg::onAddAnimals);
  connect(frame.remove, &QToolButton::clicked, this, &EditEventDlg::onRemoveAnimal);
  connect(animals_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (layout_->ready) updateAnimalButtons();
  });
  connect(frame.ok, &QPushButton::clicked, this, &EditEventDlg::accept);
  connect(frame.cancel, &QPushButton::clicked, this, &EditEventDlg::reject);
  layout_->restorePlacement(QStringLiteral("EditEvtSize"), QStringLiteral("EditEvtPos"));
  layout_->ready = true;
}

EditEventDlg::~EditEventDlg() = default;

void EditEventDlg::createPages() {
  const int32_t flags = params_.eventType.FLAGS;
  size_t n = 0;
  for (const PageRow& row : kPageRows) {
    TabPageEntry& entry = pages_[n++];
    entry.pageNumber = row.number;
    entry.titleTextNumber = row.title.number;
    entry.dialogTemplate = row.dialog;
    // The entry keeps its number but has a null page and no tab. For a type that asks only for
    // medication, entry 2 of pages_ is therefore tab 1, which is why tabs are looked up by widget.
    if (row.needs != 0 && (flags & row.needs) == 0) continue;
    switch (row.number) {
      case kEventGeneralPage: entry.page = new EventGeneralPage(params_, database_, tabs_); break;
      case kEventMedicationPage: entry.page = new EventMedicationPage(params_, database_, tabs_); break;
      case kEventTreatmentPage: entry.page = new EventTreatmentPage(params_, tabs_); break;
      case kEventCharacteristicsPage: entry.page = new EventCharacteristicsPage(params_, database_, tabs_); break;
      default: continue;
    }
    ScrollWhenSqueezed(entry.page);
    tabs_->addTab(entry.page, Text(row.title));
  }
  pages_[n].marker = kTabTableEnd;
  showPage(kEventGeneralPage);
}

std::vector<QWidget*> EditEventDlg::createdPages() const {
  std::vector<QWidget*> pages;
  for (const TabPageEntry& entry : pages_)
    if (entry.marker != kTabTableEnd && entry.page) pages.push_back(entry.page);
  return pages;
}

QWidget* EditEventDlg::page(int pageNumber) const {
  for (const TabPageEntry& entry : pages_)
    if (entry.marker != kTabTableEnd && entry.pageNumber == pageNumber) return entry.page;
  return nullptr;
}

int EditEventDlg::currentPageNumber() const {
  QWidget* current = tabs_->currentWidget();
  // The null test matters when there is no current widget, since a skipped page's null would
  // otherwise match it.
  for (const TabPageEntry& entry : pages_)
    if (entry.marker != kTabTableEnd && entry.page && entry.page == current) return entry.pageNumber;
  return 0;
}

// Does nothing for a page without a tab, so callers may ask for any number. It also sets the help
// topic and currentTab_, which onTabChanged relies on to know the tab being left.
void EditEventDlg::showPage(int pageNumber) {
  QWidget* wanted = page(pageNumber);
  const int index = wanted ? tabs_->indexOf(wanted) : -1;
  if (index < 0) return;
  ShowTabPage(pages_.data(), tabs_, index + 1, 0, 0);
  currentTab_ = index;
  for (const PageRow& row : kPageRows)
    if (row.number == pageNumber) layout_->setHelpTopic(QString::fromUtf16(row.help));
}

void EditEventDlg::onTabChanged(int index) {
  if (index == currentTab_) return;
  QWidget* leaving = tabs_->widget(currentTab_);
  // The tab widget has already switched when this slot runs, so a refusal has to switch back.
  // Signals are blocked meanwhile so that the return is not announced as another change.
  if (leaving && !PageMayLeave(leaving)) {
    const QSignalBlocker blocker(tabs_);
    tabs_->setCurrentIndex(currentTab_);
    return;
  }
  const int pageNumber = [&] {
    for (const TabPageEntry& entry : pages_)
      if (entry.marker != kTabTableEnd && entry.page == tabs_->widget(index)) return int(entry.pageNumber);
    return 0;
  }();
  showPage(pageNumber);
}

void EditEventDlg::showPageError(int pageNumber, EventPageBlock& block) {
  // The page is brought to the front first so that the error appears on a visible page.
  showPage(pageNumber);
  PageShowError(page(pageNumber), block);
}

// A stored event lists the animals of all its links, and a new one starts with the animal it was
// opened for. With neither, as for a new event without an animal, the list starts empty. The keys
// are collected first and the animals read after that query has ended.
void EditEventDlg::fillAnimals() {
  std::vector<RecordId> keys;
  if (params_.link.AFID_EVX != 0) {
    const int result = ForEachStoredRow<EventXrefRecord>(database_, kTableEventXref, Conditions{Int32Condition(TableOrdinal(kTableEventXref, u"AFID_EVT"),
                                                            params_.link.AFID_EVT)}, [&](const EventXrefRecord& x) { keys.push_back(x.AFID_ANI); });
    if (!result) ReportDbError(this, database_, kEventModule, __LINE__);
  } else if (params_.animal != 0) {
    keys.push_back(params_.animal);
  }
  auto row = std::make_unique<AnimalListRow>();
  for (RecordId key : keys) {
    if (!ReadAnimalListRow(database_, key, row.get())) {
      ReportDbError(this, database_, kEventModule, __LINE__);
      continue;
    }
    row->animal.AFID_ANI = key;  // a link whose animal is gone still names it
    InsertListItem(animals_, animals_->records()->count(), *row, key == params_.animal);
  }
}

void EditEventDlg::updateAnimalButtons() {
  // Add and Remove both depend on this. A shared type always allows adding; another type does so
  // only while the list is empty, so its single animal cannot be removed or exchanged here.
  const bool canAdd = params_.eventType.AFID_ETY != 0 && (IsShared(params_.eventType) || animals_->records()->count() == 0);
  const bool selected = GetSelectedListItem(animals_) >= 0;
  addAnimals_->setEnabled(canAdd);
  addAnimals_->setVisible(canAdd);
  removeAnimal_->setEnabled(canAdd && selected);
  removeAnimal_->setVisible(canAdd && selected);
  ok_->setEnabled(params_.eventType.AFID_ETY != 0);
  ok_->setVisible(params_.eventType.AFID_ETY != 0);
}

void EditEventDlg::onAddAnimals() {
  int born = 0;
  if (!CheckDbResult(this, IsBornEventType(database_, params_.eventType.AFID_ETY, &born))) return;
  // For a born event, an opening animal that already has a breeding result stops the adding before
  // the picker opens.
  if (born) {
    RecordId breedingResult = 0;
    if (CheckDbResult(this, GetAnimalBreedingXref(database_, params_.animal, &breedingResult)) && breedingResult != 0) {
      MessageBox(this,
                 Text(kTextOneOrMoreAnimalsInThe),
                 ProductTitle(), MB_OK | MB_ICONERROR);
      return;
    }
  }
  SelectAnimalsParams select{this, animals_, born, IsShared(params_.eventType) ? 0 : 1};
  RunSelectAnimals(select, database_);
  // The picker works on the list itself, and a type that is not shared loses its Add button once
  // an animal is in it.
  updateAnimalButtons();
}

void EditEventDlg::onRemoveAnimal() {
  const int row = GetSelectedListItem(animals_);
  if (row < 0) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToRemove), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Only the list row goes now; reconcileLinks deletes the stored link on OK, so Cancel leaves it
  // in place.
  animals_->records()->removeRecordAt(row);
  updateAnimalButtons();
}

void EditEventDlg::closePages() {
  for (QWidget* page : createdPages()) PageClose(page);
}

// Qt also calls this for Escape and the window's close button, so those ask the pages too. One
// page that objects keeps the dialog open. The block is new and serves only to carry a page's
// error to showPageError.
void EditEventDlg::reject() {
  auto block = std::make_unique<EventPageBlock>();
  for (const TabPageEntry& entry : pages_) {
    if (entry.marker == kTabTableEnd) break;
    if (entry.page && !PageMayCancel(entry.page, *block)) {
      showPageError(entry.pageNumber, *block);
      return;
    }
  }
  closePages();
  // Ends with 2 where QDialog's own reject would give 0, so a caller must not take a nonzero
  // result for OK.
  done(2);
}
