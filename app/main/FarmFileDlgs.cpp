/*
 * Builds and runs the farm-name dialogs and starts the job that renames backups. In both name
 * dialogs, OK reaches the dialog's own accept(), which reads the field through ReadFarmName and
 * passes it to AcceptFarmName. A refused name shows an error box and leaves the dialog open with
 * the focus back in the field. Only an accepted name is stored, in the dialog or in the caller's
 * RenameAcrefieldParams, before done() ends the modal run. RunRenameBackups then works on that
 * same kind of record, so it belongs after the rename dialog has filled it.
 */
#include "main/FarmFileDlgs.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/farm/FolderMoves.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/Help.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/ProgressDlg.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What an edit of a farm name gives: at most 35 characters, blanks trimmed at both ends.
QString ReadFarmName(const QLineEdit* edit) { return TrimmedText(u'B', LeftWhole(edit->text(), kFarmNameMaxLength)); }

QLineEdit* NewNameEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(kFarmNameMaxLength);
  edit->setMinimumWidth(260);
  return edit;
}

// OK and Cancel on the right, the help bitmap button on the left.
QHBoxLayout* ButtonRow(QDialog* dialog, DialogLayout* layout, const QString& helpTopic) {
  // The ids 6, 1 and 2 used in this row equal kHelpButton, kOkButton and kCancelButton in both
  // dialog classes, so they have to change together.
  QToolButton* help = layout->addBitmapButton(6, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  // The topic is captured by value: the click comes long after this function has returned, when
  // the reference parameter may no longer be valid.
  QObject::connect(help, &QToolButton::clicked, dialog, [dialog, helpTopic] { ShowHelpTopic(helpTopic, dialog); });
  auto [row, ok, cancel] = MakeOkCancelRow(layout, dialog, 1, 2, kAnchorBottomRight);
  row->insertWidget(0, help);
  // accept() and reject() are virtual, so these connections run the overrides of the dialog at
  // hand, and a press of OK closes nothing until that override calls done().
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

}  // namespace

bool AcceptFarmName(QWidget* dialog, const QString& name, bool checkExisting) {
  QChar bad;
  switch (CheckFarmName(name, checkExisting, &bad)) {
    case FarmNameCheck::Valid:
      return true;
    case FarmNameCheck::Empty:
    case FarmNameCheck::TooLong:
      ShowErrorBox(dialog, Text(kTextPleaseEnterAValue));
      return false;
    case FarmNameCheck::BadCharacter:
      ShowErrorBox(dialog, Text(kTextYouCannotHaveAInThe).replace(QStringLiteral("%c"), QString(bad)));
      return false;
    case FarmNameCheck::Taken:
      ShowErrorBox(dialog, Text(kTextAAcrefieldAlreadyExistsByThis));
      return false;
  }
  // Reached only if the check yields a value outside the enumerators handled above; the name is
  // then refused.
  return false;
}

// ---- Dialog 1348 ----

NewAcrefieldDlg::NewAcrefieldDlg(QWidget* parent) : QDialog(parent), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("NewAcrefieldDlg"));
  setWindowTitle(Text(kTextNameOfAcrefield));
  nameEdit_ = NewNameEdit(this);
  const QString explanation =
      (Text(kTextThisIsTheNameOfYour) +
       QStringLiteral("\n\n") + Text(kTextYouCanCreateMultipleAcrefieldsWithin))
          .left(1023);
  auto* explanationText = new QLabel(explanation, this);
  // Without this, QLabel guesses the format and could take the text for markup, which would also
  // swallow the blank line between the two paragraphs.
  explanationText->setTextFormat(Qt::PlainText);
  explanationText->setWordWrap(true);
  layout_->registerControl(kNameEdit, nameEdit_, kAnchorGrowWidth);
  layout_->registerControl(kExplanation, explanationText, kAnchorGrow);
  layout_->setHelpTopic(QStringLiteral("::/html/AFAcrefield.htm#NamePrompt"), 0);

  auto* column = new QVBoxLayout(this);
  column->addWidget(nameEdit_);
  column->addWidget(explanationText, 1);
  column->addLayout(ButtonRow(this, layout_, QStringLiteral("::/html/AFNewAcrefield.htm#NamePrompt")));
  ResizeToWidth(this, 420);
  nameEdit_->setFocus();
  layout_->ready = true;
}

