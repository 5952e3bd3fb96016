// The event editor (dialog 1354): a tab per page the event type asks for (General always,
// Characteristics, Medication, Treatment) and the list of the animals that share the
// event; and the launchers through which the rest of the program opens it for a new event
// or a stored one.
//
// OK checks every page, then writes the event row, its reminder, the rows that hang off
// it and its links to the listed animals, in one transaction: a failure leaves the farm
// as it was and the dialog open with everything entered.
#pragma once

#include "events/EventEditBlock.h"

#include "ui/editors/TabPages.h"
#include "db/records/EventRecords.h"

#include "TWACODBC.h"

#include <QDialog>

#include <array>
#include <vector>

class DialogLayout;
class QPushButton;
class QTabWidget;
class QToolButton;
class RecordListView;

class EditEventDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1354;
  enum ControlId : int { kTabs = 1307, kAnimals = 1147, kHelp = 6, kAddAnimals = 1264, kRemoveAnimal = 1054, kOk = 1, kCancel = 2 };

  EditEventDlg(EventEditParams& params, DbHandle database, QWidget* parent = nullptr);
  ~EditEventDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  QTabWidget* tabs() const { return tabs_; }
  RecordListView* animals() const { return animals_; }
  // The page of a page number (EventPageNumber), null when the type has none.
  QWidget* page(int pageNumber) const;
  // The page number of the current page.
  int currentPageNumber() const;

  void accept() override;  // OK: check, write, end with 1
  void reject() override;  // Cancel: end with 2, nothing written

 private:
  void createPages();
  void fillAnimals();
  void updateAnimalButtons();
  void onAddAnimals();
  void onRemoveAnimal();
  void onTabChanged(int index);
  void showPage(int pageNumber);
  void showPageError(int pageNumber, EventPageBlock& block);
  std::vector<QWidget*> createdPages() const;
  void closePages();
  // The save of OK after the pages' checks; 1 when everything was written.
  int save(EventPageBlock& block, int born, const std::vector<RecordId>& animals);

  EventEditParams& params_;
  DbHandle database_;
  DialogLayout* layout_;
  QTabWidget* tabs_ = nullptr;
  RecordListView* animals_ = nullptr;
  QToolButton* addAnimals_ = nullptr;
  QToolButton* removeAnimal_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::array<TabPageEntry, 5> pages_{};
  int currentTab_ = 0;
};

// ---- Launchers ----
// The main window's Add Event: the full event-type picker, then the editor for a new event
// of the animal, or of the events-clipboard entry when `clipboardEntry` is not 0. Unless
// for a clipboard entry, a saved event's link goes into `list` (a details list) as a new
// row, selected. 0 when nothing was chosen, given or saved; 1 otherwise (also after a
// refused second born or died event).
int ShowAddEventWithTypesDialog(QWidget* owner, DbHandle database, RecordListView* list, RecordId animal,
                                RecordId clipboardEntry);
// The picker restricted to one classification (Edit Animal's Birth and Death buttons),
// then the editor for a new event of the animal; after a save the link and the event are
// copied out (the caller tests the link's key).
int ShowAddEventDialog(QWidget* owner, DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event,
                       int16_t classification);
// The editor on a link and event the caller holds (Edit Animal's birth or death event);
// after OK both are copied back, or zeroed when the animal was taken off the event.
// 1 after OK, 0 after Cancel.
int ShowEditPendingEventDialog(QWidget* owner, DbHandle database, RecordId animal, EventXrefRecord* link,
                               EventRecord* event);
// The editor on a stored link (details pane, events query, events clipboard). After OK the
// link is the stored one (zeroed when the animal was taken off) and, with a list, its row
// `item` is redrawn or removed. 1 after OK, 0 after Cancel.
int ShowEditEventDialog(QWidget* owner, DbHandle database, RecordListView* list, int item, RecordId animal,
                        EventXrefRecord* link);

// Removes one event from one animal after confirmation (the details pane's and the events
// query's Delete): a born event of an animal born of a breeding result also unlinks the
// animal from it, and the event goes with its last link. The list row `item` goes only
// after the database delete succeeded. 1 when done, 0 after No or a failure.
int DeleteAnimalEvent(QWidget* owner, DbHandle database, RecordListView* list, int item, const EventXrefRecord& link);
