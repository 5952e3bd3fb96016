/*
 * Checks that a mail message keeps its content on the way to MIME text and back, and that the
 * reader copes with foreign and damaged input. Messages are filled through their setters, written
 * by ToMime or SaveEml, read again by FromMime or LoadEml, and then compared by field or by their
 * whole text. Files go into the test home folder under fixed names, so a later write replaces an
 * earlier one. The clock is shared state: the first test pins it and has to release it again.
 */
#include "core/dates/Clock.h"
#include "core/mail/EmailMessage.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string PathIn(const char* name) { return (TestHome() + "/" + name).toStdString(); }

// Writes the bytes without text translation, so line breaks and NULs reach the disk as given. The
// QFile closes on return, which flushes the data before a caller opens the path. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
std::string WriteFile(const char* name, const std::string& bytes) {
  const std::string path = PathIn(name);
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), qint64(bytes.size()));
  return path;
}

// A file that cannot be opened reads as empty, so the caller's comparison fails instead.
std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The counts are asserted before each loop so that every index is valid in both messages. A failed
// ASSERT leaves only this helper, not the calling test. Date and identity are not compared here.
void ExpectSameMessage(const EmailMessage& a, const EmailMessage& b) {
  EXPECT_EQ(a.get_Subject(), b.get_Subject());
  EXPECT_EQ(a.get_Body(), b.get_Body());
  EXPECT_EQ(a.get_From(), b.get_From());
  ASSERT_EQ(a.NumTo(), b.NumTo());
  for (int i = 0; i < a.NumTo(); ++i) EXPECT_EQ(a.GetToAddress(i), b.GetToAddress(i));
  ASSERT_EQ(a.NumAttachments(), b.NumAttachments());
  for (int i = 0; i < a.NumAttachments(); ++i) {
    EXPECT_EQ(a.GetAttachmentFilename(i), b.GetAttachmentFilename(i));
    EXPECT_EQ(a.GetAttachmentData(i), b.GetAttachmentData(i));
  }
}

// Every line of a message file ends with CRLF and fits SMTP's limit.
void ExpectSoundLines(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // This must stop the loop: with npos the next start would wrap round to 0 and the scan would
    // never end.
    ASSERT_NE(end, std::string::npos) << "the last line has no line break";
    // The end > start test comes first so that a line break at the very beginning does not read
    // the byte before the text.
    EXPECT_TRUE(end > start && text[end - 1] == '\r') << "a bare LF at " << end;
    // The length counts the CR but not the LF, so 999 means 998 characters of content, or 1000
    // bytes with both.
    EXPECT_LE(end - start, 999u);
    start = end + 1;
  }
}

}  // namespace

