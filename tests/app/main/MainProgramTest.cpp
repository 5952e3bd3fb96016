// The whole main program against a temporary application folder: start, the farm
// opened by the start-up worker under its lock, the fill, a second copy, a farm held by
// another process, a part of the folder on a disk that is not there, and the exit with
// every thread joined.
#include "MainProgramFixture.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/UserAccounts.h"
#include "core/settings/WindowPlacement.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "main/PendingEntries.h"
#include "support/FarmHeldElsewhere.h"
#include "support/FolderEvents.h"
#include "support/OtherUser.h"
#include "support/DialogDriving.h"
#include "support/ScopedEnv.h"
#include "support/SettingsFileWrites.h"
#include "support/StopAtFile.h"
#include "ui/prompts/Prompt.h"
#include "ui/desktop/SingleInstance.h"

#include "TWACMisc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <optional>
#include <thread>

#include <sys/stat.h>
#include <csignal>
#include <QScopeGuard>

namespace {

// The threads of this process, by name.
QStringList ThreadNames() {
  QStringList names;
  const QString tasks = QStringLiteral("/proc/self/task/");
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + task + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) continue;
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    // Idle workers of Qt's shared thread pool come and go on their own.
    if (name != QLatin1String("Thread (pooled)")) names << name;
  }
  names.sort();
  return names;
}
int ThreadCount() { return static_cast<int>(ThreadNames().size()); }

bool WaitCursorShown() {
  return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}


}  // namespace

TEST_F(MainProgramTest, OpensTheLastFarmUnderItsLockAndEndsWithEveryThreadJoined) {
  CreateFarm(QStringLiteral("Home"));
  CreateFarm(QStringLiteral("Barn"));
  SetLastOpen(QStringLiteral("Home"));
  const int threadsBefore = ThreadCount();
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_TRUE(main.opened());
    EXPECT_NE(CurrentDatabase, 0);
    EXPECT_EQ(main.farmCombo()->count(), 2);
    EXPECT_EQ(main.farmCombo()->itemText(0), QStringLiteral("Barn"));
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Home"));
    ASSERT_EQ(AcrefieldTable.size(), 12u);
    EXPECT_TRUE(AcrefieldMutex.held());
    EXPECT_EQ(ProbeLock(QStringLiteral("Home")), FarmLockResult::InUse);
    EXPECT_EQ(ProbeLock(QStringLiteral("Barn")), FarmLockResult::Taken);
    EXPECT_TRUE(QFileInfo::exists(appFolder_ + QStringLiteral("Databases/.home.lock")));
    EXPECT_TRUE(main.list(MainDlg::kCategories)->isEnabled());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Acrefield Manager Version 1.14"));
    // The mail sender waits for work.
    EXPECT_GT(ThreadCount(), threadsBefore);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_EQ(ThreadCount(), threadsBefore) << ThreadNames().join(u' ').toStdString();
  EXPECT_EQ(ProbeLock(QStringLiteral("Home")), FarmLockResult::Taken);
  EXPECT_FALSE(AcrefieldMutex.held());
  EXPECT_TRUE(AcrefieldTable.empty());
  EXPECT_EQ(ExitingFlag.load(), 1);
  EXPECT_FALSE(QDir(appFolder_ + QStringLiteral("Logs")).entryList({QStringLiteral("ACRF*")}, QDir::Files).isEmpty());
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(MainProgramTest, TheEndStoresWhatChangedInOneWriteOfTheSettingsFile) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  std::optional<SettingsFileWrites> writes;
  QSize resized;
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    // A size not yet stored when the program ends.
    resized = main.size() + QSize(37, 23);
    main.resize(resized);
    writes.emplace();
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_TRUE(writes);
  EXPECT_EQ(writes->count(), 1);
  uint32_t stored = 0;
  ReadRegistryDword(0, ProductKeyPath, &stored, u"Options\\Windows", u"MainAFSize");
  EXPECT_EQ(stored, PackPlacement(resized.width(), resized.height()));
}

