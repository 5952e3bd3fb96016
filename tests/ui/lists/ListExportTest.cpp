#include "core/dates/Clock.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/mail/MailQueue.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "support/LongPaths.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/ProcessLimits.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// Catches what the program hands the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> urls;

 public Q_SLOTS:
  void open(const QUrl& url) { urls << url; }
};

struct Row {
  QString name;
  QString secret;
  int count;
  QString note;
};

// A list of four columns: the second hidden, the third right-aligned, the fourth centred.
class ExportListFixture : public testing::Test {
 protected:
  void SetUp() override {
    dialog.resize(400, 300);
    layout = CreateDialogLayout(&dialog);
    view = new RecordListView(&dialog);
    view->records()->setTextFunction([](const void* record, int column) {
      const auto* row = static_cast<const Row*>(record);
      switch (column) {
        case 0:
          return row->name;
        case 1:
          return row->secret;
        case 2:
          return QString::number(row->count);
        default:
          return row->note;
      }
    });
    view->records()->setColumns({"Name", "Secret", "Count", "Note"},
                                {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter});
    const int widths[] = {120, 0, 60, 200};
    for (int column = 0; column < 4; ++column) view->header()->resizeSection(column, widths[column]);
    InsertListItem(view, 0, Row{"Smith & Sons", "x", 12, "says \"hi\""});
    InsertListItem(view, 1, Row{"Ωμέγα", "y", 3, ""});
    folder = TestHome() + QStringLiteral("/exports/");
    QDir().mkpath(folder);
    WriteRegistryString(0, ProductKeyPath, u"Exports", u"Options\\Locations",
                        reinterpret_cast<const char16_t*>(folder.utf16()));
    SetClockForTests(QDateTime(QDate(2024, 3, 5), QTime(13, 5)));
  }

  static QString Setting(const char16_t* name) {
    char16_t buffer[261] = {};
    ReadRegistryString(0, ProductKeyPath, name, u"Options\\Defaults", buffer, 261);
    return QString::fromUtf16(buffer);
  }

  static QString Utf16File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xFF\xFE")) return {};
    QStringDecoder decode(QStringDecoder::Utf16LE);
    return decode(QByteArrayView(bytes).sliced(2));
  }

  // The prompt after a successful export: presses one of its buttons.
  static std::function<void(QDialog&)> Press(int buttonId, QString* message = nullptr) {
    return [buttonId, message](QDialog& prompt) {
      auto* dialogLayout = DialogLayout::Of(&prompt);
      ASSERT_TRUE(dialogLayout);
      if (message)
        *message = prompt.findChild<QPlainTextEdit*>() ? prompt.findChild<QPlainTextEdit*>()->toPlainText() : QString();
      auto* button = dialogLayout->control<QAbstractButton>(buttonId);
      ASSERT_TRUE(button);
      button->click();
    };
  }

  QDialog dialog;
  DialogLayout* layout = nullptr;
  RecordListView* view = nullptr;
  QString folder;
};

TEST_F(ExportListFixture, TableFollowsColumnIndexesNotTheirDraggedOrder) {
  view->header()->moveSection(3, 0);  // the user dragged "Note" to the front
  const ExportTable table = ExportTableFromList(*view);
  ASSERT_EQ(table.columns.size(), 4u);
  EXPECT_EQ(table.columns[0].title, "Name");
  EXPECT_EQ(table.columns[1].width, 0);
  EXPECT_EQ(table.columns[2].align, ExportAlign::Right);
  EXPECT_EQ(table.columns[3].align, ExportAlign::Center);
  EXPECT_EQ(table.columns[3].width, 200);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0], QStringList({"Smith & Sons", "x", "12", "says \"hi\""}));
}

