/*
 * Edits one incubation period directly in the record that the caller's method list holds: the
 * button handlers write hen, start date and location into it at once, while the comment is copied
 * only on OK. The constructor builds the controls, fetches them back by id and then fills them
 * from the record. EditIncubationMethod wraps the dialog with a copy taken beforehand, and when
 * the dialog ends with anything but 1 it restores that copy or removes a new row.
 * IncubationMethodGetText turns the same kind of record into list cell texts.
 */
#include "incubation/IncubationMethodDlg.h"

#include "core/texts/TextBuffer.h"
#include "incubation/IncubationPickers.h"

#include "core/breeding/IncubationDates.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/RowAccess.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "ui/prompts/DbErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

// Binds method_ to the record inside params.methods, so row must be a valid index and that record
// must stay in place while the dialog runs. EditIncubationMethod checks the range before it
// constructs the dialog.
IncubationMethodDlg::IncubationMethodDlg(DbHandle database, IncubationEditParams& params, int row, QWidget* parent)
    : QDialog(parent),
      database_(database),
      params_(params),
      method_(*params.methods[size_t(row)]),
      row_(row),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("IncubationMethodDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextIncubationMethod));
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // The order matters: build() registers the controls, bindControls() looks them up by id, and the
  // calls after it write through the pointers it has set.
  build();
  bindControls();
  showHen();
  showStart();
  FillLocationCombo(this, location_, database_, method_.LOCATION, 1);
  comment_->setPlainText(Str(method_.COMMENTS));
  layout_->setResizable(false, false);
  layout_->ready = true;
}

// Lays out one grid row per field, with the label in column 0 and the field in column 1. The click
// handlers connected at the end use members such as location_, which are still null here; they are
// set by the time a user can click.
void IncubationMethodDlg::build() {
  auto* grid = new QGridLayout;
  const auto label = [&](int id, const QString& text, int row) {
    auto* widget = new QLabel(text, this);
    layout_->registerControl(id, widget);
    grid->addWidget(widget, row, 0);
  };
  // Only creates the button and its tip; the caller still has to place it in a row layout.
  const auto button = [&](int id, int normal, int pressed, TextId tipText, TextId titleText) {
    QToolButton* widget = layout_->addBitmapButton(id, normal, pressed, kAnchorFixed);
    layout_->setTip(id, tipText, titleText);
    return widget;
  };
  const auto readOnly = [&](int id) {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setMinimumWidth(200);
    layout_->registerControl(id, edit, kAnchorFixed);
    return edit;
  };

  auto* incubator = new QCheckBox(Text(kTextIncubator), this);
  layout_->registerControl(kIncubator, incubator);
  grid->addWidget(incubator, 0, 1);

  label(kHenLabel, Text(kTextHen), 1);
  auto* henLine = new QHBoxLayout;
  henLine->addWidget(readOnly(kHen), 1);
  QToolButton* newHenButton = button(kNewHen, kBitmapNew, kBitmapNewPressed, kTextQuickCreateANewAnimalFor, kTextNew);
  QToolButton* pickHenButton = button(kPickHen, 332, 333, kTextSelectTheAnimalFromAList, kTextList);
  henLine->addWidget(newHenButton);
  henLine->addWidget(pickHenButton);
  grid->addLayout(henLine, 1, 1);

  label(kStartLabel, Text(kTextStartDate), 2);
  auto* startLine = new QHBoxLayout;
  startLine->addWidget(readOnly(kStart), 1);
  const auto [calendar, calculator] = AddDateButtons(layout_, kStartCalendar, kStartCalculator, kAnchorFixed);
  startLine->addWidget(calendar);
  startLine->addWidget(calculator);
  grid->addLayout(startLine, 2, 1);

  label(kLocationLabel, Text(kTextLocation), 3);
  auto* locationLine = new QHBoxLayout;
  auto* location = new QComboBox(this);
  layout_->registerControl(kLocation, location);
  QToolButton* newLocation =
      button(kNewLocation, kBitmapNew, kBitmapNewPressed, kTextCreateNewItemInList, kTextNew);
  locationLine->addWidget(location, 1);
  locationLine->addWidget(newLocation);
  grid->addLayout(locationLine, 3, 1);

  label(kCommentLabel, Text(kTextComment), 4);
  auto* comment = new QPlainTextEdit(this);
  // Tab moves on to the next control instead of putting a tab character into the comment.
  comment->setTabChangesFocus(true);
  comment->setFixedHeight(80);
  layout_->registerControl(kComment, comment);
  grid->addWidget(comment, 4, 1);
  grid->setColumnStretch(1, 1);

  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addLayout(buttons);

  // clicked comes from the user only, not from setChecked(), so showHen() can set the box without
  // running onIncubator() and clearing the hen.
  connect(incubator, &QCheckBox::clicked, this, &IncubationMethodDlg::onIncubator);
  connect(newHenButton, &QToolButton::clicked, this, [this] { pickHen(kPickNew); });
  connect(pickHenButton, &QToolButton::clicked, this, [this] { pickHen(kPickFromList); });
  connect(calendar, &QToolButton::clicked, this, [this] { pickStart(false); });
  connect(calculator, &QToolButton::clicked, this, [this] { pickStart(true); });
  // A key of 0 leaves the method and the combo as they were. Any other key becomes the method's
  // location, and the combo is filled again so that its entries include the new one.
  connect(newLocation, &QToolButton::clicked, this, [this] {
    const RecordId key = LocationListAdd(this, database_, nullptr, 0);
    if (key == 0) return;
    method_.LOCATION = key;
    FillLocationCombo(this, location_, database_, key, 1);
  });
  // activated is likewise sent for a user's choice only, so filling the combo from code does not
  // write to the record.
  connect(location, &QComboBox::activated, this,
          [this, location] { method_.LOCATION = SelectedLocationKey(location); });
  connect(ok, &QPushButton::clicked, this, &IncubationMethodDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &IncubationMethodDlg::reject);
}

