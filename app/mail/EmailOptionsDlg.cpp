/*
 * Builds the form for the outgoing mail settings, fills it from the stored settings and password,
 * and writes back what the user entered on OK. The constructor registers the controls in the
 * layout under their ids, and bindControls() then fetches the pointers that entered() reads, so
 * the order of the two matters. accept() passes the entries through a row of gates: field checks,
 * port advice, test send, password, settings. A gate that stops it returns with the dialog still
 * open and the entries untouched.
 */
#include "mail/EmailOptionsDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "mail/SmtpTestDlg.h"

#include "core/mail/SmtpPassword.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "core/texts/TextNumber.h"
#include "ui/editors/DigitsValidator.h"
#include "ui/settings/SettingsNotSavedBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTextChars = 255;
// QPlainTextEdit has no maximum length of its own, so this limit takes effect only when entered()
// reads the signature; a longer text can be typed and is cut on OK.
constexpr int kSignatureChars = 765;

QLineEdit* TextEdit(QWidget* parent, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  // Setting the limit also cuts a text that is already in the field, so a longer stored value is
  // shown shortened.
  edit->setMaxLength(kTextChars);
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(36, u'x')));
  return edit;
}

// Makes a digits-only field with room for one digit more than it accepts. The length alone does
// not bound the value: five digits for the port still admit 99999.
QLineEdit* NumberEdit(QWidget* parent, uint32_t value, int digits) {
  auto* edit = new QLineEdit(DigitsFieldText(value), parent);
  edit->setValidator(NewDigitsValidator(edit));
  edit->setMaxLength(digits);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 1, u'0')) + 16);
  return edit;
}

QLabel* Heading(QWidget* parent, int number, const char16_t* text) {
  auto* label = new QLabel(Text(number, text), parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

// Reads the stored values first, since each control is created with its text already in it. The
// order in which heading() and field() are called is the order of the rows on screen.
EmailOptionsDlg::EmailOptionsDlg(QWidget* parent) : QDialog(parent), layout_(new DialogLayout(this)) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextOptions) + QStringLiteral(" (") +
                 Text(kTextEmail) + QStringLiteral(")"));
  EmailSettings stored = ReadEmailSettings();
  // A keyring that does not answer leaves the field empty; OK then changes nothing there
  // unless the user types a password.
  (void)ReadSmtpPassword(&stored.password);

  auto* group = new QGroupBox(Text(kTextOutgoingMailSMTP), this);
  layout_->registerControl(kGroup, group, kAnchorGrow);
  auto* grid = new QGridLayout(group);
  // Next free grid row, shared by both lambdas and the connection line. The user heading takes row
  // 0, name to signature rows 1 to 3, the login heading row 4, and so on to the connection numbers
  // in row 9.
  int row = 0;
  const auto heading = [&](int id, TextId text) {
    QLabel* label = Heading(group, text.number, text.text);
    layout_->registerControl(id, label);
    grid->addWidget(label, row++, 0, 1, 2);
  };
  // Adds a caption and its control side by side. Only the second addWidget advances the row, so
  // that both land in the same one. The buddy lets a mnemonic in the caption move the focus to the
  // control.
  const auto field = [&](int labelId, const QString& caption, int id, QWidget* control) {
    auto* label = new QLabel(caption, group);
    label->setBuddy(control);
    layout_->registerControl(labelId, label);
    layout_->registerControl(id, control, kAnchorGrowWidth);
    // A one-line field's caption sits level with it; the signature's at its first line.
    const bool oneLine = qobject_cast<QLineEdit*>(control) != nullptr;
    grid->addWidget(label, row, 0, Qt::AlignLeft | (oneLine ? Qt::AlignVCenter : Qt::AlignTop));
    grid->addWidget(control, row++, 1);
  };

  heading(kUserHeading, kTextUserInformation);
  field(kNameLabel, Text(kTextName), kName, TextEdit(group, stored.name));
  field(kAddressLabel, Text(kTextEmailAddress), kAddress, TextEdit(group, stored.address));
  auto* signature = new QPlainTextEdit(stored.signature, group);
  // Without this, Tab would be typed into the signature and the keyboard could not leave the field
  // with it.
  signature->setTabChangesFocus(true);
  signature->setFixedHeight(signature->fontMetrics().lineSpacing() * 3 + 12);
  field(kSignatureLabel,
        Text(kTextSignature) + QStringLiteral(" (") + Text(kTextOptional) + QStringLiteral(")"), kSignature,
        signature);

  heading(kLoginHeading, kTextLoginInformation);
  field(kUserLabel, Text(kTextUserID), kUser, TextEdit(group, stored.user));
  QLineEdit* password = TextEdit(group, stored.password);
  password->setEchoMode(QLineEdit::Password);
  field(kPasswordLabel, Text(kTextPassword), kPassword, password);

  heading(kConnectionHeading, kTextConnectionInformation);
  field(kServerLabel, Text(kTextServer), kServer, TextEdit(group, stored.server));
  // Port, encryption and timeout sit in a widget of their own, so that they share one line across
  // both grid columns instead of taking a row each.
  auto* numbers = new QWidget(group);
  auto* numbersRow = new QHBoxLayout(numbers);
  numbersRow->setContentsMargins(0, 0, 0, 0);
  QLineEdit* port = NumberEdit(numbers, stored.port, 5);
  auto* encryption = new QComboBox(numbers);
  encryption->addItems({Text(kTextNone), Text(kTextTLS), Text(kTextSSL)});
  // The stored value is used directly as the list index (0 None, 1 TLS, 2 SSL) and entered()
  // stores the index again, so the items must keep this order.
  encryption->setCurrentIndex(int(stored.encryption));
  QLineEdit* timeout = NumberEdit(numbers, stored.timeout, 4);
  const struct {
    int labelId;
    QString caption;
    int id;
    QWidget* control;
  } connection[] = {{kPortLabel, Text(kTextPort), kPort, port},
                    {kEncryptionLabel, Text(kTextEncryption), kEncryption, encryption},
                    {kTimeoutLabel, Text(kTextTimeout), kTimeout, timeout}};
  for (const auto& item : connection) {
    auto* label = new QLabel(item.caption, numbers);
    label->setBuddy(item.control);
    layout_->registerControl(item.labelId, label);
    layout_->registerControl(item.id, item.control);
    numbersRow->addWidget(label);
    numbersRow->addWidget(item.control);
    numbersRow->addSpacing(12);
  }
  numbersRow->addStretch(1);
  grid->addWidget(numbers, row++, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  auto* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  // Help goes in at index 0, ahead of what the row already holds.
  buttons->insertWidget(0, help);
  connect(ok, &QPushButton::clicked, this, &EmailOptionsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &EmailOptionsDlg::reject);
  layout_->setHelpTopic(QStringLiteral("::/html/AFOptions.htm#OptionsEmail"), kHelp);
  auto* column = new QVBoxLayout(this);
  column->addWidget(group, 1);
  column->addLayout(buttons);
  // Must follow the registrations above, because the controls are looked up by the ids given
  // there.
  bindControls();

  layout_->restorePlacement(QStringLiteral("Options"));
  layout_->ready = true;
}

