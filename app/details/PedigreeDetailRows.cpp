/*
 * Turns an animal's pedigree into list rows and keeps those rows in step with an edited pedigree.
 * The rows themselves are the state: each holds its own copy of an ancestor, and the other
 * functions find a row by the relation code in its field, since its index depends on which empty
 * positions were left out. A fill comes first; editing then loads the rows into a Pedigree, and
 * applies or resets the rows above a changed position while a caller's mask records which codes
 * differ.
 */
#include "details/PedigreeDetailRows.h"

#include "db/animals/PedigreeRules.h"
#include "ui/lists/ListView.h"

#include <memory>

namespace {

// Row order: each parent followed by its sire's line, then its dam's; the sire's side first.
constexpr int32_t kRowOrder[] = {256, 4096, 16384, 8192, 512, 2048, 1024, 2, 32, 128, 64, 4, 16, 8};

// The first pedigree row of a position, or -1.
int FindPedigreeRow(const RecordListView* list, int32_t relation) {
  const RecordListModel* model = list->records();
  for (int row = 0; row < model->count(); ++row) {
    const ListNode* node = model->recordAt<ListNode>(row);
    if (node && node->kind == kRowPedigree && node->field == relation) return row;
  }
  return -1;
}

const AnimalRecord* RowAnimal(const RecordListView* list, int row) {
  const ListNode* node = DetailNodeAt(list, row);
  return node ? node->recordAs<AnimalRecord>() : nullptr;
}

// Calls `change(row, node, slot record)` for every row of a position above `relation`.
template <class Change>
void ForEachAncestorRow(RecordListView* list, int32_t relation, const Pedigree& pedigree, Change change) {
  // Relation codes are single bits, so one mask holds all positions above `relation`. With a mask
  // of 4096 | 8192 = 12288, a row with field 8192 passes, while field 512 gives 0 and is skipped.
  const int32_t ancestors = PedigreeAncestorsOf(relation);
  RecordListModel* model = list->records();
  for (int row = 0; row < model->count(); ++row) {
    ListNode* node = model->recordAt<ListNode>(row);
    if (!node || node->kind != kRowPedigree || (node->field & ancestors) == 0) continue;
    const int slot = PedigreeSlotOf(node->field);
    AnimalRecord* animal = node->recordAs<AnimalRecord>();
    if (slot < 0 || !animal) continue;
    // `change` writes straight into the row's record; its answer only decides whether the row is
    // redrawn.
    if (change(*node, *animal, pedigree.slots[slot])) model->refreshRow(row);
  }
}

}  // namespace

int FillPedigreeDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& pedigreeNode) {
  ListRedrawOff redrawOff(list);
  auto pedigree = std::make_unique<Pedigree>();
  FillPedigreeSlots(context.database, kPedigreeAnimal, pedigreeNode.field, *pedigree);
  int position = 0;
  for (int32_t relation : kRowOrder) {
    const AnimalRecord& slot = pedigree->slots[PedigreeSlotOf(relation)];
    const bool parent = relation == kPedigreeSire || relation == kPedigreeDam;
    if (!parent && slot.AFID_ANI == 0 && context.hideEmpty) continue;
    ListNode node;
    node.kind = kRowPedigree;
    node.field = relation;
    node.record = MakeRecordBlock(slot);
    // `position` advances only for rows put in, so skipped positions leave no gaps.
    InsertDetailRow(list, position++, node);
  }
  return 1;
}

int LoadPedigreeFromDetailRows(const RecordListView* list, Pedigree& pedigree, const ListNode& pedigreeNode) {
  if (const auto* animal = pedigreeNode.recordAs<AnimalRecord>()) pedigree.slots[0] = *animal;
  const RecordListModel* model = list->records();
  for (int row = 0; row < model->count(); ++row) {
    const ListNode* node = model->recordAt<ListNode>(row);
    if (!node || node->kind != kRowPedigree) continue;
    const int slot = PedigreeSlotOf(node->field);
    const auto* animal = node->recordAs<AnimalRecord>();
    // Slot 0 is excluded because it holds the node's own animal. A slot without a row keeps what
    // the caller had in it.
    if (slot > 0 && animal) pedigree.slots[slot] = *animal;
  }
  return 1;
}

int ApplyPedigreeToDetailRows(RecordListView* list, int32_t relation, const Pedigree& pedigree,
                              uint32_t* changedMask) {
  ForEachAncestorRow(list, relation, pedigree, [&](const ListNode& node, AnimalRecord& row, const AnimalRecord& slot) {
    // Only keys are compared: a row with the same animal keeps its copy, is not redrawn and leaves
    // the mask alone.
    if (row.AFID_ANI == slot.AFID_ANI) return false;
    row = slot;
    *changedMask |= static_cast<uint32_t>(node.field);
    return true;
  });
  return 1;
}

int ResetPedigreeDetailRows(RecordListView* list, int32_t relation, const Pedigree& pedigree, uint32_t* changedMask) {
  ForEachAncestorRow(list, relation, pedigree, [&](const ListNode& node, AnimalRecord& row, const AnimalRecord& slot) {
    // No key comparison here, so every matching row is overwritten and redrawn. Clearing code 4096
    // from a mask of 12288 leaves 8192.
    row = slot;
    *changedMask &= ~static_cast<uint32_t>(node.field);
    return true;
  });
  return 1;
}

int GetPedigreeRowChild(const RecordListView* list, const ListNode& pedigreeRow, const ListedAnimal* selectedAnimal,
                        RecordId* species, RecordId* child, RecordId* childBreedingResult) {
  *species = *child = *childBreedingResult = 0;
  // Generic because the selected animal and a row's animal are different record types that share
  // these three fields.
  const auto take = [&](const auto* found) {
    if (!found) return 0;
    *species = found->AFID_SPE;
    *child = found->AFID_ANI;
    *childBreedingResult = found->AFID_BRX;
    return 1;
  };
  const int32_t childRelation = PedigreeChildOf(pedigreeRow.field);
  if (childRelation == kPedigreeAnimal) return take(selectedAnimal);
  if (childRelation != 0) {
    if (const int row = FindPedigreeRow(list, childRelation); row >= 0) return take(RowAnimal(list, row));
  }
  return 0;
}

int IsPedigreeLineConflict(const RecordListView* list, RecordId candidate, const ListNode& pedigreeRow,
                           RecordId selectedAnimal) {
  // The rows stand for the pedigree: the same rule as the pedigree dialog's.
  auto keys = std::make_unique<Pedigree>();
  // Slot 0 takes the selected animal, which has no row of its own, so that it takes part in the
  // check as well.
  keys->slots[0].AFID_ANI = selectedAnimal;
  // Only keys on the line of this row's position are filled in; a position without a row leaves
  // its slot as it was created.
  for (int slot : PedigreeLineSlots(pedigreeRow.field)) {
    const int row = FindPedigreeRow(list, PedigreeRelationOf(slot));
    if (const AnimalRecord* animal = row >= 0 ? RowAnimal(list, row) : nullptr)
      keys->slots[slot].AFID_ANI = animal->AFID_ANI;
  }
  return PedigreeHasDescendant(candidate, *keys, pedigreeRow.field) ? 1 : 0;
}
