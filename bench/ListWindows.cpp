// The Financial, Medical Inventory, Contacts and Medications list windows and the short
// reference lists (species, breeds, locations, categories, event types, units) on farms
// of 1,000, 10,000 and 100,000 records made through the program's own row writers, and
// an animal's multimedia list of 10, 100 and 1,000 items: from the command that opens the
// window until its list is filled, sorted and has painted its first page, then a sort by
// another column (clicked as the user does) until it has painted again. Each run is a
// process of its own, so the figures include nothing an earlier run left, and its peak
// resident size is the window's whole cost. Growth per 10x is read across the sizes.
//
// The financial records are the farm's, spread over 10 accounts, 10 categories and 2
// currencies, each with a payee and a short memo; the inventory items name one of 50
// medications and one of 20 suppliers, with purchase and expiry dates and a lot. The
// contacts have a name, an address, a telephone number, an e-mail address, a short note
// and a contact person; the medications a brand and a generic name, a manufacturer and
// a dosage. The reference records have a name and a description (breeds spread over 10
// species, event types over the classifications, units a name); each media item has a
// date, a comment, an original file and some 1,000 characters of picture metadata.
//
// The ready-made data wizard is measured on the locations farm: from the command until its
// Locations page has painted (its four pages are filled when it opens; no data files
// offer anything), then a click on the page's off-site column. Its busy sign is read as
// each page holds its list back for the fill and lets it go after the first sort: the
// share of those moments the wait cursor was up ("busy", 1 when it always was).
#include "events/EventTypeLists.h"
#include "events/MedInventoryList.h"
#include "events/Medications.h"
#include "finance/FinancialLists.h"
#include "media/MediaListDlg.h"
#include "reference/Categories.h"
#include "reference/ContactsManager.h"
#include "reference/LocationsList.h"
#include "reference/LookupLists.h"
#include "reference/SpeciesLists.h"
#include "wizard/DataWizardDlg.h"
#include "wizard/DataWizardPage.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/DbTransaction.h"
#include "db/finance/FinanceRows.h"
#include "db/media/MediaPrimary.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/RunModal.h"
#include "ui/combos/LocationCombo.h"

#include "BenchFarm.h"
#include "ChildPeak.h"
#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

enum ListWindow : int {
  kFinancialWindow = 0,
  kInventoryWindow = 1,
  kContactsWindow = 2,
  kMedicationsWindow = 3,
  kSpeciesWindow = 4,
  kBreedsWindow = 5,
  kLocationsWindow = 6,
  kCategoriesWindow = 7,
  kEventTypesWindow = 8,
  kUnitsWindow = 9,
  kMediaWindow = 10,
  kWizardWindow = 11,
};

// The column each window's second sort clicks: the payee; the lot; the city; the
// generic name; the descriptions; an event type's classification; a unit's name (again,
// descending); a media item's comment; a wizard location's off-site flag.
constexpr int kSortColumn[] = {6, 5, 3, 1, 1, 1, 2, 1, 2, 0, 4, 1};

// The animal whose media items the media window lists.
constexpr RecordId kMediaOwner = 1;

QString DatedText(int i) {
  return QStringLiteral("a") + QDate(2015, 1, 1).addDays(i % 3650).toString(QStringLiteral("yyyyMMdd"));
}

