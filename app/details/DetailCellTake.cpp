// Taking an editor's value into the row's record copy, the cascades that follow some
// fields (species and breed, medical inventory, breeding and result types) and the
// pickers that some rows run instead of an editor.
#include "details/DetailCellEditors.h"

#include "details/DetailFields.h"
#include "details/FieldDetailsList.h"
#include "details/PedigreeDetailRows.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/DimensionValue.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/dates/SystemTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/breeding/BreedingResults.h"
#include "db/animals/PedigreeRules.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/quantities/DimensionEntry.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "core/texts/TextNumber.h"

#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace {

// The rows of an event that show its medication (they hold its lot or medication).
bool IsMedicationField(int32_t field) {
  switch (field) {
    case kMedicalInventoryField:
    case kEventBits.AFID_MEDNAME:
    case kEventBits.AFID_FORM:
    case kEventBits.LOT:
    case kEventBits.AFID_SM:
    case kEventBits.AFID_ROUTE:
    case kEventBits.AFID_DM: return true;
    default: return false;
  }
}

// At most capacity - 1 characters are taken, which leaves room for the terminator: a field of 51
// holds 50.
void Put(const QString& text, char16_t* field, int capacity) {
  const QString cut = LeftWhole(text, capacity - 1);
  CopyText(reinterpret_cast<const char16_t*>(cut.utf16()), field, capacity, 0);
}
// The pointer leads into the string's own buffer, so the string must outlive its use. Pass a named
// string, not a temporary that ends before the pointer is read.
const char16_t* Chars(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// Takes an amount editor's text into the row's `field`. While the editor holds what it
// showed, the field stays as it is (an amount nobody touched is written back exactly); a
// number typed in the region's way goes in its stored form ("%1.3f" with ".", a zero too,
// so that no stored amount has the region's marks); any other text is kept as typed and
// the row marked, so that the save refuses it saying why.
void TakeAmount(ListNode& row, const QString& typed, char16_t* field, int capacity) {
  // The comparison uses the untrimmed text. Returning here also leaves amountAsTyped alone, so a
  // text refused earlier stays marked when its editor is opened and closed unchanged.
  if (typed == DetailAmountText(row, field)) return;
  const QString trimmed = TrimmedText(u'B', typed);
  const DecimalAmount amount = ReadDecimalAmount(trimmed, capacity);
  // An emptied editor counts as read: it clears the mark and stores the trimmed text. Where the
  // comma is the decimal mark, "2,5" is stored as "2.500", while "abc" stays "abc" and sets the
  // mark.
  const bool read = amount.status == DecimalAmountStatus::kNumber || amount.status == DecimalAmountStatus::kEmpty;
  row.amountAsTyped = !read;
  Put(amount.status == DecimalAmountStatus::kNumber ? amount.text : trimmed, field, capacity);
}

RecordId ListEntryKey(DbHandle database, const QString& name, int listType) {
  if (name.isEmpty()) return 0;
  // The lookup's result is not tested. The record starts zeroed, so a name for which the lookup
  // fills in nothing gives key 0, the same as an empty name.
  ListEntryRecord entry{};
  FindListEntryByName(database, Chars(name), static_cast<int16_t>(listType), &entry);
  return entry.AFID_LST;
}

// The key an item of a combo carries (the animal, location and contact fillers set it).
RecordId ItemKey(const QComboBox* combo) {
  const int index = combo->currentIndex();
  // No selection (index -1) gives 0, and so does an item without data, because an empty QVariant
  // converts to 0.
  return index < 0 ? 0 : combo->itemData(index).toInt();
}

// Inserts a row of `field` after the last of `after` present (or after `clicked`) when
// the list has none yet; answers where the next one goes.
int EnsureEventRow(RecordListView* list, const ListNode& clicked, int32_t field, int position) {
  if (FindDetailRow(list, clicked.kind, field) >= 0) return position;
  // The new row is a copy of the clicked one, including its secondRecord, so the medication source
  // has to be set before rows are added this way.
  ListNode node = clicked;
  node.field = field;
  // The mark belongs to the clicked row's own amount and must not pass to another field.
  node.amountAsTyped = false;
  InsertDetailRow(list, position, node);
  return position + 1;
}

}  // namespace