TEST(EmailMessage, SavedMessagesLoadAgainWithEveryField) {
  // The clock is pinned before any message is made, so that the date read back from each file is
  // known. The milliseconds are not compared below.
  SetClockForTests(QDateTime(QDate(2026, 3, 29), QTime(14, 5, 9, 450)));
  struct Case {
    std::string subject;
    std::string body;
    std::string from;
    std::string attachmentName;  // empty: no attachment
    std::string attachment;
  };
  // At 124 characters this is longer than the 78 recommended for a mail line, even before the
  // field name is added.
  const std::string longWords = "Weaning weights of the spring lambs, with the ewes' milk records and the "
                                "vaccination dates for the whole flock in one report";
  // The cases aim at text that mail syntax could mistake for its own: a line break followed by a
  // header field, a lone dot, a boundary-like line, a literal encoded word, quotes in a name, NUL
  // bytes, and a body line of 2500 characters that exceeds the line limit.
  const Case cases[] = {
      {"Milking report", "See Attachment\r\n\r\nHilltop Farm", "Anna Berg <anna@example.org>", "", ""},
      {"", "", "anna@example.org", "", ""},
      {longWords, "one line", "\"Berg, Anna\" <anna@example.org>", "", ""},
      {"Wöchentlicher Bericht über die Kühe – März " + longWords, "Grüße\nvom Hof\n", "Jörg Müller <jm@example.org>",
       "Bericht März.htm", "<html>ä</html>"},
      {"Hi\r\nBcc: all@example.org", "Line\r\n.\r\nend\r\n", "Smith \"Jr\" <s@example.org>", "a.bin", std::string("\0\1\2", 3)},
      {"=?utf-8?B?QQ==?= taken literally ", std::string(2500, 'x') + "\r\n--=_acre_", "Ann <a@example.org>",
       "report.htm", "abc"},
      {"  leading and trailing  ", "\tTab\r\n", "=?utf-8?B?QQ==?= <q@example.org>", "", ""},
      // A backslash is part of a file's name here, not a folder's end.
      {"Cows", "list", "Ann <a@example.org>", "Cows a\\g.csv", "Name\tDam\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    EmailMessage message;
    message.put_Subject(c.subject);
    message.put_Body(c.body);
    ASSERT_TRUE(message.put_From(c.from));
    ASSERT_TRUE(message.AddTo("", "one@example.org"));
    ASSERT_TRUE(message.AddTo("", "two@example.com"));
    if (!c.attachmentName.empty()) {
      ASSERT_EQ(message.AddFileAttachment(WriteFile(c.attachmentName.c_str(), c.attachment)), QueueFileFault::None);
    }
    const std::string path = PathIn("message.eml");
    ASSERT_TRUE(message.SaveEml(path));
    const std::string saved = ReadFile(path);
    ExpectSoundLines(saved);
    EXPECT_EQ(saved.find("\nBcc:"), std::string::npos) << "a subject must not add a header field";

    EmailMessage loaded;
    ASSERT_TRUE(loaded.LoadEml(path));
    // The loaded message is compared with the one in memory rather than with the case, so this
    // does not fix how a setter may have adjusted its input.
    ExpectSameMessage(message, loaded);
    if (!c.attachmentName.empty()) {
      EXPECT_EQ(loaded.GetAttachmentFilename(0), c.attachmentName);
    }
    // Equal text also means that the date, the identity and the part boundaries are taken from the
    // file and not made anew.
    EXPECT_EQ(loaded.ToMime(), saved) << "a loaded message is sent exactly as its file holds it";
    const SystemTime date = loaded.get_LocalDate();
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 29);
    EXPECT_EQ(date.hour, 14);
    EXPECT_EQ(date.minute, 5);
    EXPECT_EQ(date.second, 9);
  }
  EmailMessage sender;
  ASSERT_TRUE(sender.put_From("Anna Berg <anna@example.org>"));
  EXPECT_EQ(sender.get_From(), "Anna Berg <anna@example.org>");
  // The display name and the angle brackets belong to get_From only; FromAddress gives the bare
  // address.
  EXPECT_EQ(sender.FromAddress(), "anna@example.org");
  // Gives the clock back, since later tests would otherwise run at the pinned time.
  SetClockForTests(std::nullopt);
}

TEST(EmailMessage, AddressesThatCouldChangeTheMessageOrTheSmtpDialogueAreRefused) {
  // A comma or semicolon would split one recipient into several, and a line break would start a
  // new SMTP command, so these are refused along with addresses that are merely incomplete.
  const char* refused[] = {"",          "anna",      "@example.org", "anna@",          "an na@example.org",
                           "<a@b.org>", "a@b.org>",  "a,b@c.org",    "a;b@c.org",      "a\"b@c.org",
                           "a@b.org\r\nRCPT TO:<x@evil.org>", "a\tb@c.org"};
  for (const char* address : refused) {
    EmailMessage message;
    EXPECT_FALSE(message.AddTo("", address)) << address;
    // A refusal must leave the message as it was: no recipient is added and, below, no part of the
    // sender is kept.
    EXPECT_EQ(message.NumTo(), 0);
    EXPECT_FALSE(message.put_From(std::string("Name <") + address + ">")) << address;
    EXPECT_EQ(message.get_From(), "");
  }
  EmailMessage message;
  EXPECT_TRUE(message.AddTo("", "o'brien+farm@example.org"));
  EXPECT_TRUE(message.AddTo("", "jörg@bauernhof.example"));
  EXPECT_EQ(message.GetToAddress(1), "jörg@bauernhof.example");
  // An index past the end or below zero gives an empty string, so callers get no error from it.
  EXPECT_EQ(message.GetToAddress(2), "");
  EXPECT_EQ(message.GetToAddress(-1), "");
}