bool WriteFinanceFarm(DbHandle db, int records) {
  bool ok = true;
  RecordId currencies[2] = {};
  for (int c = 0; c < 2 && ok; ++c) {
    CurrencyRecord currency{};
    CopyToField(currency.CODE, c == 0 ? u"USD" : u"EUR");
    CopyToField(currency.SYMBOL, c == 0 ? u"$" : u"E");
    ok = StoreNewBenchRow(db, kTableCurrency, currency, &WriteCurrency);
    currencies[c] = currency.AFID_CUR;
  }
  RecordId accounts[10] = {}, categories[10] = {};
  auto account = std::make_unique<FinAccountRecord>();
  for (int a = 0; a < 10 && ok; ++a) {
    *account = FinAccountRecord{};
    CopyToBuffer(QStringLiteral("Account %1").arg(a), account->NAME, 256);
    account->AFID_CUR = currencies[a % 2];
    ok = StoreNewBenchRow(db, kTableFinAccounts, *account, &WriteFinAccount);
    accounts[a] = account->AFID_FNA;
    FinCategoryRecord category{};
    CopyToBuffer(QStringLiteral("Category %1").arg(a), category.NAME, 256);
    category.TYPE = int16_t(a % 2);
    ok = ok && StoreNewBenchRow(db, kTableFinCategories, category, &WriteFinCategory);
    categories[a] = category.AFID_FNC;
  }
  auto record = std::make_unique<FinTransactionRecord>();
  for (int i = 0; i < records && ok; ++i) {
    *record = FinTransactionRecord{};
    record->TARGET = kFinancialTargetFarm;
    record->AFID_FNA = accounts[i % 10];
    record->AFID_FNC = categories[(i / 10) % 10];
    record->AFID_CUR = currencies[i % 2];
    record->TYPE = int16_t(i % 2);
    record->AMOUNT = 100 + (i * 7919) % 100000;
    CopyToBuffer(QString::number(i % 100000), record->NUMBER, 11);
    CopyToBuffer(DatedText(i), record->DATE, 256);
    CopyToBuffer(QStringLiteral("Payee %1").arg((i * 31) % 997), record->PAYEE, 256);
    CopyToBuffer(QStringLiteral("Feed and bedding, delivery %1").arg(i), record->MEMO, 65537);
    ok = StoreNewBenchRow(db, kTableFinancial, *record, &WriteFinTransaction);
  }
  return ok;
}

bool WriteInventoryFarm(DbHandle db, int items) {
  bool ok = true;
  RecordId medications[50] = {}, suppliers[20] = {};
  auto medication = std::make_unique<MedicationRecord>();
  for (int m = 0; m < 50 && ok; ++m) {
    *medication = MedicationRecord{};
    CopyToBuffer(QStringLiteral("Medication %1").arg(m), medication->NAME, 51);
    ok = StoreNewBenchRow(db, kTableMedications, *medication, &WriteMedication);
    medications[m] = medication->AFID_MED;
  }
  auto contact = std::make_unique<ContactRecord>();
  for (int s = 0; s < 20 && ok; ++s) {
    *contact = ContactRecord{};
    CopyToBuffer(QStringLiteral("Supplier %1").arg(s), contact->NAME, 256);
    ok = StoreNewBenchRow(db, kTableContacts, *contact, &WriteContact);
    suppliers[s] = contact->AFID_CON;
  }
  MedInventoryRecord item{};
  for (int i = 0; i < items && ok; ++i) {
    item = MedInventoryRecord{};
    item.AFID_MEDNAME = medications[i % 50];
    item.AFID_SM = suppliers[i % 20];
    CopyToBuffer(DatedText(i), item.DATE, 256);
    CopyToBuffer(DatedText(i + 730), item.DATE2, 256);
    CopyToBuffer(QStringLiteral("L%1").arg((i * 7919) % 100000), item.LOT, 21);
    CopyToBuffer(QString::number(10 + i % 90), item.QUANTITY, 11);
    CopyToBuffer(QStringLiteral("12.50"), item.COST, 11);
    ok = StoreNewBenchRow(db, kTableMedicalInventory, item, &WriteMedInventory);
  }
  return ok;
}

