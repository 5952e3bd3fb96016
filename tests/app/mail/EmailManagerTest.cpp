// The e-mail manager over the queue folder: the three kinds, rows read when first
// shown, sorting by date, delete, and sending a failed message again.
#include "MailFixture.h"

#include "mail/EditEmailDlg.h"
#include "mail/EmailManager.h"

#include "core/mail/EmailMessage.h"
#include "support/Screenshot.h"

#include <QLineEdit>

namespace {

using EmailManager = MailTest;

// A message file as the queue holds it, dated `when` (UTC), with an attachment when
// `attachmentName` is given.
QByteArray Message(const QString& subject, const QString& to, const QDateTime& when, const QByteArray& attachmentName = {},
                   const QByteArray& attachment = {}) {
  // A QDateTime in UTC prints in this format with a zero offset, so Utc(14, 5, 59) gives "29 Mar
  // 2026 14:05:59 +0000" in the Date header.
  QByteArray mime = "Date: " + when.toString(Qt::RFC2822Date).toUtf8() +
                    "\r\nFrom: Hilltop Farm <farm@example.org>\r\nTo: " + to.toUtf8() + "\r\nSubject: " +
                    subject.toUtf8() + "\r\nMIME-Version: 1.0\r\n";
  // Without a name the message has a single plain-text part, and `attachment` is not looked at.
  // Both forms carry the same body text, "Weights attached.", so a test can expect it either way.
  if (attachmentName.isEmpty()) return mime + "Content-Type: text/plain; charset=utf-8\r\n\r\nWeights attached.\r\n";
  // Each "--b" line starts a part and "--b--" ends the last one. The name goes between the quotes
  // exactly as given, so a test can hand in a path such as "../../x" and see what the reading side
  // makes of it. The bytes travel as Base64, so zero bytes and the byte order mark of a UTF-16
  // report survive.
  return mime + "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                "Weights attached.\r\n--b\r\nContent-Type: application/octet-stream\r\n"
                "Content-Disposition: attachment; filename=\"" +
         attachmentName + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + attachment.toBase64() + "\r\n--b--\r\n";
}

// Only the path is filled in, which is the state of a row that has not been read yet. The
// functions under test have to fetch the texts themselves.
EmailListEntry EntryOf(const QString& path) {
  EmailListEntry entry;
  entry.path = path;
  return entry;
}

// The date is fixed, so a time here can be matched by eye with a queue file name: Utc(14, 5, 59)
// belongs to 20260329140559.
QDateTime Utc(int hour, int minute, int second) {
  return QDateTime(QDate(2026, 3, 29), QTime(hour, minute, second), Qt::UTC);
}

// `params` is declared before `dialog`, so it is built first and destroyed last, and the dialog
// never outlives the parameters it was made from.
struct OpenManager {
  ListDialogParams params;
  std::unique_ptr<ListManagerDlg> dialog;
  // SetUpEmailManager has to fill `params` before the dialog is constructed from them. Settle()
  // comes after show(), so that the tests look at the list once it has been shown.
  explicit OpenManager(DbHandle db) {
    SetUpEmailManager(params, db);
    dialog = std::make_unique<ListManagerDlg>(params);
    dialog->resize(900, 420);
    dialog->show();
    Settle();
  }
  RecordListView* list() const { return dialog->list(); }
  // Setting the index from code does not make Qt emit activated(), which is kept for a choice by
  // the user. The signal is therefore sent by hand, or a list that reloads on it would go on
  // showing the previous kind.
  void choose(int kindIndex) {
    auto* combo = Control<QComboBox>(*dialog, ListManagerDlg::kFilterCombo);
    combo->setCurrentIndex(kindIndex);
    Q_EMIT combo->activated(kindIndex);
    Settle();
  }
};

}  // namespace

