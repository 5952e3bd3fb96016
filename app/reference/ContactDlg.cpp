/*
 * Runs a modal form over one contact record that the caller owns. The constructor builds an edit
 * control for each entry of a field table, fills it from the record and registers it under its id,
 * so the layout code and the save can find it again. On OK the same table drives the way back: the
 * texts are read into a copy, compared with the record to collect change bits, checked and saved,
 * and the caller's record is overwritten only after the save succeeded. The mail and web buttons
 * work on the text in the controls at that moment, saved or not.
 */
#include "reference/ContactDlg.h"

#include "core/reference/ContactAddresses.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/KeyCounters.h"
#include "db/reference/NameRules.h"
#include "db/queries/Queries.h"
#include "db/reference/ReferenceSaves.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"
#include "ui/desktop/ShellOpen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <string_view>

namespace {

// Caps each one-line edit, whatever the size of its column; accept still passes the column's own
// capacity when it copies the text.
constexpr int kLineLimit = 255;
constexpr int kNoteLimit = 8192;

// One edited text of the record: its control, its column and the column's change bit.
struct ContactField {
  int controlId;
  // Picks the column out of whichever record is passed, so accept can apply it to both the typed
  // copy and the caller's record.
  char16_t* (*field)(ContactRecord&);
  // Length of the column's array in char16_t units, not bytes: an array of 512 bytes gives 256.
  int capacity;
  int32_t changeBit;
};

// Takes the accessor, the capacity and the change bit from the one column name, so the three
// cannot disagree. The lambda captures nothing, which is what lets it convert to the plain
// function pointer in ContactField.
#define CONTACT_FIELD(id, column) \
  ContactField { id, [](ContactRecord& r) -> char16_t* { return r.column; }, int(sizeof(ContactRecord::column) / sizeof(char16_t)), kContactBits.column }

// The constructor creates the edits from this table and accept walks it again, so a column missing
// here gets no control and no change bit. The layout code requires controls by these ids, so an
// entry cannot be dropped without changing the grids too.
const ContactField kFields[] = {
    CONTACT_FIELD(ContactDlg::kName, NAME),
    CONTACT_FIELD(ContactDlg::kAddress1, ADDRESS1),
    CONTACT_FIELD(ContactDlg::kAddress2, ADDRESS2),
    CONTACT_FIELD(ContactDlg::kCity, CITY),
    CONTACT_FIELD(ContactDlg::kState, STATE),
    CONTACT_FIELD(ContactDlg::kPostal, POSTAL),
    CONTACT_FIELD(ContactDlg::kCountry, COUNTRY),
    CONTACT_FIELD(ContactDlg::kPhone, PHONE),
    CONTACT_FIELD(ContactDlg::kFax, FAX),
    CONTACT_FIELD(ContactDlg::kEmail, EMAIL),
    CONTACT_FIELD(ContactDlg::kUrl, URL),
    CONTACT_FIELD(ContactDlg::kNote, CONNOTE),
    CONTACT_FIELD(ContactDlg::kPerson1Name, C1NAME),
    CONTACT_FIELD(ContactDlg::kPerson1Title, C1TITLE),
    CONTACT_FIELD(ContactDlg::kPerson1Phone, C1PHONE),
    CONTACT_FIELD(ContactDlg::kPerson1Fax, C1FAX),
    CONTACT_FIELD(ContactDlg::kPerson1Email, C1EMAIL),
    CONTACT_FIELD(ContactDlg::kPerson1Comment, C1COMMENT),
    CONTACT_FIELD(ContactDlg::kPerson2Name, C2NAME),
    CONTACT_FIELD(ContactDlg::kPerson2Title, C2TITLE),
    CONTACT_FIELD(ContactDlg::kPerson2Phone, C2PHONE),
    CONTACT_FIELD(ContactDlg::kPerson2Fax, C2FAX),
    CONTACT_FIELD(ContactDlg::kPerson2Email, C2EMAIL),
    CONTACT_FIELD(ContactDlg::kPerson2Comment, C2COMMENT),
};

#undef CONTACT_FIELD

// Tries the multi-line type first and then the one-line type, since the caller knows only the id.
// An id that is neither gives an empty text, which accept would take as the user's input.
QString EditText(DialogLayout* layout, int id) {
  if (auto* note = layout->control<QPlainTextEdit>(id)) return note->toPlainText();
  if (auto* edit = layout->control<QLineEdit>(id)) return edit->text();
  return {};
}

}  // namespace