bool WriteContactsFarm(DbHandle db, int contacts) {
  bool ok = true;
  auto contact = std::make_unique<ContactRecord>();
  for (int i = 0; i < contacts && ok; ++i) {
    *contact = ContactRecord{};
    contact->TYPE = int16_t(1 << (i % 6));
    CopyToBuffer(QStringLiteral("Contact %1").arg(i), contact->NAME, 256);
    CopyToBuffer(QStringLiteral("%1 Mill Lane").arg(i % 500), contact->ADDRESS1, 256);
    CopyToBuffer(QStringLiteral("Town %1").arg((i * 31) % 997), contact->CITY, 256);
    CopyToBuffer(QStringLiteral("555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')), contact->PHONE, 256);
    CopyToBuffer(QStringLiteral("contact%1@example.org").arg(i), contact->EMAIL, 256);
    CopyToBuffer(QStringLiteral("Calls before noon; delivery %1").arg(i), contact->CONNOTE, 8193);
    CopyToBuffer(QStringLiteral("Person %1").arg(i), contact->C1NAME, 256);
    ok = StoreNewBenchRow(db, kTableContacts, *contact, &WriteContact);
  }
  return ok;
}

bool WriteMedicationsFarm(DbHandle db, int medications) {
  bool ok = true;
  auto medication = std::make_unique<MedicationRecord>();
  for (int i = 0; i < medications && ok; ++i) {
    *medication = MedicationRecord{};
    CopyToBuffer(QStringLiteral("Medication %1").arg(i), medication->NAME, 51);
    CopyToBuffer(QStringLiteral("Generic %1").arg((i * 7919) % 100000), medication->GENERIC, 256);
    CopyToBuffer(QStringLiteral("Maker %1").arg(i % 40), medication->MANUFACTURER, 256);
    CopyToBuffer(QStringLiteral("%1 ml per 50 kg").arg(1 + i % 20), medication->DOSAGES, 256);
    ok = StoreNewBenchRow(db, kTableMedications, *medication, &WriteMedication);
  }
  return ok;
}

QString Described(int i) { return QStringLiteral("Kept for the north pasture, group %1").arg((i * 7919) % 100000); }

bool WriteSpeciesFarm(DbHandle db, int species) {
  bool ok = true;
  auto specie = std::make_unique<SpecieRecord>();
  for (int i = 0; i < species && ok; ++i) {
    *specie = SpecieRecord{};
    CopyToBuffer(QStringLiteral("Species %1").arg(i), specie->NAME, 51);
    CopyToBuffer(Described(i), specie->DESCRIPTION, 256);
    CopyToField(specie->DAM_LABEL, u"Dam");
    CopyToField(specie->SIRE_LABEL, u"Sire");
    specie->GESTATION = 280283290;
    specie->HEAT = 18021024;
    ok = StoreNewBenchRow(db, kTableSpecies, *specie, &WriteSpecie);
  }
  return ok;
}

bool WriteBreedsFarm(DbHandle db, int breeds) {
  bool ok = WriteSpeciesFarm(db, 10);
  auto breed = std::make_unique<BreedRecord>();
  for (int i = 0; i < breeds && ok; ++i) {
    *breed = BreedRecord{};
    breed->AFID_SPE = 1 + i % 10;
    CopyToBuffer(QStringLiteral("Breed %1").arg(i), breed->NAME, 51);
    CopyToBuffer(Described(i), breed->DESCRIPTION, 256);
    ok = StoreNewBenchRow(db, kTableBreeds, *breed, &WriteBreed);
  }
  return ok;
}

bool WriteReferenceFarm(DbHandle db, int window, int records) {
  bool ok = true;
  for (int i = 0; i < records && ok; ++i) {
    const QString name = QStringLiteral("Item %1").arg(i);
    switch (window) {
      case kLocationsWindow: {
        LocationRecord location{};
        CopyToBuffer(name, location.NAME, 51);
        CopyToBuffer(Described(i), location.DESCRIPTION, 258);
        location.FLAGS = i % 3 == 0 ? kOffSiteLocation : 0;
        ok = StoreNewBenchRow(db, kTableLocations, location, &WriteLocation);
        break;
      }
      case kCategoriesWindow: {
        CategoryRecord category{};
        CopyToBuffer(name, category.NAME, 51);
        CopyToBuffer(Described(i), category.DESCRIPTION, 256);
        ok = StoreNewBenchRow(db, kTableCategories, category, &WriteCategory);
        break;
      }
      case kEventTypesWindow: {
        EventTypeRecord type{};
        CopyToBuffer(name, type.NAME, 51);
        type.TYPE = int16_t(1 + i % 10);
        ok = StoreNewBenchRow(db, kTableEventTypes, type, &WriteEventType);
        break;
      }
      default: {
        ListEntryRecord unit{};
        CopyToBuffer(QStringLiteral("Unit %1").arg(i), unit.NAME, 26);
        unit.TYPE = kListUnits;
        ok = StoreNewBenchRow(db, kTableLists, unit, &WriteListEntry);
        break;
      }
    }
  }
  return ok;
}

bool WriteMediaFarm(DbHandle db, int items) {
  bool ok = true;
  QString metadata = QStringLiteral("<metadata>");
  for (int tag = 0; metadata.size() < 1000; ++tag)
    metadata += QStringLiteral("<tag name=\"Field %1\">Value %1</tag>").arg(tag);
  metadata += QStringLiteral("</metadata>");
  auto item = std::make_unique<MediaObjectRecord>();
  for (int i = 0; i < items && ok; ++i) {
    *item = MediaObjectRecord{};
    item->AFID_XXX = kMediaOwner;
    item->TARGET = kMediaOwnerAnimal;
    item->FLAGS = i == 0 ? kMediaPrimaryFlag : 0;
    CopyToBuffer(DatedText(i), item->DATE, 256);
    CopyToBuffer(QStringLiteral("Taken at the spring weighing, %1").arg(i), item->COMMENT, 256);
    CopyToBuffer(QStringLiteral("/home/farm/pictures/weighing%1.jpg").arg(i), item->ORIGINAL, 261);
    CopyToBuffer(metadata, item->METADATA, 65537);
    ok = StoreNewBenchRow(db, kTableObjects, *item, &WriteMediaObject);
  }
  return ok;
}

// The farm of `window`'s records at `size`, made once per program; its path, empty when
// it could not be made.
QString BenchFarmPath(int window, int size) {
  if (window == kWizardWindow) window = kLocationsWindow;
  static std::map<std::pair<int, int>, QString> farms;
  auto [farm, added] = farms.try_emplace({window, size});
  if (!added) return farm->second;
  const QString path = QDir::homePath() + QStringLiteral("/ListBench%1_%2.db").arg(window).arg(size);
  const DbHandle db = NewBenchFarm(path);
  if (!db) return {};
  bool ok = true;
  {
    DbTransaction transaction(db);
    switch (window) {
      case kFinancialWindow: ok = WriteFinanceFarm(db, size); break;
      case kInventoryWindow: ok = WriteInventoryFarm(db, size); break;
      case kContactsWindow: ok = WriteContactsFarm(db, size); break;
      case kMedicationsWindow: ok = WriteMedicationsFarm(db, size); break;
      case kSpeciesWindow: ok = WriteSpeciesFarm(db, size); break;
      case kBreedsWindow: ok = WriteBreedsFarm(db, size); break;
      case kMediaWindow: ok = WriteMediaFarm(db, size); break;
      default: ok = WriteReferenceFarm(db, window, size); break;
    }
    for (int table : {kTableCurrency, kTableFinAccounts, kTableFinCategories, kTableFinancial, kTableMedications,
                      kTableContacts, kTableMedicalInventory, kTableSpecies, kTableBreeds, kTableLocations,
                      kTableCategories, kTableEventTypes, kTableLists, kTableObjects})
      NewRecordId(db, table, 1);
    ok = ok && transaction.Commit() == 1;
  }
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  if (ok) farm->second = path;
  return farm->second;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child's run: opens the window on the farm at `path` as its command does, waits
// until the list is filled and painted, clicks the sort column, and prints the rows, the
// two times and its peak.
// Whether the wait cursor is up each time a wizard page's list is held back or let go.
struct WizardFillWatch : QObject {
  int moments = 0;
  int busy = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && qobject_cast<RecordListView*>(watched) &&
        qobject_cast<WizardPage*>(watched->parent())) {
      ++moments;
      if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor) ++busy;
    }
    return false;
  }
};

