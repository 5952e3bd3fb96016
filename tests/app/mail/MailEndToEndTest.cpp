// A list mailed from its list dialog goes through the program's composer, the editor,
// the queue and the sender to a real SMTP server, and its UTF-16LE attachment arrives
// byte for byte.
#include "MailFixture.h"

#include "mail/EditEmailDlg.h"
#include "main/MailCommands.h"
#include "reference/ContactsManager.h"

#include "core/mail/EmailMessage.h"
#include "core/mail/MailSending.h"
#include "support/MailSenderSetup.h"
#include "support/SmtpTestServer.h"
#include "ui/lists/ListExport.h"

#include <QLineEdit>
#include <QStringDecoder>

namespace {

class MailEndToEnd : public MailTest {
 protected:
  // The skip returns before the composer is installed, and the test body does not run. TearDown
  // still does, so RemoveEmailComposer is then called without a matching install.
  void SetUp() override {
    MailTest::SetUp();
    QString reason;
    if (!server_.Start(TestHome() + QStringLiteral("/smtp"), &reason)) GTEST_SKIP() << reason.toStdString();
    InstallEmailComposer();
  }
  void TearDown() override {
    RemoveEmailComposer();
    MailTest::TearDown();
  }

  SmtpTestServer server_;
};

}  // namespace

TEST_F(MailEndToEnd, AListMailedFromItsDialogArrivesWithItsAttachmentByteForByte) {
  AddContact("Hill Vets", 0, [](ContactRecord& c) { CopyToField(c.EMAIL, u"desk@hillvets.example"); });
  AddContact(QString::fromUtf16(u"M\u00fchle Feed"));
  ListDialogParams params = ContactListParams(db_, 0, kTextContacts);
  // The list is filled directly through ContactListFill with its filters at zero or empty; the
  // unnamed parameters are ignored.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                   int32_t, int32_t, int32_t, uint16_t, int32_t, int32_t) {
    return ContactListFill(dialog, db, list, compare, sortSlot, 0, 0, {}, 0);
  };
  ListManagerDlg dialog(params);
  dialog.show();
  Settle();
  ASSERT_TRUE(Control(dialog, ListManagerDlg::kEmailButton)->isVisible());

  UiScript ui;
  QByteArray attached;
  ui.planDialog([&](QDialog& editor) {
    ASSERT_TRUE(qobject_cast<EditEmailDlg*>(&editor));
    // The last six characters of the queue folder's path, its slash included, are cut off to reach
    // the folder beside it, so this depends on the length of that folder's name. The export is
    // read while the editor is open, before the message is sent.
    attached = ReadBytes(QueueFolder().chopped(6) + QStringLiteral("Exports/Contacts_Email.html"));
    Control<QLineEdit>(editor, EditEmailDlg::kTo)->setText(QStringLiteral("vet@example.org"));
    Press(editor, EditEmailDlg::kSend);
  });
  Press(dialog, ListManagerDlg::kEmailButton);
  ASSERT_TRUE(attached.startsWith("\xFF\xFE")) << "the export is UTF-16LE with its byte order mark";
  QStringDecoder decode(QStringDecoder::Utf16LE);
  // The two bytes of the mark are skipped, so only the text itself is decoded.
  EXPECT_TRUE(QString(decode(QByteArrayView(attached).sliced(2)))
                  .contains(QString::fromUtf16(u"M\u00fchle Feed")));
  ASSERT_EQ(CountMailFiles(kMailWaiting), 1);

  TestMailSender sender(server_, QueueFolder());
  // The sender is woken by hand, so the message has moved from waiting to sent before the next
  // check.
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(CountMailFiles(kMailSent), 1);
  ASSERT_EQ(server_.Received().size(), 1u);
  // The message is held in a local because the string_view below only points at its bytes and does
  // not keep them alive.
  const SmtpTestServer::Message received = server_.Received()[0];
  EXPECT_EQ(received.rcptTo, QStringList({"vet@example.org"}));
  EmailMessage message;
  ASSERT_TRUE(message.FromMime(std::string_view(received.data.constData(), size_t(received.data.size()))));
  EXPECT_EQ(message.get_Subject(), "Contacts");
  EXPECT_EQ(message.GetAttachmentFilename(0), "Contacts_Email.html");
  // The comparison is with the bytes read before sending, so a change made anywhere between the
  // editor and the server would show.
  EXPECT_EQ(QByteArray::fromStdString(message.GetAttachmentData(0)), attached);
}
