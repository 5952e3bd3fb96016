// The e-mail editor and ComposeEmail: the sender from the settings, the checks of Send,
// the contact picker and the attachment's preview.
#include "MailFixture.h"

#include "mail/EditEmailDlg.h"
#include "mail/HtmlView.h"

#include "core/files/WrittenFile.h"
#include "core/mail/EmailMessage.h"
#include "support/Screenshot.h"
#include "ui/lists/ListExport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using EditEmail = MailTest;

QLineEdit* Edit(QDialog& dialog, int id) { return Control<QLineEdit>(dialog, id); }

const QByteArray kKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ\n";

// While it lives, a reader stuck in opening a named pipe at `path` is let go (by a
// writer that opens the pipe and closes it at once): a reader that waits on a pipe then
// fails the test instead of holding it.
class PipeReaderRelease {
 public:
  explicit PipeReaderRelease(const QString& path) : path_(QFile::encodeName(path)), thread_([this] { Run(); }) {}
  ~PipeReaderRelease() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    while (!stop_) {
      struct stat info {};
      if (::lstat(path_.constData(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        const int writer = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  QByteArray path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Another user's process, which puts something else under the report's name: `script`
// runs in a shell with the report's path as $1 and the user's key as $2.
bool SwapReport(const char* script, const QString& report, const QString& key) {
  QProcess other;
  other.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"), report, key});
  return other.waitForFinished(-1) && other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0;
}

}  // namespace

TEST_F(EditEmail, SendRefusesABlankToThenABlankSubjectOnTheirFields) {
  EmailCompose record;
  record.from = StoredSender();
  record.subject = QStringLiteral("Weights");
  EditEmailDlg dialog(record, db_);
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  UiScript ui;
  Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral("   "));
  ui.planAnswer(IDOK);
  Press(dialog, EditEmailDlg::kSend);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, QStringLiteral("To"));
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Error: Missing information"));
  EXPECT_EQ(dialog.focusWidget(), Edit(dialog, EditEmailDlg::kTo));

  Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral(" vet@example.org "));
  Edit(dialog, EditEmailDlg::kSubject)->setText(QStringLiteral(" "));
  ui.planAnswer(IDOK);
  Press(dialog, EditEmailDlg::kSend);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].title, QStringLiteral("Subject"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);

  Edit(dialog, EditEmailDlg::kSubject)->setText(QStringLiteral(" Weights "));
  Press(dialog, EditEmailDlg::kSend);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(record.to, QStringLiteral("vet@example.org"));
  EXPECT_EQ(record.subject, QStringLiteral("Weights"));
  EXPECT_EQ(QueueFiles().size(), 1) << "closed once queued";
}