// The main window closed maximized opens maximized, and restored it has the size it had
// before.
TEST_F(MainProgramTest, TheWindowClosedMaximizedOpensMaximizedAndKeepsItsSizeBefore) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  QSize normal;
  {
    UiScript script;
    PlanMainWindow(script, [&](MainDlg& main) {
      // Taller than it opened (the test screen is no wider than the window).
      main.resize(main.size() + QSize(0, 30));
      normal = main.size();
      // At once, as a user may.
      main.showMaximized();
      ExitProgram(main);
    });
    EXPECT_EQ(AcrefieldMain(), 0);
  }
  uint32_t maximized = 0;
  ReadRegistryDword(0, ProductKeyPath, &maximized, u"Options\\Windows", u"MainAFMaximized");
  EXPECT_EQ(maximized, 1u);
  UiScript script;
  bool wasMaximized = false;
  QSize restored;
  PlanMainWindow(script, [&](MainDlg& main) {
    wasMaximized = main.isMaximized();
    main.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.size() == main.windowHandle()->size(); }))
        << "the window system's size never came";
    restored = main.size();
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(wasMaximized);
  EXPECT_EQ(restored, normal);
}

TEST_F(MainProgramTest, WithoutAnyFarmTheWindowOpensEmpty) {
  SetLastOpen(QStringLiteral("Gone"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_EQ(CurrentDatabase, 0);
    EXPECT_EQ(main.farmCombo()->count(), 0);
    EXPECT_FALSE(AcrefieldMutex.held());
    EXPECT_FALSE(main.list(MainDlg::kCategories)->isEnabled());
    ExitProgram(main);
  });
  PlanNewFarmCancelled(script);
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(MainProgramTest, EscapeNeverEndsTheProgram) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    main.activateWindow();
    // Escape on the window itself and on a list that has the focus (the list passes it up).
    QTest::keyClick(&main, Qt::Key_Escape);
    QWidget* categories = main.list(MainDlg::kCategories);
    categories->setFocus();
    QTest::keyClick(categories, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(ExitingFlag.load(), 0);
    EXPECT_NE(CurrentDatabase, 0);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(MainProgramTest, AtTheFirstStartFarmNamesAndColumnTitlesAreWhole) {
  const QString longest = QStringLiteral("Upper Meadow Mountain Holding WWWWW");  // 35 characters
  ASSERT_EQ(longest.size(), 35);
  CreateFarm(longest);
  SetLastOpen(longest);
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    // The test's screen is smaller than the window's first size, which it has where the
    // screen has room for it.
    main.resize(980, 620);
    QApplication::processEvents();
    QComboBox* combo = main.farmCombo();
    ASSERT_EQ(combo->currentText(), longest);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(longest)) << "the farm's name is cut";
    // Every column title of Details 1 is in view, "Details" last.
    RecordListView* details1 = main.list(MainDlg::kDetails1);
    QHeaderView* header = details1->header();
    EXPECT_LE(header->length(), details1->viewport()->width());
    for (int column = 0; column < header->count(); ++column) {
      const QString title = details1->records()->headerData(column, Qt::Horizontal).toString();
      EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainProgramTest, ASecondCopyHandsOverToTheFirstAndEnds) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    auto* instance = main.findChild<SingleInstance*>();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->listening());
    QSignalSpy asked(instance, &SingleInstance::showRequested);
    {
      MainDlg second;
      EXPECT_FALSE(second.opened());
      EXPECT_EQ(KeepStarting.load(), 0);
      EXPECT_EQ(second.dialogLayout(), nullptr);
      EXPECT_TRUE(QTest::qWaitFor([&] { return asked.count() == 1; }, 20000));
    }
    // The first copy goes on with its farm.
    EXPECT_NE(CurrentDatabase, 0);
    EXPECT_TRUE(AcrefieldMutex.held());
    EXPECT_EQ(ExitingFlag.load(), 0);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

// A copy that cannot make sure it runs alone (a folder on the way to its socket folder is
// open to other users, who could have made the socket folder) says so and ends as a
// second copy does, instead of running where no later copy and no installer can find it.
// It names the folder at fault.
TEST_F(MainProgramTest, ACopyThatCannotMakeSureItRunsAloneSaysSoAndEnds) {
  const ScopedEnv noRuntimeFolder("XDG_RUNTIME_DIR", nullptr);
  const ScopedEnv noStateFolder("XDG_STATE_HOME", nullptr);
  const QString local = TestHome() + QStringLiteral("/.local");
  ASSERT_TRUE(QDir().mkpath(local + QStringLiteral("/state/TWK")));
  ASSERT_EQ(::chmod(QFile::encodeName(local).constData(), 0777), 0);
  UiScript script;
  script.planAnswer(IDOK);
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_FALSE(main.opened());
    EXPECT_EQ(KeepStarting.load(), 0);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].flags, unsigned(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(script.boxes()[0].text.contains(u'\'' + local + u'\'')) << script.boxes()[0].text.toStdString();
}

namespace {

// The buttons the farm-in-use prompt shows.
QStringList ShownButtons(QDialog& dialog) {
  QStringList buttons;
  auto& prompt = static_cast<PromptDlg&>(dialog);
  for (int id : {kPromptFirst, kPromptSecond, kPromptThird}) {
    QWidget* button = prompt.dialogLayout()->control(id);
    if (button && button->isVisibleTo(&prompt)) buttons << button->property("text").toString();
  }
  return buttons;
}

}  // namespace

// A program of this user's that is not the reminders program holds the farm: switching
// to the reminders program cannot free it, so only OK and Retry are offered.
TEST_F(MainProgramTest, AFarmHeldByAnotherProgramOffersRetryAndOpensOnceReleased) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  FarmHeldElsewhere holder(DatabasesFolder(), QStringLiteral("Home"));
  ASSERT_TRUE(holder.holding()) << holder.said().toStdString();
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_NE(CurrentDatabase, 0);
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Home"));
    ExitProgram(main);
  });
  QString message;
  QStringList buttons;
  script.planDialog([&](QDialog& dialog) {
    auto& prompt = static_cast<PromptDlg&>(dialog);
    EXPECT_EQ(prompt.dialogId(), kPromptChoiceDialog);
    message = prompt.findChild<QPlainTextEdit*>()->toPlainText();
    buttons = ShownButtons(dialog);
    holder.release();
    prompt.done(kPromptSecond);  // Retry
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  // The process the kernel shows holding the farm's database, named as it names itself.
  EXPECT_EQ(message.toStdString(),
            QStringLiteral("Cannot open 'Home': the program acre_farm_lock_holder (process %1) of the user %2 holds "
                           "the lock on %3. Close that program, then try again.")
                .arg(holder.process())
                .arg(UserAccountName(::geteuid()), FarmDatabasePath(QStringLiteral("Home")))
                .toStdString());
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Retry")}));
}

TEST_F(MainProgramTest, ClosingTheMainWindowWhileSwitchToWaitsEndsTheProgram) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  // The program switched to: it says that it runs, then runs on (as the reminders program
  // does after Snooze) until the test ends it. What holds the farm bears its name, as the
  // kernel shows the reminders program.
  const QString running = TestHome() + QStringLiteral("/switched-to.pid");
  const QString program = TestHome() + QStringLiteral("/switched-to");
  FarmHeldElsewhere holder(DatabasesFolder(), QStringLiteral("Home"), QStringLiteral("switched-to"));
  ASSERT_TRUE(holder.holding()) << holder.said().toStdString();
  {
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1.part' && mv '%1.part' '%1'\nexec sleep 100\n")
                     .arg(running)
                     .toUtf8());
  }
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  SetRemindersProgramForTests(program);
  const auto cleanup = qScopeGuard([&] {
    SetRemindersProgramForTests(QString());
    QFile pid(running);
    if (pid.open(QIODevice::ReadOnly)) ::kill(pid_t(pid.readAll().trimmed().toLongLong()), SIGKILL);
  });

  UiScript script;
  bool ended = false;
  script.planDialog([&](QDialog& dialog) {
    auto& main = static_cast<MainDlg&>(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(running); }, 20000)) << "Switch To started nothing";
    ExitProgram(main);
    ended = QTest::qWaitFor([&] { return !main.isVisible(); }, 20000);
  });
  QStringList buttons;
  script.planDialog([&](QDialog& prompt) {
    buttons = ShownButtons(prompt);
    prompt.done(kPromptThird);  // Switch To
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Retry"), QStringLiteral("Switch To")}));
  EXPECT_TRUE(ended) << "the program waited for the one it switched to";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the start's wait cursor stayed";
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_EQ(ProbeLock(QStringLiteral("Home")), FarmLockResult::InUse) << "the farm is still the other program's";
  // The program switched to runs on.
  QFile pid(running);
  ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
  EXPECT_EQ(::kill(pid_t(pid.readAll().trimmed().toLongLong()), 0), 0);
}

TEST_F(MainProgramTest, AFarmHeldByAnotherProgramStaysClosedWhenTheUserGivesUp) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  FarmHeldElsewhere holder(DatabasesFolder(), QStringLiteral("Home"));
  ASSERT_TRUE(holder.holding()) << holder.said().toStdString();
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_EQ(CurrentDatabase, 0);
    EXPECT_EQ(main.farmCombo()->count(), 1);
    EXPECT_EQ(main.farmCombo()->currentIndex(), -1);
    EXPECT_FALSE(AcrefieldMutex.held());
    ExitProgram(main);
  });
  script.planDialog([](QDialog& prompt) { prompt.done(kPromptFirst); });  // OK
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(MainProgramTest, TheBackupAtOpenQuestionIsAskedOnTheUserInterfaceThreadAndYesMakesABackup) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  SetDefaultsDword(u"PromptBackupAtOpen", kPromptAsk);
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_NE(CurrentDatabase, 0);
    ExitProgram(main);
  });
  bool onUiThread = false;
  QString question;
  script.planDialog([&](QDialog& prompt) {
    onUiThread = QThread::currentThread() == qApp->thread();
    question = prompt.findChild<QPlainTextEdit*>()->toPlainText();
    prompt.done(kPromptFirst);  // Yes
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(QDir(appFolder_ + QStringLiteral("Backups")).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(question, QStringLiteral("Automatically make a backup of the Acrefield when the Acrefield is opened?"));
}

// The pictures or the backups are kept through the user's own link on a disk that is not
// there (a folder that is not there stands for it), or through one that is no longer
// followed as the application folder was shared with a group since: the program starts,
// and the farm used last opens without them. One box names the link: for the pictures at
// the open, for the backups when the backup asked for at the open was not made.
TEST_F(MainProgramTest, APartOnADiskThatIsNotThereNeitherStopsTheStartNorClosesTheFarm) {
  const struct {
    const char* link;
    bool askBackup;
    bool shared;  // the link leads to a folder that is there, in a folder its group may write
    const char* said;  // how the box begins
  } cases[] = {
      {"Media", false, false, "The Acrefield 'Home' is open without its pictures: "},
      {"Backups", true, false,
       "The backup asked for at the opening of the Acrefield 'Home' was not made; the Acrefield is open without it."},
      {"Media", false, true, "The Acrefield 'Home' is open without its pictures: "},
      {"Backups", true, true,
       "The backup asked for at the opening of the Acrefield 'Home' was not made; the Acrefield is open without it."},
  };
  CreateFarm(QStringLiteral("Home"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    SetLastOpen(QStringLiteral("Home"));
    SetDefaultsDword(u"PromptBackupAtOpen", c.askBackup ? kPromptAsk : kPromptNo);
    const QString link = appFolder_ + QLatin1String(c.link);
    ASSERT_TRUE(QDir(link).removeRecursively());
    const QString disk = TestHome() + QLatin1String(c.shared ? "/disk/mounted" : "/disk/not-mounted");
    if (c.shared) {
      ASSERT_TRUE(QDir().mkpath(disk));
    }
    ASSERT_TRUE(QFile::link(disk, link));
    const QByteArray app = QFile::encodeName(appFolder_);
    // Shared with the group, whose members reach it.
    const QByteArray home = QFile::encodeName(TestHome());
    struct stat homeInfo {};
    ASSERT_EQ(::stat(home.constData(), &homeInfo), 0);
    if (c.shared) {
      ASSERT_EQ(::chown(app.constData(), uid_t(-1), kOtherUser), 0);
      ASSERT_EQ(::chmod(app.constData(), 02775), 0);
      ASSERT_EQ(::chmod(home.constData(), (homeInfo.st_mode & 07777) | 0011), 0);
    }
    UiScript script;
    QString current;
    PlanMainWindow(script, [&](MainDlg& main) {
      current = main.farmCombo()->currentText();
      EXPECT_NE(CurrentDatabase, 0);
      ExitProgram(main);
    });
    if (c.askBackup) script.planDialog([](QDialog& prompt) { prompt.done(kPromptFirst); });  // Yes
    script.planAnswer(IDOK);
    EXPECT_EQ(AcrefieldMain(), 0);
    EXPECT_EQ(current, QStringLiteral("Home"));
    EXPECT_EQ(script.unusedAnswers(), 0u);
    ASSERT_EQ(script.boxes().size(), 1u);
    const QString said = script.boxes()[0].text;
    EXPECT_TRUE(said.startsWith(QLatin1String(c.said))) << said.toStdString();
    EXPECT_TRUE(said.contains(link + (c.shared ? QStringLiteral(" is your symbolic link, which is not followed now")
                                               : QStringLiteral(" is a symbolic link to "))))
        << said.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_EQ(::chmod(app.constData(), 0755), 0);
    ASSERT_EQ(::chmod(home.constData(), homeInfo.st_mode & 07777), 0);
  }
}

TEST_F(MainProgramTest, TheFirstFillAsksWhetherToCheckForUpdates) {
  HKEY defaults = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Software\\TWK\\ACRF\\Options\\Defaults", &defaults), 0);
  RegDeleteValue(defaults, u"UpdateDefaults");
  RegCloseKey(defaults);
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) { ExitProgram(main); });
  bool asked = false;
  script.planDialog([&](QDialog& prompt) {
    asked = static_cast<PromptDlg&>(prompt).dialogId() == kPromptYesNoDialog;
    prompt.findChild<QCheckBox*>()->setChecked(true);
    static_cast<PromptDlg&>(prompt).dialogLayout()->control<QAbstractButton>(kPromptSecond)->click();  // No
  });
  PlanNewFarmCancelled(script);
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(asked);
  int32_t updateDefaults = -1, every = -1;
  ReadRegistryDword(0, ProductKeyPath, &updateDefaults, kDefaultsSubKey, u"UpdateDefaults");
  ReadRegistryDword(0, ProductKeyPath, &every, kDefaultsSubKey, u"UpdateEveryDays");
  EXPECT_EQ(updateDefaults, 0);
  EXPECT_EQ(every, 30);
}

TEST_F(MainProgramTest, NoWindowWhenTheUserCancelsTheChoiceOfTheApplicationFolder) {
  // No folder chosen yet, and a shared one besides the user's: the program asks.
  HKEY locations = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Software\\TWK\\ACRF\\Options\\Locations", &locations), 0);
  RegDeleteValue(locations, u"ApplicationPath");
  RegCloseKey(locations);
  HKEY machine = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, u"Software\\TWK\\ACRF\\Options\\Locations", &machine), 0);
  const QString shared = TestHome() + QStringLiteral("/Shared");
  QDir().mkpath(shared);
  RegSetValue(machine, u"SharedDocuments", REG_SZ, U16(shared), uint32_t((shared.size() + 1) * 2));
  RegCloseKey(machine);
  UiScript script;
  int dialogs = 0;
  script.planDialog([&](QDialog& share) {
    ++dialogs;
    share.done(0);
  });
  script.planDialog([&](QDialog&) { ++dialogs; });
  ASSERT_EQ(AcrefieldMain(), 0);
  EXPECT_EQ(dialogs, 1);
}

