#include "main/FarmOpen.h"

#include "main/BackupCommands.h"
#include "main/PendingEntries.h"
#include "media/MediaCopySweep.h"
#include "media/MediaItems.h"

#include "core/AppInfo.h"
#include "core/AppMessage.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/HeldFile.h"
#include "core/files/PlainFile.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "db/farm/FarmAccess.h"
#include "db/farm/FarmJournal.h"
#include "core/texts/CaseFold.h"
#include "core/ProgressJob.h"
#include "core/prompts/PromptParams.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/StartProgram.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalWrites.h"
#include "db/rows/ClipboardEntries.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "db/farm/FarmSwap.h"
#include "db/rows/KeyCounters.h"
#include "db/options/Options.h"
#include "db/schema/RowLookupIndexes.h"
#include "db/schema/Schema.h"
#include "db/farm/SchemaUpgrade.h"
#include "ui/prompts/FarmInUsePrompt.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/ProgressDlg.h"
#include "ui/prompts/Prompt.h"
#include "ui/prompts/PromptSettingsUi.h"
#include "ui/DialogLayout.h"
#include "ui/UiThread.h"
#include "ui/prompts/UpgradeQuestionUi.h"

#include "TWACMisc.h"
#include "TWACODBCDatabaseFile.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t kLastOpenValue[] = u"LastOpen";
constexpr char16_t kNewIniLastDate[] = u"NewIniLastDate";
constexpr int kFarmNameCapacity = 36;

QString ReadLastOpen() {
  char16_t name[kFarmNameCapacity] = {};
  ReadRegistryString(0, ProductKeyPath, kLastOpenValue, kDefaultsSubKey, name, kFarmNameCapacity);
  return QString::fromUtf16(name);
}

QString& RemindersProgramForTests() {
  static QString path;
  return path;
}

QString RemindersProgramPath() {
  if (!RemindersProgramForTests().isEmpty()) return RemindersProgramForTests();
  return ProgramFolderPath() + RemindersProgramName();
}

// The farm is in use by another program: OK (give up), Retry, and "Switch To" where the
// holder may be this user's reminders program, which switching to it can free; the
// holder is named when it is known.
int AskFarmInUse(QWidget* window, const QString& name) {
  FarmLockHolder holder;
  {
    // Looking for who holds it may look into many processes: on the window's thread the
    // window shows it is busy meanwhile.
    std::optional<BusyCursorScope> busy;
    if (IsUiThread()) busy.emplace(window);
    holder = ReadFarmLockHolder(DatabasesFolder(), name);
  }
  const QString message = FarmInUseText(name, holder);
  const bool offerSwitch = SwitchingCanFree(holder, RemindersProgramPath());
  int answer = 0;
  RunOnUiThread([&] { answer = RunFarmInUsePrompt(window, message, offerSwitch); });
  return answer;
}

// What the take of a farm's lock came to.
enum class LockTake { Taken, KeptBack, NotTaken };

// Takes the lock of the farm, whose database is the file `farmFile`, into
// AcrefieldMutex, asking while another program holds it. Where a reader's lock keeps
// every program from changing the farm, *keptBack says so, and the farm is viewed: the
// engine lets every reader read beside that lock. A lock that cannot be had for another
// reason is said. Waiting for the program switched to ends when *cancelled is set (the
// program exits, or the open was cancelled).
LockTake TakeFarmLock(QWidget* window, const QString& name, const DbFileIdentity& farmFile,
                      const std::atomic<int32_t>* cancelled, FarmAccess* keptBack) {
  for (;;) {
    FarmLock lock;
    int error = 0;
    QString refusal;
    FarmLockResult result = FarmLockResult::Failed;
    {
      // A hold whose holder is not where the kernel's list says may be looked for in
      // every process.
      std::optional<BusyCursorScope> busy;
      if (IsUiThread()) busy.emplace(window);
      result = TryLockFarm(DatabasesFolder(), name, &lock, &error, &refusal, &farmFile);
    }
    if (result == FarmLockResult::Taken) {
      AcrefieldMutex.Hold(std::move(lock));
      return LockTake::Taken;
    }
    if (result == FarmLockResult::KeptBack) {
      const QString path = FarmDatabasePath(name);
      const ChangesKeptBack kept = ChangesKeptBackAt(path);
      // Let go meanwhile: taken again.
      if (!kept.kept) continue;
      *keptBack = KeptBackAccess(path, kept.holder);
      return LockTake::KeptBack;
    }
    if (result == FarmLockResult::Failed || result == FarmLockResult::ReadOnly) {
      MessageBox(window, FarmLockFailedText(name, error, refusal), ProductTitle(), MB_OK | MB_ICONERROR);
      return LockTake::NotTaken;
    }
    const int answer = AskFarmInUse(window, name);
    if (answer == kPromptThird) {
      StartProgram(RemindersProgramPath(), QString(), QString(), true, false, cancelled);
      if (cancelled && cancelled->load()) return LockTake::NotTaken;
    } else if (answer != kPromptSecond) {
      return LockTake::NotTaken;
    }
  }
}

