// The reminders program's window: its scans at start, at the wake-up hour and when a
// second copy starts, sleeping and the snooze dialog, the close question, and changes of
// a reminder while another program may hold its farm.
#include "core/files/ApplicationFolder.h"
#include "core/files/UserAccounts.h"
#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "core/settings/SettingsStore.h"
#include "core/reminders/WakeupTime.h"
#include "db/farm/FarmLock.h"
#include "db/reminders/ReminderList.h"
#include "db/SqliteFile.h"
#include "reminders/FarmScanJob.h"
#include "reminders/ReminderAttention.h"
#include "reminders/RemindersDlg.h"
#include "reminders/SnoozeDlg.h"
#include "reminders/WakeupTimer.h"
#include "ui/reminders/EditReminderDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/Prompt.h"
#include "ui/reminders/RemindersList.h"
#include "ui/desktop/SingleInstance.h"

#include "support/ActingUser.h"
#include "support/DialogDriving.h"
#include "support/FarmHeldElsewhere.h"
#include "support/HotJournal.h"
#include "support/LongPaths.h"
#include "support/ReminderFarms.h"
#include "support/ScopedTimeZone.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the times a file is opened, by whichever thread or program.
class FileOpens {
 public:
  explicit FileOpens(const QString& path) : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (watch_ >= 0) ::inotify_add_watch(watch_, QFile::encodeName(path).constData(), IN_OPEN);
  }
  ~FileOpens() {
    if (watch_ >= 0) ::close(watch_);
  }
  FileOpens(const FileOpens&) = delete;
  FileOpens& operator=(const FileOpens&) = delete;

  int count() {
    alignas(inotify_event) char buffer[4096];
    ssize_t got = 0;
    while (watch_ >= 0 && (got = ::read(watch_, buffer, sizeof buffer)) > 0)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++count_;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    return count_;
  }

 private:
  int watch_;
  int count_ = 0;
};

class RecordingAttention : public ReminderAttention {
 public:
  void askAttention(QWidget*) override { calls << QStringLiteral("attention"); }
  void notify(const QString&, const QString& text) override { calls << QStringLiteral("notify: ") + text; }
  void playSound() override { calls << QStringLiteral("sound"); }
  QStringList calls;
};

class RemindersWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
    SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(13, 0)));
    const QString app = Home() + QStringLiteral("/Acrefield Manager/");
    databases_ = app + QStringLiteral("Databases/");
    QDir().mkpath(databases_);
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  }
  void TearDown() override {
    window_.reset();
    SetClockForTests(std::nullopt);
    SetRegionalState(RegionalState{});
  }

  // The folder the application folder is made in.
  virtual QString Home() const { return TestHome(); }

  RemindersDlg& open(std::optional<FarmScanLimits> limits = std::nullopt) {
    window_ = std::make_unique<RemindersDlg>(attention_);
    if (limits) window_->setScanLimits(*limits);
    settle();
    // The opening's scan ends with the window either shown or asleep; on a busy machine
    // its first fill, or the sleep it posts, may still be waiting for a turn of the loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !window_->scanning() && (window_->snoozing() || window_->isVisible()); }, 120000));
    settle();
    return *window_;
  }
  // Lets posted work run, the farm scans it starts and what follows them included.
  void settle() {
    Settle();
    for (int round = 0; round < 3 && window_ && window_->scanning(); ++round) {
      EXPECT_TRUE(QTest::qWaitFor([this] { return !window_->scanning(); }, 120000));
      Settle();
    }
  }
  RecordListView* list() const { return window_->list(); }
  QStringList tasks() const {
    QStringList rows;
    for (int row = 0; row < list()->records()->count(); ++row)
      rows << list()->records()->recordAt<ListedReminder>(row)->task;
    return rows;
  }
  bool shown(int id) const { return Control(*window_, id)->isVisibleTo(window_.get()); }

  QString databases_;
  UiScript script_;
  RecordingAttention attention_;
  std::unique_ptr<RemindersDlg> window_;
};