// A long list works out a row's texts when the row is shown. Its export asks for every
// row as it writes it and keeps none of those texts: a million rows would otherwise hold
// every cell's text twice over. The file is the same as from texts gathered first.
TEST_F(ExportListFixture, ExportAsksForEachRowAsItWritesAndKeepsNoTextOfRowsNotShown) {
  constexpr int kRows = 300;
  int asked = 0;
  view->records()->clear();
  view->records()->setTextsOnDemand(true);
  view->records()->setTextFunction([&asked](const void* record, int column) {
    ++asked;
    const auto* row = static_cast<const Row*>(record);
    return column == 0 ? row->name : column == 2 ? QString::number(row->count) : column == 3 ? row->note : row->secret;
  });
  for (int i = 0; i < kRows; ++i) {
    const QString note = i % 2 ? QStringLiteral("two\nlines") : QString();
    InsertListItem(view, i, Row{QStringLiteral("Cow %1").arg(i), QString(), i, note});
  }
  EXPECT_EQ(view->records()->cellText(0, 0), "Cow 0");  // the first row's texts kept, as shown
  const QString expected = QStringLiteral("\"Cow 0\",\"0\",\"\"\r\n\"Cow 1\",\"1\",\"two lines\"\r\n");

  UiScript ui;
  SetChooserHook([&](const ChooserRequest& request) {
    *request.chosenFilter = QStringLiteral("CSV (Comma delimited, UTF-8) (*.csv)");
    return folder + QStringLiteral("long.csv");
  });
  ui.planDialog(Press(kPromptFirst));
  asked = 0;
  ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), false);
  EXPECT_EQ(asked, (kRows - 1) * 4);  // each cell of the rows not kept, once
  QFile file(folder + QStringLiteral("long.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_TRUE(written.startsWith("\"Name\",\"Count\",\"Note\"\r\n" + expected.toUtf8()));
  // Nothing was kept: a row shown later is worked out then.
  asked = 0;
  EXPECT_EQ(view->records()->cellText(kRows - 1, 3), "two\nlines");
  EXPECT_EQ(asked, 4);

  // Every type writes the same bytes from rows asked for as from rows gathered first.
  for (const ExportFileTypeInfo& info : ExportFileTypes()) {
    SCOPED_TRACE(int(info.type));
    QBuffer gathered, streamed;
    gathered.open(QIODevice::WriteOnly);
    streamed.open(QIODevice::WriteOnly);
    WriteListExport(gathered, info.type, ExportTableFromList(*view), QStringLiteral("Herds"), QStringLiteral("now"));
    WriteListExport(streamed, info.type, ExportTableFromList(*view, ExportRows::Streamed), QStringLiteral("Herds"),
                    QStringLiteral("now"));
    EXPECT_EQ(streamed.data(), gathered.data());
  }
}

TEST_F(ExportListFixture, SaveDialogOpensOnTheLastTypeAndViewOpensTheFile) {
  WriteRegistryString(0, ProductKeyPath, u"LastExportListFilter", u"Options\\Defaults", u"  HTML (Webpage, Unicode) ");
  UiScript ui;
  UrlCatcher desktop;
  ui.planChoice(folder + QStringLiteral("herds"));  // no extension: the type's is added
  QString message;
  ui.planDialog(Press(kPromptSecond, &message));
  ExportList(&dialog, view, 0, QStringLiteral("Herds"), QStringLiteral("North/South"), false);

  ASSERT_EQ(ui.chooserRequests().size(), 1u);
  EXPECT_EQ(ui.chooserRequests()[0].title, "Create Export File");
  EXPECT_EQ(ui.chooserRequests()[0].startPath, folder + QStringLiteral("Herds (North_South)"));
  const QString written = folder + QStringLiteral("herds.html");
  const QString html = Utf16File(written);
  EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\r\n")));
  EXPECT_TRUE(html.contains(QStringLiteral("\r\nHerds\r\n")));
  EXPECT_TRUE(html.contains(QStringLiteral("Created 05 March 2024 at 01:05pm by Acrefield Manager")));
  EXPECT_TRUE(html.contains(QStringLiteral("Smith &amp; Sons")));
  EXPECT_FALSE(html.contains(QStringLiteral("Secret")));
  EXPECT_EQ(message.toStdString(), ("Creation of export file was successful.\n\n...\n\n" + written).toStdString());
  EXPECT_EQ(Setting(u"LastExportListFilter"), "HTML (Webpage, Unicode)");
  ASSERT_EQ(desktop.urls.size(), 1);
  EXPECT_EQ(desktop.urls[0].toLocalFile(), written);
}

