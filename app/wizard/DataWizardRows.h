// What the ready-made data wizard's pages hold and what its worker works on: the rows of
// the Categories, Locations and Lists pages, a species row with the names of its dam and
// sire species, the rows a page hands the worker (a record and the user's tick), and the
// record one apply run shares.
#pragma once

#include "db/records/AnimalRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "ui/lists/ListedRow.h"
#include "TWACODBC.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A row of the Categories, Locations or Lists page. A stored row keeps of its record only
// what the page shows (its key and its column texts, a location's off-site flag as that
// column's order value) and a list entry's type. An entry offered from the data files or
// typed in (key 0) keeps the record that applying writes: it cannot be read again.
template <class Record>
struct WizardListedRow {
  ListedRow shown;
  int16_t listType = 0;            // a list entry's TYPE: its name is unique within it
  std::unique_ptr<Record> entry;   // the record to write; null for a stored row
};
using WizardCategoryRow = WizardListedRow<CategoryRecord>;
using WizardLocationRow = WizardListedRow<LocationRecord>;
using WizardListEntryRow = WizardListedRow<ListEntryRecord>;

// A species row of the wizard: the record (key 0 when not stored yet; on the page
// MODIFIED is the change mask of what the data file filled in) and the names of the
// species of its dams and sires, which applying turns into AFID_DAM and AFID_SIRE.
struct WizardSpecie {
  SpecieRecord row{};
  char16_t damSpecieName[51] = {};
  char16_t sireSpecieName[51] = {};
};

// One row of a page as the worker gets it: a record and whether it is ticked (the farm
// should hold it). Of a stored row the record holds what deleting it needs: its key, its
// NAME as the page shows it and a list entry's TYPE.
template <class Record>
struct WizardRow {
  Record record{};
  bool ticked = false;
};

using CategoryRows = std::vector<WizardRow<CategoryRecord>>;
using LocationRows = std::vector<WizardRow<LocationRecord>>;
using ListEntryRows = std::vector<WizardRow<ListEntryRecord>>;
using SpecieRows = std::vector<WizardRow<WizardSpecie>>;

// The record of one apply run. The wizard owns it until the progress dialog has ended;
// the worker writes the continue flag and the error fields, the user-interface thread
// reads the error fields when the worker asks it to show them (after it wrote them).
struct WizardApplyParams {
  QObject* progressWindow = nullptr;  // receives the status lines and the percent
  QObject* wizardWindow = nullptr;    // asked to show the page whose apply failed
  DbHandle database = 0;              // the worker's own handle on the farm
  int32_t continueFlag = 0;           // 1 while every database step succeeded
  int32_t errorControlId = 0;
  int32_t errorControlKind = 0;
  int32_t errorTitleTextId = 0;
  char16_t errorTitle[256] = {};
  int32_t errorMessageTextId = 0;
  char16_t errorMessage[256] = {};
};

// One page as the worker applies it: its number and title, and its apply routine over
// the snapshot of its rows that the page handed over.
struct WizardApplyPage {
  int pageNumber = 0;
  int titleTextId = 0;
  const char16_t* titleDefault = u"";
  std::function<void(WizardApplyParams&)> apply;
};

// The page messages of the wizard, beyond the shown (251, its wParam kShownFromTheTabs when
// the user chose the page on the tabs, which keep the focus) and hidden (252) ones.
enum WizardPageMessage : int {
  kMsgWizardPageClose = 231,     // the wizard closes
  kMsgWizardPageFocus = 250,     // focus on the page's first control once ready
  kMsgWizardApplyRoutine = 253,  // lParam: a WizardApplyPage the page fills with its routine
  kMsgWizardMayClose = 254,      // lParam: an int32 set to 1 when the wizard may close
  kMsgWizardShowError = 255,     // lParam: the WizardApplyParams whose error to show
  kMsgWizardMayLeave = 256,      // lParam: an int32 set to 1 when the page may be left
  kMsgWizardSelectAll = 258,     // tick every row
};
constexpr intptr_t kShownFromTheTabs = 1;