TEST_F(EmailManager, EachKindListsItsFilesAndARowIsReadOnlyWhenItsTextsAreNeeded) {
  // The later of the two sent messages is written first, so the order of writing does not match
  // the order of the dates.
  WriteBytes(QueueFolder() + "20260329140559.sent", Message("Weights", "a@example.org, b@example.org", Utc(14, 5, 59)));
  WriteBytes(QueueFolder() + "20260329140501.sent", Message("Births", "vet@example.org", Utc(14, 5, 1)));
  WriteBytes(QueueFolder() + "20260329150000.que", Message("Waiting", "vet@example.org", Utc(15, 0, 0)));
  WriteBytes(QueueFolder() + "20260329160000.error", QByteArray("not a message"));

  EmailListEntry entry = EntryOf(QueueFolder() + "20260329140559.sent");
  // This check must come before the first call for a cell text. The same word is searched again
  // below, once the entry has been read, and is then found.
  EXPECT_FALSE(EmailListEntryMatches(QStringLiteral("weights"), entry)) << "a row not read yet is not searched";
  // The list shows local time, so the expected text is converted the same way and holds in
  // whichever zone the test runs. On a machine set to UTC it is "2026-03-29 14:05".
  const QString created = Utc(14, 5, 59).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  const QStringList texts = {"a@example.org; b@example.org", "Weights", created, "Weights attached.",
                             "Hilltop Farm <farm@example.org>"};
  // Asking for the texts also reads the file into `entry`, and the searches that follow depend on
  // that. The comma between the recipients in the To header comes out as a semicolon in column 0.
  for (int column = 0; column < 5; ++column) EXPECT_EQ(EmailListCellText(entry, column), texts[column]) << column;
  EXPECT_TRUE(EmailListEntryMatches(QStringLiteral("weights"), entry));
  // Case is ignored, and the recipients are searched as well as the subject.
  EXPECT_TRUE(EmailListEntryMatches(QStringLiteral("B@EXAMPLE"), entry));
  EXPECT_FALSE(EmailListEntryMatches(QStringLiteral("births"), entry));
  // Same minute: the seconds decide.
  EmailListEntry earlier = EntryOf(QueueFolder() + "20260329140501.sent");
  // Column 2 is the creation date and the last argument is the direction. Both rows show 14:05,
  // but 14:05:01 comes before 14:05:59, so the result is -1 ascending and 1 descending. `earlier`
  // holds nothing but its path here, so the comparison has to get the date by itself.
  EXPECT_EQ(CompareEmailListEntries(earlier, entry, 2, 1), -1);
  EXPECT_EQ(CompareEmailListEntries(earlier, entry, 2, -1), 1);

  OpenManager manager(db_);
  ExpectDialogWindowButtons(*manager.dialog);
  EXPECT_TRUE(manager.dialog->windowTitle().contains(QStringLiteral("Email sent from Acrefield Manager")));
  EXPECT_EQ(manager.list()->records()->count(), 2);
  SaveScreenshot(*manager.dialog, "email-manager");

  manager.choose(1);  // Outgoing: may be deleted, not sent again
  ASSERT_EQ(manager.list()->records()->count(), 1);
  SelectListRow(manager.list(), 0);
  Settle();
  EXPECT_FALSE(Control(*manager.dialog, ListManagerDlg::kEditButton)->isEnabled());
  EXPECT_TRUE(Control(*manager.dialog, ListManagerDlg::kDeleteButton)->isEnabled());

  manager.choose(2);  // Error: a file that does not load shows empty texts
  // The row is there because the file is there, even though its content cannot be parsed.
  ASSERT_EQ(manager.list()->records()->count(), 1);
  EXPECT_EQ(manager.list()->records()->cellText(0, 1), QString());
  SelectListRow(manager.list(), 0);
  Settle();
  EXPECT_TRUE(Control(*manager.dialog, ListManagerDlg::kEditButton)->isEnabled());
}