// Keeps a reference to the record, so the record must outlive the dialog. The edits are created
// and registered first, because the mail buttons, name_, url_ and both grids fetch them by id
// afterwards.
ContactDlg::ContactDlg(DbHandle database, ContactRecord& record, QWidget* parent)
    : QDialog(parent), database_(database), record_(record), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("ContactDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextContact) + QStringLiteral(" (") +
                 (record.AFID_CON != 0 ? Text(kTextEdit) : Text(kTextNew)) + QStringLiteral(")"));

  const auto label = [this](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget, kAnchorFixed);
    return widget;
  };
  for (const ContactField& f : kFields) {
    QWidget* edit = nullptr;
    const QString value = QString::fromUtf16(f.field(record_));
    if (f.controlId == kNote) {
      auto* note = new QPlainTextEdit(value, this);
      // Tab moves on to the next control, as it does in the one-line edits, instead of entering a
      // tab character into the note.
      note->setTabChangesFocus(true);
      // The note is cut to its limit as it is typed.
      connect(note, &QPlainTextEdit::textChanged, note, [note] {
        // setPlainText fires textChanged again, so the handler re-enters; the text is cut by then
        // and the inner call changes nothing. The cursor is put at the end because replacing the
        // text loses the typing position.
        if (note->toPlainText().size() > kNoteLimit) {
          QTextCursor cursor = note->textCursor();
          note->setPlainText(LeftWhole(note->toPlainText(), kNoteLimit));
          cursor.movePosition(QTextCursor::End);
          note->setTextCursor(cursor);
        }
      });
      edit = note;
    } else {
      auto* line = new QLineEdit(value, this);
      line->setMaxLength(kLineLimit);
      edit = line;
    }
    layout_->registerControl(f.controlId, edit, f.controlId == kNote ? kAnchorGrow : kAnchorGrowWidth);
  }
  const auto bitmapButton = [this](int id, int normal, int pressed, TextId tip) {
    QToolButton* button = layout_->addBitmapButton(id, normal, pressed, kAnchorRight);
    layout_->setTip(id, tip);
    return button;
  };
  QToolButton* mail = bitmapButton(kMailButton, 336, 337, kTextEmail);
  QToolButton* mail1 = bitmapButton(kPerson1MailButton, 336, 337, kTextEmail);
  QToolButton* mail2 = bitmapButton(kPerson2MailButton, 336, 337, kTextEmail);
  QToolButton* web = bitmapButton(kWebButton, 334, 335, kTextInternet);
  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  layout_->setHelpTopic(QStringLiteral("::/html/AFContacts.htm#Screen"), kHelp);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  connect(ok, &QPushButton::clicked, this, &ContactDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &ContactDlg::reject);
  QLineEdit* emails[3] = {layout_->requireControl<QLineEdit>(kEmail), layout_->requireControl<QLineEdit>(kPerson1Email),
                          layout_->requireControl<QLineEdit>(kPerson2Email)};
  // Each lambda copies its pointer out of the array, which ends with the constructor while the
  // connections live on.
  connect(mail, &QToolButton::clicked, this, [this, edit = emails[0]] { openMail(edit); });
  connect(mail1, &QToolButton::clicked, this, [this, edit = emails[1]] { openMail(edit); });
  connect(mail2, &QToolButton::clicked, this, [this, edit = emails[2]] { openMail(edit); });
  name_ = layout_->requireControl<QLineEdit>(kName);
  url_ = layout_->requireControl<QLineEdit>(kUrl);
  connect(web, &QToolButton::clicked, this, [this] { openWebPage(); });

  // ---- The contact: name, address, telephone, e-mail, web page, note ----
  auto* main = new QGridLayout;
  // Caption in column 0, edit in column 1. Without a button the edit spans columns 1 and 2, so its
  // right edge lines up with that of the e-mail and web rows, where column 2 holds the button.
  const auto row = [&](int line, QLabel* caption, int editId, QWidget* button = nullptr) {
    main->addWidget(caption, line, 0);
    main->addWidget(layout_->requireControl<QWidget>(editId), line, 1, 1, button ? 1 : 2);
    if (button) main->addWidget(button, line, 2);
  };
  row(0, label(kNameLabel, kTextName), kName);
  row(1, label(kAddressLabel, kTextAddress), kAddress1);
  main->addWidget(layout_->requireControl<QWidget>(kAddress2), 2, 1, 1, 2);
  row(3, label(kCityLabel, kTextCity), kCity);
  row(4, label(kStateLabel, kTextState), kState);
  row(5, label(kCountryLabel, kTextCountry), kCountry);
  row(6, label(kPostalLabel, kTextPostal), kPostal);
  row(7, label(kPhoneLabel, kTextTelephone), kPhone);
  row(8, label(kFaxLabel, kTextFax), kFax);
  row(9, label(kEmailLabel, kTextEmail), kEmail, mail);
  row(10, label(kInternetLabel, kTextInternet), kUrl, web);
  QLabel* noteLabel = label(kNoteLabel, kTextNote);
  main->addWidget(noteLabel, 11, 0, Qt::AlignTop);
  main->addWidget(layout_->requireControl<QWidget>(kNote), 11, 1, 1, 2);
  main->setColumnStretch(1, 1);
  main->setRowStretch(11, 1);

  // ---- The two contact persons side by side ----
  auto* persons = new QGroupBox(QStringLiteral("Contacts"), this);
  layout_->registerControl(kPersonsGroup, persons, kAnchorGrowWidth);
  auto* grid = new QGridLayout(persons);
  // One entry per grid row: the caption in column 0, the first person's edit in column 1, the
  // second's in column 3. Columns 2 and 4 are filled only in the e-mail row, by the mail buttons.
  const struct {
    int labelId;
    TextId text;
    int first, second;
  } personRows[] = {{kPersonNameLabel, kTextName, kPerson1Name, kPerson2Name},
                    {kPersonTitleLabel, kTextTitle, kPerson1Title, kPerson2Title},
                    {kPersonPhoneLabel, kTextTelephone, kPerson1Phone, kPerson2Phone},
                    {kPersonFaxLabel, kTextFax, kPerson1Fax, kPerson2Fax},
                    {kPersonEmailLabel, kTextEmail, kPerson1Email, kPerson2Email},
                    {kPersonCommentLabel, kTextComment, kPerson1Comment, kPerson2Comment}};
  int line = 0;
  for (const auto& r : personRows) {
    grid->addWidget(label(r.labelId, r.text), line, 0);
    grid->addWidget(layout_->requireControl<QWidget>(r.first), line, 1);
    grid->addWidget(layout_->requireControl<QWidget>(r.second), line, 3);
    if (r.first == kPerson1Email) {
      grid->addWidget(mail1, line, 2);
      grid->addWidget(mail2, line, 4);
    }
    ++line;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // line is 6 here, one past the last filled row, so this empty row takes the spare height and the
  // six rows stay together at the top.
  grid->setRowStretch(line, 1);

  buttons->insertWidget(0, help);
  auto* column = new QVBoxLayout(this);
  column->addLayout(main, 1);
  column->addWidget(persons);
  column->addLayout(buttons);
  // The default width comes before restorePlacement, so a placement restored there has the last
  // word.
  ResizeToWidth(this, 620);

  layout_->restorePlacement(QStringLiteral("Contact"));
  name_->setFocus();
  layout_->ready = true;
}