// Fills the member pointers that entered() uses without a null check, so this has to run before
// the first OK.
void EmailOptionsDlg::bindControls() {
  name_ = layout_->requireControl<QLineEdit>(kName);
  address_ = layout_->requireControl<QLineEdit>(kAddress);
  signature_ = layout_->requireControl<QPlainTextEdit>(kSignature);
  user_ = layout_->requireControl<QLineEdit>(kUser);
  password_ = layout_->requireControl<QLineEdit>(kPassword);
  server_ = layout_->requireControl<QLineEdit>(kServer);
  port_ = layout_->requireControl<QLineEdit>(kPort);
  timeout_ = layout_->requireControl<QLineEdit>(kTimeout);
  encryption_ = layout_->requireControl<QComboBox>(kEncryption);
}

// Collects the form into a fresh EmailSettings and leaves its status alone; accept() fills that
// in. Blanks at both ends are removed before the length limit applies, from the password too, so a
// password of blanks alone counts as cleared.
EmailSettings EmailOptionsDlg::entered() const {
  const auto text = [](const QLineEdit* edit) { return LeftWhole(edit->text().trimmed(), kTextChars); };
  EmailSettings s;
  s.name = text(name_);
  s.address = text(address_);
  s.signature = LeftWhole(signature_->toPlainText().trimmed(), kSignatureChars);
  s.user = text(user_);
  s.password = text(password_);
  s.server = text(server_);
  s.port = static_cast<uint32_t>(DigitsFieldNumber(port_->text()));
  s.timeout = static_cast<uint32_t>(DigitsFieldNumber(timeout_->text()));
  // currentIndex() is -1 when no entry is selected; max() turns that into 0, the first entry,
  // where a plain cast would give a huge unsigned number.
  s.encryption = uint32_t(std::max(0, encryption_->currentIndex()));
  return s;
}

