/*
 * Builds the date, location and comment rows that a derived page places in its grid, fills them
 * from a record and reads them back. Each add...Row function registers its controls with the
 * layout and stores the pointers in dateTime_, location_ or comment_. The show, fill and read
 * functions use those pointers untested, so a row has to be built before its values are shown or
 * read. A refused entry travels in the PageBlock as a control id with a title and a text.
 */
#include "production/ProductionPage.h"

#include "core/settings/GeneralOptions.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/dates/SystemTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/combos/LocationCombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

ProductionPage::ProductionPage(DbHandle database, QWidget* parent)
    : EditorPage(parent), database_(database), layout_(CreateDialogLayout(this)) {}

void ProductionPage::addDateRow(QGridLayout* grid, int row) {
  auto* label = new QLabel(Text(kTextDate), this);
  layout_->registerControl(kDateLabel, label);
  grid->addWidget(label, row, 0);
  const EntryDateFields fields = dateTime_ = AddEntryDateFields(layout_, this, kAnchorGrowWidth, kAnchorRight);
  auto* line = new QHBoxLayout;
  line->addWidget(fields.date, 1);
  line->addWidget(fields.time);
  line->addWidget(fields.calendar);
  line->addWidget(fields.calculator);
  grid->addLayout(line, row, 1);
}

void ProductionPage::addLocationRow(QGridLayout* grid, int row) {
  auto* label = new QLabel(Text(kTextLocation), this);
  layout_->registerControl(kLocationLabel, label);
  grid->addWidget(label, row, 0);
  auto* location = new QComboBox(this);
  location->setMinimumContentsLength(20);
  layout_->registerControl(kLocation, location, kAnchorGrowWidth);
  location_ = location;
  QToolButton* add = layout_->addBitmapButton(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorRight);
  layout_->setTip(kNewLocation, kTextCreateNewItemInList, kTextNew);
  auto* line = new QHBoxLayout;
  line->addWidget(location, 1);
  line->addWidget(add);
  grid->addLayout(line, row, 1);
  connect(add, &QToolButton::clicked, this, &ProductionPage::onNewLocation);
}

void ProductionPage::addCommentRow(QGridLayout* grid, int row) {
  auto* label = new QLabel(Text(kTextComment), this);
  layout_->registerControl(kCommentLabel, label);
  grid->addWidget(label, row, 0);
  auto* comment = new QLineEdit(this);
  comment->setMaxLength(255);
  layout_->registerControl(kComment, comment, kAnchorGrowWidth);
  comment_ = comment;
  grid->addWidget(comment, row, 1);
}

// A new record ignores `date` and `time`. `now` counts only together with `today`: with `today` 0
// both fields keep what they hold, whatever `now` says.
void ProductionPage::showDateTime(bool stored, const char16_t* date, int32_t time, int32_t today, int32_t now) {
  if (!stored) {
    if (today) ShowEntryToday(dateTime_, now != 0);
    return;
  }
  if (date[0] != 0)
    dateTime_.date->setText(FormatStoredDate(QString::fromUtf16(date), FieldDateDisplayFlags()));
  // Time 0 is taken as no time, so the field is left alone instead of showing midnight.
  if (time != 0) dateTime_.time->setText(FormatTime(time).left(5));
}

void ProductionPage::fillLocations(RecordId select) {
  FillLocationCombo(this, location_, database_, select, 1);
}

void ProductionPage::focusFirstField() {
  if (layout_->ready) dateTime_.date->setFocus();
}

bool ProductionPage::readDateTime(PageBlock& block, char16_t* date, int32_t* time) {
  // The result is empty when the entry was accepted; otherwise it names the control to blame.
  // `date` needs room for the 256 characters passed here.
  const auto refused = ReadEntryDateTime(dateTime_, date, 256, time);
  if (refused) block.fail(refused->control, 0, refused->title, refused->text);
  return !refused;
}

bool ProductionPage::readLocation(PageBlock& block, bool required, int32_t* location) {
  *location = 0;
  // An index below 0 is Qt's sign for no selection. Without `required` the answer is then true,
  // with the key left at 0.
  if (location_->currentIndex() < 0) {
    if (!required) return true;
    block.fail(kLocation, 3, kTextLocation, kTextErrorMissingInformation);
    return false;
  }
  *location = SelectedLocationKey(location_);
  return true;
}

QString ProductionPage::enteredComment() const { return TrimmedText(u'B', comment_->text()); }

void ProductionPage::onNewLocation() {
  const RecordId added = LocationListAdd(this, database_, nullptr, 0);
  // Key 0 means nothing was added, and the list keeps its present choice. Another key refills the
  // combo and asks for the new location to be selected.
  if (added != 0) fillLocations(added);
}