TEST_F(EditEmail, PickedContactsAreAppendedToWhatToHolds) {
  AddContact("Hill Vets", 0, [](ContactRecord& c) { CopyToField(c.EMAIL, u"desk@hillvets.example"); });
  EmailCompose record;
  record.to = QStringLiteral("  me@example.org ");
  EditEmailDlg dialog(record, db_);
  dialog.show();
  UiScript ui;
  ui.planDialog([&](QDialog& picker) {
    Settle();
    RecordListView* list = List(picker);
    list->records()->setData(list->records()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    Settle();
    Press(picker, ListManagerDlg::kOkButton);
  });
  Press(dialog, EditEmailDlg::kToButton);
  EXPECT_EQ(Edit(dialog, EditEmailDlg::kTo)->text(), QStringLiteral("me@example.org; desk@hillvets.example"));
  ui.planDialog([](QDialog& picker) { picker.reject(); });
  Press(dialog, EditEmailDlg::kToButton);
  EXPECT_EQ(Edit(dialog, EditEmailDlg::kTo)->text(), QStringLiteral("me@example.org; desk@hillvets.example"));
}

// The sender comes from the settings and is not edited; Send queues the message with the
// report inside it, Cancel queues nothing.
TEST_F(EditEmail, ComposeEmailShowsTheReportAndQueuesItFromTheStoredSender) {
  const QString report = TestHome() + QStringLiteral("/Acrefield/Reports/All Data.htm");
  QDir().mkpath(QFileInfo(report).path());
  const QByteArray bytes = Utf16Report(QStringLiteral(
      "<html><head><title>All Data</title></head><body><h1>All Data \u2013 Hilltop</h1>"
      "<table border=1><tr><th>Animal</th><th>Born</th><th>Weight</th></tr>"
      "<tr><td>Daisy</td><td>2024-03-02</td><td>512 kg</td></tr>"
      "<tr><td>M\u00fchle</td><td>2025-01-17</td><td>388 kg</td></tr></table>"
      "<p><a href=\"app:12\">Daisy</a> <img src=\"http://example.org/track.png\"></p></body></html>"));
  WriteBytes(report, bytes);

  UiScript ui;
  ui.planDialog([&](QDialog& dialog) {
    auto* editor = qobject_cast<EditEmailDlg*>(&dialog);
    ASSERT_TRUE(editor);
    EXPECT_EQ(Control<QLabel>(dialog, EditEmailDlg::kFrom)->text(), QStringLiteral("Hilltop Farm <farm@example.org>"));
    EXPECT_TRUE(editor->preview()->isVisibleTo(&dialog));
    EXPECT_TRUE(editor->preview()->toPlainText().contains(QStringLiteral("All Data \u2013 Hilltop")));
    EXPECT_TRUE(editor->preview()->toPlainText().contains(QStringLiteral("M\u00fchle")));
    dialog.resize(760, 620);
    SaveScreenshot(dialog, "edit-email-report");
    Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral("vet@example.org;office@example.org"));
    Press(dialog, EditEmailDlg::kSend);
  });
  EXPECT_EQ(ComposeEmail(nullptr, db_, QString(), QStringLiteral("All Data"), QStringLiteral("See Attachment"), report), 1);
  QFile::remove(report);  // the queue file holds its own copy
  const QStringList files = QueueFiles();
  ASSERT_EQ(files.size(), 1);
  EmailMessage queued;
  ASSERT_TRUE(queued.LoadEml((QueueFolder() + files[0]).toStdString()));
  EXPECT_EQ(queued.get_From(), "Hilltop Farm <farm@example.org>");
  EXPECT_EQ(queued.NumTo(), 2);
  EXPECT_EQ(queued.get_Subject(), "All Data");
  EXPECT_EQ(queued.GetAttachmentFilename(0), "All Data.htm");
  EXPECT_EQ(QByteArray::fromStdString(queued.GetAttachmentData(0)), bytes);

  ui.planDialog([](QDialog& dialog) { Press(dialog, EditEmailDlg::kCancel); });
  EXPECT_EQ(ComposeEmail(nullptr, db_, QStringLiteral("vet@example.org"), QStringLiteral("x"), QString(), QString()), 0);
  EXPECT_EQ(QueueFiles().size(), 1);
}

// Send queues before the editor closes: when queuing fails the editor stays open with
// what was typed and the reason, on the field that caused it when there is one.
TEST_F(EditEmail, AMessageThatCannotBeQueuedKeepsTheEditorOpenWithWhatWasTyped) {
  UiScript ui;
  ui.planDialog([&](QDialog& dialog) {
    Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral("vet@example.org; Dr Hill <hill@example.org"));
    Control<QPlainTextEdit>(dialog, EditEmailDlg::kMessage)->setPlainText(QStringLiteral("Daisy is lame again."));
    ui.planAnswer(IDOK);
    Press(dialog, EditEmailDlg::kSend);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].title, QStringLiteral("To"));
    EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("\"Dr Hill <hill@example.org\" is not an e-mail address. Write each "
                                                 "address as name@example.org, separated by \";\"."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), Edit(dialog, EditEmailDlg::kTo));
    EXPECT_EQ(Control<QPlainTextEdit>(dialog, EditEmailDlg::kMessage)->toPlainText(),
              QStringLiteral("Daisy is lame again."));
    EXPECT_TRUE(QueueFiles().isEmpty());

    Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral("vet@example.org; hill@example.org"));
    Press(dialog, EditEmailDlg::kSend);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(ComposeEmail(nullptr, db_, QString(), QStringLiteral("Lame cow"), QString(), QString()), 1);
  const QStringList files = QueueFiles();
  ASSERT_EQ(files.size(), 1);
  EmailMessage queued;
  ASSERT_TRUE(queued.LoadEml((QueueFolder() + files[0]).toStdString()));
  EXPECT_EQ(queued.GetToAddress(1), "hill@example.org");
  EXPECT_EQ(queued.get_Body(), "Daisy is lame again.");
}

