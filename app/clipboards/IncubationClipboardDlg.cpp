#include "clipboards/IncubationClipboardDlg.h"

#include "animals/AnimalListRows.h"

#include "core/dates/DateArithmetic.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/breeding/Incubations.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"
#include "db/reference/SpeciesRules.h"

#include <memory>

namespace {

constexpr const char16_t* kIncubationClipboardModule = u"ACFMIncubation";
enum Column : int { kId, kHen, kCock, kLayDate, kLocation, kStatus, kComment, kStartDate, kEndDate };
enum : int16_t { kStasis = 0, kUnconfirmed = 1, kFertile = 2, kHatched = 3, kDiscarded = 4 };

QString StatusText(int16_t status) {
  switch (status) {
    case kStasis: return Text(kTextStasis);
    case kUnconfirmed: return Text(kTextUnconfirmed);
    case kFertile: return Text(kTextFertile);
    case kHatched: return Text(kTextHatched);
    case kDiscarded: return Text(kTextDiscarded);
    default: return {};
  }
}

template <class Record>
std::unique_ptr<Record> Read(DbHandle database, RecordId key, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  auto record = std::make_unique<Record>();
  // A list cell shows nothing for a row it cannot read (the reader logged it).
  if (key != 0 && !ReadRecordInto(database, key, *record, read)) ClearRecord(*record);
  return record;
}

QString AnimalName(DbHandle database, RecordId key) {
  return key == 0 ? QString() : TrimmedText(u'B', QString::fromUtf16(Read(database, key, ReadAnimal)->NAME));
}

// The end date a row shows, or its estimate; empty for neither.
QString EndOrEstimate(DbHandle database, const IncubationClipboardRow& row, int fullRange, bool* estimated) {
  *estimated = false;
  if (row.incubation.ENDDATE[0] != 0) return QString::fromUtf16(row.incubation.ENDDATE);
  const QString estimate = IncubationListEstimate(database, row.incubation, row.lastMethodDate, fullRange);
  *estimated = !estimate.isEmpty();
  return estimate;
}

}  // namespace

QString IncubationListEstimate(DbHandle database, const IncubationRecord& incubation, const char16_t* lastMethodDate,
                               int fullRange) {
  if (incubation.ENDDATE[0] != 0) return {};
  const char16_t* base = lastMethodDate && lastMethodDate[0] != 0 ? lastMethodDate : incubation.DATE;
  if (base[0] == 0) return {};
  int32_t triple = 0;
  if (incubation.AFID_HEN != 0) {
    const auto hen = Read(database, incubation.AFID_HEN, ReadAnimal);
    triple = hen->GESTATION;
    if (triple == 0 && hen->AFID_BRE != 0) triple = Read(database, hen->AFID_BRE, ReadBreed)->GESTATION;
    if (triple == 0 && hen->AFID_SPE != 0) triple = Read(database, hen->AFID_SPE, ReadSpecie)->GESTATION;
  } else if (incubation.AFID_COCK != 0) {
    const auto cock = Read(database, incubation.AFID_COCK, ReadAnimal);
    if (cock->AFID_SPE != 0) triple = Read(database, cock->AFID_SPE, ReadSpecie)->GESTATION;
  }
  if (triple == 0) return {};
  // Without the full range only the average counts.
  const int32_t range = fullRange ? triple : ((uint32_t(triple) / 1000) % 1000) * 1000;
  if (range == 0) return {};
  char16_t output[256] = {};
  AddDayRangeToDate(base, u"", range, 0, output, 256);
  return QString::fromUtf16(output);
}

QString IncubationClipboardText(DbHandle database, const IncubationClipboardRow& row, int column, int fullRange,
                                uint32_t dateFlags) {
  const IncubationRecord& egg = row.incubation;
  const auto date = [&](const char16_t* stored) {
    return stored[0] == 0 ? QString() : FormatStoredDate(QString::fromUtf16(stored), dateFlags);
  };
  switch (column) {
    case kId: return QString::fromUtf16(egg.EGGID);
    case kHen: return AnimalName(database, egg.AFID_HEN);
    case kCock: return AnimalName(database, egg.AFID_COCK);
    case kLayDate: return date(egg.DATE);
    case kLocation:
      return egg.LOCATION == 0 ? QString()
                               : TrimmedText(u'B', QString::fromUtf16(Read(database, egg.LOCATION, ReadLocation)->NAME));
    case kStatus: return StatusText(egg.STATUS);
    case kComment: return QString::fromUtf16(egg.COMMENTS);
    case kStartDate: return date(row.lastMethodDate);
    case kEndDate: {
      bool estimated = false;
      const QString shown = EndOrEstimate(database, row, fullRange, &estimated);
      if (shown.isEmpty()) return {};
      const QString text = FormatStoredDate(shown, dateFlags);
      return estimated ? Text(kTextEstimated) + QStringLiteral(" ") + text : text;
    }
    default: return {};
  }
}