// The backup shows its progress in a dialog of its own, on the user-interface thread; it
// reads the farm's database only as the file `farmFile` the open proved. `why` receives
// why it was not made.
int Backup(int (*backup)(QWidget*, const QString&, const DbFileIdentity*, QString*), QWidget* window,
           const QString& name, const DbFileIdentity& farmFile, QString* why) {
  int result = 0;
  RunOnUiThread([&] { result = backup(window, name, &farmFile, why); });
  return result;
}

// A text about the farm `name`, with what went wrong as a paragraph of its own below it.
QString WithParagraph(TextId text, const QString& name, const QString& below) {
  return FillPlaceholders(Text(text), {name}) + QStringLiteral("\n\n") + below;
}

// Shows why the farm `name` could not be opened, read or indexed: a file beside its
// database that the database library refused is named with who may remove it, as the
// open's other refusals are; any other failure is the database's error.
void ReportOpenFailure(QWidget* window, const QString& name, DbHandle handle, int line) {
  const QString refused = RefusedSideFileOf(handle);
  if (refused.isEmpty()) {
    ReportDbError(window, handle, kMainModule, line);
    return;
  }
  MessageBox(window, FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause), {name, refused}), ProductTitle(),
             MB_OK | MB_ICONERROR);
}

// Opens the farm's database to change it, or `viewOnly` to read it only: the engine then
// never writes, and waits for another program's write as long as a writer would.
bool OpenFile(QWidget* window, const QString& name, DbHandle handle, const QString& path, int line,
              bool viewOnly = false) {
  const int flags = viewOnly ? kOpenReadOnly | kOpenWaitLong : 0;
  if (fnODBCOpenDatabase(handle, kDatabaseSqlite, Utf16Chars(path), flags, kMainModule, line) == 1) return true;
  ReportOpenFailure(window, name, handle, line);
  return false;
}

// NotBackedUp: the upgrade did not go on without its backup, and said why.
enum class FormatCheck { Current, Failed, Refused, NotBackedUp };

