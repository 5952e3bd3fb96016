/*
 * Builds the radio groups and two-part amounts the criterion panels share, and registers their
 * controls with the panel's layout by id. A radio button has the same id in the layout and in its
 * button group, so the id handed to the click callback also finds the control. Qt parents own the
 * widgets; the returned structs hold plain pointers.
 */
#include "queries/QueryPanelControls.h"

#include "core/quantities/QuantityEntry.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/KeyFilters.h"
#include "ui/quantities/NumberRow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

// QButtonGroup gives -1 while no button is checked.
int QueryRadioGroup::checkedId(int fallback) const {
  const int id = buttons->checkedId();
  return id == -1 ? fallback : id;
}

QRadioButton* QueryRadioGroup::button(int id) const { return static_cast<QRadioButton*>(buttons->button(id)); }

void QueryRadioGroup::setEnabled(bool on) const {
  for (QAbstractButton* radio : buttons->buttons()) radio->setEnabled(on);
}

QueryRadioGroup MakeRadioGroup(DialogLayout* layout, QWidget* parent, int groupId, TextId title,
                               const QueryRadioRow* rows, int count, int columns,
                               const std::function<void(int)>& clicked) {
  auto* box = new QGroupBox(Text(title), parent);
  layout->registerControl(groupId, box, kAnchorFixed);
  auto* grid = new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  // Rounds up, so a last short column still fits: 8 rows in 2 columns give (8 + 1) / 2 = 4 per
  // column, and row 5 lands in grid row 1, column 1.
  const int perColumn = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    auto* radio = new QRadioButton(Text(rows[i].text), box);
    layout->registerControl(rows[i].id, radio);
    group->addButton(radio, rows[i].id);
    grid->addWidget(radio, i % perColumn, i / perColumn);
  }
  if (count > 0) group->button(rows[0].id)->setChecked(true);
  // idClicked comes from clicks only, so a setChecked in code, here or in a panel, does not run
  // the callback.
  if (clicked) QObject::connect(group, &QButtonGroup::idClicked, box, clicked);
  return {box, group};
}

AmountPair AddAmountPair(DialogLayout* layout, QGridLayout* grid, QWidget* parent, int row, int wholeId,
                         int separatorId, int fractionId) {
  auto* whole = new QLineEdit(parent);
  auto* separator = new QLabel(PairSeparatorText(u'.'), parent);
  auto* fraction = new QLineEdit(parent);
  for (QLineEdit* e : {whole, fraction}) e->setMaximumWidth(70);
  layout->registerControl(wholeId, whole);
  layout->registerControl(separatorId, separator);
  layout->registerControl(fractionId, fraction);
  SubclassNumericEdit(whole, separator);
  grid->addWidget(NumberRow(parent, {whole, separator, fraction}), row, 1);
  return {whole, separator, fraction};
}

void MoveToFraction(const AmountPair& first, const AmountPair& second) {
  // Focus has to be read before it moves, as it alone tells which pair the separator was typed in.
  QLineEdit* fraction = QApplication::focusWidget() == second.whole ? second.fraction : first.fraction;
  fraction->setFocus();
  fraction->selectAll();
}
