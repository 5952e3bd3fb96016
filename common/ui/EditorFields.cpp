/*
 * Builds small input fields for dialogs and moves values between them and the caller. A day range
 * works through one DialogLayout: NewDayRangeGroup registers three edits under the ids in
 * DayRangeIds, and ShowDayRange, ReadDayRange and EnableDayRange look them up by the same ids, so
 * the controls must be registered first. ShowDayRange takes the three numbers packed into one
 * integer, while ReadDayRange hands them back separately, the form ValidateMinAvgMax checks.
 */
#include "ui/EditorFields.h"

#include "core/TextBuffer.h"
#include "core/Texts.h"
#include "db/SpeciesRules.h"
#include "ui/DialogLayout.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextCursor>

QLineEdit* NewDaysEdit(QWidget* parent, int digits) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(digits);
  // The pattern also matches an empty text, so a field can be cleared; signs, spaces and decimal
  // marks cannot be typed.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  edit->setAlignment(Qt::AlignRight);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + 8);
  return edit;
}

void LimitPlainText(QPlainTextEdit* edit, int limit) {
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
    const QString text = edit->toPlainText();
    // setPlainText below emits textChanged again; the nested call finds the text within the limit
    // and ends here, which stops the recursion.
    if (text.size() <= limit) return;
    edit->setPlainText(text.left(limit));
    // Replacing the whole text puts the cursor at the start, so without this typing would go on in
    // front of the text.
    edit->moveCursor(QTextCursor::End);
  });
}

QGroupBox* NewDayRangeGroup(QWidget* dialog, DialogLayout* layout, const DayRangeIds& ids, TextId title) {
  auto* group = new QGroupBox(Text(title), dialog);
  auto* row = new QHBoxLayout(group);
  const struct {
    int labelId, editId;
    TextId text;
  } fields[] = {{ids.minimumLabel, ids.minimum, kTextMin},
               {ids.averageLabel, ids.average, kTextAvg},
               {ids.maximumLabel, ids.maximum, kTextMax}};
  for (const auto& field : fields) {
    auto* label = new QLabel(Text(field.text), group);
    QLineEdit* edit = NewDaysEdit(group);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    layout->registerControl(field.labelId, label, kAnchorNone);
    layout->registerControl(field.editId, edit, kAnchorNone);
  }
  row->addStretch(1);
  layout->registerControl(ids.group, group, kAnchorNone);
  return group;
}

// The packed form is minimum * 1000000 + average * 1000 + maximum: 7010014 shows as 7, 10 and 14.
// The average and the maximum must each stay below 1000, or they would spill into the number above
// them.
void ShowDayRange(DialogLayout* layout, const DayRangeIds& ids, int32_t packed) {
  const uint32_t value = static_cast<uint32_t>(packed);
  layout->control<QLineEdit>(ids.minimum)->setText(QString::number(value / 1000000u));
  layout->control<QLineEdit>(ids.average)->setText(QString::number(value / 1000u % 1000u));
  layout->control<QLineEdit>(ids.maximum)->setText(QString::number(value % 1000u));
}

void ReadDayRange(DialogLayout* layout, const DayRangeIds& ids, uint32_t* minimum, uint32_t* average,
                  uint32_t* maximum) {
  // toUInt gives 0 for an empty text, so a field left blank and a typed 0 read the same.
  const auto number = [&](int id) { return layout->control<QLineEdit>(id)->text().trimmed().toUInt(); };
  *minimum = number(ids.minimum);
  *average = number(ids.average);
  *maximum = number(ids.maximum);
}

void EnableDayRange(DialogLayout* layout, const DayRangeIds& ids, bool enabled) {
  for (int id : {ids.minimum, ids.average, ids.maximum}) layout->control(id)->setEnabled(enabled);
}

// Returns 0 when the three numbers fit together; otherwise it reports the one problem
// CheckMinAvgMax names at the field concerned and passes on the result of ShowFieldError.
int ValidateMinAvgMax(QWidget* window, uint32_t minimum, uint32_t average, uint32_t maximum, int minimumId,
                      int averageId, int maximumId) {
  DialogLayout* layout = DialogLayout::Of(window);
  // A window without a DialogLayout yields a null field here.
  const auto field = [&](int id) { return layout ? layout->control(id) : nullptr; };
  switch (CheckMinAvgMax(minimum, average, maximum)) {
    case RangeProblem::None: return 0;
    case RangeProblem::MissingMinimum:
      return ShowFieldError(window, field(minimumId), kFieldPlain, kTextMin, kTextErrorMissingInformation);
    case RangeProblem::MissingMaximum:
      return ShowFieldError(window, field(maximumId), kFieldPlain, kTextMax, kTextErrorMissingInformation);
    case RangeProblem::MissingAverage:
      return ShowFieldError(window, field(averageId), kFieldPlain, kTextAvg, kTextErrorMissingInformation);
    case RangeProblem::MinimumAboveMaximum:
      return ShowFieldError(window, field(minimumId), kFieldPlain, kTextMin, kTextErrorMinimumMustBeLessThan);
    case RangeProblem::AverageOutside:
      return ShowFieldError(window, field(averageId), kFieldPlain, kTextAvg, kTextErrorAverageMustBeGreaterThan);
  }
  return 0;
}

// 0 days shows as an empty field, and kReminderNotApplicable shows as "0", so a shown "0" never
// means a stored 0.
QString ReminderDaysText(uint16_t days) {
  if (days == 0) return {};
  return days == kReminderNotApplicable ? QStringLiteral("0") : QString::number(days);
}

QString TrimmedField(const QLineEdit* edit) { return TrimmedText(u'B', edit->text()); }
QString TrimmedField(const QPlainTextEdit* edit) { return TrimmedText(u'B', edit->toPlainText()); }

void ShowForbiddenCharacter(QWidget* dialog, QWidget* field, char16_t character) {
  MessageBox(dialog, Text(kTextYouCannotHaveAInThe).replace(QStringLiteral("%c"), QChar(character)),
             ProductTitle(), MB_OK | MB_ICONERROR);
  // Comes after the message, so that the focus ends up on the field and not where the box left it.
  if (field) field->setFocus();
}

void ShowLibraryError(QWidget* dialog, DbHandle database) {
  // One element more than the 500 passed on, and zeroed, so the text stays terminated even if all
  // 500 are filled, and is empty if nothing is written.
  char16_t message[501] = {};
  fnODBCGetLastError(database, message, 500, nullptr);
  MessageBox(dialog, QString::fromUtf16(message), ProductTitle(), MB_OK | MB_ICONERROR);
}