// Brings an older format up to date after asking; refuses newer and unknown formats, and
// an older one of a farm this user may only view (`access`), which only a user who may
// change it can bring up to date. The farm's database is the file `farmFile`, which the
// handle also requires.
FormatCheck CheckFormat(QWidget* window, const QString& name, const QString& path, DbHandle handle,
                        const DbFileIdentity& farmFile, const FarmAccess& access, bool* open) {
  OptionRecord option{};
  option.OPTKEY = kOptionFormatVersion;
  if (ReadOption(handle, option, nullptr) != 1) {
    ReportOpenFailure(window, name, handle, __LINE__);
    return FormatCheck::Failed;
  }
  TrimText(u'B', option.TEXTVALUE);
  const std::u16string version = FoldCase(option.TEXTVALUE);
  if (version.empty() || version == kCurrentFormatVersion) return FormatCheck::Current;
  if (version > std::u16string(kCurrentFormatVersion)) {
    MessageBox(window, Text(kTextThisAcrefieldManagerDatabaseCannotBe),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return FormatCheck::Refused;
  }
  if (version < std::u16string(u"0001")) {
    MessageBox(window,
               Text(kTextDatabaseCannotBeUpgraded),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return FormatCheck::Refused;
  }
  if (access.viewOnly()) {
    MessageBox(window, ViewOnlyUpgradeRefusal(name, access), ProductTitle(), MB_OK | MB_ICONERROR);
    return FormatCheck::Refused;
  }
  const int answer =
      MessageBox(window,
                 Text(kTextDatabaseNeedsUpgradeContinue),
                 ProductTitle(), MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return FormatCheck::Refused;

  fnODBCCloseDatabase(handle, kMainModule, __LINE__);
  *open = false;
  bool upgraded = false;
  QString backupFailure;
  if (Backup(RunBackupBeforeUpgrade, window, name, farmFile, &backupFailure) &&
      OpenFile(window, name, handle, path, __LINE__)) {
    *open = true;
    char16_t message[256] = {};
    upgraded = LoadKeyCounters(handle) &&
               CheckDbResult(window, UpgradeDatabase(handle, option.TEXTVALUE, message, 256, UpgradeQuestionBox(window)));
    if (!upgraded) {
      fnODBCCloseDatabase(handle, kMainModule, __LINE__);
      *open = false;
    } else if (message[0]) {
      MessageBox(window, QString::fromUtf16(message), ProductTitle(), MB_OK);
    }
  }
  if (upgraded) return FormatCheck::Current;
  if (!backupFailure.isEmpty()) {
    // Nothing of the farm was changed: once the backup can be made, the next open upgrades it.
    MessageBox(window,
               WithParagraph(kTextNotUpgradedWithoutItsBackup, name, backupFailure) + QStringLiteral("\n\n") +
                   FillPlaceholders(Text(kTextHowToUpgradeOnceBackedUp), {BackupsFolder()}),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return FormatCheck::NotBackedUp;
  }
  MessageBox(window,
             Text(kTextDatabaseUpgradeFailed),
             ProductTitle(), MB_OK | MB_ICONERROR);
  return FormatCheck::Failed;
}

// Every farm remembers that it was opened by this version at least once.
void MarkOpened(DbHandle handle) {
  OptionRecord option{};
  option.OPTKEY = kOptionOpenCount;
  if (ReadOption(handle, option, nullptr) != 1 || option.LONGVALUE >= 99) return;
  option.LONGVALUE = 99;
  option.TEXTVALUE[0] = 0;
  WriteOption(handle, option);
}

qint64 LastWriteTime(const QFileInfo& file) { return file.lastModified().toMSecsSinceEpoch(); }

// "*.INI" in any case, as folder listings match it. Checked by hand rather than by a name
// filter: the start-up worker runs this, and a thread's first pattern match takes the
// program loader's lock, which the user-interface thread holds while it loads plug-ins.
bool IsIniFileName(const QString& name) { return name.endsWith(QLatin1String(".INI"), Qt::CaseInsensitive); }

// Whether the open folder `folder` holds a plain file of such a name.
bool HasIniFile(int folder) {
  for (const QByteArray& name : EntryNamesAt(folder)) {
    if (!IsIniFileName(QFile::decodeName(name))) continue;
    const EntryLook look = LookAt(folder, name);
    if (look.there && S_ISREG(look.info.st_mode)) return true;
  }
  return false;
}

// Language files live beside the program and are read there; they are never copied.
bool IsLanguageFile(const QString& name) {
  const QString prefix = LeftWhole(name, 4).toUpper();
  return prefix == QLatin1String("DSK_") || prefix == QLatin1String("DEV_") || prefix == QLatin1String("COM_");
}

// Whether the farm opened last still has its file, which is then opened. Another user of
// a shared folder may have put anything under its name: what is no plain file is never
// followed or waited on (the start would never end), only said in the log.
bool LastFarmFileIsThere(const QString& name) {
  const QString path = FarmDatabasePath(name);
  const PlainFile file = PlainFile::Open(path);
  if (file.refused()) {
    const QString line =
        FillNumbered(QStringLiteral("The Acrefield '%1' opened last is not opened: %2 is %3, not a plain file"),
                     {name, path, EntryKindText(file.info())});
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
  }
  return file.valid();
}

}  // namespace

void ForgetLastOpenFarm(const QString& name) {
  if (EqualsIgnoringCase(ReadLastOpen().toStdU16String(), name.toStdU16String()))
    WriteRegistryString(0, ProductKeyPath, kLastOpenValue, kDefaultsSubKey, u"");
}

void SetRemindersProgramForTests(const QString& path) { RemindersProgramForTests() = path; }

namespace {

// OpenAcrefieldUnlessCancelled; with `made`, only that file is the farm's (see
// OpenNewAcrefield).
int OpenFarm(QWidget* window, const QString& name, DbHandle* handle, int backupFirst,
             const std::atomic<int32_t>* cancelled, MarkerScan* scan, const HeldFile* made, FarmLock madeLock) {
  *handle = 0;
  if (name.isEmpty()) return 0;
  DbHandle database = 0;
  bool open = false;
  // Why the backup asked for was not made: the farm opens without it, and says so.
  QString backupFailure;
  // Each step may wait for another program's write to end: a cancel is taken between.
  const auto stop = [cancelled] { return cancelled && cancelled->load() != 0; };
  const auto fail = [&] {
    if (!backupFailure.isEmpty() && !stop())
      MessageBox(window, WithParagraph(kTextBackupAskedAtOpenNotMadeEither, name, backupFailure), ProductTitle(),
                 MB_OK | MB_ICONWARNING);
    if (open) fnODBCCloseDatabase(database, kMainModule, __LINE__);
    if (database) fnODBCReleaseHandle(database);
    *handle = 0;
    AcrefieldMutex.Release();
    return 0;
  };

  // Only an existing farm of a name the farm commands can take is opened: the engine
  // would make an empty database of any other path. The file found here is the farm's for
  // as long as it is open: every open of its database, this one's, the backups' and the
  // workers', reaches only this file, never another put in its place. It is held open
  // until the engine has it open, so that no other file can take its number meanwhile.
  const QString path = FarmDatabasePath(name);
  PlainFile farmFile = CheckFarmName(name, false) == FarmNameCheck::Valid ? PlainFile::Open(path) : PlainFile();
  // A farm just made is the file its maker made, which the maker still holds: whoever may
  // write the farms' folder could have put another file at its name since.
  const auto isMade = [&] { return DbFileIdentityOf(farmFile.info()) == DbFileIdentityOf(made->info()); };
  if (made && (farmFile.refused() || (farmFile.valid() && !isMade()))) {
    const uid_t owner = farmFile.info().st_uid;
    MessageBox(window,
               FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause),
                                {name, FillPlaceholders(Text(kTextNewFarmFileTakenMeanwhile),
                                                        {path, EntryKindText(farmFile.info()), UserAccountName(owner),
                                                         WhoMayRemove(path, owner)})}),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  if (!farmFile.valid()) {
    // A file this user may not read is there all the same.
    const QString text = farmFile.missing() || farmFile.why().isEmpty()
                             ? FillNumbered(QStringLiteral("The Acrefield '%1' cannot be found."), {name})
                             : FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause),
                                                {name, SubjectWithReason(path, farmFile.why())});
    MessageBox(window, text, ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  const DbFileIdentity proven = DbFileIdentityOf(farmFile.info());
  // Who may change the farm takes its lock and opens it to change it; who may only read
  // it views it, without the lock (which is for those who change it), and nothing of the
  // open writes to it. So does who may change it while a reader's lock keeps every
  // program from changing it.
  FarmAccess access = JudgeFarmFile(farmFile.fd(), path);
  bool viewOnly = access.viewOnly();
  if (!viewOnly) {
    // A farm just made comes with its lock, held since before the file took the farm's name.
    if (made && madeLock.held() && madeLock.Holds(farmFile.info())) {
      AcrefieldMutex.Hold(std::move(madeLock));
    } else {
      switch (TakeFarmLock(window, name, proven, cancelled, &access)) {
        case LockTake::Taken: break;
        case LockTake::KeptBack: viewOnly = true; break;
        case LockTake::NotTaken: return fail();
      }
    }
  }
  if (stop()) return fail();
  // Work done on the farm while a restore, rename or delete of it is pending would stop
  // that from being finished, or be left behind by it: a rename of its own is settled
  // first (not by a viewer, who holds no lock), anything else refuses the open.
  if (scan) scan->Refresh();
  const FarmCommand command = viewOnly ? FarmCommand::View : FarmCommand::Open;
  if (const FarmObstacle obstacle = FarmCommandObstacle(command, name, {}, scan); obstacle) {
    MessageBox(window, FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause), {name, obstacle.reason}), ProductTitle(),
               MB_OK | MB_ICONERROR);
    return fail();
  }
  // Said before anything else is done; the database library refuses such a file also
  // when it appears later, as the engine opens it. A viewer never writes a journal: one
  // of another user's program, left or being written, is no obstacle to its reading (the
  // engine says so when it is a change cut short that only a writer can undo).
  if (const QString sideFile = viewOnly ? FarmSideFileRefusal(path) : SideFileObstacle(path); !sideFile.isEmpty()) {
    MessageBox(window, FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause), {name, sideFile}), ProductTitle(),
               MB_OK | MB_ICONERROR);
    return fail();
  }
  if (fnODBCGetHandle(&database, 0) != 1 || fnODBCRequireDatabaseFile(database, &proven) != 1) {
    MessageBox(window, FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause), {name, Text(kTextUnknown)}),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return fail();
  }
  // A backup only reads the farm: it is made for a viewer too, where the backups may be
  // written. One that failed is said, and the farm opens without it.
  if (backupFirst) Backup(RunBackupAtOpen, window, name, proven, &backupFailure);
  if (stop() || !OpenFile(window, name, database, path, __LINE__, viewOnly)) return fail();
  open = true;
  // Let go before the engine reads anything: closing any descriptor of a file lets go
  // every lock the process holds on it, the engine's own too.
  farmFile = PlainFile();
  if (stop()) return fail();
  WriteRegistryString(0, ProductKeyPath, kLastOpenValue, kDefaultsSubKey, Utf16Chars(name));
  if (!LoadKeyCounters(database)) {
    if (stop()) return fail();
    ReportOpenFailure(window, name, database, __LINE__);
    return fail();
  }
  if (stop()) return fail();
  const FormatCheck format = CheckFormat(window, name, path, database, proven, access, &open);
  // The upgrade's backup failing was said, and the backup asked for with it.
  if (format == FormatCheck::NotBackedUp) backupFailure.clear();
  if (format != FormatCheck::Current) return fail();
  if (!viewOnly) {
    // A farm without them only reads slower: a failure is logged and the farm opened,
    // unless the failure was a file beside the farm that no write may use.
    for (DbResult (*add)(DbHandle) : {AddFormatIndexes, AddLookupIndexes}) {
      if (add(database) || RefusedSideFileOf(database).isEmpty()) continue;
      ReportOpenFailure(window, name, database, __LINE__);
      return fail();
    }
    MarkOpened(database);
    // An editor that never ended (the program was killed) may have left the placeholder
    // of a new animal behind: nameless, in no category, shown nowhere.
    SweepPlaceholderAnimals(database, [&name](const MediaObjectRecord& item) { return MediaItemCopyPath(name, item); });
    // And what killed writes left in the farm's media folder: the copies of media whose
    // rows a delete committed before it removed them, the scratch files of copies an Add
    // wrote.
    RemoveUnnamedMediaCopies(database, name);
    // Likewise the first row of a new Events Clipboard entry whose dialog never ended.
    SweepUnsavedEventsClipboardEntries(database);
  }
  *handle = database;
  // Said once: a farm open for viewing only (kept in the log too: every change will be
  // refused with its reason), and what one part failing left it open without.
  QStringList said;
  if (viewOnly) {
    const QString notice = ViewOnlyNotice(name, access);
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", Utf16Chars(notice));
    said << notice;
  }
  if (!backupFailure.isEmpty()) said << WithParagraph(kTextOpenWithoutTheBackupAsked, name, backupFailure);
  if (const FarmMediaFolderAccess media = OpenFarmMediaFolder(name, false); media.unreachable)
    said << FillPlaceholders(Text(kTextOpenWithoutItsPictures), {name, media.refusal});
  else if (media.notFollowed)
    said << FillPlaceholders(Text(kTextOpenWithoutItsPicturesLinkNotFollowed), {name, media.refusal});
  const bool partMissing = said.size() > (viewOnly ? 1 : 0);
  if (!said.isEmpty())
    MessageBox(window, said.join(QStringLiteral("\n\n")), ProductTitle(),
               MB_OK | (partMissing ? MB_ICONWARNING : MB_ICONINFORMATION));
  return 1;
}

}  // namespace