TEST_F(MainProgramTest, AtTheFirstStartAnUnwritableDocumentsFolderIsNamedAndAnotherChosen) {
  HKEY locations = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Software\\TWK\\ACRF\\Options\\Locations", &locations), 0);
  RegDeleteValue(locations, u"ApplicationPath");
  RegCloseKey(locations);
  // Documents is a file: nothing can be written below it, whoever runs the test.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ASSERT_TRUE(QDir(documents).removeRecursively());
  QFile blocker(documents);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  const QString other = TestHome() + QStringLiteral("/Elsewhere");
  ASSERT_TRUE(QDir().mkpath(other));
  UiScript script;
  script.planAnswer(IDYES);
  script.planChoice(other);
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_EQ(ApplicationFolderPath(), other + QStringLiteral("/AcrefieldManager/"));
    ExitProgram(main);
  });
  PlanNewFarmCancelled(script);
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_TRUE(script.boxes()[0].text.contains(documents + QStringLiteral("/AcrefieldManager/"))) << script.boxes()[0].text.toStdString();
  EXPECT_TRUE(QDir(other + QStringLiteral("/AcrefieldManager/Logs")).exists());

  // Declining ends the start before any window.
  RegOpenKey(HKEY_CURRENT_USER, u"Software\\TWK\\ACRF\\Options\\Locations", &locations);
  RegDeleteValue(locations, u"ApplicationPath");
  RegCloseKey(locations);
  UiScript declined;
  declined.planAnswer(IDNO);
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_EQ(declined.boxes().size(), 1u);
}