IncubationClipboardDlg::IncubationClipboardDlg(DbHandle database, int fullRange, int showYear, IncubationEditor editor,
                                               QWidget* parent)
    : RecordClipboardFrame(database,
                           Texts{kTextIncubationClipboard, u"IncubateClip", kTextNoEligibleAnimalsForIncubationClipboard},
                           fullRange, showYear, parent),
      editor_(std::move(editor)) {
  editable_ = bool(editor_);
  updateButtons(false);
  list()->records()->setTextFunction([this](const void* record, int column) {
    return IncubationClipboardText(database_, *static_cast<const IncubationClipboardRow*>(record), column,
                                   this->fullRange(), dateFlags());
  });
  list()->setSorting(1, [this](const void* first, const void* second) {
    return compare(*static_cast<const IncubationClipboardRow*>(first),
                   *static_cast<const IncubationClipboardRow*>(second));
  });
  list()->watchColumnChanges(1380);
}

int IncubationClipboardDlg::compare(const IncubationClipboardRow& first, const IncubationClipboardRow& second) const {
  const ListSortState& sort = layout_->sort;
  const int direction = sort.direction == 0 ? 1 : sort.direction;
  const auto byKey = [](uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; };
  const auto endKey = [this](const IncubationClipboardRow& row) {
    bool estimated = false;
    const QString shown = EndOrEstimate(database_, row, fullRange(), &estimated);
    return uint32_t(shown.isEmpty() ? kSortKeyFreeText : StoredDateSortKey(shown, 0));
  };
  int result = 0;
  switch (sort.column) {
    case kLayDate:
      result = byKey(uint32_t(StoredDateSortKey(first.incubation.DATE, 0)), uint32_t(StoredDateSortKey(second.incubation.DATE, 0)));
      break;
    case kStatus: result = first.incubation.STATUS - second.incubation.STATUS; break;
    case kStartDate:
      result = byKey(uint32_t(StoredDateSortKey(first.lastMethodDate, 0)), uint32_t(StoredDateSortKey(second.lastMethodDate, 0)));
      break;
    case kEndDate: result = byKey(endKey(first), endKey(second)); break;
    case kHen:
    case kCock:
    case kLocation:
    case kId:
    case kComment:
      result = CompareListTexts(IncubationClipboardText(database_, first, sort.column, fullRange(), dateFlags()),
                                IncubationClipboardText(database_, second, sort.column, fullRange(), dateFlags()));
      break;
    default:
      return QString::fromUtf16(first.incubation.EGGID).compare(QString::fromUtf16(second.incubation.EGGID),
                                                                Qt::CaseInsensitive);
  }
  return result * direction;
}

IncubationClipboardRow IncubationClipboardDlg::rowFor(const IncubationRecord& incubation) const {
  IncubationClipboardRow row;
  row.present = 1;
  row.incubation = incubation;
  IncubationXrefRecord* last = nullptr;
  PrivateHeap heap;
  if (ReadLastIncubationXref(database_, incubation.AFID_INC, &last, &heap) && last)
    CopyToField(row.lastMethodDate, TrimmedText(u'B', QString::fromUtf16(last->DATE)).toStdU16String().c_str());
  return row;
}