TEST_F(ExportListFixture, ChosenTypeIsRememberedAndOpenShowsTheFolder) {
  UiScript ui;
  UrlCatcher desktop;
  QString offered;
  SetChooserHook([&](const ChooserRequest& request) {
    offered = *request.chosenFilter;
    *request.chosenFilter = QStringLiteral("CSV (Comma delimited, UTF-8) (*.csv)");
    return folder + QStringLiteral("list.csv");
  });
  ui.planDialog(Press(kPromptThird));
  ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), false);
  EXPECT_EQ(offered, "XML (Excel compatible, Unicode) (*.xml)");  // nothing remembered yet: the first type
  QFile file(folder + QStringLiteral("list.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\"Name\",\"Count\",\"Note\"\r\n\"Smith & Sons\",\"12\",\"says \"\"hi\"\"\"\r\n"
                                       "\"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1\",\"3\",\"\"\r\n"));
  EXPECT_EQ(Setting(u"LastExportListFilter"), "CSV (Comma delimited, UTF-8)");
  ASSERT_EQ(desktop.urls.size(), 1);
  EXPECT_EQ(QDir(desktop.urls[0].toLocalFile()), QDir(folder));
}

// An export written over a file keeps who may read it: a list the user kept to
// themselves stays theirs alone, whatever the umask would give a new file.
TEST_F(ExportListFixture, AnExportWrittenOverAFileKeepsItsMode) {
  const QString path = folder + QStringLiteral("list.csv");
  const ScopedUmask mask(022);
  for (const int mode : {0600, 0640}) {
    SCOPED_TRACE(mode);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    UiScript ui;
    UrlCatcher desktop;
    SetChooserHook([&](const ChooserRequest& request) {
      *request.chosenFilter = QStringLiteral("CSV (Comma delimited, UTF-8) (*.csv)");
      return path;
    });
    ui.planDialog(Press(kPromptFirst));
    ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), false);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("\"Name\""));
    EXPECT_EQ(ModeOf(path), mode);
  }
}

TEST_F(ExportListFixture, NothingHappensForAnEmptyListOrACancel) {
  UiScript ui;  // an unplanned prompt or box would fail the test
  ui.planChoice(QString());
  ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), false);
  EXPECT_EQ(ui.chooserRequests().size(), 1u);

  view->records()->clear();
  ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), false);
  EXPECT_EQ(ui.chooserRequests().size(), 1u);
}

// An export, or the copy of a list for e-mail, that cannot be written is named in an
// error box with the system's reason, once; nothing is offered after it (neither the
// prompt to view the file nor the e-mail editor) and nothing of the file is left.
TEST_F(ExportListFixture, AnExportThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  const QString blocked = folder + QStringLiteral("blocked");
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const struct {
    const char* what;
    QString exports;  // the Exports folder
    int error;
    rlim_t fileSize;  // the largest file that may be written; 0: any
  } cases[] = {
      {"a missing folder", folder + QStringLiteral("missing/"), ENOENT, 0},
      {"a file in the folder's place", blocked + u'/', ENOTDIR, 0},
      {"a full disk", folder, EFBIG, 64},
  };
  for (const auto& c : cases) {
    for (const bool email : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (email ? ", e-mail" : ", export"));
      WriteRegistryString(0, ProductKeyPath, u"Exports", u"Options\\Locations",
                          reinterpret_cast<const char16_t*>(c.exports.utf16()));
      WriteRegistryString(0, ProductKeyPath, u"LastExportListFilter", u"Options\\Defaults",
                          u"CSV (Comma delimited, UTF-8)");
      const QString path = c.exports + (email ? QStringLiteral("Herds_Email.html") : QStringLiteral("list.csv"));
      UiScript ui;  // no prompt planned: one would fail the test
      ui.planAnswer(IDOK);
      ui.planChoice(path);
      bool mailed = false;
      SetEmailComposer([&mailed](QWidget*, const QString&, const QString&, const QString&, const QString&,
                                 const WrittenFileProof&) {
        mailed = true;
        return 1;
      });
      {
        std::optional<ScopedFileSizeLimit> full;
        if (c.fileSize) {
          full.emplace(c.fileSize);
          ASSERT_TRUE(full->ok());
        }
        ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), email);
      }
      SetEmailComposer(nullptr);
      EXPECT_FALSE(mailed);
      ASSERT_EQ(ui.boxes().size(), 1u);
      const QString text = ui.boxes()[0].text;
      EXPECT_TRUE(text.contains(path)) << text.toStdString();
      EXPECT_TRUE(text.contains(SystemErrorText(c.error))) << text.toStdString();
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("blocked")});
    }
  }
}