TEST_F(MainProgramTest, ClosingWithPendingDetailChangesAsksFirst) {
  UiScript script;
  script.planAnswer(IDNO);
  script.planAnswer(IDYES);
  bool stayed = false;
  PlanMainWindow(script, [&](MainDlg& main) {
    main.edits.PendingFieldBits = 0x4;
    main.close();
    QApplication::processEvents();
    stayed = main.isVisible();
    main.close();
  });
  PlanNewFarmCancelled(script);
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("You have unsaved changes in the 'Details 2' list.  Do you wish to "
                                                   "continue and lose those changes?"));
}

TEST_F(MainProgramTest, TheLogLineShowsLinesLoggedByAnyThread) {
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    std::thread worker([] { fnLogMsg(0, ProductKeyPath, kLogInfo, 0, u"%s", u"Written by a worker"); });
    worker.join();
    auto* line = main.dialogLayout()->control<QLineEdit>(MainDlg::kLogLine);
    EXPECT_TRUE(QTest::qWaitFor([&] { return line->text().contains(QStringLiteral("Written by a worker")); }, 20000))
        << line->text().toStdString();
    ExitProgram(main);
  });
  PlanNewFarmCancelled(script);
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainProgramTest, ATextsChangedFillKeepsTheOpenFarm) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    const DbHandle open = CurrentDatabase;
    ASSERT_NE(open, 0);
    bool filled = false;
    QObject connection;
    QObject::connect(&main, &MainDlg::mainListsFilled, &connection, [&] { filled = true; });
    PostAppMessage(&main, kMsgRefill, 1, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return filled; }, 20000));
    EXPECT_EQ(CurrentDatabase, open);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Acrefield Manager Version 1.14"));
    EXPECT_EQ(main.list(MainDlg::kCategories)->columnListId(), 1015);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

