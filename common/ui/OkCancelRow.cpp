#include "ui/OkCancelRow.h"

#include "core/Texts.h"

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