TEST(EmailMessage, ReadsMessagesOtherMailProgramsWrite) {
  // LF line ends, Q and Latin-1 encoded words, display names with a quoted comma, an
  // alternative part inside a mixed one, quoted-printable text and an RFC 2231 name
  // that tries to climb out of the folder it is saved in.
  const std::string text =
      "Date: Tue, 3 Mar 2026 08:15:00 +0100\n"
      "From: =?iso-8859-1?Q?J=F6rg_M=FCller?= <jm@example.org>\n"
      "To: \"Berg, Anna\" <anna@example.org>, bob@example.org,\n"
      "\tundisclosed-recipients:;, <carl@example.org>\n"
      "Subject: =?utf-8?Q?K=C3=BChe?= =?utf-8?B?IHVuZCBTY2hhZmU=?= today\n"
      "Content-Type: multipart/mixed; boundary=\"outer\"\n"
      "\n"
      "preamble\n"
      "--outer\n"
      "Content-Type: multipart/alternative; boundary=inner\n"
      "\n"
      "--inner\n"
      "Content-Type: text/plain; charset=\"ISO-8859-1\"\n"
      "Content-Transfer-Encoding: quoted-printable\n"
      "\n"
      "Gr=FC=DFe, a long line that was =\n"
      "broken\n"
      "--inner\n"
      "Content-Type: text/html\n"
      "\n"
      "<p>Grüße</p>\n"
      "--inner--\n"
      "--outer\n"
      "Content-Type: application/pdf\n"
      "Content-Disposition: attachment;\n"
      " filename*0*=utf-8''..%2F..%2Fetc%2F;\n"
      " filename*1*=M%C3%A4rz.pdf\n"
      "Content-Transfer-Encoding: base64\n"
      "\n"
      "JVBERi0x\n"
      "LjQ=\n"
      "--outer--\n";
  EmailMessage message;
  ASSERT_TRUE(message.LoadEml(WriteFile("other.eml", text)));
  // White space between two adjacent encoded words is dropped, so the space before "und" comes
  // from inside the second word. The space before the plain "today" is kept.
  EXPECT_EQ(message.get_Subject(), "Kühe und Schafe today");
  EXPECT_EQ(message.get_From(), "Jörg Müller <jm@example.org>");
  // The comma inside the quoted name does not split the entry, and the empty group adds nobody,
  // which leaves three recipients.
  ASSERT_EQ(message.NumTo(), 3);
  EXPECT_EQ(message.GetToAddress(0), "anna@example.org");
  EXPECT_EQ(message.GetToAddress(1), "bob@example.org");
  EXPECT_EQ(message.GetToAddress(2), "carl@example.org");
  // The plain text part becomes the body, converted from Latin-1 to UTF-8, with the soft line
  // break after "was =" joined. The HTML alternative is not counted as an attachment.
  EXPECT_EQ(message.get_Body(), "Grüße, a long line that was broken");
  ASSERT_EQ(message.NumAttachments(), 1);
  // The two name pieces join and decode to ../../etc/März.pdf, of which only the last component
  // may remain.
  EXPECT_EQ(message.GetAttachmentFilename(0), "März.pdf");
  // The base64 lines are decoded as one stream: "%PDF-1" followed by ".4".
  EXPECT_EQ(message.GetAttachmentData(0), "%PDF-1.4");
  const SystemTime date = message.get_LocalDate();
  // get_LocalDate depends on the machine's time zone, so both sides are compared in UTC: 08:15 at
  // +0100 is 07:15.
  EXPECT_EQ(QDateTime(QDate(date.year, date.month, date.day), QTime(date.hour, date.minute)).toUTC(),
            QDateTime(QDate(2026, 3, 3), QTime(7, 15), Qt::UTC));
}