// Finds the record behind the event's medication and hands the same block to each medication row
// of the list. A lot goes before a medication; the placeholder kNoLotYet names neither.
void SetEventMedicationSource(RecordListView* list, DbHandle database, const EventRecord& event) {
  RecordBlockPtr source;
  if (event.AFID_MIN > 0) {
    auto lot = MakeEmptyRecordBlock<MedInventoryRecord>();
    MedInventoryRecord* slot = &lot->value;
    // The key is tested as well as the result, so a read that succeeds but brings back an empty
    // record counts as not found.
    if (ReadMedInventory(database, event.AFID_MIN, &slot) && lot->value.AFID_MIN) source = lot;
  } else if (event.AFID_MEDNAME > 0) {
    auto medication = MakeEmptyRecordBlock<MedicationRecord>();
    MedicationRecord* slot = &medication->value;
    if (ReadMedication(database, event.AFID_MEDNAME, &slot) && medication->value.AFID_MED) source = medication;
  }
  for (int row = 0; row < list->records()->count(); ++row) {
    ListNode* node = DetailNodeAt(list, row);
    // A null source is assigned too. This removes the former lot or medication from the rows when
    // the event no longer has one or it could not be read.
    if (node && node->kind == kRowEvent && IsMedicationField(node->field)) node->secondRecord = source;
  }
}

