/*
 * Exercises MailManager and RunSmtpTest against a local SMTP server that has plain, STARTTLS and
 * TLS listeners. The fixture starts the server, Configure points a manager at one listener, and a
 * test may then change single settings before it sends. What the caller learns is read from
 * LastResult, LastErrorText or the posted statuses; what went over the wire is read from the
 * server's Received and Events. Those two lists add up over a whole test, so an extra send or
 * check shifts the counts asserted after it.
 */
#include "core/mail/MailManager.h"
#include "core/mail/SmtpTest.h"
#include "core/texts/TextTable.h"
#include "support/ClosedLoopbackPort.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The status posted while the test message is on its way.
constexpr int kSending = kTextSendingTestEmailToPleaseWait.number;
// The reasons without a number of their own, as the statuses below record them.
constexpr int kNoEncryption = -1;
// Negative, so that neither value can be mistaken for one of the text numbers in the expected
// lists.
constexpr int kNeedsEncryption = -2;

// Turns a posted text into one int, so that a run's statuses compare as a plain list. The two
// texts without a number of their own are recognised by their words, which must happen before the
// number is used.
int Code(TextId text) {
  const std::u16string_view words(text.text);
  if (words == kTextServerOffersNoEncryption.text) return kNoEncryption;
  if (words == kTextLoginNeedsEncryption.text) return kNeedsEncryption;
  return text.number;
}

// googletest builds a new fixture object for every test, so each test has its own server_ and can
// assert absolute counts of connections, logins and messages.
class MailTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    QString reason;
    // Without a running server the test is skipped, not failed, and the reason is shown; a skip in
    // SetUp also keeps the test body from running.
    if (!server_.Start(TestHome() + "/smtp", &reason)) GTEST_SKIP() << reason.toStdString();
  }

  // A manager set up as the user's settings would set it, for one of the listeners.
  void Configure(MailManager& manager, MailEncryption encryption, const char* password = SmtpTestServer::kPassword) {
    manager.put_ConnectTimeout(10);
    manager.put_SmtpHost("127.0.0.1");
    manager.put_SmtpUsername(SmtpTestServer::kUser);
    manager.put_SmtpPassword(password);
    manager.put_StartTLS(encryption == MailEncryption::StartTls);
    // For MailEncryption::None neither this nor StartTLS is switched on, which leaves the manager
    // without encryption.
    if (encryption == MailEncryption::Tls) manager.put_SmtpSsl(true);
    // The port has to match the encryption set above, since each kind has its own listener. Tests
    // that want a mismatch override the port after Configure.
    manager.put_SmtpPort(encryption == MailEncryption::StartTls ? server_.StartTlsPort()
                         : encryption == MailEncryption::Tls    ? server_.TlsPort()
                                                                : server_.PlainPort());
    // The server's certificate is accepted through this CA file; the failure test clears it and
    // gets TlsFailed.
    manager.put_CaFile(server_.CaFile().toStdString());
  }

  // A complete message with one sender and one recipient. The checks are EXPECT because a fatal
  // ASSERT returns without a value and so does not compile in a function that returns one.
  static EmailMessage Message(const std::string& subject) {
    EmailMessage message;
    message.put_Subject(subject);
    message.put_Body("Testing Email Connectivity from Acrefield Manager");
    EXPECT_TRUE(message.put_From("Hilltop Farm <farm@example.org>"));
    EXPECT_TRUE(message.AddTo("", "vet@example.org"));
    return message;
  }

  // Counts list entries equal to the whole text, not entries that merely contain it, so the
  // listener and flags must be spelled out in full.
  int CountEvents(const QString& event) const { return int(server_.Events().count(event)); }

  SmtpTestServer server_;
};

// Writes the bytes unchanged, with no newline translation, and passes their size so that zero
// bytes survive. The file is closed when the function returns, so the caller can attach it at
// once.
std::string WriteFile(const QString& name, const std::string& bytes) {
  const QString path = TestHome() + "/" + name;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), qint64(bytes.size()));
  return path.toStdString();
}

}  // namespace