void IncubationClipboardDlg::fillRows(const SpecieRecord& species, bool refresh) {
  RecordListView* view = list();
  RecordListModel* model = view->records();
  WaitCursorScope wait(layout_);
  view->setUpdatesEnabled(false);
  if (!refresh) {
    const QString hen = TrimmedText(u'B', QString::fromUtf16(species.DAM_LABEL));
    const QString cock = TrimmedText(u'B', QString::fromUtf16(species.SIRE_LABEL));
    model->clear();
    PrepareListView(view, 1380, 0);
    model->setColumnTitle(kHen, hen.isEmpty() ? Text(kTextHen) : hen);
    model->setColumnTitle(kCock, cock.isEmpty() ? Text(kTextCock) : cock);
  } else {
    for (int r = 0; r < model->count(); ++r) model->recordAt<IncubationClipboardRow>(r)->present = 0;
  }
  const int16_t status = TableOrdinal(kTableIncubation, u"STATUS");
  const Conditions all = {};
  const Conditions open = {IntCondition(status, kValueInt16, kStasis, kOrGroupFirst),
                           IntCondition(status, kValueInt16, kUnconfirmed),
                           IntCondition(status, kValueInt16, kFertile, kOrGroupLast)};
  const std::vector<ClipboardAnimal>& offered = animals();
  std::vector<IncubationRecord> found;
  const int ok = ForEachStoredRow<IncubationRecord>(database_, kTableIncubation, showCompleted() ? all : open,
                            [&](IncubationRecord& egg) {
                              // The egg belongs to the species of the first of its parents among the animals.
                              for (const ClipboardAnimal& animal : offered) {
                                if (animal.AFID_ANI != egg.AFID_HEN && animal.AFID_ANI != egg.AFID_COCK) continue;
                                if (animal.AFID_SPE == species.AFID_SPE) found.push_back(egg);
                                return;
                              }
                            });
  if (!ok) ReportDbError(this, database_, kIncubationClipboardModule, __LINE__);
  for (IncubationRecord& egg : found) {
    TrimNamedTexts(TableList, kTableIncubation, &egg, {u"EGGID", u"DATE", u"COMMENTS", u"TIMESTAMP"});
    IncubationClipboardRow row = rowFor(egg);
    bool replaced = false;
    for (int r = 0; refresh && r < model->count() && !replaced; ++r) {
      IncubationClipboardRow* shown = model->recordAt<IncubationClipboardRow>(r);
      if (shown->incubation.AFID_INC != egg.AFID_INC) continue;
      *shown = row;
      model->refreshRow(r);
      replaced = true;
    }
    if (!replaced) InsertListItem(view, 0, std::move(row));
  }
  if (refresh) {
    for (int r = model->count() - 1; r >= 0; --r)
      if (!model->recordAt<IncubationClipboardRow>(r)->present) model->removeRecordAt(r);
  } else {
    ResetListSort(layout_, 1);
    SetListSortArrow(view, -1, 1);
    model->sortRows([this](const void* a, const void* b) {
      return compare(*static_cast<const IncubationClipboardRow*>(a), *static_cast<const IncubationClipboardRow*>(b));
    });
  }
  view->setUpdatesEnabled(true);
}

void IncubationClipboardDlg::addRecord() {
  const RecordId bird = pickAnimal(kTextIncubation, &IncubationCandidateSelect);
  if (bird == 0 || !editor_) return;
  auto egg = std::make_unique<IncubationRecord>();
  if (editor_(this, database_, bird, *egg) != 1) return;
  // The new egg stays at the end until the next rebuild.
  InsertListItem(list(), list()->records()->count(), rowFor(*egg), true);
  updateButtons(true);
}

void IncubationClipboardDlg::editRecord() {
  const IncubationClipboardRow* row = SelectedRecord<IncubationClipboardRow>(list());
  if (!row) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (!editor_) return;
  auto egg = std::make_unique<IncubationRecord>(row->incubation);
  editor_(this, database_, 0, *egg);
  fill(true);
}

void IncubationClipboardDlg::deleteRecord() {
  const IncubationClipboardRow* row = SelectedRecord<IncubationClipboardRow>(list());
  if (!row) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  ShowDbError(this, DeleteIncubationWithMethods(database_, row->incubation.AFID_INC));
  // A row whose delete failed comes back with the refresh.
  fill(true);
}

int ShowIncubationClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category,
                            IncubationEditor editor) {
  int32_t fullRange = 0;
  int32_t showYear = 0;
  ReadRegistryDword(0, ProductKeyPath, &fullRange, kDefaultsSubKey, u"IncubationClipboardFullRange");
  ReadRegistryDword(0, ProductKeyPath, &showYear, kDefaultsSubKey, u"IncubationClipboardShowYear");
  IncubationClipboardDlg dialog(database, fullRange, showYear, std::move(editor), owner);
  SpeciesArray species(LoadSpeciesWithOptions(database, kSpeciesEggs));
  std::vector<ClipboardAnimal> animals;
  if (categorySelected && species) animals = QueryClipboardRows(&dialog, database, category, species.get(), 1);
  if (dialog.open(std::move(species), std::move(animals))) RunModal(dialog);
  fullRange = dialog.fullRange();
  showYear = dialog.showYear();
  RegistryWriteBatch batch;
  WriteRegistryDword(0, ProductKeyPath, &fullRange, kDefaultsSubKey, u"IncubationClipboardFullRange");
  WriteRegistryDword(0, ProductKeyPath, &showYear, kDefaultsSubKey, u"IncubationClipboardShowYear");
  return 1;
}