int OpenAcrefield(QWidget* window, const QString& name, DbHandle* handle, int backupFirst) {
  return OpenFarm(window, name, handle, backupFirst, nullptr, nullptr, nullptr, {});
}

int OpenAcrefieldUnlessCancelled(QWidget* window, const QString& name, DbHandle* handle, int backupFirst,
                                 const std::atomic<int32_t>* cancelled, MarkerScan* scan) {
  return OpenFarm(window, name, handle, backupFirst, cancelled, scan, nullptr, {});
}

int OpenNewAcrefield(QWidget* window, const QString& name, const HeldFile& made, FarmLock lock, DbHandle* handle) {
  if (!made.valid()) {
    *handle = 0;
    return 0;
  }
  return OpenFarm(window, name, handle, 0, nullptr, nullptr, &made, std::move(lock));
}

int OpenAcrefieldWithProgress(QWidget* window, const QString& name, DbHandle* handle, int backupFirst) {
  // Another program's long write can keep the farm busy for minutes: the open waits on a
  // worker while the window stays alive, and Cancel gives up between its steps.
  int opened = 0;
  const QString message =
      FillNumbered(QStringLiteral("Opening the Acrefield '%1'. When another program is writing to it, "
                                  "this waits until it has finished."),
                   {name});
  RunProgressDialog(window, ProductTitle(), message, true, false, [&](QObject* progress) {
    opened = OpenAcrefieldUnlessCancelled(window, name, handle, backupFirst, &ProgressCancelled);
    PostAppMessage(progress, kMsgWorkEnd, opened ? kJobSucceeded : kJobFailed, 0);
  });
  return opened;
}