TEST_F(RemindersWindowTest, StartShowsDueRemindersOfEveryFarmThenSnoozesUntilTheChosenHour) {
  MakeReminderFarm(databases_, "South", u"0025", {{u"Worm the ewes", u"a20240310", 900001}, {u"Shear", u"a20240601"}});
  MakeReminderFarm(databases_, "North", u"0025", {{u"Order hay", u"a20240310", 900001}, {u"Fix the gate", u"a20240302"}});
  RemindersDlg& window = open();

  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Acrefield Manager Reminders");
  EXPECT_EQ(tasks(), (QStringList{"Fix the gate", "Order hay", "Worm the ewes"}));
  EXPECT_EQ(list()->records()->cellText(1, kReminderColumnFarm), "North");
  EXPECT_EQ(list()->records()->cellText(2, kReminderColumnFarm), "South");
  // The first scan is a wake-up without sound.
  EXPECT_EQ(attention_.calls, QStringList{"attention"});
  EXPECT_FALSE(window.snoozing());
  EXPECT_FALSE(shown(ListManagerDlg::kEditButton));
  EXPECT_TRUE(shown(ListManagerDlg::kRefreshButton));
  SelectListRow(list(), 0);
  EXPECT_TRUE(shown(ListManagerDlg::kEditButton));
  EXPECT_TRUE(shown(ListManagerDlg::kCustomButton1));
  SaveScreenshot(window, "reminders-window");

  // Minimised, it signals once more an hour later; restored, it does not.
  window.showMinimized();
  settle();
  EXPECT_TRUE(window.minimizedSignal().isActive());
  window.showNormal();
  settle();
  EXPECT_FALSE(window.minimizedSignal().isActive());

  // Escape asks for the hour: Cancel keeps the window as it was.
  script_.planDialog([](QDialog& dialog) {
    ASSERT_TRUE(qobject_cast<SnoozeDlg*>(&dialog));
    EXPECT_TRUE(Control<QRadioButton>(dialog, SnoozeDlg::kRadio12)->isChecked());
    // English (United States) uses a 12-hour clock: the hours are named with AM and PM.
    EXPECT_EQ(Control<QLabel>(dialog, SnoozeDlg::kLabel4)->text(), "- 4 AM");
    EXPECT_EQ(Control<QLabel>(dialog, SnoozeDlg::kLabel20)->text(), "- 8 PM");
    EXPECT_TRUE(Control(dialog, SnoozeDlg::kLabel20)->isVisibleTo(&dialog));
    EXPECT_EQ(Control<QLabel>(dialog, SnoozeDlg::kLabelMidnight)->text(), "- Midnight");
    Press(dialog, SnoozeDlg::kCancel);
  });
  QTest::keyClick(&window, Qt::Key_Escape);
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.wakeup().armed());

  script_.planDialog([](QDialog& dialog) {
    SaveScreenshot(dialog, "reminders-snooze");
    Control<QRadioButton>(dialog, SnoozeDlg::kRadio20)->setChecked(true);
    Press(dialog, SnoozeDlg::kSnooze);
  });
  Press(window, ListManagerDlg::kCancelButton);
  settle();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.snoozing());
  EXPECT_EQ(ReadWakeupHour(), 20);
  EXPECT_EQ(window.wakeup().moment(), QDateTime(QDate(2024, 3, 10), QTime(20, 0)));

  // The clock passes the hour (as after a suspend): the next check wakes it, with sound.
  attention_.calls.clear();
  SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(20, 0, 30)));
  window.wakeup().checkClock();
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.snoozing());
  EXPECT_EQ(attention_.calls, (QStringList{"attention", "sound"}));
  EXPECT_EQ(ChosenReminderFilter(window.filter()), int(kReminderFilterDue));
}

// The application folder below a home whose path passes 300 characters.
class LongPathRemindersWindowTest : public RemindersWindowTest {
 protected:
  QString Home() const override { return DeepFolder(TestHome(), 300); }
};

TEST_F(LongPathRemindersWindowTest, TheScanReadsFarmsWhosePathsPassAnyFixedWidth) {
  ASSERT_GT(QString(databases_ + QStringLiteral("South.db")).size(), 300);
  MakeReminderFarm(databases_, "South", u"0025", {{u"Worm the ewes", u"a20240310", 900001}, {u"Shear", u"a20240601"}});
  MakeReminderFarm(databases_, "North", u"0025", {{u"Order hay", u"a20240310", 900001}});
  RemindersDlg& window = open();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(tasks(), (QStringList{"Order hay", "Worm the ewes"}));
  EXPECT_FALSE(window.unreadFarmsNotice()->isVisibleTo(&window));
}