// A sent message whose body carries the signature on lines of its own, to two
// recipients: its row is one line high right under the header, as in the other lists,
// and the recipients show whole.
TEST_F(EmailManager, ASentMessageWithItsSignatureSitsOnOneLine) {
  WriteBytes(QueueFolder() + "20261214091230.sent",
             "Date: Mon, 14 Dec 2026 09:12:30 +0000\r\nFrom: Hilltop Farm <farm@example.org>\r\n"
             "To: vet@example.org, feed.store@example.org\r\nSubject: Weights of the calves\r\n"
             "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
             "See attachment\r\n\r\n-- \r\nHilltop Farm\r\nLower Lane 4\r\n");
  OpenManager manager(db_);
  RecordListView* list = manager.list();
  ASSERT_EQ(list->records()->count(), 1);
  const QModelIndex to = list->records()->index(0, 0);
  // Twice the font height leaves room for padding around one line, while the body's separate
  // lines, shown one under another, would go over it.
  EXPECT_LE(list->visualRect(to).height(), list->fontMetrics().height() * 2) << "one line high";
  // Each line break turns into one space. The empty line after "See attachment" therefore leaves
  // two spaces, and "-- " with its own trailing space plus the break leaves two more before
  // "Hilltop Farm". The break at the very end becomes a space that trimmed() removes.
  EXPECT_EQ(list->records()->data(list->records()->index(0, 3)).toString().trimmed().toStdString(),
            "See attachment  --  Hilltop Farm Lower Lane 4");
  EXPECT_FALSE(list->cellTextCut(to)) << "both recipients show";
  SaveScreenshot(*manager.dialog, "email-manager-signature");
}

TEST_F(EmailManager, DeletingRemovesTheFileAndAFileGoneMeanwhileIsAWarning) {
  WriteBytes(QueueFolder() + "20260329140501.sent", Message("Births", "vet@example.org", Utc(14, 5, 1)));
  WriteBytes(QueueFolder() + "20260329140559.sent", Message("Weights", "vet@example.org", Utc(14, 5, 59)));
  OpenManager manager(db_);
  UiScript ui;
  // Row 0 is the earlier message, 14:05:01, as the file left over after the Yes shows.
  SelectListRow(manager.list(), 0);
  ui.planAnswer(IDNO);
  Press(*manager.dialog, ListManagerDlg::kDeleteButton);
  EXPECT_EQ(QueueFiles().size(), 2);
  ui.planAnswer(IDYES);
  Press(*manager.dialog, ListManagerDlg::kDeleteButton);
  EXPECT_EQ(QueueFiles(), QStringList({"20260329140559.sent"}));
  EXPECT_EQ(manager.list()->records()->count(), 1);

  // The file goes behind the dialog's back, so its row is still listed and can still be selected.
  QFile::remove(QueueFolder() + "20260329140559.sent");
  SelectListRow(manager.list(), 0);
  ui.planAnswer(IDYES);
  ui.planAnswer(IDOK);
  Press(*manager.dialog, ListManagerDlg::kDeleteButton);
  // The boxes are the refused question, the accepted one, the question for the vanished file and
  // then the warning, which is why the warning has index 3. The stale row goes as well.
  ASSERT_EQ(ui.boxes().size(), 4u);
  EXPECT_EQ(ui.boxes()[3].text, QStringLiteral("Changes have been detected, it is recommended you refresh the list"));
  EXPECT_EQ(manager.list()->records()->count(), 0);
}