void IncubationMethodDlg::bindControls() {
  henLabel_ = layout_->requireControl<QLabel>(kHenLabel);
  incubator_ = layout_->requireControl<QCheckBox>(kIncubator);
  hen_ = layout_->requireControl<QLineEdit>(kHen);
  newHen_ = layout_->requireControl<QWidget>(kNewHen);
  pickHen_ = layout_->requireControl<QWidget>(kPickHen);
  start_ = layout_->requireControl<QLineEdit>(kStart);
  location_ = layout_->requireControl<QComboBox>(kLocation);
  comment_ = layout_->requireControl<QPlainTextEdit>(kComment);
}

// A hen key of 0 stands for the incubator. With 0 the box is checked, the name is empty and both
// hen buttons are hidden; with a key such as 57 the box is clear, the name is read from the
// database and the buttons are shown. If that read fails the name stays empty, but the key in the
// record is kept.
void IncubationMethodDlg::showHen() {
  const IncubationRecord& egg = *params_.incubation;
  henLabel_->setText(GetHenCockLabels(database_, egg.AFID_HEN, egg.AFID_COCK,
                                                                params_.animal).hen);
  const bool brooding = method_.AFID_HEN != 0;
  incubator_->setChecked(!brooding);
  QString name;
  if (brooding) {
    auto hen = std::make_unique<AnimalRecord>();
    if (ReadRecordInto(database_, method_.AFID_HEN, *hen, ReadAnimal)) name = Str(hen->NAME);
  }
  hen_->setText(name);
  for (QWidget* button : {newHen_, pickHen_}) {
    button->setEnabled(brooding);
    button->setVisible(brooding);
  }
}

void IncubationMethodDlg::showStart() { start_->setText(DisplayDate(method_.DATE)); }

// Ticking the box drops the hen key at once, and unticking it does not bring the key back. The
// record then holds 0 with the box clear, a state that accept() refuses until a hen is picked.
void IncubationMethodDlg::onIncubator(bool on) {
  if (on) {
    method_.AFID_HEN = 0;
    hen_->clear();
  }
  // Turned off, the method waits for a hen to be chosen.
  for (QWidget* button : {newHen_, pickHen_}) {
    button->setEnabled(!on);
    button->setVisible(!on);
  }
}

void IncubationMethodDlg::pickHen(int way) {
  const IncubationRecord& egg = *params_.incubation;
  // For a brooding hen the picker treats the egg's cock as the other parent, and turns to the hen
  // and the opened animal only when no cock is set.
  const IncubationPickContext context{egg.AFID_HEN, egg.AFID_COCK, params_.animal, params_.animalGender};
  const RecordId hen = PickIncubationAnimal(this, database_, kPickBroodingHen, way, context);
  if (hen == 0) return;
  // Goes straight into the shared record; a later Cancel is undone by EditIncubationMethod, not
  // here.
  method_.AFID_HEN = hen;
  auto animal = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database_, hen, *animal, ReadAnimal)) ShowDbError(this, DbLastFailure(database_));
  hen_->setText(Str(animal->NAME));
}

