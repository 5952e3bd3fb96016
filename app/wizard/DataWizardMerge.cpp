#include "wizard/DataWizardMerge.h"

#include "wizard/DataWizardStoredRows.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "db/readymade/ReadyMadeData.h"
#include "ui/lists/RecordListModel.h"
#include "db/reference/SpeciesRules.h"

#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// The name of any row type a wizard page holds.
std::u16string_view RowName(const RecordListModel* list, int row) {
  if (auto* category = list->recordAt<WizardCategoryRow>(row)) return View(category->shown.text(0));
  if (auto* location = list->recordAt<WizardLocationRow>(row)) return View(location->shown.text(0));
  if (auto* entry = list->recordAt<WizardListEntryRow>(row)) return View(entry->shown.text(0));
  if (auto* specie = list->recordAt<WizardSpecie>(row)) return specie->row.NAME;
  return u"";
}

template <size_t N>
void Fill(char16_t (&field)[N], const QString& text) {
  CopyToBuffer(text, field, int(N));
}

// Reads a text column into an empty field; true when the file gave it a value.
template <size_t N>
bool FillEmpty(char16_t (&field)[N], const PredefinedDataFile& file, int number, const char16_t* key, int capacity) {
  if (field[0] != 0) return false;
  const QString value = file.value(number, key, capacity);
  Fill(field, value);
  return !value.isEmpty();
}

// The file's yes or no decides an option bit of a listed species; a new one only gains it.
void MergeOption(SpecieRecord& row, bool found, bool yes, int32_t bit) {
  const bool set = (row.OPTIONS & bit) != 0;
  if (yes && !set) {
    row.OPTIONS |= bit;
    if (found) row.MODIFIED |= kSpecieOptionsBit;
  } else if (!yes && set && found) {
    row.OPTIONS &= ~bit;
    row.MODIFIED |= kSpecieOptionsBit;
  }
}

void MergeSpecieSection(WizardSpecie& target, bool found, const PredefinedDataFile& file, int number) {
  SpecieRecord& row = target.row;
  const auto mark = [&](bool filled, int32_t bit) {
    if (found && filled) row.MODIFIED |= bit;
  };
  mark(FillEmpty(row.DESCRIPTION, file, number, u"DESCRIPTION", 256), kSpecieDescriptionBit);
  mark(FillEmpty(row.DAM_LABEL, file, number, u"DAM", 21), kSpecieDamLabelBit);
  mark(FillEmpty(row.SIRE_LABEL, file, number, u"SIRE", 21), kSpecieSireLabelBit);
  // A dam or sire species the farm already links to stays; the file only fills a missing one.
  const QString ownName = QString::fromUtf16(row.NAME);
  if (target.damSpecieName[0] == 0) Fill(target.damSpecieName, ReadDependentSpecieName(file, number, true, ownName));
  if (target.sireSpecieName[0] == 0)
    Fill(target.sireSpecieName, ReadDependentSpecieName(file, number, false, ownName));

  const int32_t gestation = ParseDayTriple(file.value(number, u"GESTATION", 20));
  if (row.GESTATION == 0 && gestation != 0) {
    row.GESTATION = gestation;
    mark(true, kSpecieGestationBit);
  }
  if (row.GESTATION != 0) {
    const int32_t heat = ParseDayTriple(file.value(number, u"HEAT", 20));
    if (row.HEAT == 0 && heat != 0) {
      row.HEAT = heat;
      mark(true, kSpecieHeatBit);
    }
    // A listed species with reminders of its own takes none from the file.
    if (!(found && row.BRDREM1D != 0)) {
      int16_t* days[] = {&row.BRDREM1D, &row.BRDREM2D, &row.BRDREM3D, &row.BRDREM4D, &row.BRDREM5D};
      for (int pair = 1; pair <= 5; ++pair) {
        int16_t pairDays = 0;
        QString label;
        if (!ReadSpecieReminder(file, number, pair, &pairDays, &label)) break;
        if (*days[pair - 1] != 0) continue;
        *days[pair - 1] = pairDays;
        CopyToField(ReminderLabel(row, pair - 1), LeftWhole(label, 20));
        mark(true, kSpecieReminderDayBits[pair - 1]);
      }
    }
  }
  MergeOption(row, found, IsYesValue(file.value(number, u"MILKING", 20, QStringLiteral("N"))), kSpeciesMilking);
  MergeOption(row, found, IsYesValue(file.value(number, u"EGGS", 20, QStringLiteral("N"))), kSpeciesEggs);
}

}  // namespace

int FindWizardRowByName(const RecordListModel* list, const QString& name) {
  for (int row = 0; row < list->count(); ++row)
    if (EqualsIgnoringCase(RowName(list, row), View(name))) return row;
  return -1;
}

namespace {

// The rows a merge looks names up in, by their names folded: the listed rows and the
// entries the merge offers. Lookups cost the same however long the file or the list, so a
// merge grows with its rows and not with their square.
template <class Row>
class MergeIndex {
 public:
  // The listed rows of `list`; `keyOf` gives the index key of a row (its folded name, and
  // for list entries its type).
  MergeIndex(RecordListModel* list, std::u16string (*keyOf)(const Row&)) : keyOf_(keyOf), list_(list) {
    for (int row = 0; row < list->count(); ++row)
      if (Row* listed = list->recordAt<Row>(row)) byName_.try_emplace(keyOf(*listed), listed);
  }
  // The first row or offered entry under `key`, or null.
  Row* find(const std::u16string& key) const {
    const auto it = byName_.find(key);
    return it == byName_.end() ? nullptr : it->second;
  }
  // Offers `row`: it goes in with the others, unticked, at the top of the list, the last
  // offered first, at finish().
  Row& offer(Row row) {
    offered_.push_back(std::move(row));
    Row& kept = offered_.back();
    byName_.try_emplace(keyOf_(kept), &kept);
    return kept;
  }
  // Puts the offered entries into the list, as one insertion.
  void finish() {
    if (offered_.empty()) return;
    std::vector<Row> rows(std::make_move_iterator(offered_.rbegin()), std::make_move_iterator(offered_.rend()));
    offered_.clear();
    byName_.clear();
    list_->insertRecords(0, std::move(rows));
  }