TEST_F(RemindersWindowTest, NothingDueSleepsAtOnceAndTheNextDueOneWakesIt) {
  MakeReminderFarm(databases_, "Hill", u"0025", {{u"Vaccinate", u"a20240311"}});
  RemindersDlg& window = open();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.snoozing());
  EXPECT_TRUE(attention_.calls.isEmpty());
  // Noon has passed today: the wake-up is tomorrow's noon.
  EXPECT_EQ(window.wakeup().moment(), QDateTime(QDate(2024, 3, 11), QTime(12, 0)));

  SetClockForTests(QDateTime(QDate(2024, 3, 11), QTime(11, 59)));
  window.wakeup().checkClock();
  settle();
  EXPECT_FALSE(window.isVisible());

  SetClockForTests(QDateTime(QDate(2024, 3, 11), QTime(12, 5)));
  window.wakeup().checkClock();
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(tasks(), QStringList{"Vaccinate"});
  EXPECT_EQ(attention_.calls, (QStringList{"attention", "sound"}));
}

// In a zone whose clock skips midnight, the program set to wake at midnight sleeps from
// the evening before until the 01:00 the clock goes on from, and reads the farm once then.
TEST_F(RemindersWindowTest, OnTheDayBeforeMidnightIsSkippedTheFarmIsReadOnceAndAgainAtOne) {
  const ScopedTimeZone havana(QStringLiteral("America/Havana"));
  SetClockForTests(QDateTime(QDate(2024, 3, 9), QTime(20, 0)));
  WriteWakeupHour(24);
  MakeReminderFarm(databases_, "Hill", u"0025", {{u"Vaccinate", u"a20240311"}});
  FileOpens opens(databases_ + "Hill.db");
  RemindersDlg& window = open();
  QSignalSpy woke(&window.wakeup(), &WakeupTimer::wakeUp);
  // Nothing is due: asleep until 01:00, four hours away.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.scanning() && window.wakeup().moment().isValid(); }, 20000));
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.snoozing());
  EXPECT_TRUE(window.wakeup().armed());
  EXPECT_EQ(window.wakeup().moment().date(), QDate(2024, 3, 10));
  EXPECT_EQ(window.wakeup().moment().time(), QTime(1, 0));
  EXPECT_EQ(ClockNow().msecsTo(window.wakeup().moment()), 4 * 3600 * 1000);
  const int oneRead = opens.count();
  EXPECT_GT(oneRead, 0);
  window.wakeup().checkClock();
  settle();
  EXPECT_EQ(woke.count(), 0);
  EXPECT_EQ(opens.count(), oneRead);

  SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(1, 0, 30)));
  window.wakeup().checkClock();
  settle();
  EXPECT_EQ(woke.count(), 1);
  EXPECT_EQ(opens.count(), 2 * oneRead);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.wakeup().armed());
  EXPECT_EQ(window.wakeup().moment().date(), QDate(2024, 3, 11));
  EXPECT_EQ(window.wakeup().moment().time(), QTime(0, 0));
  EXPECT_TRUE(attention_.calls.isEmpty());
}

TEST_F(RemindersWindowTest, SecondCopyWakesTheSleepingWindowAndRefillsWithoutSignals) {
  SingleInstance running(QStringLiteral("AFRemindersTest"));
  ASSERT_FALSE(running.handOverToRunningCopy());
  RemindersDlg& window = open();
  QObject::connect(&running, &SingleInstance::showRequested, &window, &RemindersDlg::secondCopyStarted);
  ASSERT_TRUE(window.snoozing());
  MakeReminderFarm(databases_, "Hill", u"0025", {{u"Trim hooves", u"a20240309"}});

  SingleInstance second(QStringLiteral("AFRemindersTest"));
  EXPECT_TRUE(second.handOverToRunningCopy());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible() && list()->records()->count() == 1; }, 5000));
  settle();
  EXPECT_FALSE(window.snoozing());
  EXPECT_FALSE(window.wakeup().armed());
  EXPECT_TRUE(attention_.calls.isEmpty());
}