void StartupThread(QWidget* window, QString* openedName, const std::function<void(DbHandle)>& opened) {
  // The first handle loads the database engine, which takes the program loader's lock.
  // The user-interface thread holds that lock for long stretches while it loads the
  // picture plug-ins for the window it builds meanwhile: loaded first, the engine is
  // usually in before them.
  DbHandle engine = 0;
  fnODBCGetHandle(&engine, 0);
  fnODBCReleaseHandle(engine);

  CopyNewIniFiles(ProgramFolderPath(), ApplicationFolderPath() + QStringLiteral("Other/"));
  // A rename or a restore killed half way is finished before any farm is opened; what
  // is left to another user, or cannot be finished, is said.
  // The open of the farm used last goes on with the start's markers: another user's
  // pending work on many farms is read once.
  MarkerScan scan;
  const QStringList left = FinishInterruptedFarmWork(&scan);
  if (!left.isEmpty()) {
    for (const QString& line : left)
      fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
    MessageBox(window, left.join(QStringLiteral("\n\n")), ProductTitle(), MB_OK | MB_ICONWARNING);
  }

  DbHandle handle = 0;
  const QString name = ReadLastOpen();
  if (!name.isEmpty() && LastFarmFileIsThere(name)) {
    // Only a question waits for the window's event loop.
    int backup = StandingBackupAtOpenAnswer();
    if (backup < 0) RunOnUiThread([&] { backup = AskBackupAtOpen(window); });
    // Exit while the farm is busy ends the open between its steps.
    if (!OpenAcrefieldUnlessCancelled(window, name, &handle, backup, &ExitingFlag, &scan)) handle = 0;
  }
  if (handle && opened) opened(handle);
  if (openedName) *openedName = handle ? name : QString();
  PostAppMessage(window, kMsgRefill, 0, handle);
}