 private:
  std::u16string (*keyOf_)(const Row&);
  RecordListModel* list_;
  std::deque<Row> offered_;  // addresses stay while more are offered
  std::unordered_map<std::u16string, Row*> byName_;
};

// The capacity of a record's NAME column, terminator included.
template <class Record>
constexpr int kColumn = int(std::extent_v<decltype(Record::NAME)>);

std::u16string FoldedName(const QString& name) { return FoldCase(View(name)); }
template <class Record>
std::u16string NameKey(const WizardListedRow<Record>& row) {
  return FoldedName(row.shown.text(0));
}
std::u16string SpecieKey(const WizardSpecie& specie) { return FoldCase(std::u16string_view(specie.row.NAME)); }
std::u16string ListEntryKey(int16_t type, std::u16string_view name) {
  return std::u16string(1, char16_t(type)) + FoldCase(name);
}
std::u16string ListEntryKeyOf(const WizardListEntryRow& entry) {
  return ListEntryKey(entry.listType, View(entry.shown.text(0)));
}

// The NAME of section `number` when the file offers one that a row may have; the section
// is passed over otherwise. False at the end of the file.
bool ReadOfferedName(const PredefinedDataFile& file, int number, int capacity, QString* name, bool* accepted) {
  *name = file.value(number, u"NAME", 256);
  *accepted = IsAcceptedDataName(*name, capacity);
  return !name->isEmpty();
}

template <class Record>
void MergeNamedEntries(RecordListModel* list, const PredefinedDataFile& file,
                       const std::function<void(Record&, int)>& fill) {
  MergeIndex<WizardListedRow<Record>> index(list, NameKey<Record>);
  QString name;
  bool accepted = false;
  for (int number = 1; ReadOfferedName(file, number, kColumn<Record>, &name, &accepted); ++number) {
    if (!accepted || index.find(FoldedName(name))) continue;
    Record row{};
    Fill(row.NAME, name);
    Fill(row.DESCRIPTION, file.value(number, u"DESCRIPTION", 256));
    fill(row, number);
    index.offer(OfferedWizardRow(row));
  }
  index.finish();
}

}  // namespace

void MergePredefinedCategories(RecordListModel* list, const PredefinedDataFile& file) {
  MergeNamedEntries<CategoryRecord>(list, file, [](CategoryRecord&, int) {});
}

void MergePredefinedLocations(RecordListModel* list, const PredefinedDataFile& file, bool offSite) {
  MergeNamedEntries<LocationRecord>(list, file, [offSite](LocationRecord& row, int) { row.FLAGS = offSite ? 1 : 0; });
}

void MergePredefinedListEntries(RecordListModel* list, const PredefinedDataFile& file) {
  MergeIndex<WizardListEntryRow> index(list, ListEntryKeyOf);
  QString name;
  bool accepted = false;
  for (int number = 1; ReadOfferedName(file, number, kColumn<ListEntryRecord>, &name, &accepted);
       ++number) {
    const int16_t type = ListTypeOfWord(file.value(number, u"TYPE", 256));
    if (!accepted || type == 0 || index.find(ListEntryKey(type, name.toStdU16String()))) continue;
    ListEntryRecord row{};
    Fill(row.NAME, name);
    row.TYPE = type;
    index.offer(OfferedWizardRow(row));
  }
  index.finish();
}

void MergePredefinedSpecies(RecordListModel* list, const PredefinedDataFile& file) {
  MergeIndex<WizardSpecie> index(list, SpecieKey);
  QString name;
  bool accepted = false;
  for (int number = 1; ReadOfferedName(file, number, kColumn<SpecieRecord>, &name, &accepted); ++number) {
    if (!accepted) continue;
    if (WizardSpecie* listed = index.find(FoldedName(name))) {
      // A later section of the same name only fills what is still empty; the marks of an
      // earlier one stay. Only a stored species counts as found.
      MergeSpecieSection(*listed, listed->row.AFID_SPE != 0, file, number);
      continue;
    }
    WizardSpecie specie;
    Fill(specie.row.NAME, name);
    MergeSpecieSection(specie, false, file, number);
    index.offer(specie);
  }
  // Listed species may have been filled in; the offered ones get their texts as they go in.
  list->refreshAll();
  index.finish();
}

WizardNameCheck CheckWizardName(const RecordListModel* list, const QString& name, QChar* forbidden) {
  if (name.isEmpty()) return WizardNameCheck::Empty;
  const QChar bad = FirstForbiddenNameCharacter(name);
  if (!bad.isNull()) {
    if (forbidden) *forbidden = bad;
    return WizardNameCheck::ForbiddenCharacter;
  }
  if (FindWizardRowByName(list, name) >= 0) return WizardNameCheck::Listed;
  return WizardNameCheck::Accepted;
}
