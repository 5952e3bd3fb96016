/*
 * Runs the milking editor for new and listed milkings and carries the result back into the lists.
 * Both ways in first load the farm's milking settings, asking for them while the unit is unset,
 * then run a modal dialog on one parameter block. The dialog's save() puts the written record into
 * that block only after the database write succeeded. A new milking is then merged into the period
 * rows of a details list, and an edited one is copied back to the caller's record.
 */
#include "core/texts/TextTable.h"
#include "production/MilkingEditor.h"

#include "options/FarmOptionsDlgs.h"
#include "reference/ContactLinkLists.h"
#include "reference/ContactsManager.h"

#include "details/DetailNodes.h"
#include "details/RecordDelete.h"

#include "core/dates/DateArithmetic.h"
#include "core/settings/GeneralOptions.h"
#include "core/quantities/Quantity.h"
#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbError.h"
#include "db/rows/KeyCounters.h"
#include "db/production/ProductionRecords.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kMilkingModule[] = u"ACFMMilking";

const ProductionEditDlg::Frame kMilkingFrame = {kTextMilking, u"EditMlkSize", u"EditMlkPos",
                                                u"::/html/AFMilking.htm#Screen"};

int RunEditor(QWidget* window, DbHandle database, MilkingEditParams& params) {
  EditMilkingDlg editor(params, database, window);
  return RunModal(editor);
}

// Works on both kinds of list: a details node is asked for its MilkingBlock, any other row for a
// plain MilkingRecord. A node without a milking block gives 0 and is not tried as a plain record.
RecordId MilkingKeyOf(const RecordListView* list, int row) {
  if (const ListNode* node = DetailNodeAt(list, row)) {
    const MilkingBlock* block = node->recordAs<MilkingBlock>();
    return block ? block->milking.AFID_MLK : 0;
  }
  const MilkingRecord* record = list->records()->recordAt<MilkingRecord>(row);
  return record ? record->AFID_MLK : 0;
}

}  // namespace

EditMilkingDlg::EditMilkingDlg(MilkingEditParams& params, DbHandle database, QWidget* parent)
    : ProductionEditDlg(kMilkingFrame, params.record.AFID_MLK != 0, database, params.animal, parent), params_(params) {
  setObjectName(QStringLiteral("EditMilkingDlg"));
  setPage(new MilkingGeneralPage(params_, database_, tabs()));
}

// The callback passes the same block whose record SaveMilking receives, so rowsWritten() reads the
// milking key from that very record when it links the milkers. On failure 0 is returned before
// params_ is touched, which keeps the dialog open with the caller's values unchanged.
int EditMilkingDlg::save(PageBlock& pageBlock) {
  auto& block = static_cast<MilkingPageBlock&>(pageBlock);
  MilkingRecord& record = block.record;
  const MilkingRecord& stored = params_.record;
  // The milking and its milkers are one change: a failure leaves the farm as it was.
  const DbResult saved =
      SaveMilking(database_, stored, params_.animal, record, [&] { return PageRowsWritten(page(), block) != 0; });
  if (!CheckDbResult(this, saved)) return 0;
  params_.record = record;
  params_.record.MODIFIED = 0;
  return 1;
}

MilkerContactActions MilkerContactDialogs() {
  MilkerContactActions contacts;
  contacts.add = [](QWidget* parent, DbHandle database, int contactType) {
    return ContactListAdd(parent, database, nullptr, 0, contactType);
  };
  contacts.edit = &EditContact;
  contacts.pick = &PickLinkedContacts;
  return contacts;
}

// Success is judged by the unit, not by the options dialog's result: if it closes and the unit is
// still unset, the caller must stop.
bool LoadMilkingSettingsForUse(QWidget* window, DbHandle database, MilkingSettings& settings) {
  settings = MilkingSettings{};
  LoadMilkingSettings(database, settings);
  if (settings.unit != kMilkUnitNotSet) return true;
  RunMilkingOptions(window, database, settings, MilkerContactDialogs());
  return settings.unit != kMilkUnitNotSet;
}

void AddMilkingToGroups(RecordListView* details1, int grouping, RecordId animal, const MilkingRecord& record) {
  const auto quantity = static_cast<uint32_t>(record.QUANTITY);
  const auto addTo = [&](MilkingGroup& group) { AddToMilkingGroup(group, quantity); };
  for (int row = 0; row < details1->records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(details1, row);
    MilkingBlock* block = node && node->kind == kRowMilking ? node->recordAs<MilkingBlock>() : nullptr;
    if (!block) continue;
    MilkingGroup& group = block->group;
    int position = 0;
    // The first matching row takes the milking. Position -1 or 1 means the date lies before or
    // after the row's span, so that end moves: a row covering 3 to 5 May that accepts 7 May with
    // position 1 now ends on 7 May.
    if (MatchDatePeriod(grouping, group.firstDate, group.lastDate, record.DATE, &position) != 1) continue;
    if (position == -1) CopyToField(group.firstDate, record.DATE);
    if (position == 1) CopyToField(group.lastDate, record.DATE);
    addTo(group);
    details1->records()->refreshRow(row);
    return;
  }
  // No row's period fits, so a new one starts with both ends on the record's date. The quantity
  // goes through the same addTo step as for existing rows, and the node's key is the animal, not
  // the milking.
  auto block = MakeEmptyRecordBlock<MilkingBlock>();
  block->value.milking = record;
  CopyToField(block->value.group.firstDate, record.DATE);
  CopyToField(block->value.group.lastDate, record.DATE);
  addTo(block->value.group);
  ListNode node;
  node.kind = kRowMilking;
  node.key = animal;
  node.record = block;
  InsertDetailRow(details1, 0, node, true);
}

int ShowAddMilkingDialog(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal) {
  auto params = std::make_unique<MilkingEditParams>();
  if (!LoadMilkingSettingsForUse(window, database, params->settings)) return 0;
  const int grouping = GetMilkGrouping();
  if (animal == 0) return 0;
  params->animal = animal;
  if (RunEditor(window, database, *params) != 1) return 0;
  if (details1 && params->record.AFID_MLK != 0) {
    AddMilkingToGroups(details1, grouping, animal, params->record);
    details1->setEnabled(true);
  }
  return 1;
}

int ShowEditMilkingDialog(QWidget* window, DbHandle database, RecordListView* list, int item, RecordId animal,
                          MilkingRecord* record) {
  auto params = std::make_unique<MilkingEditParams>();
  if (!LoadMilkingSettingsForUse(window, database, params->settings)) return 0;
  params->animal = animal;
  params->record = *record;
  // Anything but OK leaves the caller's record as it was, because the editor worked on a copy.
  if (RunEditor(window, database, *params) != 1) return 0;
  *record = params->record;
  if (list) {
    // A key of 0 after OK means there is no milking left to show, so the row is removed instead of
    // redrawn.
    if (record->AFID_MLK == 0)
      list->records()->removeRecordAt(item);
    else
      list->records()->refreshRow(item);
  }
  return 1;
}

int MilkingListDelete(QWidget* window, DbHandle database, RecordListView* list) {
  return ConfirmDeleteSelectedRecord(window, database, list, &MilkingKeyOf, &DeleteMilkingWithMilkers, kMilkingModule);
}