TEST_F(MainProgramTest, PendingDetailChangesLockTheOtherListsAndShowSaveAndCancel) {
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    DialogLayout* layout = main.dialogLayout();
    main.edits.PendingFieldBits = 0x10;
    PostAppMessage(&main, MainDlg::kMsgEditStateChanged);
    QApplication::processEvents();
    EXPECT_FALSE(main.list(MainDlg::kCategories)->isEnabled());
    EXPECT_FALSE(main.farmCombo()->isEnabled());
    EXPECT_FALSE(layout->control(MainDlg::kLogs)->isEnabled());
    EXPECT_TRUE(layout->control(MainDlg::kSave)->isVisible());
    EXPECT_TRUE(layout->control(MainDlg::kCancelEdits)->isVisible());
    EXPECT_FALSE(layout->control(MainDlg::kUndo)->isVisible());

    main.edits.PendingFieldBits = 0;
    main.updateEditButtons();
    EXPECT_TRUE(main.list(MainDlg::kCategories)->isEnabled());
    EXPECT_TRUE(main.farmCombo()->isEnabled());
    EXPECT_FALSE(layout->control(MainDlg::kSave)->isVisible());

    // While a new farm is made the farm controls are off; its arrival turns them on and
    // offers the ready-made data wizard.
    main.enableMainControls(false);
    EXPECT_FALSE(main.farmCombo()->isEnabled());
    EXPECT_FALSE(main.list(MainDlg::kCategories)->isEnabled());
    PostAppMessage(&main, MainDlg::kMsgNewFarmCreated, 0, 0);
    QApplication::processEvents();
    EXPECT_TRUE(main.farmCombo()->isEnabled());
    EXPECT_TRUE(main.list(MainDlg::kCategories)->isEnabled());
    ExitProgram(main);
  });
  script.planAnswer(IDNO);
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text,
            QStringLiteral("Do you wish to run the wizard to help create initial data for this Acrefield?"));
}