int ListWindowChild(int window, const char* path) {
  DbHandle db = 0;
  const std::u16string file = QString::fromLocal8Bit(path).toStdU16String();
  if (fnODBCGetHandle(&db, 0) != 1 || fnODBCOpenDatabase(db, kDatabaseSqlite, file.c_str(), 0, u"bench", __LINE__) != 1)
    return 2;
  int rows = -1;
  double openSeconds = -1, sortSeconds = -1;
  const auto start = std::chrono::steady_clock::now();
  SetRunModalHook([&](QDialog& dialog) {
    if (auto* wizard = qobject_cast<PredefinedDataWizardDlg*>(&dialog)) {
      WizardPage* locations = wizard->page(2);
      wizard->show();
      wizard->findChild<QTabWidget*>()->setCurrentIndex(1);  // as the user clicks the tab
      locations->list()->viewport()->repaint();
      openSeconds = SecondsSince(start);
      rows = locations->list()->records()->count();
      const auto sortStart = std::chrono::steady_clock::now();
      Q_EMIT locations->list()->header()->sectionClicked(kSortColumn[window]);
      locations->list()->viewport()->repaint();
      sortSeconds = SecondsSince(sortStart);
      dialog.done(0);
      return;
    }
    if (auto* media = qobject_cast<MultimediaListDlg*>(&dialog)) {
      while (!media->dialogLayout()->ready) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      RecordListView* items = media->itemList();
      items->viewport()->repaint();
      openSeconds = SecondsSince(start);
      rows = items->records()->count();
      const auto sortStart = std::chrono::steady_clock::now();
      Q_EMIT items->header()->sectionClicked(kSortColumn[window]);  // as the user clicks it
      items->viewport()->repaint();
      sortSeconds = SecondsSince(sortStart);
      dialog.done(0);
      return;
    }
    auto* lists = qobject_cast<ListManagerDlg*>(&dialog);
    if (!lists) return;
    while (!lists->dialogLayout()->ready) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    lists->list()->viewport()->repaint();
    openSeconds = SecondsSince(start);
    rows = lists->list()->records()->count();
    const auto sortStart = std::chrono::steady_clock::now();
    const ListDialogParams& params = lists->params();
    SortListByColumn(lists->dialogLayout(), lists->list(), kSortColumn[window], params.sortSlot,
                     [&](const void* a, const void* b) { return params.compare(a, b, lists); });
    lists->list()->viewport()->repaint();
    sortSeconds = SecondsSince(sortStart);
    dialog.done(0);
  });
  switch (window) {
    case kFinancialWindow: ShowFinancialList(nullptr, db, 0, kFinancialTargetFarm, kTextGeneralFinancial); break;
    case kInventoryWindow: ShowMedInventoryList(nullptr, db, 0, kMedInventoryAll, 0); break;
    case kContactsWindow: ShowContactsList(nullptr, db, 0, 0, kTextContacts, 0); break;
    case kMedicationsWindow: ShowMedicationsList(nullptr, db, 0, 0); break;
    case kSpeciesWindow: ShowSpeciesList(nullptr, db, 0, 0); break;
    case kBreedsWindow: ShowBreedsList(nullptr, db, 0, 0, 0); break;
    case kLocationsWindow: ShowLocationsList(nullptr, db); break;
    case kCategoriesWindow: ShowCategoriesList(nullptr, db); break;
    case kEventTypesWindow: ShowEventTypesList(nullptr, db); break;
    case kUnitsWindow: ShowListEntries(nullptr, db, kListUnits); break;
    case kWizardWindow: {
      WizardFillWatch watch;
      qApp->installEventFilter(&watch);
      RunPredefinedDataWizard(nullptr, db, QString::fromLocal8Bit(path));
      qApp->removeEventFilter(&watch);
      std::printf("busy %.2f\n", watch.moments > 0 ? double(watch.busy) / watch.moments : -1.0);
      break;
    }
    default: RunMultimediaList(nullptr, MediaOwner{db, QStringLiteral("Bench"), kMediaOwner, kMediaOwnerAnimal}); break;
  }
  SetRunModalHook({});
  std::printf("rows %d\nopen %.4f\nsort %.4f\n", rows, openSeconds, sortSeconds);
  ReportOwnPeak("peak");
  return rows > 0 ? 0 : 3;
}