void CopyNewIniFiles(const QString& programFolder, const QString& destinationFolder) {
  // Other users may write into the application folder: the copies go into the folder
  // itself, reached a step at a time, never where a link put in its place leads nor into
  // a folder another user took over.
  QString folderRefusal;
  const FolderFd folder = OpenFolderAnywhere(destinationFolder, false, &folderRefusal);
  if (!folder.valid()) {
    const int error = errno;
    if (error == ELOOP) folderRefusal = QStringLiteral("it is a symbolic link");
    else if (error != EPERM || folderRefusal.isEmpty()) folderRefusal = SystemErrorText(error);
  }
  if (!folder.valid() || !HasIniFile(folder.get())) ClearRegistrySubkey(0, kNewIniLastDate);
  // The scratch files of copies that a start ended by a crash left behind.
  if (folder.valid()) RemoveAbandonedScratchFilesAt(folder.get(), IsWholeFileScratchName);
  const auto notCopied = [&](const QString& name, const QString& reason) {
    const QString line = FillNumbered(QStringLiteral("The ready-made data file %1 was not copied into %2: %3"),
                                      {name, destinationFolder, reason});
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
  };
  const QFileInfoList files = QDir(programFolder).entryInfoList(QDir::Files | QDir::Hidden);
  for (const QFileInfo& file : files) {
    if (!IsIniFileName(file.fileName()) || IsLanguageFile(file.fileName())) continue;
    const std::u16string valueName = file.fileName().toStdU16String();
    qint64 stored = 0;
    ReadRegistryBinary8(0, ProductKeyPath, &stored, kNewIniLastDate, valueName.c_str());
    const qint64 written = LastWriteTime(file);
    const QString copy = destinationFolder + file.fileName();
    if (!folder.valid()) {
      if (stored != written) notCopied(file.fileName(), folderRefusal);
      continue;
    }
    // A copy this user cannot read (another user's, made before copies were readable by
    // all who share the folder) is no copy: it is made again.
    if (stored == written && ::faccessat(folder.get(), QFile::encodeName(file.fileName()).constData(), R_OK, 0) == 0)
      continue;
    // Every user of a shared application folder reads these, whatever the umask of the
    // one who copied them.
    QString reason;
    if (CopyWholeFile(file.filePath(), copy, &reason, FileAccess::FolderReadable, folder.get()))
      WriteRegistryBinary8(0, ProductKeyPath, &written, kNewIniLastDate, valueName.c_str());
    else
      notCopied(file.fileName(), reason);
  }
}