TEST_F(MailTransport, SavedMessageLoadsAndReachesTheServerByteForByte) {
  std::string binary(1024 * 1024, '\0');
  // The fixed seed gives the same megabyte on every run. With all byte values possible, it holds
  // zeros, line ends and bytes above 127, which a text-minded encoder would damage.
  std::mt19937 random(1105);
  for (char& c : binary) c = char(random() & 0xFF);

  EmailMessage message;
  message.put_Subject("Trächtigkeit der Kühe – Bericht für März");
  message.put_Body("Grüße vom Hof\r\n\r\nSiehe Anhang.");
  ASSERT_TRUE(message.put_From("Jörg Müller <joerg@example.org>"));
  for (const char* to : {"anna@example.org", "bob@example.com", "carl@example.net"}) ASSERT_TRUE(message.AddTo("", to));
  // An empty attachment is valid and must survive as an attachment with empty data, not vanish
  // from the list.
  ASSERT_EQ(message.AddFileAttachment(WriteFile("leer.txt", "")), QueueFileFault::None);
  ASSERT_EQ(message.AddFileAttachment(WriteFile("Milchleistung März.bin", binary)), QueueFileFault::None);
  const std::string path = (TestHome() + "/20260329140509.que").toStdString();
  ASSERT_TRUE(message.SaveEml(path));

  // The loaded copy is what gets sent below, as with a message taken from a queue, so the test
  // covers saving, loading and sending in one chain.
  EmailMessage queued;
  ASSERT_TRUE(queued.LoadEml(path));
  EXPECT_EQ(queued.get_Subject(), "Trächtigkeit der Kühe – Bericht für März");
  EXPECT_EQ(queued.get_From(), "Jörg Müller <joerg@example.org>");
  ASSERT_EQ(queued.NumTo(), 3);
  EXPECT_EQ(queued.GetToAddress(2), "carl@example.net");
  ASSERT_EQ(queued.NumAttachments(), 2);
  EXPECT_EQ(queued.GetAttachmentFilename(0), "leer.txt");
  EXPECT_EQ(queued.GetAttachmentData(0), "");
  EXPECT_EQ(queued.GetAttachmentFilename(1), "Milchleistung März.bin");
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both megabytes on a failure.
  EXPECT_TRUE(queued.GetAttachmentData(1) == binary);

  MailManager manager;
  Configure(manager, MailEncryption::StartTls);
  ASSERT_TRUE(manager.SendEmail(queued)) << manager.LastErrorText();
  EXPECT_EQ(manager.LastErrorText(), "");
  ASSERT_TRUE(manager.CloseSmtpConnection());

  const auto received = server_.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].listener, "starttls");
  // The envelope carries the bare address; the display name "Jörg Müller" belongs to the From
  // header only.
  EXPECT_EQ(received[0].mailFrom, "joerg@example.org");
  EXPECT_EQ(received[0].rcptTo, QStringList({"anna@example.org", "bob@example.com", "carl@example.net"}));
  QFile saved(QString::fromStdString(path));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(received[0].data == saved.readAll()) << "the server got other bytes than the queue file holds";

  // Parsing the received bytes again and comparing with the first message closes the circle: the
  // umlauts and the binary data must come out as they went in.
  EmailMessage arrived;
  ASSERT_TRUE(arrived.FromMime(received[0].data.toStdString()));
  EXPECT_EQ(arrived.get_Subject(), message.get_Subject());
  EXPECT_EQ(arrived.get_Body(), message.get_Body());
  ASSERT_EQ(arrived.NumAttachments(), 2);
  EXPECT_TRUE(arrived.GetAttachmentData(1) == binary);
}

