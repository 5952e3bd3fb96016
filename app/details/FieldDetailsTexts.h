// The texts of the second details list: for a record's field rows a label (column 0,
// marked "-> " while the field has an in-place edit not saved yet) and a value (column
// 1); for milking and egg records their date, quantity, size and weight columns.
// Names of the records a field refers to are read through the reader; the list keeps
// the texts, so they are read once per fill and again only when a row is redrawn.
#pragma once

#include "details/FieldDetailsRows.h"

#include <QString>

#include <functional>
#include <memory>

class DetailRecordReader;
class RecordListView;

// The text of one cell; an unknown kind or column gives an empty text, an unknown field
// of a known kind "?".
QString Details2ListText(DetailRecordReader& reader, const DetailsEditState& edits, const ListNode* node, int column);
// The same into `buffer` (cleared first, cut to `capacity` characters, terminator
// included). Returns 1.
int Details2ListGetText(DetailRecordReader& reader, const DetailsEditState& edits, const ListNode* node, int column,
                        char16_t* buffer, int capacity);

// A GestationTriple as "%d/%d/%d", or "%d" with the average alone when minimum and
// maximum are 0; empty for 0.
QString GestationTripleText(int32_t triple);

// Makes `list` ask Details2ListText for its cells, through `reader`, with the edit state
// that `edits` answers at the time a row's texts are computed.
void SetDetails2ListTexts(RecordListView* list, std::shared_ptr<DetailRecordReader> reader,
                          std::function<DetailsEditState()> edits);