// Deletes of many farms killed before their databases went: the start keeps the farms,
// says so in one short paragraph rather than one for each farm, and opens the last farm.
TEST_F(MainProgramTest, TheStartSaysWhatItSettledOnManyFarmsInOneParagraph) {
  constexpr int kFarms = 40;
  for (int i = 0; i < kFarms; ++i) {
    const QString farm = QStringLiteral("Farm%1").arg(i, 2, 10, QLatin1Char('0'));
    CreateFarm(farm);
    const QString marker = DatabasesFolder() + u'.' + farm.toLower() + QStringLiteral(".deleting");
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"farm": "%1", "database": "%2"})")
                   .arg(farm, MarkedFileIdentity(FarmDatabasePath(farm)))
                   .toUtf8());
  }
  SetLastOpen(QStringLiteral("Farm07"));
  UiScript script;
  script.planAnswer(IDOK);
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_EQ(main.farmCombo()->count(), kFarms);
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Farm07"));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  const QString said = script.boxes()[0].text;
  EXPECT_TRUE(said.startsWith(QStringLiteral("%1 deletes were not finished").arg(kFarms)) && !said.contains(u'\n') &&
              said.size() < 400)
      << said.toStdString();
  EXPECT_EQ(QDir(DatabasesFolder()).entryList({QStringLiteral(".*.deleting")}, QDir::Files | QDir::Hidden),
            QStringList());
}

