/*
 * Saves in-place edits of a breeding or breeding result from the second details list. Each save
 * compares the edited rows with a copy of the stored record, collects the changed columns in a bit
 * mask, checks the copy and writes only if the mask is not 0. The stored record is replaced after
 * a successful write, so a refusal or failure leaves the difference in place for the next save.
 * Rows are remembered by field bit so that a refusal can reopen the right editor.
 */
#include "breeding/BreedingDetailEdits.h"

#include "details/DetailNodes.h"
#include "details/DetailCellEditors.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/breeding/BreedingResults.h"
#include "db/breeding/BreedingEdits.h"
#include "db/breeding/BreedingRules.h"
#include "db/breeding/BreedingSave.h"
#include "db/rows/ColumnBits.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/DbErrorBox.h"

#include <algorithm>
#include <memory>

namespace {

// Reopens the row of the refused field (its first row, when there is one), shows why and
// answers 0.
int Refuse(QWidget* window, RecordListView* details2, int row, bool combo, const FieldRefusal& refused) {
  return RefuseDetailField(window, details2, row, row >= 0, combo, refused.title, refused.message);
}

// The rows of one record's fields in the list, by field bit (the first row of each).
struct FieldRows {
  // Answers -1 for a field without a row; Refuse then shows the message without reopening an
  // editor.
  int rowOf(int32_t field) const {
    for (const auto& [f, row] : rows)
      if (f == field) return row;
    return -1;
  }
  std::vector<std::pair<int32_t, int>> rows;
};

}  // namespace

int ValidateDateOrder(QWidget* window, RecordListView* details2, const char16_t* earlierDate, int32_t earlierTime,
                      int earlierRow, int earlierLabel, const char16_t* earlierDefault, const char16_t* laterDate,
                      int32_t laterTime, int laterRow, int laterLabel, const char16_t* laterDefault) {
  // The rows stand for the fields: the refusal names the row to reopen.
  const FieldCheck refused = CheckDateOrder(earlierDate, earlierTime, earlierRow, Text(earlierLabel, earlierDefault),
                                            laterDate, laterTime, laterRow, Text(laterLabel, laterDefault));
  // The row numbers were passed as field identifiers, so the refused field is itself the row to
  // reopen.
  return refused ? Refuse(window, details2, refused->field, false, *refused) : 1;
}

int SaveBreedingFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& breedingNode) {
  auto* stored = breedingNode.recordAs<BreedingRecord>();
  if (!stored || !details2) return 1;
  // Edits are gathered in a copy, so a refusal halfway through the rows leaves the node's record
  // unchanged.
  auto copy = std::make_unique<BreedingRecord>(*stored);
  BreedingRecord& c = *copy;
  int32_t mask = 0;
  FieldRows rows;
  for (int row = 0; row < details2->records()->count(); ++row) {
    ListNode* node = DetailNodeAt(details2, row);
    auto* v = node && node->kind == kRowBreeding ? node->recordAs<BreedingRecord>() : nullptr;
    if (!v) continue;
    // Unchanged rows are remembered too, since a check across fields may refuse one the user did
    // not touch.
    rows.rows.emplace_back(node->field, row);
    switch (node->field) {
      case kBreedingBits.TYPE:
      case kBreedingBits.LOCATION:
      case kBreedingBits.DATE:
      case kBreedingBits.TIME:
      case kBreedingBits.RMVDATE:
      case kBreedingBits.RMVTIME:
      case kBreedingBits.BEHAVIOR:
      case kBreedingBits.COMMENTS:
        // Compared with the copy and not with the stored record, so a second row of the same field
        // counts only if it differs from the first.
        if (!DetailFieldEquals(kRowBreeding, node->field, v, &c)) {
          CopyDetailField(kRowBreeding, node->field, v, &c);
          mask |= node->field;
        }
        break;
      // One row carries two columns, the fee and its type. It is checked here because the amount
      // as typed is kept on the row's node. If the type is the refused field, the combo is opened
      // instead of the text editor.
      case kBreedingBits.FEE: {
        if (const FieldCheck refused = CheckBreedingFeeCell(v->FEE, v->FEETYPE, node->amountAsTyped))
          return Refuse(window, details2, row, refused->field != kBreedingBits.FEE, *refused);
        // Each column gets its own bit, so changing only the fee type does not write the fee.
        if (!SameText(v->FEE, c.FEE)) CopyToField(c.FEE, v->FEE), mask |= ColumnBit(schema_tables::kBreeding, u"FEE");
        if (v->FEETYPE != c.FEETYPE) c.FEETYPE = v->FEETYPE, mask |= ColumnBit(schema_tables::kBreeding, u"FEETYPE");
        break;
      }
      default: break;  // the sire is not edited here
    }
  }
  if (mask == 0) return 1;
  // These checks wait until every row is merged, because a rule over two fields must see the new
  // value of both.
  if (const FieldCheck refused = CheckBreedingEdits(c, mask))
    return Refuse(window, details2, rows.rowOf(refused->field), false, *refused);
  if (!CheckDbResult(window, WriteBreedingEdits(database, c, mask))) return 0;
  *stored = c;
  return 1;
}

int SaveBreedingXrefFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& resultNode) {
  auto* storedBlock = resultNode.recordAs<BreedingResultBlock>();
  if (!storedBlock || !details2) return 1;
  const BreedingXrefRecord& stored = storedBlock->result;
  FieldRows rows;
  const BreedingXrefRecord* edited = nullptr;
  for (int row = 0; row < details2->records()->count(); ++row) {
    ListNode* node = DetailNodeAt(details2, row);
    const auto* block = node && node->kind == kRowBreedingResult ? node->recordAs<BreedingResultBlock>() : nullptr;
    // Rows of other results may be in the list as well; only those with this result's key count.
    if (!block || block->result.AFID_BRX != stored.AFID_BRX) continue;
    // The first matching row supplies the values of every column, unlike the breeding save, which
    // reads each row's own record. This relies on the rows of one result sharing one edited
    // record.
    if (!edited) edited = &block->result;
    rows.rows.emplace_back(node->field, row);
  }
  if (!edited) return 1;
  auto entry = std::make_unique<BreedingResultEntry>();
  entry->result = stored;
  BreedingXrefRecord& c = entry->result;
  int32_t mask = 0;
  constexpr const BreedingResultColumnBits& column = kBreedingResultBits;
  for (int32_t field : {column.AFID_ANI, column.TYPE, column.FLAGS, column.HEAT1, column.HEAT2, column.HEAT3, column.HEAT4,
                        column.HEAT5, column.CONCPTNDATE, column.CONCPTNTIME, column.DLVDATE, column.DLVTIME,
                        column.GESTATION, column.LOCATION, column.STILLBORN, column.COMMENTS}) {
    // Columns equal to the stored ones stay out of the mask, so the order of this list does not
    // affect what is written.
    if (DetailFieldEquals(kRowBreedingResult, field, edited, &c)) continue;
    CopyDetailField(kRowBreedingResult, field, edited, &c);
    mask |= field;
  }
  if (mask == 0) return 1;
  if (const FieldCheck refused = CheckBreedingResultEdits(c, mask))
    return Refuse(window, details2, rows.rowOf(refused->field), false, *refused);
  // The offspring are loaded before the question, which depends on whether there are any, and they
  // go into the save with the entry.
  if (!CheckDbResult(window, LoadOffspringWithBirthEvents(database, *entry))) return 0;
  // Asked only if the type now keeps no offspring and some are linked. With none linked the save
  // goes straight on; a No returns before anything is written.
  if (!ResultKeepsOffspring(c.TYPE) && !entry->offspring.empty() &&
      MessageBox(window, Text(kTextYouHaveChangedTheTypeField), ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  entry->dam = BreedingResultDam{ListAnimal(storedBlock->animal), storedBlock->species, storedBlock->breed};
  if (!CheckDbResult(window, SaveBreedingResultEdits(database, *entry, mask))) return 0;
  // Only the result inside the block is replaced; its animal, species and breed stay as they were.
  storedBlock->result = c;
  return 1;
}