// A folder the user may not write in: the failure names the file and says so, and
// nothing is left there. The test runs as root in CI, whom no mode stops: the write is
// then made by another user.
TEST_F(ExportListFixture, AnExportToAFolderTheUserMayNotWriteInSaysSo) {
  QTemporaryDir locked(QDir::tempPath() + QStringLiteral("/locked-XXXXXX"));
  ASSERT_TRUE(locked.isValid());
  const QByteArray lockedPath = QFile::encodeName(locked.path());
  ASSERT_EQ(::chmod(lockedPath.constData(), CanBeOtherUser() ? 0755 : 0555), 0);
  const QString path = locked.path() + QStringLiteral("/list.csv");
  const ExportTable table = ExportTableFromList(*view);
  const auto write = [&] {
    QString failure;
    const bool written = WriteExportFile(path, ExportFileType::CommaText, table, QStringLiteral("Herds"),
                                         FileAccess::Ordinary, &failure);
    return !written && failure.contains(path) && failure.contains(SystemErrorText(EACCES)) ? 0 : 1;
  };
  EXPECT_EQ(CanBeOtherUser() ? AsOtherUser(write) : write(), 0);
  EXPECT_TRUE(QDir(locked.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  ::chmod(lockedPath.constData(), 0700);
}

TEST_F(ExportListFixture, EmailHandsAnHtmlCopyToTheEditorAndDeletesItAfterwards) {
  WriteRegistryString(0, ProductKeyPath, u"SMTPSignature", u"Options\\Defaults", u"  Jo at Acre Farm  ");
  struct Mail {
    QString to, subject, body, attachment, content;
    int mode = -1;
  } mail;
  const ScopedUmask mask(022);
  SetEmailComposer(
      [&mail](QWidget*, const QString& to, const QString& subject, const QString& body, const QString& attachment,
              const WrittenFileProof&) {
        mail = {to, subject, body, attachment, Utf16File(attachment), ModeOf(attachment)};
        return 0;  // not queued: the file goes all the same
      });
  ExportList(&dialog, view, 0, QStringLiteral("Herds"), QStringLiteral("North"), true);
  SetEmailComposer(nullptr);
  EXPECT_EQ(mail.to, "");
  EXPECT_EQ(mail.subject, "Herds");
  EXPECT_EQ(mail.body, "See Attachment\r\n\r\nJo at Acre Farm");
  EXPECT_EQ(mail.attachment, folder + QStringLiteral("Herds (North)_Email.html"));
  EXPECT_TRUE(mail.content.startsWith(QStringLiteral("<html>")));
  EXPECT_EQ(mail.mode, 0600) << "the attachment-to-be is the user's alone, as the message will be";
  EXPECT_FALSE(QFile::exists(mail.attachment));
}

// A file the editor refused before it opened (too large to mail) is kept for the user.
TEST_F(ExportListFixture, AFileTheEditorRefusedIsKept) {
  const struct {
    int answer;
    bool kept;
  } cases[] = {{1, false}, {0, false}, {-1, true}};
  for (const auto& c : cases) {
    QString handed;
    SetEmailComposer([&handed, answer = c.answer](QWidget*, const QString&, const QString&, const QString&,
                                                 const QString& attachment, const WrittenFileProof&) {
      handed = attachment;
      return answer;
    });
    ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), true);
    SetEmailComposer(nullptr);
    ASSERT_FALSE(handed.isEmpty()) << c.answer;
    EXPECT_EQ(QFile::exists(handed), c.kept) << c.answer;
    QFile::remove(handed);
  }
}

