/*
 * Builds the closing button rows of dialogs; the row with Apply is the plain OK and Cancel row
 * with one more button put in afterwards.
 */
#include "ui/OkCancelRow.h"

#include "core/texts/Texts.h"

#include <QHBoxLayout>
#include <QPushButton>

OkCancelRow MakeOkCancelRow(DialogLayout* layout, QWidget* parent, int okId, int cancelId, int anchor) {
  OkCancelRow made{new QHBoxLayout, new QPushButton(Text(kTextOK), parent), new QPushButton(Text(kTextCancel), parent)};
  made.ok->setDefault(true);
  layout->registerControl(okId, made.ok, anchor);
  layout->registerControl(cancelId, made.cancel, anchor);
  made.row->addStretch(1);
  made.row->addWidget(made.ok);
  made.row->addWidget(made.cancel);
  return made;
}

OkApplyCancelRow MakeOkApplyCancelRow(DialogLayout* layout, QWidget* parent, int okId, int applyId, int cancelId,
                                      int anchor) {
  const auto [row, ok, cancel] = MakeOkCancelRow(layout, parent, okId, cancelId, anchor);
  auto* apply = new QPushButton(Text(kTextApply), parent);
  layout->registerControl(applyId, apply, anchor);
  // Inserting at Cancel's index moves Cancel one place on: stretch 0, OK 1, Cancel 2 becomes
  // stretch 0, OK 1, Apply 2, Cancel 3.
  row->insertWidget(row->indexOf(cancel), apply);
  // Made after Cancel, Apply would come after it in the focus chain.
  QWidget::setTabOrder(ok, apply);
  QWidget::setTabOrder(apply, cancel);
  return {row, ok, apply, cancel};
}
