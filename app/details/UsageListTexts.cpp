// The texts and order of the Usage list's rows.
#include "details/UsageList.h"

#include "details/RecordDetailsTexts.h"

#include "core/finance/MoneyText.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/finance/FinanceRows.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <QDialog>

#include <memory>

namespace {

// The TYPE of a financial record that is worded as income; the texts below treat other values as
// expense.
constexpr int16_t kFinancialIncome = 2;

// Gives 0 when the dialog is null or not a ListManagerDlg, since the cast then yields null.
DbHandle ListDatabase(QDialog* dialog) {
  auto* list = qobject_cast<ListManagerDlg*>(dialog);
  return list ? list->params().db : 0;
}

// `slot` points at the record allocated here, which is where the name is taken from afterwards. A
// failed read gives an empty name and no message, so it looks like an animal without a name.
QString AnimalName(DbHandle database, RecordId key) {
  auto animal = std::make_unique<AnimalRecord>();
  AnimalRecord* slot = animal.get();
  if (!ReadAnimal(database, key, &slot)) return {};
  return Str(animal->NAME);
}

// Most kinds map straight to a code. Event links and financial records need a look into the
// record, and show "?" when it does not settle the code.
QString Code(const ListNode& node, DetailRecordReader& reader) {
  switch (node.kind) {
    case kRowAnimal: return Text(kTextAN);
    case kRowSpecies: return Text(kTextSP);
    case kRowEventType: return Text(kTextET);
    case kRowEventLink: {
      const EventXrefRecord* link = node.recordAs<EventXrefRecord>();
      // Two lookups lead from the link to its event and on to the event type. Types 1 to 5 and 6
      // to 10 form the two groups: type 4 gives kTextLC, type 7 kTextAC. A missing record counts
      // as type 0 and ends at "?".
      const int type = link ? reader.eventType(reader.event(link->AFID_EVT).AFID_ETY).TYPE : 0;
      if (type >= 1 && type <= 5) return Text(kTextLC);
      if (type >= 6 && type <= 10) return Text(kTextAC);
      return QStringLiteral("?");
    }
    case kRowContactLink: return Text(kTextCN);
    case kRowBreeding: case kRowBreedingResult: return Text(kTextBR);
    case kRowIdLink: case kRowIdentifier: return Text(kTextIDRow);
    case kRowNameLink: case kRowAltName: return Text(kTextNM);
    case kRowCharacteristic: return Text(kTextCH);
    case kRowMediaObject: return Text(kTextOB);
    case kRowMilking: return Text(kTextMK);
    case kRowEggs: return Text(kTextEG);
    case kRowFinancial: {
      const FinTransactionRecord* record = node.recordAs<FinTransactionRecord>();
      const int target = record ? record->TARGET : -1;
      return target == 0 ? Text(kTextGN) : target == 1 ? Text(kTextAN) : QStringLiteral("?");
    }
    case kRowPedigree: return Text(kTextPD);
    default: return {};
  }
}

QString Type(const ListNode& node, DetailRecordReader& reader) {
  switch (node.kind) {
    case kRowAnimal: return Text(kTextAnimalRecord);
    case kRowSpecies: return Text(kTextSpecieRecord);
    case kRowEventType: return Text(kTextEventType);
    case kRowEventLink:
      // As in the other functions of this kind, a block that cannot be read as the expected record
      // leaves the cell empty.
      if (const auto* link = node.recordAs<EventXrefRecord>())
        return Str(reader.eventType(reader.event(link->AFID_EVT).AFID_ETY).NAME);
      return {};
    case kRowContactLink: return Text(kTextContactRecord);
    case kRowBreeding: return Text(kTextAsSire);
    case kRowBreedingResult:
      // The row's animal decides the role: with AFID_ANI 12 in the result, a row keyed 12 reads as
      // dam and one keyed 30 as offspring. AddUsageRows keys these rows by AFID_ANI, so its rows
      // read as dam.
      if (const auto* block = node.recordAs<BreedingResultBlock>())
        return node.key == block->result.AFID_ANI ? Text(kTextAsDam) : Text(kTextAsOffspring);
      return {};
    case kRowIdLink:
      if (const auto* link = node.recordAs<IdXrefRecord>())
        return Str(reader.idType(reader.identifier(link->AFID_IDV).AFID_IDT).NAME);
      return {};
    case kRowNameLink:
      if (const auto* link = node.recordAs<NameXrefRecord>())
        return Str(reader.nameType(reader.altName(link->AFID_NMV).AFID_NMT).NAME);
      return {};
    case kRowCharacteristic: return Text(kTextCharacteristics);
    case kRowMediaObject: return Text(kTextObjectRecord);
    case kRowMilking: return Text(kTextMilkingRecord);
    case kRowEggs: return Text(kTextEggRecord);
    case kRowFinancial:
      // The income or expense word follows the record text in brackets, separated by a space.
      if (const auto* record = node.recordAs<FinTransactionRecord>())
        return Text(kTextFinancialRecord) + QStringLiteral(" (") +
               (record->TYPE == kFinancialIncome ? Text(kTextIncome) : Text(kTextExpense)) + u')';
      return {};
    case kRowPedigree: return Text(kTextPedigree);
    default: return {};
  }
}

// The stored date a row is dated by for its Date column.
QString StoredDateOf(const ListNode& node, DetailRecordReader& reader) {
  switch (node.kind) {
    case kRowEventLink:
      if (const auto* link = node.recordAs<EventXrefRecord>()) return Str(reader.event(link->AFID_EVT).DATE);
      return {};
    case kRowBreeding:
      if (const auto* breeding = node.recordAs<BreedingRecord>()) return Str(breeding->DATE);
      return {};
    case kRowBreedingResult:
      // A breeding result is dated by the breeding it belongs to, found through AFID_BRD.
      if (const auto* block = node.recordAs<BreedingResultBlock>()) return Str(reader.breeding(block->result.AFID_BRD).DATE);
      return {};
    case kRowCharacteristic:
      if (const auto* record = node.recordAs<CharacteristicRecord>()) return Str(record->DATE);
      return {};
    case kRowMediaObject:
      if (const auto* record = node.recordAs<MediaObjectRecord>()) return Str(record->DATE);
      return {};
    case kRowMilking:
      if (const auto* block = node.recordAs<MilkingBlock>()) return Str(block->milking.DATE);
      return {};
    case kRowEggs:
      if (const auto* block = node.recordAs<EggBlock>()) return Str(block->egg.DATE);
      return {};
    case kRowFinancial:
      if (const auto* record = node.recordAs<FinTransactionRecord>()) return Str(record->DATE);
      return {};
    default: return {};
  }
}

// The date the order goes by: the Date column's date for events, breedings,
// characteristics and financial records; none for the others.
int32_t UsageDateKey(const ListNode& node, DetailRecordReader& reader) {
  switch (node.kind) {
    case kRowEventLink: case kRowBreeding: case kRowBreedingResult: case kRowCharacteristic: case kRowFinancial:
      return StoredDateSortKey(StoredDateOf(node, reader), 0);
    // The remaining kinds share one key and tie with each other by date, even milkings, eggs and
    // media objects, which do show a date.
    default: return StoredDateSortKey(QString(), 0);
  }
}

QString LocationName(DetailRecordReader& reader, RecordId key) { return Str(reader.location(key).NAME); }

QString Details(DbHandle database, const ListNode& node, DetailRecordReader& reader) {
  switch (node.kind) {
    case kRowAnimal: case kRowPedigree:
      if (const auto* animal = node.recordAs<AnimalRecord>()) return Str(animal->NAME);
      return {};
    case kRowSpecies:
      if (const auto* specie = node.recordAs<SpecieRecord>()) return Str(specie->NAME);
      return {};
    case kRowEventType:
      if (const auto* type = node.recordAs<EventTypeRecord>()) return Str(type->NAME);
      return {};
    case kRowEventLink:
      if (const auto* link = node.recordAs<EventXrefRecord>())
        return LocationName(reader, reader.event(link->AFID_EVT).AFID_LOC);
      return {};
    case kRowContactLink:
      // A text is given just for target 0, the target AddUsageRows lists contact links for.
      if (const auto* link = node.recordAs<ContactXrefRecord>(); link && link->TARGET == 0)
        return Text(kTextOwnerSOfThisAcrefield);
      return {};
    case kRowBreeding:
      if (const auto* breeding = node.recordAs<BreedingRecord>()) return LocationName(reader, breeding->LOCATION);
      return {};
    case kRowBreedingResult:
      // The location of a breeding result comes from its breeding, as the date does, although
      // LocationUsage finds the result by its own LOCATION field.
      if (const auto* block = node.recordAs<BreedingResultBlock>())
        return LocationName(reader, reader.breeding(block->result.AFID_BRD).LOCATION);
      return {};
    case kRowIdLink:
      if (const auto* link = node.recordAs<IdXrefRecord>()) return Str(reader.identifier(link->AFID_IDV).IDVVALUE);
      return {};
    case kRowNameLink:
      if (const auto* link = node.recordAs<NameXrefRecord>()) return Str(reader.altName(link->AFID_NMV).NMVVALUE);
      return {};
    case kRowCharacteristic:
      if (const auto* record = node.recordAs<CharacteristicRecord>()) return Str(record->COMMENT);
      return {};
    case kRowMediaObject:
      if (const auto* record = node.recordAs<MediaObjectRecord>()) return LocationName(reader, record->AFID_LOC);
      return {};
    case kRowMilking:
      if (const auto* block = node.recordAs<MilkingBlock>()) return LocationName(reader, block->milking.AFID_LOC);
      return {};
    case kRowEggs:
      if (const auto* block = node.recordAs<EggBlock>()) return LocationName(reader, block->egg.AFID_LOC);
      return {};
    case kRowFinancial: {
      const auto* record = node.recordAs<FinTransactionRecord>();
      if (!record) return {};
      auto currency = std::make_unique<CurrencyRecord>();
      CurrencyRecord* slot = currency.get();
      // Without a currency key nothing is read. In that case and after a failed read the record is
      // cleared, so that the symbol and the option bit used next do not come from a half-filled
      // record.
      if (record->AFID_CUR == 0 || !ReadCurrency(database, record->AFID_CUR, &slot)) ClearRecord(*currency);
      const QString amount =
          FormatMoneyAmount(record->AMOUNT, Str(currency->SYMBOL), (currency->OPTIONS & kCurrencySymbolTrails) != 0);
      // The word between amount and payee depends on the direction of the money: "from" for
      // income, "to" for expense.
      const QString direction = record->TYPE == kFinancialIncome ? Text(kTextFromInSentence) : Text(kTextToInSentence);
      return amount + u' ' + direction + u' ' + Str(record->PAYEE);
    }
    default: return {};
  }
}

// Serves both the cells and the comparison, so that sorting by a text column follows what the user
// sees. The reader comes from the caller, who can use one for several cells.
QString UsageCellText(DbHandle database, const ListNode& node, int column, DetailRecordReader& reader) {
  switch (column) {
    case 0:
      // A row with an animal key shows the name even when that turns out empty. With key 0 the
      // five kinds below say that no animal applies, and the rest stay blank: a farm contact link
      // gets the text, a media object of an event an empty cell.
      if (node.key != 0) return AnimalName(database, node.key);
      switch (node.kind) {
        case kRowSpecies: case kRowEventType: case kRowContactLink: case kRowEggs: case kRowFinancial:
          return Text(kTextNA);
        default: return {};
      }
    case 1: return Code(node, reader);
    case 2: return Type(node, reader);
    case 3: {
      const QString date = StoredDateOf(node, reader);
      // A missing date is kept away from the formatter and leaves the cell empty.
      return date.isEmpty() ? QString() : FormatStoredDate(date, reader.dateFlags());
    }
    case 4: return Details(database, node, reader);
    default: return {};
  }
}

// The order of kinds within one animal when no column is clicked, lowest first. Both breeding
// kinds share rank 7, so the date decides between them. Kinds not named here, such as milkings,
// eggs and financial records, share rank 9 and come last.
int UsageKindRank(int16_t kind) {
  switch (kind) {
    case kRowAnimal: return 0;
    case kRowPedigree: return 1;
    case kRowNameLink: case kRowAltName: return 2;
    case kRowIdLink: case kRowIdentifier: return 3;
    case kRowEventType: return 4;
    case kRowEventLink: return 5;
    case kRowCharacteristic: return 6;
    case kRowBreeding: case kRowBreedingResult: return 7;
    default: return 9;
  }
}

// Needs just `<` from the type. Unlike a subtraction it cannot overflow for distant keys, and its
// -1, 0 or 1 can be multiplied by the direction.
template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

// Creates a reader for this one cell, whereas the comparison below shares one among all the texts
// of its two rows.
QString UsageListText(DbHandle database, const ListNode* node, int column) {
  if (!node) return {};
  DetailRecordReader reader(database);
  return UsageCellText(database, *node, column, reader);
}

int UsageListGetText(QDialog* dialog, const void* node, int column, char16_t* buffer, int capacity) {
  // Ends the buffer at its first character before the text is built; with capacity 0 this line
  // leaves it alone.
  if (capacity > 0) buffer[0] = 0;
  CopyToBuffer(UsageListText(ListDatabase(dialog), static_cast<const ListNode*>(node), column), buffer, capacity);
  return 1;
}

int UsageListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  const auto& a = *static_cast<const ListNode*>(first);
  const auto& b = *static_cast<const ListNode*>(second);
  const DbHandle database = ListDatabase(dialog);
  DetailRecordReader reader(database);
  // Refers to the reader and is declared after it, so it is destroyed first.
  DetailMemoScope memo(&reader);
  const auto texts = [&](int column) { return CompareListTexts(UsageCellText(database, a, column, reader), UsageCellText(database, b, column, reader)); };
  DialogLayout* layout = DialogLayout::Of(dialog);
  // Without a layout the column is -1, which leads to the default order at the end.
  const int column = layout ? layout->sort.column : -1;
  // A negative value alone reverses the order; 0 counts as ascending.
  const int direction = layout && layout->sort.direction < 0 ? -1 : 1;
  // Dates are compared by sort key, not by text: in a day-first display "02.01.2024" would come
  // before "10.12.2023" as text.
  if (column == 3) return Order(UsageDateKey(a, reader), UsageDateKey(b, reader)) * direction;
  if (column >= 0) return texts(column) * direction;
  // From here on each step decides just the ties of the one before, and the direction is not
  // applied.
  if (int c = texts(0)) return c;
  // Separates animals of the same name: with keys 5 and 9 the rows of animal 5 all come before
  // those of 9 instead of mixing by kind.
  if (int c = Order(a.key, b.key)) return c;
  if (int c = Order(UsageKindRank(a.kind), UsageKindRank(b.kind))) return c;
  if (int c = Order(UsageDateKey(a, reader), UsageDateKey(b, reader))) return c;
  if (int c = texts(2)) return c;
  // Kinds without a date key of their own are still tied here when their types match, so two
  // milkings of one animal are ordered by the date as displayed.
  return texts(3);
}
