/*
 * Edits or deletes the record behind a row of the result list and brings that row up to date
 * without running the query again. The row's own type, not the query's, picks the editor or the
 * delete routine. An edit works on a copy of the record, carries the changed fields into the row
 * and ends in RefreshRow. The functions return 1 when the row was updated or removed and 0 when it
 * was left alone.
 */
#include "queries/QueryResultActions.h"

#include "core/texts/TextBuffer.h"
#include "queries/QueryResults.h"

#include "events/EditEventDlg.h"
#include "finance/FinancialDlg.h"
#include "production/EggEditor.h"
#include "production/MilkingEditor.h"

#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <memory>

namespace {

// Names are resolved again before the redraw because an edit may have changed the ids they come
// from, such as the location.
void RefreshRow(QWidget* dialog, const QueryParams& params, RecordListView* list, int row, QueryResultRow& result) {
  QueryNames names(dialog, params);
  names.resolve(result);
  list->records()->refreshRow(row);
}

// The row holds only the link between animal and event, so the dialog edits a copy of that link.
// The event itself is read again afterwards to pick up its new dates, location and comment.
int EditEvent(QWidget* dialog, const QueryParams& params, RecordListView* list, int row, QueryResultRow& result) {
  EventXrefRecord copy = QueryEventLink(result);
  if (!ShowEditEventDialog(dialog, params.Db, nullptr, 0, copy.AFID_ANI, &copy)) return 0;
  if (copy.AFID_EVX == 0) {
    // The animal was taken off the event: the link the row showed is gone.
    list->records()->removeRecordAt(row);
    return 1;
  }
  // If a read below fails, the row keeps its former texts for that part but still gets the new
  // link and a refresh.
  SetQueryEventLink(result, copy);
  auto event = std::make_unique<EventRecord>();
  if (ReadRecordInto(params.Db, copy.AFID_EVT, *event, &ReadEvent) && event->AFID_EVT != 0) {
    result.setText(QueryText::Date, Str(event->DATE));
    result.setText(QueryText::EndDate, Str(event->DATE2));
    result.location = event->AFID_LOC;
    result.setText(QueryText::Comment, Str(event->COMMENT));
    result.setText(QueryText::Timestamp, Str(event->TIMESTAMP));
    EventTypeRecord type{};
    if (ReadRecordInto(params.Db, event->AFID_ETY, type, &ReadEventType)) {
      result.setText(QueryText::EventTypeName, Str(type.NAME));
      result.setText(QueryText::SecondParty, Str(type.PARTY2).trimmed());
    }
  }
  RefreshRow(dialog, params, list, row, result);
  return 1;
}

// The record is read afresh by key, so the editor starts from what is stored now and not from the
// row. A key of 0 after the read counts as not found.
int EditMilking(QWidget* dialog, const QueryParams& params, RecordListView* list, int row, QueryResultRow& result) {
  MilkingRecord copy{};
  if (!ReadRecordInto(params.Db, result.key, copy, &ReadMilking) || copy.AFID_MLK == 0) return 0;
  if (!ShowEditMilkingDialog(dialog, params.Db, nullptr, 0, result.animal, &copy)) return 0;
  result.setText(QueryText::Date, Str(copy.DATE));
  result.time = copy.TIME;
  result.location = copy.AFID_LOC;
  result.how = copy.HOW;
  result.quantity = uint32_t(copy.QUANTITY);
  result.setText(QueryText::Comment, Str(copy.COMMENT));
  RefreshRow(dialog, params, list, row, result);
  return 1;
}

int EditEgg(QWidget* dialog, const QueryParams& params, RecordListView* list, int row, QueryResultRow& result) {
  EggRecord copy{};
  if (!ReadRecordInto(params.Db, result.key, copy, &ReadEgg) || copy.AFID_EGG == 0) return 0;
  // Only a by-bird row hands its animal to the editor; a flock row passes 0. The same value
  // decides below whether the species is taken from the egg record.
  const RecordId bird = result.rowType == kQueryEggsByBird ? result.animal : 0;
  if (!ShowEditEggDialog(dialog, params.Db, nullptr, 0, bird, &copy)) return 0;
  result.setText(QueryText::Date, Str(copy.DATE));
  result.time = copy.TIME;
  result.location = copy.AFID_LOC;
  result.quantity = uint16_t(copy.QUANTITY);
  result.size = copy.SIZE;
  result.weight = uint32_t(copy.WEIGHT);
  result.setText(QueryText::Color, Str(copy.COLOR));
  result.setText(QueryText::Comment, Str(copy.COMMENT));
  if (bird == 0) result.species = copy.AFID_SPE;
  RefreshRow(dialog, params, list, row, result);
  return 1;
}

int EditFinancial(QWidget* dialog, const QueryParams& params, RecordListView* list, int row, QueryResultRow& result) {
  auto copy = std::make_unique<FinTransactionRecord>();
  if (!ReadRecordInto(params.Db, result.key, *copy, &ReadFinTransaction) || copy->AFID_FIN == 0) return 0;
  FinancialDlg editor(params.Db, *copy, dialog);
  if (RunModal(editor) != 1 || copy->AFID_FIN == 0) return 0;
  if (!result.texts) return 0;
  // The new row is built from the old row's texts, so it is finished in full before it replaces
  // that row.
  const QueryResultRow updated = FinancialResultRow(*result.texts, params, *copy);
  result = updated;
  RefreshRow(dialog, params, list, row, result);
  return 1;
}

// Asks, deletes the row's record with `remove`, and takes the list row out only once
// the delete succeeded.
int DeleteAfterAsking(QWidget* dialog, const QueryParams& params, RecordListView* list, int row, RecordId key,
                      int (*remove)(DbHandle, RecordId)) {
  // Without a key there is nothing to delete, so the user is not even asked.
  if (key == 0) return 0;
  if (MessageBox(dialog, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // A result of 0 means the delete failed: the error is shown and the row stays in the list.
  if (!remove(params.Db, key)) {
    ReportDbError(dialog, params.Db, u"ACFMQuery", __LINE__);
    return 0;
  }
  list->records()->removeRecordAt(row);
  return 1;
}

}  // namespace

// A row without a record, or with a type not listed here, does nothing and gives 0.
int EditQueryResult(QWidget* dialog, const QueryParams& params, RecordListView* list, int row) {
  auto* result = list->records()->recordAt<QueryResultRow>(row);
  if (!result) return 0;
  switch (result->rowType) {
    case kQueryEvents: return EditEvent(dialog, params, list, row, *result);
    case kQueryMilking: return EditMilking(dialog, params, list, row, *result);
    case kQueryEggsByBird:
    case kQueryEggsByFlock: return EditEgg(dialog, params, list, row, *result);
    case kQueryFinancial: return EditFinancial(dialog, params, list, row, *result);
    default: return 0;
  }
}

int DeleteQueryResult(QWidget* dialog, const QueryParams& params, RecordListView* list, int row) {
  const auto* result = list->records()->recordAt<QueryResultRow>(row);
  if (!result) return 0;
  switch (result->rowType) {
    case kQueryEvents: {
      // An event row goes through its link to the animal instead of a plain key. The link is a
      // copy, so it stays valid even if the row goes away during the delete.
      const EventXrefRecord link = QueryEventLink(*result);
      return DeleteAnimalEvent(dialog, params.Db, list, row, link);
    }
    case kQueryMilking: return DeleteAfterAsking(dialog, params, list, row, result->key, DeleteMilkingRow);
    case kQueryEggsByBird:
    case kQueryEggsByFlock: return DeleteAfterAsking(dialog, params, list, row, result->key, DeleteEggRow);
    case kQueryFinancial: return DeleteAfterAsking(dialog, params, list, row, result->key, DeleteFinTransactionRow);
    default: return 0;
  }
}
