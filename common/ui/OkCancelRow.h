// The row of OK and Cancel buttons that ends most dialogs.
#pragma once

#include "ui/DialogLayout.h"

class QHBoxLayout;
class QPushButton;
class QWidget;

struct OkCancelRow {
  QHBoxLayout* row;  // a stretch, then OK, then Cancel
  QPushButton* ok;
  QPushButton* cancel;
};

struct OkApplyCancelRow {
  QHBoxLayout* row;  // a stretch, then OK, Apply and Cancel
  QPushButton* ok;
  QPushButton* apply;
  QPushButton* cancel;
};

// Makes OK (the default button) and Cancel with their texts from the table, registers
// them with `layout` under `okId` and `cancelId`, and lines them up at the right of a
// new row. It connects nothing: what OK does differs per dialog, and Escape reaches
// the dialog's reject() without Cancel.
OkCancelRow MakeOkCancelRow(DialogLayout* layout, QWidget* parent, int okId, int cancelId,
                            int anchor = kAnchorNone);
// The same row with Apply (its text from the table, registered under `applyId`) between
// OK and Cancel, for editors that save without closing.
OkApplyCancelRow MakeOkApplyCancelRow(DialogLayout* layout, QWidget* parent, int okId, int applyId, int cancelId,
                                      int anchor = kAnchorNone);