// Keeps the methods in date order by bounding the start between its neighbours. In a list of
// three, row 1 lies between the dates of rows 0 and 2; in a list of one, the row is both first and
// last and the egg's own dates apply.
void IncubationMethodDlg::pickStart(bool calculator) {
  const IncubationRecord& egg = *params_.incubation;
  const int rows = int(params_.methods.size());
  const bool isFirst = row_ == 0;
  const bool isLast = row_ >= rows - 1;
  const QString previous = isFirst ? QString() : Str(params_.methods[size_t(row_ - 1)]->DATE);
  const QString next = isLast ? QString() : Str(params_.methods[size_t(row_ + 1)]->DATE);
  // The two ways differ in when the bounds act: the calendar receives them before the choice,
  // while the calculator's answer is checked afterwards.
  if (!calculator) {
    const QString earliest = isFirst ? Str(egg.DATE) : previous;
    char16_t today[16];
    GetTodayStoredDate(today, 16);
    // The upper bound is the next method's date, or for the last method the egg's end date, or
    // today when the egg has no end date yet.
    const QString latest = !isLast ? next : egg.ENDDATE[0] ? Str(egg.ENDDATE) : Str(today);
    // These strings own the characters that the calendar call points to, so they must live until
    // it returns. An empty bound is passed as null.
    const std::u16string minimum = earliest.toStdU16String(), maximum = latest.toStdU16String();
    if (!ShowCalendarForDate(this, method_.DATE, 256, nullptr, minimum.empty() ? nullptr : minimum.c_str(), 0,
                             maximum.empty() ? nullptr : maximum.c_str(), 0))
      return;
    showStart();
    return;
  }
  // The calculator works on a copy, so cancelling it leaves the method's date as it was.
  char16_t chosen[256];
  CopyToField(chosen, method_.DATE);
  if (!ShowDateCalculatorForDate(this, chosen, 256)) return;
  const DateChainCheck check =
      CheckMethodStart(Str(chosen), isFirst, previous, isLast, next, Str(egg.DATE), Str(egg.ENDDATE));
  if (!check.message.isEmpty())
    MessageBox(this, check.message, ProductTitle(), MB_OK | MB_ICONWARNING);
  // The date the check answers with is stored whether or not it came with a message, so the
  // warning does not cancel the change.
  CopyToField(method_.DATE, Utf16Chars(check.date));
  showStart();
}

// Checks hen, start date and location in that order. The first one missing is reported and the
// dialog stays open.
void IncubationMethodDlg::accept() {
  // A key of 0 is valid with the box checked, so both have to be looked at to find a missing hen.
  if (!incubator_->isChecked() && method_.AFID_HEN == 0) {
    ShowFieldError(this, hen_, kFieldPlain, henLabel_->text(),
                   Text(kTextErrorMissingInformation));
    return;
  }
  if (!method_.DATE[0]) {
    ShowFieldError(this, start_, kFieldPlain, kTextStartDate, kTextErrorMissingInformation);
    return;
  }
  auto* location = location_;
  if (location->currentIndex() < 0) {
    ShowFieldError(this, location, kFieldDropDownList, kTextLocation, kTextErrorMissingInformation);
    return;
  }
  // Read from the combo once more, so that an entry selected while filling it counts even if the
  // user never touched the list.
  method_.LOCATION = SelectedLocationKey(location);
  // The cut comes before the trim, so outer blanks count towards the limit: 8200 characters
  // starting with 10 spaces are cut to 8192 and then trimmed to 8182 or fewer.
  const QString comment = LeftWhole(comment_->toPlainText(), 8192).trimmed();
  CopyToField(method_.COMMENTS, Utf16Chars(comment));
  done(1);
}

// Escape and the window's close button also end here through QDialog. The record is left as
// edited, since the caller restores it.
void IncubationMethodDlg::reject() { done(2); }

int EditIncubationMethod(QWidget* dialog, DbHandle database, IncubationEditParams& params, int row, bool isNew) {
  // A row out of range answers 0 like a cancel, before currentMethod is touched.
  if (row < 0 || size_t(row) >= params.methods.size()) return 0;
  params.currentMethod = params.methods[size_t(row)].get();
  // Taken before the dialog exists, because its handlers change the record while it is open.
  const auto copy = std::make_unique<IncubationXrefRecord>(*params.currentMethod);
  IncubationMethodDlg method(database, params, row, dialog);
  if (RunModal(method) == 1) return 1;
  if (isNew) {
    // Erasing the row gives up its record, so currentMethod is cleared instead of being left
    // pointing at it. Later rows move down by one index.
    params.methods.erase(params.methods.begin() + row);
    params.currentMethod = nullptr;
  } else {
    *params.currentMethod = *copy;
  }
  return 0;
}

// Keys of 0 are answered without a database read: the incubator text for the hen, an empty cell
// for the location. An unknown column gives an empty text.
QString IncubationMethodGetText(DbHandle database, const IncubationXrefRecord& method, int column) {
  switch (column) {
    case 0: {
      if (method.AFID_HEN == 0) return Text(kTextIncubator);
      // A list cell shows nothing for a row it cannot read (the reader logged it).
      auto hen = std::make_unique<AnimalRecord>();
      if (!ReadRecordInto(database, method.AFID_HEN, *hen, ReadAnimal)) return {};
      return Str(hen->NAME);
    }
    case 1:
      return FormatStoredDate(Str(method.DATE), IsRegionalDateDisplay() ? 2u : 0u).trimmed();
    case 2: {
      if (method.LOCATION == 0) return {};
      auto location = std::make_unique<LocationRecord>();
      if (!ReadRecordInto(database, method.LOCATION, *location, ReadLocation)) return {};
      return Str(location->NAME);
    }
    case 3:
      return Str(method.COMMENTS);
    default:
      return {};
  }
}