// Another user's renames of thirty farms, killed once their databases moved: the start
// opens each of their markers once, for its own work and for the farm it opens. While it
// asks its question, the other user's program writes one marker anew and swaps another
// for a link to a file of this user's naming the farm: the open reads the one again and
// does not follow the other.
TEST_F(MainProgramTest, TheStartOpensEachOfAnotherUsersMarkersOnce) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
  constexpr int kFarms = 30;
  const auto farm = [](int i) { return QStringLiteral("Farm%1").arg(i, 2, 10, QLatin1Char('0')); };
  const auto marker = [&](int i) { return DatabasesFolder() + u'.' + farm(i).toLower() + QStringLiteral(".renaming"); };
  const auto writeMarker = [&](int i) {
    QFile::remove(marker(i));
    QFile file(marker(i));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"from": "Old%1", "to": "%2", "backups": false, "database": "%3"})")
                   .arg(i)
                   .arg(farm(i), MarkedFileIdentity(FarmDatabasePath(farm(i))))
                   .toUtf8());
    file.close();
    ASSERT_EQ(::chown(QFile::encodeName(marker(i)).constData(), kOtherUser, kOtherUser), 0);
  };
  for (int i = 0; i < kFarms; ++i) {
    CreateFarm(farm(i));
    ASSERT_EQ(::chown(QFile::encodeName(FarmDatabasePath(farm(i))).constData(), kOtherUser, kOtherUser), 0);
    writeMarker(i);
  }
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  SetDefaultsDword(u"PromptBackupAtOpen", kPromptAsk);
  const QString elsewhere = TestHome() + QStringLiteral("/elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  {
    QFile target(elsewhere + QStringLiteral("/rename"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(R"({"from": "Home", "to": "Zed", "backups": false})");
  }
  FolderEvents opens(DatabasesFolder(), IN_OPEN);
  FolderEvents followed(elsewhere, IN_OPEN);
  std::map<QString, int> counts;  // the program's opens of each marker
  const auto count = [&] {
    for (const QString& name : opens.Take())
      if (name.endsWith(QStringLiteral(".renaming"))) ++counts[name];
  };
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Home"));
    ExitProgram(main);
  });
  script.planAnswer(IDOK);  // what the start left to the other user
  script.planDialog([&](QDialog& question) {
    count();
    writeMarker(1);
    ASSERT_TRUE(QFile::remove(marker(2)));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + QStringLiteral("/rename")).constData(),
                        QFile::encodeName(marker(2)).constData()),
              0);
    (void)opens.Take();
    question.done(kPromptSecond);  // no backup
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  count();
  EXPECT_EQ(counts.size(), size_t(kFarms));
  for (int i = 0; i < kFarms; ++i)
    EXPECT_EQ(counts[QFileInfo(marker(i)).fileName()], i == 1 ? 2 : 1) << marker(i).toStdString();
  EXPECT_EQ(followed.Take(), QStringList());
  EXPECT_TRUE(QFileInfo(marker(2)).isSymLink());
}