TEST_F(MailTransport, OneConnectionCarriesSeveralMessagesAndLogsInOnceAfterStartTls) {
  MailManager manager;
  Configure(manager, MailEncryption::StartTls);
  for (const char* subject : {"first", "second", "third"})
    ASSERT_TRUE(manager.SendEmail(Message(subject))) << manager.LastErrorText();
  EXPECT_EQ(server_.Received().size(), 3u);
  EXPECT_EQ(CountEvents("connect starttls"), 1);
  // The filter keeps every event with "auth" in it, so a second login would add another part after
  // a '|' and fail the comparison. tls=1 shows that the login came after the switch to TLS.
  EXPECT_EQ(server_.Events().filter("auth").join('|'), "auth starttls tls=1 ok=1");

  // Closed, the next message opens a new connection.
  ASSERT_TRUE(manager.CloseSmtpConnection());
  ASSERT_TRUE(manager.SendEmail(Message("fourth"))) << manager.LastErrorText();
  EXPECT_EQ(CountEvents("connect starttls"), 2);
}

TEST_F(MailTransport, TlsFromTheStartAndTheChecksOfTheSettings) {
  MailManager manager;
  Configure(manager, MailEncryption::Tls);
  EXPECT_TRUE(manager.VerifySmtpConnection()) << manager.LastErrorText();
  EXPECT_TRUE(manager.VerifySmtpLogin()) << manager.LastErrorText();
  ASSERT_TRUE(manager.SendEmail(Message("over TLS"))) << manager.LastErrorText();
  EXPECT_EQ(server_.Received().at(0).listener, "tls");
  // Three calls, two logins: one for the login check and one for the send. The connection check
  // needs none, which is why it also passes with the wrong password below.
  EXPECT_EQ(CountEvents("auth tls tls=1 ok=1"), 2);

  // With a wrong password the server is still reached, only the login fails: the two
  // checks tell the user which setting to mend.
  MailManager wrong;
  Configure(wrong, MailEncryption::StartTls, "not-the-password");
  EXPECT_TRUE(wrong.VerifySmtpConnection()) << wrong.LastErrorText();
  EXPECT_FALSE(wrong.VerifySmtpLogin());
  EXPECT_EQ(wrong.LastResult(), MailResult::LoginRefused);
}

TEST_F(MailTransport, TheLoginGoesInTheClearOnlyWhenTheUserChoseIt) {
  MailManager manager;
  Configure(manager, MailEncryption::None);
  EXPECT_FALSE(manager.SendEmail(Message("plain")));
  EXPECT_EQ(manager.LastResult(), MailResult::LoginNeedsEncryption);
  EXPECT_FALSE(manager.VerifySmtpLogin());
  // Both attempts above must be refused before a connection is opened, not merely before the
  // login.
  EXPECT_EQ(CountEvents("connect plain"), 0) << "nothing may reach the server";

  manager.put_AllowPlainLogin(true);
  ASSERT_TRUE(manager.SendEmail(Message("plain"))) << manager.LastErrorText();
  EXPECT_EQ(CountEvents("auth plain tls=0 ok=1"), 1);

  // Without a login nothing secret is sent, so no encryption is needed.
  MailManager anonymous;
  Configure(anonymous, MailEncryption::None);
  // AllowPlainLogin is not set on this manager, so the send succeeds only because an empty user
  // name counts as no login, even though Configure has set a password.
  anonymous.put_SmtpUsername("");
  ASSERT_TRUE(anonymous.SendEmail(Message("anonymous"))) << anonymous.LastErrorText();
  // The message sent after the user's consent and the anonymous one; the first, refused attempt
  // left nothing.
  EXPECT_EQ(server_.Received().size(), 2u);
}