TEST_F(RemindersWindowTest, ClosingAsksFirst) {
  MakeReminderFarm(databases_, "Hill", u"0025", {{u"Trim hooves", u"a20240309"}});
  RemindersDlg& window = open();
  QSignalSpy finished(&window, &QDialog::finished);
  script_.planAnswer(IDNO);
  window.close();
  settle();
  ASSERT_EQ(script_.boxes().size(), 1u);
  EXPECT_TRUE(script_.boxes()[0].text.startsWith("You will not get reminder notifications"));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(finished.count(), 0);
  script_.planAnswer(IDYES);
  window.close();
  settle();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), 1);
}

TEST_F(RemindersWindowTest, ChangesWaitForTheFarmLockAndRefuseAChangedReminder) {
  const std::vector<RecordId> keys = MakeReminderFarm(
      databases_, "Hill", u"0025",
      {{u"Order hay", u"a20240301"}, {u"Fix the gate", u"a20240302"}, {u"Worm the ewes", u"a20240303"}});
  ASSERT_EQ(keys.size(), 3u);
  RemindersDlg& window = open();
  ASSERT_EQ(list()->records()->count(), 3);

  // Another program holds the farm, as the main program does while the farm is open.
  const auto farmLock = [&] {
    FarmLock lock;
    return TryLockFarm(databases_, "Hill", &lock);
  };
  FarmHeldElsewhere holder(databases_, "Hill");
  ASSERT_TRUE(holder.holding()) << holder.said().toStdString();
  EXPECT_EQ(farmLock(), FarmLockResult::InUse);
  script_.planDialog([&](QDialog& dialog) {
    ASSERT_TRUE(qobject_cast<PromptDlg*>(&dialog));
    // Named as the kernel shows it, and the file it holds.
    const QString text = dialog.findChild<QPlainTextEdit*>()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Cannot open 'Hill': the program acre_farm_lock_holder (process %1) of "
                                             "the user %2 holds the lock on %3.")
                                  .arg(holder.process())
                                  .arg(UserAccountName(::geteuid()), databases_ + "Hill.db")))
        << text.toStdString();
    // The holder ends, and Retry comes once the farm is free.
    holder.release();
    EXPECT_EQ(farmLock(), FarmLockResult::Taken);
    Press(dialog, kPromptSecond);  // Retry
  });
  bool editorOpened = false;
  script_.planDialog([&editorOpened](QDialog& dialog) {
    editorOpened = qobject_cast<EditReminderDlg*>(&dialog) != nullptr;
    dialog.reject();
  });
  SelectListRow(list(), 0);
  Press(window, ListManagerDlg::kEditButton);
  settle();
  EXPECT_TRUE(editorOpened);

  // Changed in the farm since the list was filled: a warning, and nothing changes.
  const QString farm = databases_ + "Hill.db";
  ASSERT_TRUE(SqliteExec(farm, ("UPDATE dbReminder SET TIMESTAMP='20990101000000' WHERE AFID_REM=" +
                                QByteArray::number(keys[1]))
                                   .constData())
                  .isEmpty());
  script_.planAnswer(IDOK);
  SelectListRow(list(), 1);
  Press(window, ListManagerDlg::kCustomButton1);
  settle();
  ASSERT_EQ(script_.boxes().size(), 1u);
  EXPECT_EQ(script_.boxes()[0].text, "Reminder has changed, refresh list then try again");
  EXPECT_EQ(list()->records()->count(), 3);
  EXPECT_EQ(SqliteRows(farm, "SELECT COUNT(*) FROM dbReminder WHERE FLAGS & 1073741824").rows, QStringList{"0"});

  // After a refresh every row completes; completing the last one hides the commands.
  Press(window, ListManagerDlg::kRefreshButton);
  settle();
  for (int left = 3; left > 0; --left) {
    SelectListRow(list(), 0);
    Press(window, ListManagerDlg::kCustomButton1);
    settle();
    EXPECT_EQ(list()->records()->count(), left - 1);
  }
  EXPECT_EQ(SqliteRows(farm, "SELECT COUNT(*) FROM dbReminder WHERE FLAGS & 1073741824").rows, QStringList{"3"});
  for (int id : {ListManagerDlg::kEditButton, ListManagerDlg::kDeleteButton, ListManagerDlg::kCustomButton1})
    EXPECT_FALSE(shown(id)) << id;
  // The farm is free again.
  FarmLock lock;
  EXPECT_EQ(TryLockFarm(databases_, "Hill", &lock), FarmLockResult::Taken);
  lock.Release();
}