// Writes the editor's value into the row's record copy; nothing goes to the database here. Cases
// that break end in the common UpdatePendingBit at the bottom. Cases that return have either set
// the pending bits themselves or taken nothing.
void DetailCellEditing::takeValue() {
  ListNode* row = DetailNodeAt(list_, row_);
  if (!row) return;
  void* record = DetailRowRecord(*row);
  if (!record) return;
  const DetailsContext context = context_();
  const DbHandle database = context.database;
  // This block owns the record that `stored` points into, so it has to stay in scope until the end
  // of the method. After a failed read `stored` is null, and the code below must allow for that.
  const RecordBlockPtr storedBlock = StoredRecordForRow(database, *row, state_->CurrentDetails1Row);
  const void* stored = DetailBlockRecord(row->kind, storedBlock.get());
  // A reference into the shared edit state: changes to it take effect at once, also in the cases
  // that return early.
  uint32_t& pending = state_->PendingFieldBits;
  const int kind = row->kind;
  const int32_t field = row->field;

  switch (rule_.editor) {
    case CellEditorKind::kText:
    case CellEditorKind::kNote: {
      const QString text = TrimmedText(u'B', edit_ ? edit_->text() : note_->toPlainText());
      // The count is a number column, so it is written as a number before the text column lookup
      // below, which answers null for such a column.
      if (kind == kRowBreedingResult && field == kBreedingResultBits.STILLBORN) {
        WriteDetailNumber(kind, field, record, static_cast<int32_t>(DigitsFieldNumber(text)));
        break;
      }
      int capacity = 0;
      char16_t* target = DetailTextColumn(kind, field, record, &capacity);
      if (!target) return;
      // The amount goes in untrimmed because TakeAmount compares it with the text the editor first
      // showed.
      if (IsDetailAmount(kind, field)) TakeAmount(*row, edit_->text(), target, capacity);
      else Put(text, target, capacity);
      break;
    }
    case CellEditorKind::kDate: {
      int capacity = 0;
      char16_t* target = DetailTextColumn(kind, field, record, &capacity);
      if (!target) return;
      int plain = 0;
      const QString typed = LeftWhole(edit_->text(), 255);
      ParseDateText(Chars(typed), target, capacity, &plain);
      // The parser's flag is kept for the next planned date alone; for other dates it is dropped.
      if (kind == kRowEvent && field == kEventBits.NEXTPLANNED)
        static_cast<EventRecord*>(record)->nextPlannedExact = plain;
      break;
    }
    case CellEditorKind::kTime: {
      // The value stays 0 when the box is not ticked, so clearing the tick removes a time entered
      // before.
      int32_t value = 0;
      if (timeCheck_->isChecked()) {
        const SystemTime at = SystemTimeOf(QDate::currentDate(), time_->time());
        value = PackTime(&at);
      }
      WriteDetailNumber(kind, field, record, value);
      break;
    }
    case CellEditorKind::kPair: {
      if (kind == kRowCharacteristic) {
        int32_t current = 0;
        ReadDetailNumber(kind, field, record, &current);
        // The value already in the record decides the metric flag for reading the entry, so it
        // must be fetched before the new value overwrites it.
        const int metric = AnyMetricDimension(uint32_t(current), 0, 0, 0);
        WriteDetailNumber(kind, field, record, int32_t(ReadDimensionValue(edit_, combo_, metric)));
      } else if (kind == kRowEvent) {
        auto* event = static_cast<EventRecord*>(record);
        // The number and its units are taken separately: a dose nobody touched stays exact while
        // its units can still change. The 11 is the field's capacity, so 10 characters fit.
        TakeAmount(*row, edit_->text(), event->DOSE, 11);
        event->AFID_UNITS = ListEntryKey(database, TrimmedText(u'B', combo_->currentText()), rule_.fillerArg);
      } else if (kind == kRowBreeding) {
        auto* breeding = static_cast<BreedingRecord*>(record);
        TakeAmount(*row, edit_->text(), breeding->FEE, 11);
        // A type that cannot be read becomes 0. This differs from the list cases below, where a
        // missing readCombo leaves the record as it was.
        if (!services_.readCombo || !services_.readCombo(combo_, CellFiller::kFeeType, *row, database))
          breeding->FEETYPE = 0;
      }
      break;
    }
    case CellEditorKind::kList: {
      const QString text = TrimmedText(u'B', combo_->currentText());
      switch (rule_.filler) {
        case CellFiller::kSpecies: {
          auto* animal = static_cast<AnimalRecord*>(record);
          const auto* storedAnimal = static_cast<const AnimalRecord*>(stored);
          // Starts zeroed, so an empty name gives species 0 and an empty cached name. The cached
          // name comes from the record found, not from the typed text.
          SpecieRecord species{};
          if (!text.isEmpty()) FindSpecieByName(database, Chars(text), &species);
          animal->AFID_SPE = species.AFID_SPE;
          Put(QString::fromUtf16(species.NAME), animal->SpecieNameCache, 51);
          if (storedAnimal && animal->AFID_SPE == storedAnimal->AFID_SPE) {
            // Without the species bit the species was not changed before, so a breed edited
            // meanwhile is kept. With it, the earlier cascade is undone: from stored species 3 and
            // breed 12, choosing 5 sets breed 0 and both bits; choosing 3 again restores 12 and
            // clears both.
            if (pending & kAnimalBits.AFID_SPE) {
              // Back to the stored species: the stored breed returns with it.
              animal->AFID_BRE = storedAnimal->AFID_BRE;
              CopyToField(animal->BreedNameCache, storedAnimal->BreedNameCache);
              CopyToField(animal->SpecieNameCache, storedAnimal->SpecieNameCache);
              pending &= ~uint32_t(kAnimalBits.AFID_SPE | kAnimalBits.AFID_BRE);
            }
          } else {
            // Also reached when there is no stored record to compare with; the species then counts
            // as changed.
            pending |= kAnimalBits.AFID_SPE;
            // Breeds are looked up within a species, so the old breed cannot stay. Its bit is set
            // here only if there was a breed to remove.
            if (animal->AFID_BRE != 0) {
              animal->AFID_BRE = 0;
              animal->BreedNameCache[0] = 0;
              pending |= kAnimalBits.AFID_BRE;
            }
          }
          RedrawDetailRows(list_, kRowAnimal, kAnimalBits.AFID_BRE | kAnimalBits.GESTATION | kAnimalBits.HEAT);
          return;
        }
        case CellFiller::kBreed: {
          auto* animal = static_cast<AnimalRecord*>(record);
          BreedRecord breed{};
          // The search uses the species in the record copy, which may itself be an unsaved edit.
          // An empty name gives breed 0.
          if (!text.isEmpty()) FindBreedByName(database, animal->AFID_SPE, Chars(text), &breed);
          animal->AFID_BRE = breed.AFID_BRE;
          Put(QString::fromUtf16(breed.NAME), animal->BreedNameCache, 51);
          UpdatePendingBit(*row, stored, &pending);
          RedrawDetailRows(list_, kRowAnimal, kAnimalBits.GESTATION | kAnimalBits.HEAT);
          return;
        }
        case CellFiller::kDam:
        case CellFiller::kSire:
          // By the entry's key: names may repeat within a species.
          WriteDetailNumber(kind, field, record, ItemKey(combo_));
          break;
        case CellFiller::kLocation:
        case CellFiller::kLocationWithEmpty:
          WriteDetailNumber(kind, field, record, SelectedLocationKey(combo_));
          break;
        case CellFiller::kContact: WriteDetailNumber(kind, field, record, ItemKey(combo_)); break;
        case CellFiller::kListEntry:
          WriteDetailNumber(kind, field, record, ListEntryKey(database, text, rule_.fillerArg));
          break;
        // The first entry means yes (1); any other index, including -1 for no selection, is stored
        // as 0.
        case CellFiller::kYesNo: static_cast<EventRecord*>(record)->CPTTYPE = combo_->currentIndex() == 0 ? 1 : 0; break;
        case CellFiller::kMedicalInventory: {
          auto* event = static_cast<EventRecord*>(record);
          const bool yes = combo_->currentIndex() == 0;
          // A nonzero AFID_MIN means the event draws on the inventory, even while it holds just
          // the placeholder. Choosing yes again therefore keeps a lot already picked.
          if (yes && event->AFID_MIN == 0) {
            event->AFID_MIN = kNoLotYet;
            event->AFID_MEDNAME = 0;
            event->AFID_SM = 0;
            event->AFID_FORM = 0;
            event->LOT[0] = 0;
            // These columns were just emptied or belong to the previous medication, so their
            // separate pending edits are dropped with it.
            pending &= ~uint32_t(kEventBits.AFID_SM | kEventBits.AFID_FORM | kEventBits.LOT);
          } else if (!yes && event->AFID_MIN != 0) {
            event->AFID_MEDNAME = kNoLotYet;
            event->AFID_MIN = 0;
          } else {
            return;  // the value it had: nothing taken
          }
          // The bit is set without comparing with the stored record, and the return skips the
          // comparison at the bottom.
          pending |= uint32_t(kMedicalInventoryField);
          // Both choices leave a placeholder instead of a real key, so this clears the source from
          // the medication rows until the picker supplies one.
          SetEventMedicationSource(list_, database, *event);
          return;
        }
        case CellFiller::kBreedingType: {
          if (services_.readCombo) services_.readCombo(combo_, rule_.filler, *row, database);
          UpdatePendingBit(*row, stored, &pending);
          // The date rows are drawn again because the type just taken can change what they show.
          RedrawDetailRows(list_, kRowBreeding, kBreedingDateFields);
          return;
        }
        case CellFiller::kBreedingResultType: {
          auto* result = static_cast<BreedingXrefRecord*>(record);
          // Must be kept before readCombo overwrites TYPE; the cascade below needs both the old
          // and the new type.
          const int16_t oldType = result->TYPE;
          if (services_.readCombo) services_.readCombo(combo_, rule_.filler, *row, database);
          UpdatePendingBit(*row, stored, &pending);
          if (result->TYPE != oldType && stored) {
            // The type's own bit is settled first. The cascade then works on a signed copy of the
            // bits, which has to be written back before the rows are filled.
            auto mask = int32_t(pending);
            ApplyBreedingResultType(oldType, *result, *static_cast<const BreedingXrefRecord*>(stored), &mask);
            pending = uint32_t(mask);
            // Filling starts at the end of the list, so rows the new type brings in are placed
            // after those present.
            int position = list_->records()->count();
            FillBreedingResultDetailRows(context, list_, *row, &position, context.hideEmpty, 0);
          }
          return;
        }
        default:
          // Covers the fillers without a case of their own, such as gender and Active. Without the
          // service the record copy stays as it is, and the comparison below finds no new change.
          if (services_.readCombo) services_.readCombo(combo_, rule_.filler, *row, database);
          break;
      }
      break;
    }
    default: return;
  }
  // Compares instead of just setting the bit, so typing the stored value back in makes the field
  // unchanged again.
  UpdatePendingBit(*row, stored, &pending);
}