TEST_F(EditEmail, AQueueFolderThatCannotBeWrittenIsReportedAndTheEditorStaysOpen) {
  // The queue folder is a file: nothing can be written into it.
  QDir(QueueFolder()).removeRecursively();
  WriteBytes(QueueFolder().chopped(1), "in the way");
  UiScript ui;
  ui.planDialog([&](QDialog& dialog) {
    Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral("vet@example.org"));
    ui.planAnswer(IDOK);
    Press(dialog, EditEmailDlg::kSend);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("The e-mail could not be queued")));
    EXPECT_TRUE(dialog.isVisible()) << "the user can still copy the text or cancel";
    EXPECT_EQ(Edit(dialog, EditEmailDlg::kTo)->text(), QStringLiteral("vet@example.org"));
    Press(dialog, EditEmailDlg::kCancel);
  });
  EXPECT_EQ(ComposeEmail(nullptr, db_, QString(), QStringLiteral("Weights"), QString(), QString()), 0);
  EXPECT_EQ(ui.boxes().size(), 1u);
}

// Someone who may write into the Reports folder swaps the report, while the user writes
// the message, for a named pipe and then for a link to the user's SSH key. Send neither
// waits on the pipe nor follows the link: it says why, and the editor keeps the text.
TEST_F(EditEmail, AReportSwappedWhileTheMessageIsWrittenIsRefusedAndWhatWasTypedStays) {
  const QString key = TestHome() + QStringLiteral("/.ssh/id_ed25519");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(key).path()));
  WriteBytes(key, kKey);
  const QString report = TestHome() + QStringLiteral("/Acrefield/Reports/All Data.htm");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(report).path()));
  WriteBytes(report, Utf16Report(QStringLiteral("<html><body><h1>All Data</h1></body></html>")));
  const QString typed = QStringLiteral("Daisy's weights since March.");
  const QString refusal = QStringLiteral("The e-mail could not be queued for sending.\n\nThe attachment %1 is not a "
                                         "plain file (a link or a named pipe stands in its place).")
                              .arg(report);
  PipeReaderRelease release(report);
  UiScript ui;
  ui.planDialog([&](QDialog& dialog) {
    auto* message = Control<QPlainTextEdit>(dialog, EditEmailDlg::kMessage);
    Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral("vet@example.org"));
    message->setPlainText(typed);
    const struct {
      const char* what;
      const char* script;
    } swaps[] = {
        {"a named pipe", "rm -f \"$1\" && mkfifo \"$1\""},
        {"a link to the user's key", "rm -f \"$1\" && ln -s \"$2\" \"$1\""},
    };
    for (const auto& swap : swaps) {
      SCOPED_TRACE(swap.what);
      ASSERT_TRUE(SwapReport(swap.script, report, key));
      const size_t before = ui.boxes().size();
      ui.planAnswer(IDOK);
      Press(dialog, EditEmailDlg::kSend);
      ASSERT_EQ(ui.boxes().size(), before + 1);
      EXPECT_EQ(ui.boxes().back().text, refusal);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(message->toPlainText(), typed);
      EXPECT_TRUE(QueueFiles().isEmpty()) << "nothing of the key is queued";
    }
    Press(dialog, EditEmailDlg::kCancel);
  });
  EXPECT_EQ(ComposeEmail(nullptr, db_, QString(), QStringLiteral("All Data"), QStringLiteral("See Attachment"), report),
            0);
  EXPECT_TRUE(QueueFiles().isEmpty());
  EXPECT_EQ(ReadBytes(key), kKey);
}

