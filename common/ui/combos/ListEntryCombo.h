// The combo of one of the user's lists (routes, forms, units, dimensions ...) in the
// editors that choose an entry by its name.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

class QComboBox;
class QWidget;

// Fills `combo` with the names of `kind` in name
// order, after an empty item with `addBlank`, and selects the entry of `selectedId`. The
// items carry no data. 1, or 0 after a failure (reported only when `dialog` is given).
int FillListEntryCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selectedId,
                       int kind, int addBlank);
