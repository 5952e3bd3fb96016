#include "main/FarmFileCommands.h"

#include "main/BackupCommands.h"
#include "main/MainCommands.h"
#include "main/FarmOpen.h"
#include "main/FarmFileDlgs.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "core/AppMessage.h"
#include "core/ProgressJob.h"
#include "core/texts/CaseFold.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmAccess.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmRename.h"
#include "db/farm/FarmLock.h"
#include "db/farm/SwapRecord.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/PromptSettingsUi.h"
#include "ui/ProgressDlg.h"

#include "TWACMisc.h"

#include <QComboBox>
#include <QToolButton>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace {

// The one new-farm worker and what it hands back.
struct NewFarmJob {
  std::thread worker;
  std::atomic<bool> done{true};
  QString name;
  FarmCreateResult result = FarmCreateResult::Failed;
  QString refusal;
  HeldFile made;  // the file made, held until the farm's first open
  FarmLock lock;  // the farm's lock, taken before the file took the farm's name
};
NewFarmJob g_newFarm;

MainDlg* Main(QWidget* window) { return qobject_cast<MainDlg*>(window); }

std::u16string U16(const QString& text) { return text.toStdU16String(); }

// The table entry shown at combo position `index`, or null.
AcrefieldTableEntry* EntryAtComboIndex(int index) {
  if (index < 0) return nullptr;
  AcrefieldTableEntry* found = nullptr;
  for (AcrefieldTableEntry& entry : AcrefieldTable) {
    if (entry.comboIndex == index) found = &entry;
  }
  return found;
}