int32_t ClearRegistrySubkey(HKEY key, const char16_t* subKey) {
  HKEY parent = key;
  int32_t status = 0;
  if (!key) {
    status = RegOpenKey(HKEY_CURRENT_USER, ProductKeyPath, &parent);
    if (status != 0) return status;
  }
  HKEY sub = nullptr;
  status = RegOpenKey(parent, subKey, &sub);
  if (status == 0) {
    status = DeleteRegistryValues(sub);
    RegCloseKey(sub);
  }
  if (!key) RegCloseKey(parent);
  return status;
}

QStringList ListAcrefieldFiles() { return ListFarmNames(); }

int CountAcrefieldFiles() { return static_cast<int>(ListAcrefieldFiles().size()); }

int AddAcrefieldToCombo(QComboBox* combo, const QString& name) {
  // The combo box keeps its items sorted.
  int position = 0;
  while (position < combo->count() && CompareListTexts(combo->itemText(position), name) <= 0) ++position;
  combo->insertItem(position, name);
  return position;
}

void FillAcrefieldTable(QComboBox* combo, DbHandle handedOver, const QString& handedOverName) {
  combo->clear();
  const QStringList names = ListAcrefieldFiles();
  AcrefieldTable.assign(names.size() + 10, AcrefieldTableEntry{});
  size_t next = 0;
  for (const QString& name : names) {
    AcrefieldTableEntry& entry = AcrefieldTable[next++];
    CopyToField(entry.name, name);
    AddAcrefieldToCombo(combo, QString::fromUtf16(entry.name));
  }
  // Nothing is chosen until a farm is open.
  combo->setCurrentIndex(-1);
  CurrentDatabase = 0;
  bool handleUsed = false;
  for (AcrefieldTableEntry& entry : AcrefieldTable) {
    if (!entry.name[0]) {
      entry.comboIndex = -1;
      continue;
    }
    const QString name = QString::fromUtf16(entry.name);
    entry.comboIndex = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (handedOver && !handleUsed && EqualsIgnoringCase(entry.name, handedOverName.toStdU16String())) {
      entry.handle = handedOver;
      CurrentDatabase = handedOver;
      combo->setCurrentIndex(entry.comboIndex);
      handleUsed = true;
    }
  }
  if (handedOver && !handleUsed) {
    // The farm's file is not listed (any more): nothing would ever close it.
    CloseAcrefieldHandle(handedOver);
    AcrefieldMutex.Release();
  }
}

void CloseAcrefieldTable() {
  for (AcrefieldTableEntry& entry : AcrefieldTable) {
    CloseAcrefieldHandle(entry.handle);
    entry.handle = 0;
  }
  AcrefieldTable.clear();
}

void CloseAcrefieldHandle(DbHandle handle) {
  if (!handle) return;
  fnODBCCloseDatabase(handle, kMainModule, __LINE__);
  fnODBCReleaseHandle(handle);
}