// Returning without done() keeps the dialog open, so each refusal leaves the typed text in place
// to be corrected.
void NewAcrefieldDlg::accept() {
  const QString name = ReadFarmName(nameEdit_);
  if (!AcceptFarmName(this, name, true)) {
    nameEdit_->setFocus();
    return;
  }
  // Said here, where another name can still be typed.
  if (const QString obstacle = NewFarmObstacle(name); !obstacle.isEmpty()) {
    ShowErrorBox(this, obstacle);
    nameEdit_->setFocus();
    return;
  }
  // Set only once both checks have passed, so name() stays empty for a dialog that was cancelled.
  name_ = name;
  done(IDOK);
}

// Escape and the window's close button also end in reject(), so every way of cancelling gives
// IDCANCEL rather than Qt's own Rejected code.
void NewAcrefieldDlg::reject() { done(IDCANCEL); }

QString RunNewAcrefieldDialog(QWidget* parent) {
  NewAcrefieldDlg dialog(parent);
  return RunModal(dialog) == IDOK ? dialog.name() : QString();
}

// ---- Dialog 1394 ----

RenameAcrefieldDlg::RenameAcrefieldDlg(RenameAcrefieldParams& params, QWidget* parent)
    : QDialog(parent), params_(params), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("RenameAcrefieldDlg"));
  setWindowTitle(Text(kTextNameOfAcrefield));
  auto* current = new QLineEdit(QString::fromUtf16(params.currentName), this);
  current->setReadOnly(true);
  newName_ = NewNameEdit(this);
  renameBackups_ = new QCheckBox(Text(kTextRenameCorrespondingBackups), this);
  renameBackups_->setChecked(true);
  layout_->registerControl(kCurrentName, current, kAnchorGrowWidth);
  layout_->registerControl(kNewName, newName_, kAnchorGrowWidth);
  layout_->registerControl(kRenameBackups, renameBackups_, kAnchorNone);
  const QString topic = QStringLiteral("::/html/AFRenameAcrefield.htm#RenameScreen");
  layout_->setHelpTopic(topic, 0);

  auto* column = new QVBoxLayout(this);
  column->addWidget(current);
  column->addWidget(newName_);
  column->addWidget(renameBackups_);
  column->addStretch(1);
  column->addLayout(ButtonRow(this, layout_, topic));
  ResizeToWidth(this, 380);
  newName_->setFocus();
  layout_->ready = true;
}

// Nothing is written to the caller's record until the name is accepted; after a cancel it is as it
// was passed in.
void RenameAcrefieldDlg::accept() {
  const QString name = ReadFarmName(newName_);
  const QString current = QString::fromUtf16(params_.currentName);
  // Only a change of case may keep the name of the farm's own file.
  const bool checkExisting = !EqualsIgnoringCase(name.toStdU16String(), current.toStdU16String());
  // With "North" as the current name, typing "NORTH" skips the search for an existing farm, which
  // would find this farm's own file; typing "South" includes it.
  if (!AcceptFarmName(this, name, checkExisting)) {
    newName_->setFocus();
    return;
  }
  params_.renameBackups = renameBackups_->isChecked() ? 1 : 0;
  // The extra unit is for the terminating zero: a name of 35 characters needs a buffer of 36.
  CopyToBuffer(name, params_.newName, kFarmNameMaxLength + 1);
  done(IDOK);
}

void RenameAcrefieldDlg::reject() { done(IDCANCEL); }

int RunRenameAcrefieldDialog(QWidget* parent, RenameAcrefieldParams& params) {
  RenameAcrefieldDlg dialog(params, parent);
  return RunModal(dialog);
}

// ---- Progress dialogs ----

int RunRenameBackups(QWidget* window, RenameAcrefieldParams& params) {
  return RunProgressDialog(window, Text(kTextRenameBackupFiles), QString(), false, false,
                           [&params](QObject* progress) {
                             // The record must know its progress window before the thread function
                             // starts on it. It is captured by reference, so it has to outlive the
                             // job.
                             params.progressWindow = progress;
                             RenameBackupsThread(&params);
                           });
}