// The failed message goes again as a new one. Its attachment names a path outside the
// application folder; only the bare name is used, in a fresh file inside Temp that is
// gone again afterwards, and the bytes go out as they came.
TEST_F(EmailManager, SendingAFailedMessageAgainRestoresItsAttachmentInsideTemp) {
  const QByteArray report = Utf16Report(QStringLiteral("<html><body><h1>Weights</h1></body></html>"));
  WriteBytes(QueueFolder() + "20260329140501.error",
             Message("Weights", "vet@example.org", Utc(14, 5, 1), "../../x", report));
  OpenManager manager(db_);
  manager.choose(2);
  ASSERT_EQ(manager.list()->records()->count(), 1);
  SelectListRow(manager.list(), 0);
  Settle();
  const QString temp = TestHome() + QStringLiteral("/Acrefield/Temp");
  UiScript ui;
  QString attachment;
  ui.planDialog([&](QDialog& dialog) {
    EXPECT_EQ(Control<QLineEdit>(dialog, EditEmailDlg::kTo)->text(), QStringLiteral("vet@example.org"));
    EXPECT_EQ(Control<QLineEdit>(dialog, EditEmailDlg::kSubject)->text(), QStringLiteral("Weights"));
    // The folder inside Temp has a name the test cannot know, so it is looked up while the editor
    // is open. With no folder there, value(0) gives an empty string and the comparison of the
    // bytes below fails.
    attachment = QDir(temp).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).value(0);
    attachment = temp + u'/' + attachment + QStringLiteral("/x");
    EXPECT_EQ(ReadBytes(attachment), report);
    Press(dialog, EditEmailDlg::kSend);
  });
  // This answers the question that follows the send, whether to delete the failed message. The
  // editor comes first, then the box.
  ui.planAnswer(IDNO);
  Press(*manager.dialog, ListManagerDlg::kEditButton);
  EXPECT_FALSE(QFileInfo::exists(attachment));
  EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  // Joined to Temp as written, "../../x" would climb over Temp and Acrefield and land exactly
  // here.
  EXPECT_FALSE(QFileInfo::exists(TestHome() + QStringLiteral("/x")));
  QStringList files = QueueFiles();
  ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
  EXPECT_EQ(manager.list()->records()->count(), 1) << "No keeps the failed file";
  // The new file's name is not known beforehand, so it is picked out by its extension.
  const QString queued = files.filter(QStringLiteral(".que")).value(0);
  EmailMessage message;
  ASSERT_TRUE(message.LoadEml((QueueFolder() + queued).toStdString()));
  EXPECT_EQ(message.GetAttachmentFilename(0), "x");
  EXPECT_EQ(QByteArray::fromStdString(message.GetAttachmentData(0)), report);

  // The No above kept the failed row, so the same message can be sent a second time. Each send
  // queues a message of its own, hence two waiting at the end.
  ui.planDialog([](QDialog& dialog) { Press(dialog, EditEmailDlg::kSend); });
  ui.planAnswer(IDYES);
  Press(*manager.dialog, ListManagerDlg::kEditButton);
  EXPECT_EQ(manager.list()->records()->count(), 0) << "Yes removes the failed file and its row";
  EXPECT_EQ(CountMailFiles(kMailFailed), 0);
  EXPECT_EQ(CountMailFiles(kMailWaiting), 2);
}

// A message whose answer never came is neither waiting nor failed: it is listed on its
// own, and the user sends it again (and drops the old file) or deletes it.
TEST_F(EmailManager, AnUnconfirmedMessageIsListedOnItsOwnForTheUserToDecide) {
  WriteBytes(QueueFolder() + "20260329140501.unconfirmed", Message("Births", "vet@example.org", Utc(14, 5, 1)));
  // This failed message is there for contrast: it must not appear under "Not confirmed", and it
  // must still be in the queue when the other one has been dealt with.
  WriteBytes(QueueFolder() + "20260329140559.error", Message("Weights", "vet@example.org", Utc(14, 5, 59)));
  OpenManager manager(db_);
  auto* combo = Control<QComboBox>(*manager.dialog, ListManagerDlg::kFilterCombo);
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(3), QStringLiteral("Not confirmed"));
  manager.choose(3);
  ASSERT_EQ(manager.list()->records()->count(), 1);
  EXPECT_EQ(manager.list()->records()->cellText(0, 1), QStringLiteral("Births"));
  SelectListRow(manager.list(), 0);
  Settle();
  EXPECT_TRUE(Control(*manager.dialog, ListManagerDlg::kEditButton)->isEnabled());
  EXPECT_TRUE(Control(*manager.dialog, ListManagerDlg::kDeleteButton)->isEnabled());

  UiScript ui;
  ui.planDialog([](QDialog& dialog) { Press(dialog, EditEmailDlg::kSend); });
  ui.planAnswer(IDYES);
  Press(*manager.dialog, ListManagerDlg::kEditButton);
  // Only message boxes are counted here; the editor handled by planDialog is not one of them. The
  // question names the kind being shown.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Email has been queued to be sent.  Delete the 'Not confirmed' Email?"));
  EXPECT_EQ(manager.list()->records()->count(), 0);
  EXPECT_EQ(CountMailFiles(kMailUnconfirmed), 0);
  EXPECT_EQ(CountMailFiles(kMailWaiting), 1);
  EXPECT_EQ(CountMailFiles(kMailFailed), 1);
}