// The report the program wrote is proven as written: another file of the user's own put
// under its name (a farm a member of the shared folder's group moved there) is not
// previewed or sent, whether it is there before the editor opens or comes while the
// message is written; it stays as it is, and so does what was typed.
TEST_F(EditEmail, AnotherOwnFileUnderTheReportsNameIsNeitherPreviewedNorSent) {
  const QString report = TestHome() + QStringLiteral("/Acrefield/Reports/All Data.htm");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(report).path()));
  const QByteArray page = Utf16Report(QStringLiteral("<html><body><h1>All Data</h1></body></html>"));
  WriteBytes(report, page);
  QString why;
  const WrittenFileProof proof = ProveWrittenFile(report, WrittenContentDigest(page), &why);
  ASSERT_TRUE(proof.known()) << why.toStdString();
  const QString farm = TestHome() + QStringLiteral("/Acrefield/Databases/Dale.db");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(farm).path()));
  WriteBytes(farm, "Dale's records");
  const QString replaced = AttachmentFaultText(QueueFileFault::Replaced, report);

  UiScript ui;
  ui.planDialog([&](QDialog& dialog) {
    auto* preview = dialog.findChild<HtmlView*>();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("All Data")));
    Edit(dialog, EditEmailDlg::kTo)->setText(QStringLiteral("vet@example.org"));
    ASSERT_EQ(::rename(QFile::encodeName(farm).constData(), QFile::encodeName(report).constData()), 0);
    ui.planAnswer(IDOK);
    Press(dialog, EditEmailDlg::kSend);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("The e-mail could not be queued for sending.\n\n") + replaced);
    EXPECT_TRUE(dialog.isVisible());
    Press(dialog, EditEmailDlg::kCancel);
  });
  EXPECT_EQ(ComposeEmail(nullptr, db_, QString(), QStringLiteral("All Data"), QStringLiteral("See Attachment"), report,
                         proof),
            0);
  EXPECT_TRUE(QueueFiles().isEmpty());
  EXPECT_EQ(ReadBytes(report), QByteArray("Dale's records"));

  // The next time, the editor does not open for it.
  UiScript again;  // no dialog planned: an editor that opens fails the test
  again.planAnswer(IDOK);
  EXPECT_EQ(ComposeEmail(nullptr, db_, QString(), QStringLiteral("All Data"), QStringLiteral("See Attachment"), report,
                         proof),
            kAttachmentRefused);
  ASSERT_EQ(again.boxes().size(), 1u);
  EXPECT_EQ(again.boxes()[0].text, QStringLiteral("The e-mail cannot be written.\n\n") + replaced);
  EXPECT_EQ(ReadBytes(report), QByteArray("Dale's records"));
}

// What stands in the report's place when the editor opens is not previewed either: the
// preview says why, in plain words.
TEST_F(EditEmail, APreviewOfALinkShowsWhyAndNothingOfWhereItLeads) {
  const QString key = TestHome() + QStringLiteral("/id_ed25519");
  WriteBytes(key, kKey);
  EmailCompose record;
  record.attachment = TestHome() + QStringLiteral("/Acrefield/Exports/Herds_Email.html");
  ASSERT_TRUE(QFile::link(key, record.attachment));
  EditEmailDlg dialog(record, db_);
  EXPECT_EQ(dialog.preview()->toPlainText(), AttachmentFaultText(QueueFileFault::NotPlainFile, record.attachment));
}

// A report too large for any e-mail is refused before the editor opens, so nobody writes
// a message in vain; the box states the largest file that can go, and the report, which
// may have taken long to make, is kept.
TEST_F(EditEmail, AReportTooLargeToMailIsRefusedBeforeTheEditorOpensAndIsKept) {
  const QString report = TestHome() + QStringLiteral("/Acrefield/Reports/All Data.htm");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(report).path()));
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(qint64(19) * 1024 * 1024));  // 19 MB: base64 makes it 25.9 MB
  file.close();
  SetEmailComposer([this](QWidget* owner, const QString& to, const QString& subject, const QString& body,
                          const QString& path, const WrittenFileProof& proof) {
    return ComposeEmail(owner, db_, to, subject, body, path, proof);
  });
  UiScript ui;  // no dialog planned: an editor that opens fails the test
  ui.planAnswer(IDOK);
  MailFileAndRemove(nullptr, report, WrittenFileProof{}, QStringLiteral("All Data"));
  SetEmailComposer(nullptr);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("The e-mail cannot be written.\n\nThe attachment %1 is larger than "
                                               "18.2 MB, the largest file an e-mail can carry.")
                                    .arg(report));
  EXPECT_TRUE(QFile::exists(report));
  EXPECT_TRUE(QueueFiles().isEmpty());
}