// Acts by row kind: an event link just shows its clipboard entry, an event picks a lot or
// medication, and a pedigree row picks an animal. A picker that answers 0 or the current key
// changes nothing.
void DetailCellEditing::runPicker(int rowIndex) {
  ListNode* row = DetailNodeAt(list_, rowIndex);
  if (!row) return;
  const DetailsContext context = context_();
  const DbHandle database = context.database;
  QWidget* window = context.window ? context.window : list_->window();

  if (row->kind == kRowEventLink) {
    const auto* link = row->recordAs<EventXrefRecord>();
    if (link && link->AFID_CLP && services_.showEventsClipboardEntry)
      services_.showEventsClipboardEntry(window, database, link->AFID_CLP);
    return;
  }

  if (row->kind == kRowEvent) {
    auto* event = row->recordAs<EventRecord>();
    if (!event || !services_.pickMedication) return;
    const RecordBlockPtr storedBlock = StoredRecordForRow(database, *row, state_->CurrentDetails1Row);
    const auto* stored = storedBlock ? BlockRecord<EventRecord>(storedBlock) : nullptr;
    // Any nonzero AFID_MIN, the placeholder included, selects the inventory picker; with 0 the
    // medication list is offered.
    if (event->AFID_MIN != 0) {
      // The placeholder is no real key, so the picker gets 0, meaning nothing is chosen yet.
      const RecordId current = event->AFID_MIN == kNoLotYet ? 0 : event->AFID_MIN;
      const RecordId chosen = services_.pickMedication(window, database, current, 1);
      if (chosen == 0 || chosen == current) return;
      event->AFID_MIN = chosen;
      auto lot = MakeEmptyRecordBlock<MedInventoryRecord>();
      MedInventoryRecord* slot = &lot->value;
      if (!ReadMedInventory(database, chosen, &slot)) return;
      SetEventMedicationSource(list_, database, *event);
      // The rows the lot fills in come in below the clicked one.
      int position = rowIndex + 1;
      // Moves the insert position past those of these rows that already follow. With row 4
      // clicked, the form at 5 and the lot at 6, the position goes from 5 to 6 to 7, and a missing
      // route is inserted at 7. Absent rows answer a negative index and do not move it.
      for (int32_t field :
           {kEventBits.AFID_FORM, kEventBits.LOT, kEventBits.AFID_SM, kEventBits.AFID_ROUTE, kEventBits.AFID_DM}) {
        const int at = FindDetailRow(list_, kRowEvent, field);
        if (at >= position) position = at + 1;
      }
      if (lot->value.AFID_FORM) position = EnsureEventRow(list_, *row, kEventBits.AFID_FORM, position);
      if (event->LOT[0]) position = EnsureEventRow(list_, *row, kEventBits.LOT, position);
      if (event->AFID_SM) position = EnsureEventRow(list_, *row, kEventBits.AFID_SM, position);
      // The lot's route is a default: one the event already has is kept. A copied value gets its
      // pending bit, since it is a change to the event. The same holds for AFID_DM below.
      if (event->AFID_ROUTE == 0 && lot->value.AFID_ROUTE) {
        event->AFID_ROUTE = lot->value.AFID_ROUTE;
        state_->PendingFieldBits |= kEventBits.AFID_ROUTE;
        position = EnsureEventRow(list_, *row, kEventBits.AFID_ROUTE, position);
      }
      if (event->AFID_DM == 0 && lot->value.AFID_DM) {
        event->AFID_DM = lot->value.AFID_DM;
        state_->PendingFieldBits |= kEventBits.AFID_DM;
        position = EnsureEventRow(list_, *row, kEventBits.AFID_DM, position);
      }
    } else {
      const RecordId current = event->AFID_MEDNAME == kNoLotYet ? 0 : event->AFID_MEDNAME;
      const RecordId chosen = services_.pickMedication(window, database, current, 0);
      if (chosen == 0 || chosen == current) return;
      event->AFID_MEDNAME = chosen;
      SetEventMedicationSource(list_, database, *event);
    }
    // One bit stands for both keys, so both must match the stored event before it is cleared.
    // Without a stored event the choice counts as a change.
    const bool same = stored && stored->AFID_MIN == event->AFID_MIN && stored->AFID_MEDNAME == event->AFID_MEDNAME;
    if (same) state_->PendingFieldBits &= ~uint32_t(kEventBits.AFID_MEDNAME);
    else state_->PendingFieldBits |= kEventBits.AFID_MEDNAME;
    list_->records()->refreshAll();
    notifyStateChanged();
    return;
  }

  if (row->kind != kRowPedigree || !state_->CurrentDetails1Row || !services_.selectAnimal) return;
  RecordId species = 0, child = 0, childResult = 0;
  // The species found here limits the animal picker. A position whose child comes with a nonzero
  // childResult cannot be picked this way.
  if (!GetPedigreeRowChild(list_, *row, context.selectedAnimal, &species, &child, &childResult) || childResult != 0)
    return;
  const int32_t relation = row->field;
  // Relations are single bits, so one mask tests for all the female positions. The result sets the
  // gender asked of the picker (2 for female, 1 for male) and helps choose the title.
  const bool female = (relation & (kPedigreeDam | kPedigreeDamDam | kPedigreeSireDam | kPedigreeDamDamDam |
                                   kPedigreeDamSireDam | kPedigreeSireDamDam | kPedigreeSireSireDam)) != 0;
  // The default holds for male positions that no test below names. The general female test must
  // stay last, because dams and granddams are female too and would otherwise get the
  // great-granddam title.
  TextId title = kTextGGSire;
  if (relation == kPedigreeDam) title = kTextDam;
  else if (relation == kPedigreeSire) title = kTextSire;
  else if (relation == kPedigreeDamDam || relation == kPedigreeSireDam) title = kTextGrandDam;
  else if (relation == kPedigreeDamSire || relation == kPedigreeSireSire) title = kTextGrandSire;
  else if (female) title = kTextGGDam;
  const auto* occupant = row->recordAs<AnimalRecord>();
  const RecordId current = occupant ? occupant->AFID_ANI : 0;
  const RecordId chosen =
      services_.selectAnimal(window, database, title.number, title.text, species, current, female ? 2 : 1);
  if (chosen == 0 || chosen == current) return;
  const RecordId self = context.selectedAnimal ? context.selectedAnimal->AFID_ANI : 0;
  // The first check needs just the rows in the list, so it runs before a pedigree is built.
  if (IsPedigreeLineConflict(list_, chosen, *row, self)) {
    MessageBox(window, Text(kTextTheAnimalNotEligibleForSelectionAsItIs), ProductTitle(),
               MB_OK | MB_ICONERROR);
    return;
  }
  // The choice is tried out in a separate pedigree. The list's rows and the pending bits are not
  // touched until the second check has passed, so a refused animal leaves them as they were.
  auto pedigree = std::make_unique<Pedigree>();
  pedigree->changed = 0;
  LoadPedigreeFromDetailRows(list_, *pedigree, *state_->CurrentDetails1Row);
  // The order matters: the current rows are loaded first, then the chosen animal is entered, and
  // the conflict check judges the combined result.
  FillPedigreeSlots(database, relation, chosen, *pedigree);
  if (IsPedigreeConflict(chosen, *pedigree, relation)) {
    MessageBox(window, Text(kTextTheAnimalNotEligibleForSelectionAsItCauses),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  const int slot = PedigreeSlotOf(relation);
  // The clicked row takes its animal straight from the tried pedigree; a negative slot is guarded
  // against because it would index outside the array.
  if (auto* target = row->recordAs<AnimalRecord>(); target && slot >= 0) *target = pedigree->slots[slot];
  state_->PendingFieldBits |= uint32_t(relation);
  // Carries the new pedigree into the other rows and receives the pending bits, so it can mark
  // further positions besides the clicked one.
  ApplyPedigreeToDetailRows(list_, relation, *pedigree, &state_->PendingFieldBits);
  list_->records()->refreshAll();
  notifyStateChanged();
}