void RunListWindow(benchmark::State& state, int window) {
  const int size = int(state.range(0));
  const QString path = BenchFarmPath(window, size);
  if (path.isEmpty()) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  ChildRun run;
  for (auto _ : state) {
    run = RunSelfAsChild({"--list-window-child", std::to_string(window), path.toStdString()});
    state.SetIterationTime(std::max(0.0, ReportedValue(run.output, "open")));
  }
  if (!run.ok) {
    state.SkipWithError(("the child run failed: " + run.output).c_str());
    return;
  }
  state.counters["rows"] = ReportedValue(run.output, "rows");
  state.counters["open_s"] = ReportedValue(run.output, "open");
  state.counters["sort_s"] = ReportedValue(run.output, "sort");
  if (window == kWizardWindow) state.counters["busy"] = ReportedValue(run.output, "busy");
  state.counters["peak_MB"] = run.peakMb;
  // Against the farm a tenth the size: the growth of each figure, and what each further
  // row costs in memory.
  static std::map<std::pair<int, int>, ChildRun> runs;
  runs[{window, size}] = run;
  const auto smaller = runs.find({window, size / 10});
  if (smaller == runs.end()) return;
  for (const char* figure : {"open", "sort"}) {
    const double before = ReportedValue(smaller->second.output, figure);
    state.counters[std::string(figure) + "_growth"] = before > 0 ? ReportedValue(run.output, figure) / before : -1;
  }
  const double addedRows = ReportedValue(run.output, "rows") - ReportedValue(smaller->second.output, "rows");
  if (addedRows > 0) state.counters["row_kB"] = (run.peakMb - smaller->second.peakMb) * 1024.0 / addedRows;
}