// An exports folder whose files' paths pass 300 characters: each type of export is written
// there whole, its message names the whole path, View and Open Folder open it, and the
// copy for e-mail is handed over and removed under its whole path.
TEST_F(ExportListFixture, EveryExportToADeepFolderKeepsItsWholePath) {
  folder = DeepFolder(TestHome() + QStringLiteral("/exports"), 300) + u'/';
  WriteRegistryString(0, ProductKeyPath, u"Exports", u"Options\\Locations", folder.toStdU16String().c_str());
  for (const ExportFileTypeInfo& info : ExportFileTypes()) {
    const QString written = folder + QStringLiteral("Animals") + QString::fromUtf16(info.pattern).mid(1);
    SCOPED_TRACE(written.toStdString());
    ASSERT_GT(written.size(), 300);
    UiScript ui;
    UrlCatcher desktop;
    QString startPath;
    SetChooserHook([&](const ChooserRequest& request) {
      startPath = request.startPath;
      *request.chosenFilter = Text(info.display) + QStringLiteral(" (") + QString::fromUtf16(info.pattern) + u')';
      return written;
    });
    QString message;
    ui.planDialog(Press(info.type == ExportFileType::Html ? kPromptSecond : kPromptThird, &message));
    ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), false);
    SetChooserHook(nullptr);
    EXPECT_EQ(startPath, folder + QStringLiteral("Herds"));
    EXPECT_TRUE(QFileInfo(written).size() > 0);
    EXPECT_EQ(message.toStdString(), ("Creation of export file was successful.\n\n...\n\n" + written).toStdString());
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(QDir::cleanPath(desktop.urls[0].toLocalFile()),
              QDir::cleanPath(info.type == ExportFileType::Html ? written : folder));
  }
  QString handed;
  SetEmailComposer([&handed](QWidget*, const QString&, const QString&, const QString&, const QString& attachment,
                             const WrittenFileProof&) {
    handed = QFile::exists(attachment) ? attachment : QStringLiteral("<not there>");
    return 0;
  });
  ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), true);
  SetEmailComposer(nullptr);
  EXPECT_EQ(handed, folder + QStringLiteral("Herds_Email.html"));
  EXPECT_FALSE(QFile::exists(handed));
}

// The e-mail copy of a list in a shared application folder (no Exports setting: the
// application folder's own Exports), with another user (kOtherUser) at work in it.
class SharedExportsFixture : public ExportListFixture {
 protected:
  void SetUp() override {
    ExportListFixture::SetUp();
    if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
    WriteRegistryString(0, ProductKeyPath, u"Exports", u"Options\\Locations", u"");
    // The other user reaches the shared folder through the test's home.
    ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
    home_ = TestHome() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(home_));
    WriteBytes(home_ + QStringLiteral("/Herds_Email.html"), "this user's own page");
  }

  // A fresh shared application folder of `kind` holding Databases and Exports made by
  // this user; the other user may write the group folder's.
  void MakeApplicationFolder(SharedFolderKind kind) {
    QDir(TestHome() + QStringLiteral("/shared")).removeRecursively();
    app_ = TestHome() + QStringLiteral("/shared/AcrefieldManager/");
    ASSERT_TRUE(QDir().mkpath(app_));
    ASSERT_EQ(::chmod(QFile::encodeName(TestHome() + QStringLiteral("/shared")).constData(), 0755), 0);
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app_).constData(), kind));
    for (const char* sub : {"Databases", "Exports"}) ASSERT_TRUE(QDir(app_).mkdir(QLatin1String(sub)));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
  }

  static void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  std::map<QString, EntryState> HomeEntries() const {
    std::map<QString, EntryState> entries;
    const QStringList names =
        QDir(home_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
      entries[name] = StateOf(home_ + u'/' + name);
    return entries;
  }

  QString Copy() const { return app_ + QStringLiteral("Exports/Herds_Email.html"); }

  QString home_;  // this user's own folder, where a link leads
  QString app_;
};

