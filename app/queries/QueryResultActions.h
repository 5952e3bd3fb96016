// What Edit and Delete do to a row of the query dialog's result list, by the type of
// the query that listed it. Edit opens the record's editor on a private copy read from
// the farm and, once the editor saved, brings the row (its display texts too) up to
// date; Delete asks, deletes, and takes the row out of the list only after the delete
// succeeded.
#pragma once

#include "queries/QueryParams.h"

class QWidget;
class RecordListView;

// 1 when the editor saved.
int EditQueryResult(QWidget* dialog, const QueryParams& params, RecordListView* list, int row);
// 1 when the record was deleted.
int DeleteQueryResult(QWidget* dialog, const QueryParams& params, RecordListView* list, int row);