TEST_F(MainProgramTest, TheStartDeletesLogsOlderThanThirtyDaysAndReadsTheViewOptions) {
  SetDefaultsDword(u"MenuFlags", kMenuHideNotActive | kMenuShowAltNames);
  const QString logs = appFolder_ + QStringLiteral("Logs/");
  QDir().mkpath(logs);
  // The program's logs say in their first line whose log of which day they are.
  const auto header = [](const char* stem) { return QByteArray(stem) + ": the log of user " + QByteArray::number(::geteuid()) + '\n'; };
  const struct {
    const char* name;
    QByteArray content;
    int days;
    bool removed;
  } files[] = {
      {"ACRF_20200101.log", header("ACRF_20200101"), 40, true},
      {"ACRF_20200102.log", header("ACRF_20200102"), 5, false},
      {"ACRF_20200103.log", "calving on Tuesday\n", 40, false},
      {"other_20200101.log", header("other_20200101"), 40, false},
  };
  for (const auto& f : files) {
    QFile file(logs + QString::fromLatin1(f.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(f.content) == f.content.size() && file.flush());
    file.setFileTime(QDateTime::currentDateTime().addDays(-f.days), QFileDevice::FileModificationTime);
  }
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    EXPECT_EQ(MenuFlags, uint32_t(kMenuHideNotActive | kMenuShowAltNames));
    ExitProgram(main);
  });
  PlanNewFarmCancelled(script);
  EXPECT_EQ(AcrefieldMain(), 0);
  for (const auto& f : files) EXPECT_EQ(QFileInfo::exists(logs + QString::fromLatin1(f.name)), !f.removed) << f.name;
}

// The start's steps run on its worker while the window is up. Whichever step the worker
// is held at (finishing a delete a killed program left, sweeping the media of the farm
// it opens), the wait cursor is up, from the start to its farm's lists; a dialog over
// the window waits for the user, and shows the pointer as usual.
TEST_F(MainProgramTest, TheStartShowsTheWaitCursorWhileItWorks) {
  if (IsStoppedCopy()) return (void)DeleteAcrefieldFiles(QStringLiteral("Hill"));
  if (!InCopyHoldingDeletes()) return;
  const QString media = appFolder_ + QStringLiteral("Media/");
  const auto plant = [](const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
  };
  CreateFarm(QStringLiteral("Home"));
  SetLastOpen(QStringLiteral("Home"));
  CreateFarm(QStringLiteral("Hill"));
  const QString hillPicture = media + QStringLiteral("Hill/1.jpg");
  plant(hillPicture);
  ASSERT_TRUE(KillCopyAt(hillPicture, QStringLiteral("delete")));
  ASSERT_TRUE(QFileInfo::exists(DeleteMarkerPath(QStringLiteral("Hill"))));
  struct Step {
    const char* name;
    QString held;
    bool plant;
  };
  const Step steps[] = {
      {"finishing a killed delete", hillPicture, false},
      // A copy of a picture no row of Home names.
      {"sweeping the media at open", media + QStringLiteral("Home/00000003.BMP"), true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.plant) plant(step.held);
    HeldDelete held(step.held);
    UiScript script;
    script.planDialog([&](QDialog& dialog) {
      auto& main = static_cast<MainDlg&>(dialog);
      bool filled = false;
      QObject connection;
      QObject::connect(&main, &MainDlg::mainListsFilled, &connection, [&] { filled = true; });
      EXPECT_TRUE(QTest::qWaitFor(WaitCursorShown));
      {
        QDialog question(&main);
        question.setModal(true);
        question.show();
        EXPECT_TRUE(QTest::qWaitFor([] { return !WaitCursorShown(); })) << "the wait cursor over a question";
      }
      EXPECT_TRUE(QTest::qWaitFor(WaitCursorShown));
      EXPECT_TRUE(held.Release());
      // The worker came to the step just now: nothing after it has reached the window.
      EXPECT_TRUE(WaitCursorShown());
      EXPECT_TRUE(QTest::qWaitFor([&] { return filled; }, 20000)) << "the first fill never came";
      EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
      EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Home"));
      ExitProgram(main);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 20000));
    });
    EXPECT_EQ(AcrefieldMain(), 0);
    EXPECT_FALSE(QFileInfo::exists(step.held));
    EXPECT_TRUE(script.boxes().empty());
  }
  EXPECT_FALSE(QFileInfo::exists(DeleteMarkerPath(QStringLiteral("Hill"))));
}