TEST(EmailMessage, AttachmentTextIsUtf8WhateverTheFileWasWrittenIn) {
  // The length is given because the bytes contain NULs, at which a plain C string would end. The
  // literal is split after \xFE because the A would otherwise be read as a further hex digit.
  const std::string utf16le("\xFF\xFE" "A\0\xE4\0<\0", 8);
  const std::string cases[][2] = {
      {utf16le, "Aä<"},
      {"\xEF\xBB\xBF<html>\xC3\xA4", "<html>ä"},
      {"plain", "plain"},
  };
  for (const auto& [bytes, text] : cases) {
    EmailMessage message;
    ASSERT_EQ(message.AddFileAttachment(WriteFile("report.htm", bytes)), QueueFileFault::None);
    // The text is converted to UTF-8 and loses its byte order mark, while the data below stays
    // byte for byte what the file held.
    EXPECT_EQ(message.GetAttachmentText(0), text);
    EXPECT_EQ(message.GetAttachmentData(0), bytes);
  }
  EmailMessage none;
  EXPECT_EQ(none.GetAttachmentText(0), "");
  EXPECT_EQ(none.GetAttachmentFilename(0), "");
  EXPECT_EQ(none.AddFileAttachment(PathIn("missing.htm")), QueueFileFault::Gone);
}

TEST(EmailMessage, BrokenFilesLoadWithoutHarm) {
  // One object takes all the loads in turn, so each load also has to cope with whatever the
  // previous one left behind.
  EmailMessage message;
  EXPECT_FALSE(message.LoadEml(PathIn("missing.eml")));
  EXPECT_FALSE(message.LoadEml(WriteFile("empty.eml", "")));
  EXPECT_FALSE(message.LoadEml(WriteFile("text.eml", "just some words\nand more\n")));

  std::string nested = "Subject: deep\r\n";
  // Opens 200 multiparts inside each other and closes none, to try the reader's handling of deep
  // nesting.
  for (int i = 0; i < 200; ++i) nested += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" + std::to_string(i) + "\r\n";
  const std::string broken[] = {
      "Subject: =?utf-8?B?\r\nTo: ,,, <>, <@>, \"unterminated\r\n\r\n",
      "Content-Type: multipart/mixed; boundary=\"x\"\r\n\r\n--x\r\nContent-Type: text/plain\r\n",
      "Content-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\n--\r\n",
      "Content-Type: multipart/mixed\r\n\r\nno boundary at all",
      "Content-Type: text/plain; charset=no-such-charset\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!*&^",
      "Content-Disposition: attachment; filename*=''; filename*99999999999*=%\r\n\r\n%",
      "Subject: =?x?Q?=F?= =?utf-8?Z?abc?= =?" "?= =?\r\nDate: 99 Foo 20262 25:61:61 +9999\r\n\r\n",
      nested,
  };
  // Whether such a file loads does not matter; reading it and writing the result out again must
  // merely finish.
  for (const std::string& text : broken) {
    (void)message.LoadEml(WriteFile("broken.eml", text));
    message.ToMime();
  }
  // Random damage to a sound message never crashes the reader (the sanitizers watch).
  EmailMessage sound;
  sound.put_Subject("Kühe");
  sound.put_Body("Grüße\r\n");
  ASSERT_TRUE(sound.put_From("Jörg <jm@example.org>"));
  ASSERT_TRUE(sound.AddTo("", "anna@example.org"));
  ASSERT_EQ(sound.AddFileAttachment(WriteFile("a.bin", std::string(300, '\x7f'))), QueueFileFault::None);
  const std::string original = sound.ToMime();
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 random(55);
  for (int round = 0; round < 300; ++round) {
    // Every round starts from a new copy, so damage does not pile up.
    std::string damaged = original;
    for (int k = 0; k < 8; ++k) damaged[random() % damaged.size()] = char(random() % 256);
    // Cutting comes after the overwriting because it may leave nothing, and the modulo above would
    // then divide by zero. The + 1 lets the full length occur too.
    damaged.resize(random() % (damaged.size() + 1));
    (void)message.FromMime(damaged);
    message.ToMime();
  }
}