void BM_FinancialListWindow(benchmark::State& state) { RunListWindow(state, kFinancialWindow); }
void BM_MedInventoryListWindow(benchmark::State& state) { RunListWindow(state, kInventoryWindow); }
void BM_ContactsListWindow(benchmark::State& state) { RunListWindow(state, kContactsWindow); }
void BM_MedicationsListWindow(benchmark::State& state) { RunListWindow(state, kMedicationsWindow); }
void BM_SpeciesListWindow(benchmark::State& state) { RunListWindow(state, kSpeciesWindow); }
void BM_BreedsListWindow(benchmark::State& state) { RunListWindow(state, kBreedsWindow); }
void BM_LocationsListWindow(benchmark::State& state) { RunListWindow(state, kLocationsWindow); }
void BM_CategoriesListWindow(benchmark::State& state) { RunListWindow(state, kCategoriesWindow); }
void BM_EventTypesListWindow(benchmark::State& state) { RunListWindow(state, kEventTypesWindow); }
void BM_UnitsListWindow(benchmark::State& state) { RunListWindow(state, kUnitsWindow); }
void BM_MediaListWindow(benchmark::State& state) { RunListWindow(state, kMediaWindow); }
void BM_WizardLocationsPage(benchmark::State& state) { RunListWindow(state, kWizardWindow); }

BENCHMARK(BM_FinancialListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MedInventoryListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContactsListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MedicationsListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SpeciesListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BreedsListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocationsListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CategoriesListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EventTypesListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnitsListWindow)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MediaListWindow)
    ->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WizardLocationsPage)
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--list-window-child") == 0) {
    QApplication app(argc, argv);
    return ListWindowChild(std::atoi(argv[2]), argv[3]);
  }
  return RunQtBenchmarks(argc, argv);
}