TEST_F(MailTransport, EachFailureHasItsOwnResultAndNoneShowsThePassword) {
  struct Case {
    const char* what;
    // Applied after Configure, so it replaces one setting and leaves the others working; the
    // expected result then has a single cause.
    std::function<void(MailManager&)> change;
    MailResult result;
  };
  // Every case logs in with this password, which the server does not accept.
  const std::string password = "Wrong-But-Secret-4482";
  // Declared before the cases because a lambda holds a reference to it; it must outlive the loop.
  const ClosedLoopbackPort closed;
  // The empty change in the first case suffices because the password is already wrong for all of
  // them. The case without STARTTLS keeps StartTLS set and must fail instead of falling back to a
  // clear connection. Port 70000 lies above the highest TCP port, 65535.
  const Case cases[] = {
      {"wrong password", [](MailManager&) {}, MailResult::LoginRefused},
      {"unknown host", [](MailManager& m) { m.put_SmtpHost("no-such-host.invalid"); }, MailResult::UnknownHost},
      {"closed port", [&closed](MailManager& m) { m.put_SmtpPort(closed.port()); }, MailResult::ConnectFailed},
      {"untrusted certificate", [](MailManager& m) { m.put_CaFile(""); }, MailResult::TlsFailed},
      {"no STARTTLS offered", [this](MailManager& m) { m.put_SmtpPort(server_.PlainPort()); },
       MailResult::EncryptionNotOffered},
      {"server name with a path", [](MailManager& m) { m.put_SmtpHost("127.0.0.1/evil"); }, MailResult::InvalidSettings},
      {"server name with a login", [](MailManager& m) { m.put_SmtpHost("user:pw@127.0.0.1"); }, MailResult::InvalidSettings},
      {"no server", [](MailManager& m) { m.put_SmtpHost(""); }, MailResult::InvalidSettings},
      {"port out of range", [](MailManager& m) { m.put_SmtpPort(70000); }, MailResult::InvalidSettings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MailManager manager;
    Configure(manager, MailEncryption::StartTls, password.c_str());
    c.change(manager);
    EXPECT_FALSE(manager.SendEmail(Message(c.what)));
    EXPECT_EQ(manager.LastResult(), c.result) << manager.LastErrorText();
    EXPECT_FALSE(manager.LastErrorText().empty());
    EXPECT_EQ(manager.LastErrorText().find(password), std::string::npos) << manager.LastErrorText();
    // A second path to an error text: the login check must fail for every case too, and its
    // message must not show the password either.
    EXPECT_FALSE(manager.VerifySmtpLogin());
    EXPECT_EQ(manager.LastErrorText().find(password), std::string::npos) << manager.LastErrorText();
  }
  EXPECT_TRUE(server_.Received().empty());
  // Only the "wrong password" case gets as far as a login, once in SendEmail and once in
  // VerifySmtpLogin, which makes 2. The other cases must fail before the password is sent.
  EXPECT_EQ(CountEvents("auth starttls tls=1 ok=0"), 2) << "the wrong password was tried once per attempt";
}

// The library says goodbye right after a refused command; the server's answer to the
// goodbye must not stand in for its reason.
TEST_F(MailTransport, ARefusedRecipientShowsTheServersOwnReason) {
  MailManager manager;
  Configure(manager, MailEncryption::StartTls);
  EmailMessage message = Message("to a mailbox the server does not know");
  ASSERT_TRUE(message.AddTo("", "nobody@example.org"));
  EXPECT_FALSE(manager.SendEmail(message));
  EXPECT_EQ(manager.LastResult(), MailResult::MessageRefused);
  EXPECT_NE(manager.LastErrorText().find("(server: 550 5.1.1 no such user)"), std::string::npos)
      << manager.LastErrorText();
  EXPECT_TRUE(server_.Received().empty());
  // The manager goes on with the next message.
  ASSERT_TRUE(manager.SendEmail(Message("next"))) << manager.LastErrorText();
}

TEST_F(MailTransport, AMessageWithoutSenderOrRecipientIsNotSent) {
  MailManager manager;
  Configure(manager, MailEncryption::StartTls);
  // Built by hand because Message() fills in both sender and recipient.
  EmailMessage noRecipient;
  ASSERT_TRUE(noRecipient.put_From("farm@example.org"));
  EXPECT_FALSE(manager.SendEmail(noRecipient));
  EXPECT_EQ(manager.LastResult(), MailResult::InvalidSettings);
  EmailMessage noSender;
  ASSERT_TRUE(noSender.AddTo("", "vet@example.org"));
  EXPECT_FALSE(manager.SendEmail(noSender));
  EXPECT_EQ(manager.LastResult(), MailResult::InvalidSettings);
  // Both messages are turned down before any connection is made.
  EXPECT_EQ(CountEvents("connect starttls"), 0);
}

TEST_F(MailTransport, TheSettingsTestSendsToTheUserAndNamesWhatIsWrong) {
  struct Case {
    const char* what;
    std::function<void(SmtpTestSettings&)> change;
    bool sent;
    // All statuses in the order posted. Each list begins with 10934 and kSending; what follows
    // tells the outcomes apart.
    std::vector<int> statuses;
  };
  const ClosedLoopbackPort closed;
  const Case cases[] = {
      {"sound settings", [](SmtpTestSettings&) {}, true, {10934, kSending, 10935}},
      {"wrong password", [](SmtpTestSettings& s) { s.password = "not-it"; }, false, {10934, kSending, 11985}},
      {"unknown host", [](SmtpTestSettings& s) { s.server = "no-such-host.invalid"; }, false, {10934, kSending, 11984}},
      {"closed port", [&closed](SmtpTestSettings& s) { s.port = closed.port(); }, false, {10934, kSending, 11983}},
      // The connection check fails as the send did: the settings, not the login, are wrong.
      {"untrusted certificate", [](SmtpTestSettings& s) { s.caFile.clear(); }, false,
       {10934, kSending, 11982, 11980}},
      // A login is never sent in the clear: the server, not the login, is the cause.
      {"login set, no encryption chosen, server without STARTTLS",
       [this](SmtpTestSettings& s) {
         // With encryption 0 and a login set, the last status depends on the server: this listener
         // offers no STARTTLS and gives kNoEncryption, while the last case, on the STARTTLS
         // listener, gives kNeedsEncryption.
         s.port = server_.PlainPort();
         s.encryption = 0;
       },
       false, {10934, kSending, 11982, kNoEncryption}},
      {"STARTTLS chosen, server without it",
       [this](SmtpTestSettings& s) { s.port = server_.PlainPort(); }, false, {10934, kSending, kNoEncryption}},
      {"login set, no encryption chosen, server with STARTTLS",
       [](SmtpTestSettings& s) { s.encryption = 0; }, false, {10934, kSending, 11982, kNeedsEncryption}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpTestSettings settings;
    settings.name = "Hilltop Farm";
    settings.address = "farm@example.org";
    settings.server = "127.0.0.1";
    settings.user = SmtpTestServer::kUser;
    settings.password = SmtpTestServer::kPassword;
    settings.port = server_.StartTlsPort();
    // Stands for STARTTLS and fits the port above; the case "STARTTLS chosen, server without it"
    // relies on this value and changes only the port.
    settings.encryption = 1;
    settings.caFile = server_.CaFile();
    // Must come after the sound values are set, or they would overwrite the change.
    c.change(settings);
    std::vector<int> statuses;
    std::atomic<bool> cancel{false};
    EXPECT_EQ(RunSmtpTest(settings, cancel, [&](TextId text, const QString&) { statuses.push_back(Code(text)); }),
              c.sent);
    EXPECT_EQ(statuses, c.statuses);
  }
  const auto received = server_.Received();
  // Only the first case sends, so the seven failing ones must have delivered nothing.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].mailFrom, "farm@example.org");
  EXPECT_EQ(received[0].rcptTo, QStringList{"farm@example.org"});

  // Cancelled before the send, nothing goes out and no success is claimed.
  SmtpTestSettings settings;
  settings.name = "Hilltop Farm";
  settings.address = "farm@example.org";
  settings.server = "127.0.0.1";
  settings.port = server_.PlainPort();
  // Already true when the run starts, so the result does not depend on timing.
  std::atomic<bool> cancel{true};
  std::vector<int> statuses;
  EXPECT_FALSE(RunSmtpTest(settings, cancel, [&](TextId text, const QString&) { statuses.push_back(text.number); }));
  // The first two statuses still appear, but no third one follows, neither success nor failure.
  EXPECT_EQ(statuses, (std::vector<int>{10934, kSending}));
  // Still the one message from the sound settings above.
  EXPECT_EQ(server_.Received().size(), 1u);
}
