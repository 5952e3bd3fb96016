/*
 * Opens the egg editor for a new or a listed record and carries the saved result back into the
 * lists. Both ways in load the egg settings first, run the dialog on one EggEditParams and then
 * read the record from it, where save has put it. A key of 0 after OK means there is no record to
 * show: adding skips the list, and editing removes the row.
 */
#include "core/texts/TextTable.h"
#include "production/EggEditor.h"

#include "options/FarmOptionsDlgs.h"

#include "details/DetailNodes.h"
#include "details/RecordDelete.h"

#include "core/dates/DateArithmetic.h"
#include "core/settings/GeneralOptions.h"
#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/production/ProductionRecords.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/lists/ListView.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kModule[] = u"ACFMEggs";

const ProductionEditDlg::Frame kEggFrame = {kTextEggs, u"EditEggSize", u"EditEggPos", u"::/html/AFEgg.htm#Screen"};

int RunEditor(QWidget* window, DbHandle database, EggEditParams& params) {
  EditEggDlg editor(params, database, window);
  return RunModal(editor);
}

RecordId EggKeyOf(const RecordListView* list, int row) {
  if (const ListNode* node = DetailNodeAt(list, row)) {
    const EggBlock* block = node->recordAs<EggBlock>();
    return block ? block->egg.AFID_EGG : 0;
  }
  const EggRecord* record = list->records()->recordAt<EggRecord>(row);
  return record ? record->AFID_EGG : 0;
}

}  // namespace

// The key in `params` decides whether the frame opens for a stored record, so it must be set
// beforehand. Dialog and page keep references to `params`, which has to outlive them.
EditEggDlg::EditEggDlg(EggEditParams& params, DbHandle database, QWidget* parent)
    : ProductionEditDlg(kEggFrame, params.record.AFID_EGG != 0, database, params.bird, parent), params_(params) {
  setObjectName(QStringLiteral("EditEggDlg"));
  setPage(new EggGeneralPage(params_, database_, tabs()));
}

int EditEggDlg::save(PageBlock& pageBlock) {
  auto& block = static_cast<EggPageBlock&>(pageBlock);
  EggRecord& record = block.record;
  const EggRecord& stored = params_.record;
  // `stored` refers to params_.record, and SaveEgg needs the old values beside the new ones, so
  // that record may be overwritten only after the write succeeded.
  if (!CheckDbResult(this, SaveEgg(database_, stored, params_.bird, record))) return 0;
  params_.record = record;
  params_.record.MODIFIED = 0;
  PageRowsWritten(page(), block);
  return 1;
}

bool LoadEggSettingsForUse(QWidget* window, DbHandle database, EggSettings& settings, EggSizeNameTable& table) {
  settings = EggSettings{};
  LoadEggSettings(database, settings);
  // Scheme 0 means that no region is chosen yet. The second test looks at the same `settings`
  // after the dialog and gives up if it is still 0.
  if (settings.scheme == 0) RunEggOptions(window, database, settings);
  if (settings.scheme == 0) return false;
  FillEggSizeNames(table, settings, settings.grams, 0);
  return true;
}

void AddEggToGroups(RecordListView* details1, int grouping, RecordId bird, const EggRecord& record) {
  // Read as unsigned, a count above 32767 that the field holds as a negative number still adds up
  // correctly: -25536 adds 40000.
  const auto eggs = static_cast<uint16_t>(record.QUANTITY);
  for (int row = 0; row < details1->records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(details1, row);
    EggBlock* block = node && node->kind == kRowEggs ? node->recordAs<EggBlock>() : nullptr;
    if (!block) continue;
    EggGroup& group = block->group;
    int position = 0;
    // A position of -1 or 1 widens the row's dates. A row for 5 to 20 March that takes a record of
    // 25 March with position 1 then ends on the 25th.
    if (MatchDatePeriod(grouping, group.firstDate, group.lastDate, record.DATE, &position) != 1) continue;
    if (position == -1) CopyToField(group.firstDate, record.DATE);
    if (position == 1) CopyToField(group.lastDate, record.DATE);
    ++group.count;
    group.totalEggs += eggs;
    details1->records()->refreshRow(row);
    return;
  }
  // No row took the record, so a group of one starts, with the record's date as both first and
  // last.
  auto block = MakeEmptyRecordBlock<EggBlock>();
  block->value.egg = record;
  block->value.group.count = 1;
  block->value.group.totalEggs = eggs;
  CopyToField(block->value.group.firstDate, record.DATE);
  CopyToField(block->value.group.lastDate, record.DATE);
  ListNode node;
  node.kind = kRowEggs;
  node.key = bird;
  node.record = block;
  InsertDetailRow(details1, 0, node, true);
}

int ShowAddEggDialog(QWidget* window, DbHandle database, RecordListView* details1, RecordId bird) {
  auto params = std::make_unique<EggEditParams>();
  if (!LoadEggSettingsForUse(window, database, params->settings, params->sizeNames)) return 0;
  if (bird == 0) return 0;
  params->bird = bird;
  if (RunEditor(window, database, *params) != 1) return 0;
  if (params->record.AFID_EGG == 0) return 1;
  if (details1) {
    AddEggToGroups(details1, GetEggGrouping(), bird, params->record);
    details1->setEnabled(true);
  }
  return 1;
}

int ShowEditEggDialog(QWidget* window, DbHandle database, RecordListView* list, int item, RecordId bird,
                      EggRecord* record) {
  auto params = std::make_unique<EggEditParams>();
  if (!LoadEggSettingsForUse(window, database, params->settings, params->sizeNames)) return 0;
  params->bird = bird;
  // The editor works on a copy, so the caller's record stays unchanged unless the dialog ends with
  // OK.
  params->record = *record;
  if (RunEditor(window, database, *params) != 1) return 0;
  *record = params->record;
  if (list) {
    if (record->AFID_EGG == 0)
      list->records()->removeRecordAt(item);
    else
      list->records()->refreshRow(item);
  }
  return 1;
}

int EggListDelete(QWidget* window, DbHandle database, RecordListView* list) {
  return ConfirmDeleteSelectedRecord(window, database, list, &EggKeyOf, &DeleteEggRow, kModule);
}