// Stores a changed password. Where the keyring cannot take it, the user chooses between
// a file of their own and this run only; false when the user went back or it failed.
bool EmailOptionsDlg::storePassword(const QString& password) {
  QString reason;
  const SecretResult result = WriteSmtpPassword(password, &reason);
  // A cleared password is gone from this run and the user's file whatever the keyring
  // answered; a keyring that could not be asked keeps what it has and shows it next time.
  if (result == SecretResult::Ok || password.isEmpty()) return true;
  const QString question =
      QStringLiteral("The password cannot be kept in the desktop keyring (%1).\n\n"
                     "Yes: keep it in a file that only you can read. The password is not encrypted there.\n"
                     "No: keep it only until Acrefield Manager ends; enter it again after the next start.\n"
                     "Cancel: return to the settings.")
          .arg(reason.isEmpty() ? QStringLiteral("no keyring answers") : reason);
  // The second button, No, is the default, so pressing Enter without reading does not put an
  // unencrypted password on disk.
  switch (MessageBox(this, question, ProductTitle(), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2)) {
    case IDYES:
      if (WriteSmtpPasswordFile(password, &reason)) return true;
      MessageBox(this, QStringLiteral("The password file could not be written (%1).").arg(reason), ProductTitle(),
                 MB_OK | MB_ICONERROR);
      // accept() stops on false, so the user is back at the settings and can press OK again to
      // choose otherwise.
      return false;
    // Counts as success, so accept() goes on to write the other settings.
    case IDNO: KeepSmtpPasswordForThisRun(password); return true;
    default: return false;
  }
}

void EmailOptionsDlg::accept() {
  // Read again rather than kept from the constructor, so the comparison is with what is stored at
  // the moment of OK.
  EmailSettings stored = ReadEmailSettings();
  (void)ReadSmtpPassword(&stored.password);
  EmailSettings chosen = entered();
  const EmailSettingsChange change = CompareEmailSettings(stored, chosen);
  // Settings that are unchanged and need no validation skip the field checks, so OK on an
  // untouched form is not held up by them.
  if (change.changed || change.needsValidation) {
    if (const auto error = CheckEmailSettings(chosen)) {
      // The error names its field by control id, which is why the ids of the checked fields must
      // match those the check reports.
      ShowFieldError(this, layout_->requireControl<QWidget>(error->control), kFieldPlain, error->title, error->text);
      return;
    }
  }
  // Asked on every OK that gets this far, even when nothing was changed; any answer but Yes
  // returns to the form.
  if (const auto advice = PortAdvice(chosen.encryption, chosen.port)) {
    if (MessageBox(this, Text(advice->text), ProductTitle(), MB_YESNO | MB_ICONWARNING) !=
        IDYES)
      return;
  }
  // entered() knows nothing of the status, so the stored one is carried over. It stays as it is
  // when the validation question below is not asked.
  chosen.status = stored.status;
  if (ShouldAskValidation(change, chosen)) {
    const int answer = MessageBox(
        this,
        Text(kTextValidateSMTPConnectivityValidationMustBe),
        ProductTitle(), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Nothing has been written up to this point, so Cancel here, or a failed test below, leaves
    // the stored settings as they were.
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      SmtpTestSettings test;
      test.name = chosen.name;
      test.address = chosen.address;
      test.server = chosen.server;
      test.user = chosen.user;
      test.password = chosen.password;
      test.port = int(chosen.port);
      test.timeout = int(chosen.timeout);
      test.encryption = int(chosen.encryption);
      test.caFile = caFile_;
      // A failed test has shown why; the entries stay for the user to mend.
      if (TestSmtpSettings(this, test) != 1) return;
      chosen.status = kEmailValidated;
    } else {
      chosen.status = kEmailNotValidated;
    }
  }
  // The password goes before the settings, so that backing out of its question leaves the settings
  // unwritten as well. An unchanged password is not written again.
  if (chosen.password != stored.password && !storePassword(chosen.password)) return;
  if (!WriteEmailSettings(chosen)) {
    ShowSettingsNotSaved(this);
    return;
  }
  done(1);
}

// Ends with 2, not with QDialog::Rejected, which is 0. Escape and the close box arrive here too,
// as QDialog routes both through reject().
void EmailOptionsDlg::reject() { done(2); }

int RunEmailOptions(QWidget* parent) {
  EmailOptionsDlg dialog(parent);
  return RunModal(dialog);
}