// Works on a copy, so a refused name or a failed save returns with the dialog still open and
// record_ unchanged. Copying the whole record first carries over the columns that have no control,
// such as the key and TYPE.
void ContactDlg::accept() {
  auto typed = std::make_unique<ContactRecord>();
  *typed = record_;
  int32_t changed = 0;
  for (const ContactField& f : kFields) {
    char16_t* field = f.field(*typed);
    CopyToBuffer(EditText(layout_, f.controlId), field, f.capacity);
    TrimText(u'B', field);
    // Compared after trimming, so the bits describe the text that would be stored and not the raw
    // input.
    if (std::u16string_view(field) != std::u16string_view(f.field(record_))) changed |= f.changeBit;
  }
  if (!AcceptNameCheck(this, name_, CheckContactName(database_, *typed, record_))) return;

  const bool isNew = record_.AFID_CON == 0;
  // An existing contact without changes ends as OK with no write. A new one is saved even when no
  // bit is set, because it has no stored row yet.
  if (!isNew && changed == 0) {
    done(IDOK);
    return;
  }
  if (!CheckDbResult(this, SaveContact(database_, isNew, record_.TYPE, changed, *typed))) return;
  // The save worked on the copy, so this assignment is what hands the stored values to the caller;
  // ContactPersonListAdd then reads the new contact's key from the record.
  record_ = *typed;
  done(IDOK);
}

// Ends with IDCANCEL, which is 2, where the base class would end with 0.
void ContactDlg::reject() { done(IDCANCEL); }

// Reads the control and not the record, so an address just typed can be used before OK. A blank
// text is ignored silently; one that yields no mail address is reported at its own edit, and
// nothing is opened.
void ContactDlg::openMail(QLineEdit* edit) {
  const QString text = edit->text();
  if (TrimmedText(u'B', text).isEmpty()) return;
  const QString address = ContactMailAddress(text);
  if (address.isEmpty()) {
    ShowFieldError(this, edit, kFieldPlain, kTextEmail, kTextErrorInvalidValue);
    return;
  }
  OpenWithShell(Utf16Chars(address));
}

// Follows the same steps as openMail: blank is ignored, a text that yields no web address is
// reported at the edit.
void ContactDlg::openWebPage() {
  const QString text = url_->text();
  if (TrimmedText(u'B', text).isEmpty()) return;
  const QString address = ContactWebAddress(text);
  if (address.isEmpty()) {
    ShowFieldError(this, url_, kFieldPlain, kTextInternet, kTextErrorInvalidValue);
    return;
  }
  OpenWithShell(Utf16Chars(address));
}

// The dialog lives only for this call, so the reference it keeps to the record ends here too.
int RunContactDialog(QWidget* parent, DbHandle database, ContactRecord& record) {
  ContactDlg dialog(database, record, parent);
  return RunModal(dialog);
}