// Exports made or swapped by the other user before the export: a link into this user's
// home, a FIFO, a file of that user's, a folder of that user's (taken only in the group
// folder, whose members may change the farms). The copy goes nowhere else: the refusal
// names the folder, the editor is not opened, and nothing in this user's home changes.
TEST_F(SharedExportsFixture, AnEmailCopyGoesNowhereAnExportsFolderLeftByAnotherUserLeads) {
  const ScopedUmask mask(002);
  const struct {
    const char* what;
    int left;  // a Plant, or -1: a folder of the other user's
  } lefts[] = {{"a link into this user's home", int(Plant::LinkToOwnFile)},
               {"a FIFO", int(Plant::Fifo)},
               {"a file of the other user's", int(Plant::OthersFile)},
               {"a folder of the other user's", -1}};
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const auto& left : lefts) {
      SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ": " + left.what);
      MakeApplicationFolder(kind);
      const QString exports = app_ + QStringLiteral("Exports");
      ASSERT_TRUE(QDir(exports).removeRecursively());
      if (left.left < 0) {
        ASSERT_EQ(AsOtherUser([&] { return ::mkdir(QFile::encodeName(exports).constData(), 0777) == 0 ? 0 : 1; }), 0);
      } else {
        ASSERT_TRUE(PlantEntry(exports, Plant(left.left), home_, "the other user's"));
      }
      const EntryState planted = StateOf(exports);
      const auto before = HomeEntries();
      const bool taken = kind == SharedFolderKind::Group && left.left < 0;
      UiScript ui;
      if (!taken) ui.planAnswer(IDOK);
      bool mailed = false;
      SetEmailComposer([&mailed](QWidget*, const QString&, const QString&, const QString&, const QString& path,
                                 const WrittenFileProof&) {
        mailed = QFile::exists(path);
        return 1;
      });
      ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), true);
      SetEmailComposer(nullptr);

      EXPECT_EQ(mailed, taken);
      if (!taken) {
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_TRUE(ui.boxes()[0].text.contains(exports)) << ui.boxes()[0].text.toStdString();
      }
      EXPECT_EQ(StateOf(exports), planted);
      if (left.left < 0) {
        EXPECT_TRUE(QDir(exports).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
      }
      EXPECT_EQ(HomeEntries(), before);
    }
  }
}

// In the group folder, where the other user may rename what this user writes, it puts
// something else under the e-mail copy's name while the editor is open: this user's
// private farm moved from Databases, a link to a file of this user's, a FIFO, or a file
// of its own. Send mails none of it, and none of it is removed afterwards: it stays as
// it was, and the box says so.
TEST_F(SharedExportsFixture, AFileSwappedForTheEmailCopyIsNeitherSentNorRemoved) {
  const ScopedUmask mask(002);
  const struct {
    const char* what;
    int plant;  // a Plant, or -1: this user's private farm moved there
  } swaps[] = {{"this user's private farm", -1},
               {"a link to a file of this user's", int(Plant::LinkToOwnFile)},
               {"a FIFO", int(Plant::Fifo)},
               {"a file of the other user's", int(Plant::OthersFile)}};
  const QString queue = TestHome() + QStringLiteral("/queue");
  ASSERT_TRUE(QDir().mkpath(queue));
  for (const auto& swap : swaps) {
    SCOPED_TRACE(swap.what);
    MakeApplicationFolder(SharedFolderKind::Group);
    const QString farm = app_ + QStringLiteral("Databases/Dale.db");
    WriteBytes(farm, "Dale's records");
    ASSERT_EQ(::chmod(QFile::encodeName(farm).constData(), 0600), 0);
    EntryState swapped;
    QueueResult sent;
    UiScript ui;
    ui.planAnswer(IDOK);
    SetEmailComposer([&](QWidget*, const QString&, const QString& subject, const QString&, const QString& path,
                         const WrittenFileProof& proof) {
      const QByteArray name = QFile::encodeName(path);
      const QByteArray from = QFile::encodeName(farm);
      const Plant plant = Plant(swap.plant);
      EXPECT_EQ(AsOtherUser([&] {
                  if (swap.plant < 0) return ::rename(from.constData(), name.constData()) == 0 ? 0 : 1;
                  return ::unlink(name.constData()) == 0 ? 0 : 2;
                }),
                0);
      if (swap.plant >= 0) {
        EXPECT_TRUE(PlantEntry(path, plant, home_ + QStringLiteral("/Herds_Email.html"), "theirs"));
      }
      swapped = StateOf(path);
      EmailCompose record;
      record.from = QStringLiteral("Jo <jo@example.org>");
      record.to = QStringLiteral("vet@example.org");
      record.subject = subject;
      record.attachment = path;
      record.attachmentProof = proof;
      sent = QueueEmail(record, queue);
      return sent.queued ? 1 : 0;
    });
    ExportList(&dialog, view, 0, QStringLiteral("Herds"), QString(), true);
    SetEmailComposer(nullptr);

    EXPECT_FALSE(sent.queued);
    EXPECT_EQ(sent.fault, QueueFault::Attachment);
    EXPECT_TRUE(sent.error.contains(Copy())) << sent.error.toStdString();
    EXPECT_TRUE(QDir(queue).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(StateOf(Copy()), swapped);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.contains(Copy())) << ui.boxes()[0].text.toStdString();
  }
}