// Mail programs thread replies by the identity and open an attachment by its type.
TEST(EmailMessage, EveryMessageHasItsOwnIdentityAndItKeepsItThroughItsFile) {
  EmailMessage first;
  ASSERT_TRUE(first.put_From("Hilltop Farm <farm@hilltop.example>"));
  ASSERT_TRUE(first.AddTo("", "vet@example.org"));
  EmailMessage second;
  ASSERT_TRUE(second.put_From("farm@hilltop.example"));
  // The sender's address is the same in both, so the difference cannot come from it.
  EXPECT_NE(first.get_MessageId(), second.get_MessageId());
  EXPECT_TRUE(first.get_MessageId().starts_with("<")) << first.get_MessageId();
  // The part behind the @ is the domain of the sender's address.
  EXPECT_TRUE(first.get_MessageId().ends_with("@hilltop.example>")) << first.get_MessageId();
  const std::string mime = first.ToMime();
  EXPECT_NE(mime.find("\r\nMessage-ID: " + first.get_MessageId() + "\r\n"), std::string::npos) << mime;

  const std::string path = PathIn("identity.que");
  ASSERT_TRUE(first.SaveEml(path));
  EmailMessage loaded;
  ASSERT_TRUE(loaded.LoadEml(path));
  EXPECT_EQ(loaded.get_MessageId(), first.get_MessageId());
  EXPECT_EQ(loaded.ToMime(), mime) << "sent again from its file, the message is the same";

  // A file from elsewhere: a usable identity is kept; one that could break the header
  // is replaced, and a file without any gets one.
  const struct {
    const char* field;
    bool kept;
  } cases[] = {{"Message-ID: <abc.123@mail.example>\r\n", true},
               {"Message-ID: <no at sign>\r\n", false},
               {"Message-ID: plain@mail.example\r\n", false},
               {"", false}};
  for (const auto& c : cases) {
    EmailMessage other;
    ASSERT_TRUE(other.FromMime(std::string("From: a@example.org\r\n") + c.field + "Subject: x\r\n\r\nbody"));
    EXPECT_EQ(other.get_MessageId() == "<abc.123@mail.example>", c.kept) << c.field;
    // A replaced or missing identity is built from the domain in the file's own From field, here
    // example.org.
    EXPECT_TRUE(other.get_MessageId().ends_with("@example.org>") || c.kept) << other.get_MessageId();
  }
}

// The type follows the extension, whatever its case, and the charset follows the bytes: utf-8 when
// they are valid as such, utf-16 after its byte order mark, and none when they fit neither, as
// with the lone \xFC in latin.csv. Other extensions, or none, give the general binary type.
TEST(EmailMessage, AnAttachmentsTypeComesFromItsName) {
  const struct {
    const char* name;
    std::string content;
    const char* type;
  } cases[] = {
      {"All Data.html", "<html><body>K\xC3\xBChe</body></html>", "text/html; charset=utf-8"},
      {"Pedigree.HTM", "<html></html>", "text/html; charset=utf-8"},
      {"Animals.csv", "Name;Born\r\nDaisy;2024-03-01\r\n", "text/csv; charset=utf-8"},
      {"Animals.xml", "<?xml version=\"1.0\"?><a/>", "text/xml; charset=utf-8"},
      {"notes.txt", std::string("\xFF\xFEh\0i\0", 6), "text/plain; charset=utf-16"},
      {"latin.csv", "M\xFChle;1\r\n", "text/csv"},
      {"scan.jpg", std::string("\xFF\xD8\xFF\xE0", 4), "application/octet-stream"},
      {"README", "plain", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EmailMessage message;
    ASSERT_TRUE(message.put_From("farm@example.org"));
    ASSERT_EQ(message.AddFileAttachment(WriteFile(c.name, c.content)), QueueFileFault::None);
    const std::string mime = message.ToMime();
    // Searching up to "; name=" makes the match exact: for latin.csv it fails if any charset is
    // named.
    EXPECT_NE(mime.find(std::string("\r\nContent-Type: ") + c.type + "; name="), std::string::npos)
        << c.name << "\n" << mime;
    EmailMessage loaded;
    ASSERT_TRUE(loaded.FromMime(mime));
    ASSERT_EQ(loaded.NumAttachments(), 1) << c.name;
    EXPECT_EQ(loaded.GetAttachmentFilename(0), c.name);
    // Even for text types the bytes must come back unchanged, including their line breaks and byte
    // order mark.
    EXPECT_EQ(loaded.GetAttachmentData(0), c.content) << c.name;
  }
}
