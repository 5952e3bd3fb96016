/*
 * Gives the row its own left-to-right direction, which its layout follows, and makes it the parts'
 * parent.
 */
#include "ui/quantities/NumberRow.h"

#include <QHBoxLayout>
#include <QWidget>

QWidget* NumberRow(QWidget* parent, std::initializer_list<QWidget*> parts) {
  auto* row = new QWidget(parent);
  row->setLayoutDirection(Qt::LeftToRight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* part : parts) layout->addWidget(part);
  return row;
}