// The box of a farm in use names who holds it, as the kernel shows it (with the words it
// wrote of itself where the kernel shows that very process of that user), and offers
// Switch To only where switching to the main program can free the farm: where the kernel
// shows this user's main program holding it.
TEST_F(RemindersWindowTest, TheInUseBoxNamesTheHolderAndOffersSwitchToOnlyWhereThatCanFreeTheFarm) {
  MakeReminderFarm(databases_, "Hill", u"0025", {{u"Order hay", u"a20240301"}});
  RemindersDlg& window = open();
  ASSERT_EQ(list()->records()->count(), 1);
  const QString me = UserAccountName(::getuid());
  const QString database = databases_ + "Hill.db";
  const struct {
    const char* holder;
    QString program;  // what the holder is started as (the name the kernel shows)
    bool switchTo;
  } cases[] = {
      {"this user's main program", QStringLiteral("Acrefield"), true},
      {"another program of this user's", QStringLiteral("acre_farm_lock_holder"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    FarmHeldElsewhere holder(databases_, "Hill", c.program);
    ASSERT_TRUE(holder.holding()) << holder.said().toStdString();
    bool asked = false;
    script_.planDialog([&](QDialog& dialog) {
      asked = true;
      const QString text = dialog.findChild<QPlainTextEdit*>()->toPlainText();
      EXPECT_TRUE(text.contains(QStringLiteral("(process %1) of the user %2 holds the lock on %3")
                                    .arg(holder.process())
                                    .arg(me, database)))
          << text.toStdString();
      const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
      const auto offered = std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return !b->isHidden(); });
      EXPECT_EQ(offered, c.switchTo ? 3 : 2);
      Press(dialog, kPromptFirst);  // OK: gives up
    });
    SelectListRow(list(), 0);
    Press(window, ListManagerDlg::kEditButton);
    settle();
    EXPECT_TRUE(asked);
  }

  // Words that name another user or computer, in the lock file of a process of this
  // user's the kernel shows holding the farm, are not believed.
  FarmLock held;
  ASSERT_EQ(TryLockFarm(databases_, "Hill", &held), FarmLockResult::Taken);
  for (const QString& words : {QStringLiteral("program=Acrefield Manager\nuser=dora\nhost=%1\npid=%2\n"),
                               QStringLiteral("program=Acrefield Manager\nuser=%3\nhost=barn-computer\npid=%2\n")}) {
    QFile file(FarmLockPath(databases_, "Hill"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QString(words).replace(QStringLiteral("%1"), QSysInfo::machineHostName())
                   .replace(QStringLiteral("%2"), QString::number(::getpid()))
                   .replace(QStringLiteral("%3"), me)
                   .toUtf8());
    file.close();
    bool asked = false;
    script_.planDialog([&](QDialog& dialog) {
      asked = true;
      const QString text = dialog.findChild<QPlainTextEdit*>()->toPlainText();
      EXPECT_TRUE(text.contains(QStringLiteral("(process %1) of the user %2 holds").arg(::getpid()).arg(me)))
          << text.toStdString();
      EXPECT_FALSE(text.contains(QStringLiteral("the program Acrefield Manager"))) << text.toStdString();
      Press(dialog, kPromptFirst);
    });
    SelectListRow(list(), 0);
    Press(window, ListManagerDlg::kEditButton);
    settle();
    EXPECT_TRUE(asked);
  }
}

TEST_F(RemindersWindowTest, ACommandOnAFarmRenamedOrRemovedSaysSoAndRefreshesTheList) {
  MakeReminderFarm(databases_, "Hill", u"0025", {{u"Order hay", u"a20240301"}});
  MakeReminderFarm(databases_, "Dale", u"0025", {{u"Fix the gate", u"a20240302"}});
  RemindersDlg& window = open();
  ASSERT_EQ(tasks(), (QStringList{"Order hay", "Fix the gate"}));
  const auto farmOf = [this](int row) { return list()->records()->cellText(row, kReminderColumnFarm); };

  // Each command in turn, on the first row, after its farm was renamed or removed.
  struct Case {
    int button;
    QString farm;
    QString renamedTo;  // empty: removed
    QStringList rowsAfter;
  };
  const Case cases[] = {
      {ListManagerDlg::kCustomButton1, "Hill", "Ridge", {"Ridge|Order hay", "Dale|Fix the gate"}},
      {ListManagerDlg::kEditButton, "Ridge", "", {"Dale|Fix the gate"}},
      {ListManagerDlg::kDeleteButton, "Dale", "Vale", {"Vale|Fix the gate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const QString file = databases_ + c.farm + ".db";
    ASSERT_TRUE(c.renamedTo.isEmpty() ? QFile::remove(file) : QFile::rename(file, databases_ + c.renamedTo + ".db"));
    const size_t boxes = script_.boxes().size();
    script_.planAnswer(IDOK);
    SelectListRow(list(), 0);
    ASSERT_EQ(farmOf(0), c.farm);
    Press(window, c.button);
    settle();
    ASSERT_EQ(script_.boxes().size(), boxes + 1);
    EXPECT_EQ(script_.boxes().back().text, "The Acrefield '" + c.farm +
                                               "' was renamed or removed since the list was filled. "
                                               "The list is refreshed.");
    QStringList rows;
    for (int row = 0; row < list()->records()->count(); ++row) rows << farmOf(row) + u'|' + tasks()[row];
    EXPECT_EQ(rows, c.rowsAfter);
  }

  // A farm that cannot be opened says why: a program that may only read it keeps every
  // program from changing it.
  const FarmDatabaseReadLocked reader(databases_ + "Vale.db");
  ASSERT_TRUE(reader.held());
  script_.planAnswer(IDOK);
  SelectListRow(list(), 0);
  Press(window, ListManagerDlg::kCustomButton1);
  settle();
  EXPECT_EQ(script_.boxes().back().text,
            KeptBackFarmText("Vale", reader, UserAccountName(::geteuid()), databases_ + "Vale.db"));
  EXPECT_EQ(tasks(), QStringList{"Fix the gate"});
}

// A member of the office's group who may read the other user's 0644 farm but not change
// it sees its reminders; each change of one (complete, edit, delete) is refused with the
// sentence that says why and how to go on, before the farm's lock is taken or anything of
// it is written.
TEST_F(RemindersWindowTest, TheRemindersOfAFarmThisUserMayOnlyReadAreListedAndTheirChangesRefused) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "real users need a test run as root";
  ASSERT_EQ(MakeReminderFarm(databases_, "Hill", u"0025", {{u"Order hay", u"a20240301"}}).size(), 1u);
  const QString farm = databases_ + "Hill.db";
  const QString app = QFileInfo(databases_.chopped(1)).path();
  // The program's home and settings are the farm user's; the farm the other user's.
  ASSERT_TRUE(GiveFolderTo(TestHome(), kFarmUser));
  for (const QString& folder : {app, databases_}) {
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
  }
  ASSERT_EQ(::chown(QFile::encodeName(farm).constData(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(farm).constData(), 0644), 0);
  const QByteArray before = FileBytesOrMissing(farm);
  ActingUser acting(kFarmUser);
  ASSERT_TRUE(acting.ok());
  RemindersDlg& window = open();
  ASSERT_EQ(tasks(), QStringList{"Order hay"});
  const QString refusal = QStringLiteral("This change was not made: you may only view the Acrefield 'Hill'. It "
                                         "belongs to %1, who has not given you the right to change it. To change "
                                         "it, ask %1 to let you write its file %2, then open it again.")
                              .arg(UserAccountName(kOtherUser), farm);
  for (const int button : {ListManagerDlg::kCustomButton1, ListManagerDlg::kEditButton, ListManagerDlg::kDeleteButton}) {
    SCOPED_TRACE(button);
    const size_t boxes = script_.boxes().size();
    script_.planAnswer(IDOK);
    SelectListRow(list(), 0);
    Press(window, button);
    settle();
    ASSERT_EQ(script_.boxes().size(), boxes + 1);
    EXPECT_EQ(script_.boxes().back().text, refusal);
    EXPECT_EQ(tasks(), QStringList{"Order hay"});
  }
  EXPECT_FALSE(QFileInfo::exists(FarmLockPath(databases_, "Hill"))) << "no lock was taken";
  EXPECT_EQ(FileBytesOrMissing(farm), before);
  window_.reset();
}

// Ending the program during a scan does not wait for a farm's limits.
TEST_F(RemindersWindowTest, AScanJobEndedDuringAFarmThatReadsWithoutEndStopsAtOnce) {
  MakeReminderFarm(databases_, "Endless", u"0025", {{u"Flood", u"a20240301"}});
  ASSERT_TRUE(SqliteExec(databases_ + "Endless.db",
                         "ALTER TABLE dbReminder RENAME TO dbReminderSeed; "
                         "CREATE VIEW dbReminder AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                         "SELECT r.* FROM n, dbReminderSeed r WHERE n.i < 0")
                  .isEmpty());
  bool finished = false;
  auto job = std::make_unique<FarmScanJob>();
  ASSERT_TRUE(job->start(databases_, kReminderFilterDue, FarmScanLimits{3600 * 1000, 0}, {},
                         [&finished](FarmScanOutcome&) { finished = true; }));
  QTest::qWait(300);
  QElapsedTimer ending;
  ending.start();
  job.reset();
  EXPECT_LT(ending.elapsed(), 5000);
  QCoreApplication::processEvents();
  EXPECT_FALSE(finished) << "the outcome of a job that is gone is dropped";
}

// A farm that cannot be read is named under the list while the other farms' reminders
// show: one held by a writer in another process (looked at again a minute later) and one
// whose reminders table is a view that reads without end (given up at the limits).
TEST_F(RemindersWindowTest, FarmsThatCannotBeReadAreNamedAndABusyOneIsLookedAtAgain) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
  if (python.isEmpty()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  MakeReminderFarm(databases_, "Good", u"0025", {{u"Order hay", u"a20240305"}});
  MakeReminderFarm(databases_, "Busy", u"0025", {{u"Trim hooves", u"a20240301"}});
  MakeReminderFarm(databases_, "Endless", u"0025", {{u"Flood", u"a20240301"}});
  ASSERT_TRUE(SqliteExec(databases_ + "Endless.db",
                         "ALTER TABLE dbReminder RENAME TO dbReminderSeed; "
                         "CREATE VIEW dbReminder AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                         "SELECT r.* FROM n, dbReminderSeed r")
                  .isEmpty());
  // Another program writes the farm until it is told to stop.
  QProcess holder;
  holder.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import sqlite3, sys\n"
                                       "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                       "c.execute('BEGIN EXCLUSIVE')\n"
                                       "c.execute(\"UPDATE dbReminder SET TASK = 'changing'\")\n"
                                       "print('holding', flush=True)\n"
                                       "sys.stdin.readline()\n"
                                       "c.execute('ROLLBACK')\n"),
                        databases_ + "Busy.db"});
  ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().constData();

  RemindersDlg& window = open(FarmScanLimits{1500, 5000});
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(tasks(), QStringList{"Order hay"});
  QLabel* notice = window.unreadFarmsNotice();
  EXPECT_TRUE(notice->isVisibleTo(&window));
  EXPECT_EQ(notice->text(),
            "'Busy' is being changed by another program and was not read; it is looked at again in a minute.\n"
            "'Endless' was not read: reading it took too long, gave too many rows or met a value too long for a "
            "farm (see the log).");
  EXPECT_TRUE(window.unreadFarmsRetry().isActive());
  EXPECT_EQ(window.unreadFarmsRetry().interval(), 60 * 1000);
  SaveScreenshot(window, "reminders-unread-farms");

  // Still busy a minute later: named again, and another minute.
  window.lookAgainAtUnreadFarms();
  settle();
  EXPECT_EQ(tasks(), QStringList{"Order hay"});
  EXPECT_TRUE(window.unreadFarmsRetry().isActive());

  holder.write("\n");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(20000));
  window.lookAgainAtUnreadFarms();
  settle();
  EXPECT_EQ(tasks(), (QStringList{"Trim hooves", "Order hay"}));
  EXPECT_EQ(notice->text(),
            "'Endless' was not read: reading it took too long, gave too many rows or met a value too long for a farm "
            "(see the log).");
  EXPECT_FALSE(window.unreadFarmsRetry().isActive());
  // The window was shown already: no further signal.
  EXPECT_EQ(attention_.calls, QStringList{"attention"});
}

// The farm's due reminders were all in the farm that was busy at the wake-up: the second
// look a minute later wakes the program as the wake-up would have.
TEST_F(RemindersWindowTest, ABusyFarmWithDueRemindersWakesTheProgramWhenItIsRead) {
  MakeReminderFarm(databases_, "Busy", u"0025", {{u"Trim hooves", u"a20240301"}});
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open((databases_ + "Busy.db").toUtf8().constData(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; UPDATE dbReminder SET TASK='changing'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  RemindersDlg& window = open();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.snoozing());
  EXPECT_TRUE(window.unreadFarmsRetry().isActive());
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);

  window.lookAgainAtUnreadFarms();
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.snoozing());
  EXPECT_FALSE(window.wakeup().armed());
  EXPECT_EQ(tasks(), QStringList{"Trim hooves"});
  EXPECT_EQ(attention_.calls, QStringList{"attention"});
  EXPECT_FALSE(window.unreadFarmsNotice()->isVisibleTo(&window));
}