// Whether the wait cursor is up over the program.
bool WaitCursorUp() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }

// A list whose every cell read notes whether the wait cursor and the dialog's busy state
// are up at that moment.
class WatchedCells : public QStandardItemModel {
 public:
  WatchedCells(const DialogLayout* layout, int rows) : QStandardItemModel(rows, 2), layout_(layout) {
    setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Tag")});
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < 2; ++column) setItem(row, column, new QStandardItem(QStringLiteral("cell")));
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) (WaitCursorUp() && layout_->waitCursorShown() ? busyReads : idleReads) += 1;
    return QStandardItemModel::data(index, role);
  }
  mutable int busyReads = 0, idleReads = 0;

 private:
  const DialogLayout* layout_;
};

// A large list takes long to write: every cell is read under the wait cursor, which is
// down again before the user is asked anything (the save dialog, the prompt after it,
// the e-mail editor), in every file type and for e-mail.
TEST_F(ExportListFixture, TheWaitCursorIsUpWhileTheListIsWrittenAndOnlyThen) {
  WatchedCells cells(layout, 3);
  QTreeView list(&dialog);
  list.setModel(&cells);
  std::vector<bool> askedBusy;
  SetEmailComposer([&](QWidget*, const QString&, const QString&, const QString&, const QString&,
                       const WrittenFileProof&) {
    askedBusy.push_back(WaitCursorUp());
    return 1;
  });
  for (const ExportFileTypeInfo& type : ExportFileTypes()) {
    const QString display = Text(type.display);
    SCOPED_TRACE(display.toStdString());
    WriteRegistryString(0, ProductKeyPath, u"LastExportListFilter", u"Options\\Defaults",
                        reinterpret_cast<const char16_t*>(display.utf16()));
    UiScript ui;
    SetChooserHook([&](const ChooserRequest&) {
      askedBusy.push_back(WaitCursorUp());
      return folder + QStringLiteral("list");  // the type's extension is added
    });
    ui.planDialog([&](QDialog& prompt) {
      askedBusy.push_back(WaitCursorUp());
      Press(kPromptFirst)(prompt);
    });
    cells.busyReads = cells.idleReads = 0;
    ExportList(&dialog, &list, 0, QStringLiteral("Herds"), QString(), false);
    EXPECT_EQ(cells.busyReads, 6);
    EXPECT_EQ(cells.idleReads, 0);
    EXPECT_EQ(askedBusy, (std::vector<bool>{false, false})) << "the save dialog, then the prompt";
    EXPECT_FALSE(WaitCursorUp());
    EXPECT_FALSE(layout->waitCursorShown());
    askedBusy.clear();
  }
  cells.busyReads = cells.idleReads = 0;
  ExportList(&dialog, &list, 0, QStringLiteral("Herds"), QString(), true);
  SetEmailComposer(nullptr);
  EXPECT_EQ(cells.busyReads, 6);
  EXPECT_EQ(cells.idleReads, 0);
  EXPECT_EQ(askedBusy, std::vector<bool>{false}) << "the e-mail editor";
  EXPECT_FALSE(WaitCursorUp());
}

}  // namespace

#include "ListExportTest.moc"