// Every entry's combo position again (the combo box sorts, so positions move); the
// entry named `open` (without regard to case) takes `handle` and the selection.
void ReindexCombo(QComboBox* combo, const QString& open, DbHandle handle) {
  for (AcrefieldTableEntry& entry : AcrefieldTable) {
    if (!entry.name[0]) {
      entry.comboIndex = -1;
      continue;
    }
    entry.comboIndex = combo->findText(QString::fromUtf16(entry.name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (handle && EqualsIgnoringCase(entry.name, U16(open))) {
      entry.handle = handle;
      combo->setCurrentIndex(entry.comboIndex);
    }
  }
}

// The lists and the log line as they are while no farm is open, for a command after
// which none is.
void ShowNoFarm(MainDlg* main) { RefillMainLists(main, 0, kRefillAll, MainSelection{}, 0); }

void SetOwnersEnabled(MainDlg* main, bool enabled) {
  main->ownersButton()->setEnabled(enabled && IsMainCommandAvailable(MainDlg::kOwners));
}

// The table and the combo box built again from the Databases folder, with `handle` as
// the open farm `name`, then the lists: the fill message.
void RebuildFarmTable(QWidget* window, DbHandle handle, const QString& name) {
  if (MainDlg* main = Main(window)) main->setHandedOverName(handle ? name : QString());
  PostAppMessage(window, kMsgRefill, 0, handle);
}

// Closes every open farm but keeps (or takes) the lock of `farm`, so that no other
// program opens it while its files move. Holding nothing after telling the user when
// another program holds it.
FarmLock CloseFarmsKeepingLock(QWidget* window, const QString& farm) {
  // The lock this program holds is the open farm's.
  const bool holdingIt = EqualsIgnoringCase(U16(OpenFarmName()), U16(farm));
  for (AcrefieldTableEntry& entry : AcrefieldTable) {
    CloseAcrefieldHandle(entry.handle);
    entry.handle = 0;
  }
  CurrentDatabase = 0;
  FarmLock lock = AcrefieldMutex.Take();
  if (lock.held() && holdingIt) return lock;
  lock.Release();
  int error = 0;
  QString refusal;
  QString said;
  {
    // Looking for who holds it may look into many processes.
    const BusyCursorScope busy(window);
    const FarmLockResult locked = TryLockFarm(DatabasesFolder(), farm, &lock, &error, &refusal);
    if (locked == FarmLockResult::Taken) return lock;
    said = locked == FarmLockResult::InUse ? FarmInUseText(farm, ReadFarmLockHolder(DatabasesFolder(), farm))
                                           : FarmLockFailedText(farm, error, refusal);
  }
  ShowErrorBox(window, said);
  return {};
}

}  // namespace

void CloseOpenFarms() {
  for (AcrefieldTableEntry& entry : AcrefieldTable) {
    CloseAcrefieldHandle(entry.handle);
    entry.handle = 0;
  }
  AcrefieldMutex.Release();
  CurrentDatabase = 0;
}

QString OpenFarmName() {
  if (!CurrentDatabase) return {};
  for (const AcrefieldTableEntry& entry : AcrefieldTable) {
    if (entry.handle == CurrentDatabase) return QString::fromUtf16(entry.name);
  }
  return {};
}

// ---- New ----

void NewAcrefield(QWidget* window) {
  MainDlg* main = Main(window);
  if (!main || !g_newFarm.done) return;
  const QString name = RunNewAcrefieldDialog(window);
  if (name.isEmpty()) return;
  if (g_newFarm.worker.joinable()) g_newFarm.worker.join();
  ClearMainLists(main);
  main->enableMainControls(false);
  main->dialogLayout()->setWaitCursor(true);
  // The worker only makes the file; the farms open on this thread stay with it.
  CloseOpenFarms();
  g_newFarm.name = name;
  g_newFarm.result = FarmCreateResult::Failed;
  g_newFarm.done = false;
  g_newFarm.worker = std::thread([window, name] {
    FarmCreation creation = CreateFarmDatabase(name);
    // Shown from here: the user-interface thread keeps running events while it waits.
    ShowDbError(window, creation.failure);
    g_newFarm.result = creation.result;
    g_newFarm.refusal = creation.refusal;
    g_newFarm.made = std::move(creation.made);
    g_newFarm.lock = std::move(creation.lock);
    fnLogMsg(0, ProductKeyPath, kLogInfo, 0, u"");
    g_newFarm.done = true;
    PostAppMessage(window, MainDlg::kMsgNewFarmCreated, 0, 0);
  });
}

void JoinNewAcrefieldWorker() {
  // The worker may wait for a box shown on this thread.
  while (!g_newFarm.done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (g_newFarm.worker.joinable()) g_newFarm.worker.join();
}

void OnNewAcrefieldCreated(QWidget* window) {
  MainDlg* main = Main(window);
  if (!main) return;
  JoinNewAcrefieldWorker();
  // Each result is taken once.
  const QString name = std::exchange(g_newFarm.name, QString());
  const FarmCreateResult result = std::exchange(g_newFarm.result, FarmCreateResult::Failed);
  const QString refusal = std::exchange(g_newFarm.refusal, QString());
  const HeldFile made = std::exchange(g_newFarm.made, HeldFile());
  FarmLock lock = std::exchange(g_newFarm.lock, FarmLock());
  if (result == FarmCreateResult::Exists) ShowErrorBox(window, Text(kTextAAcrefieldAlreadyExistsByThis));
  if (result == FarmCreateResult::Refused || (result == FarmCreateResult::Failed && !refusal.isEmpty()))
    ShowErrorBox(window, refusal);
  if (result == FarmCreateResult::Created && !name.isEmpty()) {
    auto free = std::find_if(AcrefieldTable.begin(), AcrefieldTable.end(),
                             [](const AcrefieldTableEntry& entry) { return entry.name[0] == 0; });
    if (free == AcrefieldTable.end()) {
      AcrefieldTable.resize(AcrefieldTable.size() + 10, AcrefieldTableEntry{});
      free = AcrefieldTable.end() - 10;
    }
    *free = AcrefieldTableEntry{};
    CopyToBuffer(name, free->name, kFarmNameMaxLength + 1);
    free->comboIndex = -1;
    AddAcrefieldToCombo(main->farmCombo(), name);
    DbHandle handle = 0;
    // The file the worker made and no other: another user who may write the farms' folder
    // could have put a link or another farm at its name since.
    if (OpenNewAcrefield(window, name, made, std::move(lock), &handle)) {
      CurrentDatabase = handle;
      SetOwnersEnabled(main, true);
    }
    ReindexCombo(main->farmCombo(), name, CurrentDatabase);
  }
  main->dialogLayout()->setWaitCursor(false);
  main->enableMainControls(true);
  if (CurrentDatabase) main->askRunDataWizard(true);
  RefillMainLists(main, CurrentDatabase, kRefillAll, GetMainSelection(main), 0);
}

// ---- Switch ----

void SwitchAcrefield(QWidget* window) {
  MainDlg* main = Main(window);
  if (!main || AcrefieldTable.empty()) return;
  QComboBox* combo = main->farmCombo();
  AcrefieldTableEntry* chosen = EntryAtComboIndex(combo->currentIndex());
  if (!chosen) return;
  AcrefieldTableEntry* open = nullptr;
  for (AcrefieldTableEntry& entry : AcrefieldTable) {
    if (entry.handle) open = &entry;
  }
  if (open == chosen) return;
  ClearMainLists(main);
  CloseOpenFarms();
  if (OpenAcrefieldWithProgress(window, QString::fromUtf16(chosen->name), &chosen->handle,
                                AskBackupAtOpen(window)) &&
      chosen->handle) {
    CurrentDatabase = chosen->handle;
    SetOwnersEnabled(main, true);
  } else {
    combo->setCurrentIndex(-1);
  }
  RefillMainLists(main, CurrentDatabase, kRefillAll, MainSelection{}, 0);
}

// ---- Rename ----

void RenameAcrefield(QWidget* window) {
  MainDlg* main = Main(window);
  if (!main) return;
  QComboBox* combo = main->farmCombo();
  const AcrefieldTableEntry* entry = EntryAtComboIndex(combo->currentIndex());
  if (!entry) return;
  // A farm this user may only view is left open as it is.
  if (const QString refusal = FarmChangeRefusal(QString::fromUtf16(entry->name)); !refusal.isEmpty()) {
    ShowErrorBox(window, refusal);
    return;
  }
  RenameAcrefieldParams params;
  CopyText(entry->name, params.currentName, kFarmNameMaxLength + 1, 0);
  // The rename's marker records what the database holds, a read of the whole file: it is
  // read while the user answers the questions, and read again only when it changed since.
  FarmContentAhead ahead(FarmDatabasePath(QString::fromUtf16(entry->name)), QString());
  if (RunRenameAcrefieldDialog(window, params) != IDOK) return;
  const QString current = QString::fromUtf16(params.currentName);
  const QString renamed = QString::fromUtf16(params.newName);
  if (renamed == current) return;
  const QString question =
      params.renameBackups ? Text(kTextRenameAcrefieldFromToIncludingBackups)
                           : Text(kTextRenameAcrefieldFromTo);
  if (MessageBox(window, FillPlaceholders(question, {current, renamed}), ProductTitle(), MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;

  ClearMainLists(main);
  SetOwnersEnabled(main, false);
  FarmLock lock = CloseFarmsKeepingLock(window, current);
  combo->setCurrentIndex(-1);
  if (!lock.held()) {
    ShowNoFarm(main);
    return;
  }
  // What is left of that read, or all of it, runs on a worker under the wait cursor while
  // the window stays alive; a rename is never cut short, so the dialog offers no Cancel.
  QString reason;
  bool renamedFiles = false;
  {
    const BusyCursorScope busy(window);
    const QString message = FillPlaceholders(Text(kTextRenamingAcrefield), {current, renamed});
    RunProgressDialog(window, Text(kTextRenameAcrefield), message, false, false, [&](QObject* dialog) {
      renamedFiles = RenameFarmFiles(current, renamed, params.renameBackups != 0, &reason, &ahead);
      PostAppMessage(dialog, kMsgWorkEnd, renamedFiles ? kJobSucceeded : kJobFailed, 0);
    });
  }
  lock.Release();
  if (!renamedFiles) {
    ShowErrorBox(window, FillPlaceholders(Text(kTextErrorRenamingAcrefield), {reason}));
    // Settling a rename left pending may have moved the farm before this one was refused.
    RebuildFarmTable(window, 0, QString());
    return;
  }
  if (params.renameBackups && RunRenameBackups(window, params) != 1) {
    EndFarmRename(renamed);
    ShowErrorBox(window, params.errorText);
    // The database has its new name: the combo box must not offer the old one.
    RebuildFarmTable(window, 0, QString());
    return;
  }
  if (params.renameBackups) EndFarmRename(renamed);
  fnLogMsg(0, ProductKeyPath, kLogInfo, kTextRenameComplete.number, kTextRenameComplete.text);
  DbHandle handle = 0;
  if (OpenAcrefield(window, renamed, &handle, 0)) SetOwnersEnabled(main, true);
  RebuildFarmTable(window, handle, renamed);
}

// ---- Delete ----

void DeleteCurrentAcrefield(QWidget* window) {
  MainDlg* main = Main(window);
  if (!main) return;
  QComboBox* combo = main->farmCombo();
  const int selection = combo->currentIndex();
  if (selection < 0) return;
  if (const AcrefieldTableEntry* chosen = EntryAtComboIndex(selection); chosen) {
    // A farm this user may only view is left open as it is.
    if (const QString refusal = FarmChangeRefusal(QString::fromUtf16(chosen->name)); !refusal.isEmpty()) {
      ShowErrorBox(window, refusal);
      return;
    }
  }
  if (MessageBox(window, Text(kTextAreYouSureYouWantToDeleteThe), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Whatever comes of the delete, the farm is closed from here on.
  ShowNoFarm(main);
  SetOwnersEnabled(main, false);
  AcrefieldTableEntry* entry = EntryAtComboIndex(selection);
  if (!entry) {
    CloseOpenFarms();
    combo->setCurrentIndex(-1);
    return;
  }
  const QString name = QString::fromUtf16(entry->name);
  FarmLock lock = CloseFarmsKeepingLock(window, name);
  combo->setCurrentIndex(-1);
  if (!lock.held()) return;
  // A farm with many pictures takes long to delete: the files go on a worker while the
  // window stays alive and the dialog shows how far it got. The delete is never cut
  // short, so the dialog offers no Cancel.
  QString reason;
  bool deleted = false;
  const QString message = QStringLiteral("Deleting the Acrefield '%1' and its pictures.").arg(name);
  RunProgressDialog(window, Text(kTextDeleteAcrefield), message, false, false, [&](QObject* dialog) {
    JobProgress progress(dialog);
    deleted = DeleteAcrefieldFiles(name, &reason, &progress) == 1;
    PostAppMessage(dialog, kMsgWorkEnd, deleted ? kJobSucceeded : kJobFailed, 0);
  });
  lock.Release();
  if (!deleted) {
    // The farm stays, closed, in the list.
    // The file that stayed is named with the reason: in a shared folder, another user's.
    const QString why = SubjectWithReason(FarmDatabasePath(name), reason);
    ShowErrorBox(window, FillPlaceholders(Text(kTextErrorDeletingAcrefield), {why}));
    return;
  }
  // The next start looks for the farm opened last: this one is gone, and its name is
  // free for anything another user puts there.
  ForgetLastOpenFarm(name);
  combo->removeItem(selection);
  *entry = AcrefieldTableEntry{};
  entry->comboIndex = -1;
  ReindexCombo(combo, QString(), 0);
}

// ---- Backup and restore ----

void BackupAcrefield(QWidget* window) {
  // The backup's own handle reads the database the open farm's handle has open, and no
  // other file put at its name since.
  DbFileIdentity farmFile;
  const bool known = CurrentDatabase && fnODBCGetDatabaseFile(CurrentDatabase, &farmFile) == 1;
  RunBackupCommand(window, OpenFarmName(), known ? &farmFile : nullptr);
}

void RestoreAcrefield(QWidget* window) {
  MainDlg* main = Main(window);
  if (!main) return;
  bool closed = false;
  const QString restored = RunRestoreCommand(window, OpenFarmName(), [&] {
    ClearMainLists(main);
    SetOwnersEnabled(main, false);
    CloseOpenFarms();
    main->farmCombo()->setCurrentIndex(-1);
    closed = true;
  });
  if (!closed) return;
  DbHandle handle = 0;
  if (!restored.isEmpty() && OpenAcrefield(window, restored, &handle, 0)) SetOwnersEnabled(main, true);
  RebuildFarmTable(window, handle, restored);
}