// 100,000 reminders are read and put in order while the window goes on answering.
TEST_F(RemindersWindowTest, ManyRemindersFillWhileTheWindowAnswers) {
  constexpr int kReminders = 100000;
  MakeReminderFarm(databases_, "Big", u"0025", {{u"seed", u"a20240301"}});
  const QString farm = databases_ + "Big.db";
  QStringList columns = SqliteRows(farm, "SELECT name FROM pragma_table_info('dbReminder')").rows;
  ASSERT_FALSE(columns.isEmpty());
  QStringList values;
  for (const QString& column : columns) {
    if (column == "AFID_REM")
      values << "r.AFID_REM + n.i";
    else if (column == "TASK")
      values << "'Task ' || n.i";
    else if (column == "DATE")
      values << "'a' || strftime('%Y%m%d', '2024-03-09', '-' || (n.i % 1000) || ' days')";
    else
      values << "r." + column;
  }
  const QString insert = QStringLiteral(
                             "INSERT INTO dbReminder (%1) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                             "FROM n WHERE i < %2) SELECT %3 FROM n, (SELECT * FROM dbReminder) r")
                             .arg(columns.join(','))
                             .arg(kReminders - 1)
                             .arg(values.join(','));
  ASSERT_TRUE(SqliteExec(farm, insert.toUtf8().constData()).isEmpty());

  // A timer meant to tick every 20 ms: the most work the window's thread did between two
  // of its ticks is the longest it did not answer. Counted in the processor time of that
  // thread, not by the clock on the wall, which a busy machine stretches at will.
  const auto threadWork = [] {
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  };
  QElapsedTimer clock;
  qint64 lastTick = threadWork();
  qint64 longestWork = 0;
  QTimer ticker;
  ticker.setInterval(20);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = threadWork();
    longestWork = std::max(longestWork, now - lastTick);
    lastTick = now;
  });
  window_ = std::make_unique<RemindersDlg>(attention_);
  // This test build reads many times slower than the program does: its limits must not
  // be what it measures.
  window_->setScanLimits(FarmScanLimits{300000, 1000000});
  clock.start();
  lastTick = threadWork();
  ticker.start();
  settle();
  ticker.stop();
  ASSERT_EQ(list()->records()->count(), kReminders);
  EXPECT_EQ(list()->records()->cellText(0, kReminderColumnTask), "Task 999");
  // The whole fill takes seconds in this build; taking the rows into the list does not.
  EXPECT_LT(longestWork, 2000) << "of a fill that took " << clock.elapsed() << " ms";
}

}  // namespace
