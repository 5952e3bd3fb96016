/*
 * Makes, lists, deletes and restores the zip backups of farms, with the dialogs and messages
 * around them. Backup, listing and restore each fill a ZipJobParams block and go through
 * RunZipJob, which runs the block's worker behind a progress dialog; the worker leaves its results
 * and error text in the same block. The restore list is a general list dialog whose callbacks
 * SetupRestoreList supplies: the combo box picks the farm, the fill runs a listing job, and a
 * valid choice is copied out for RunRestoreCommand. That function asks, closes the open farms,
 * restores and names the farm.
 */
#include "main/BackupCommands.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/ProgressDlg.h"

#include "TWACMisc.h"
#include "core/settings/SettingsStore.h"

#include <QComboBox>
#include <QItemSelectionModel>

#include <algorithm>

namespace {

void ShowError(QWidget* window, const QString& text) {
  MessageBox(window, text, ProductTitle(), MB_OK | MB_ICONERROR);
}

void LogText(TextId text) {
  fnLogMsg(0, ProductKeyPath, kLogInfo, text.number, text.text);
}

QString TimeText(const SystemTime& time) {
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute,
                           time.second);
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The rows of the list that are selected, last first.
std::vector<int> SelectedRowsFromLast(RecordListView* list) {
  std::vector<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.rbegin(), rows.rend());
  return rows;
}

}  // namespace

// The job is captured by reference and its address goes to the worker, so it has to live until
// this returns; the callers keep it on their stack. A listing bears the Restore title too, since
// it fills the restore list.
int RunZipJob(QWidget* window, ZipJobParams& job) {
  const bool restoring = job.kind != kZipBackup;
  const QString title = restoring ? Text(kTextRestore) : Text(kTextBackup);
  return RunProgressDialog(window, title, job.farmName, true, job.kind == kZipListBackups,
                           [&job](QObject* progressWindow) {
                             job.progressWindow = progressWindow;
                             job.worker(&job);
                           });
}

namespace {

// The backup in its progress dialog: 1 written, else 0 with why.
int MakeBackup(QWidget* window, const QString& farm, const QString& description, const DbFileIdentity* farmFile,
               QString* why) {
  ZipJobParams job;
  job.kind = kZipBackup;
  job.farmName = farm;
  if (farmFile) job.farmFile = *farmFile;
  CopyToField(job.description, description);
  job.worker = BackupThread;
  // The worker says why whenever it did not make the backup; a Cancel pressed after it
  // had made it changes nothing.
  if (RunZipJob(window, job) == 1 || job.errorText.isEmpty()) {
    // Files left out do not turn the backup into a failure: the user gets a warning with the
    // collected lines and the answer stays 1.
    if (!job.leftOut.isEmpty())
      MessageBox(window, WithReason(Text(kTextBackupMadeWithoutFiles), job.leftOut.join(u'\n')), ProductTitle(),
                 MB_OK | MB_ICONWARNING);
    return 1;
  }
  *why = job.errorText;
  return 0;
}

}  // namespace

// Shows the reason itself. RunBackupAtOpen and RunBackupBeforeUpgrade hand it to their caller
// through why instead, and write it only on failure.
int RunBackup(QWidget* window, const QString& farm, const QString& description, const DbFileIdentity* farmFile) {
  QString why;
  if (MakeBackup(window, farm, description, farmFile, &why)) return 1;
  ShowError(window, why);
  return 0;
}

int RunBackupAtOpen(QWidget* window, const QString& farm, const DbFileIdentity* farmFile, QString* why) {
  return MakeBackup(window, farm, Text(kTextAutomaticBackupAtDatabaseOpen), farmFile, why);
}

int RunBackupBeforeUpgrade(QWidget* window, const QString& farm, const DbFileIdentity* farmFile, QString* why) {
  return MakeBackup(window, farm, Text(kTextAutomaticBackupPriorToDatabaseUpdate), farmFile, why);
}

// Answers 1 only for a backup that was made; an empty farm name, a dialog left without OK and a
// failed backup, already reported by RunBackup, give 0.
int RunBackupCommand(QWidget* window, const QString& farm, const DbFileIdentity* farmFile) {
  if (farm.isEmpty()) return 0;
  NameDescParams params;
  params.titleId = kTextBackup.number;
  CopyToField(params.title, kTextBackup.text);
  CopyToField(params.name, farm);
  params.nameLimit = 0;
  params.nameLabelId = kTextNameOfAcrefield.number;
  CopyToField(params.nameLabel, kTextNameOfAcrefield.text);
  params.descriptionLabelId = 10794;
  CopyToField(params.descriptionLabel, u"Backup Description (Optional)");
  params.descriptionLimit = 255;
  params.alwaysSave = 1;
  CopyToField(params.helpTopic, u"::/html/AFBackupAcrefield.htm");
  // BackupDescriptionSave: the description, trimmed at both ends, into the block.
  params.save = [](QDialog*, NameDescParams* block, const char16_t*, const char16_t* description, int) {
    CopyToField(block->description, description);
    TrimText(u'B', block->description);
    return 1;
  };
  if (RunNameDescDialog(window, params) != IDOK) return 0;
  QString description = QString::fromUtf16(params.description);
  // Trimming has removed outer blanks, so a description of spaces also falls back to the standard
  // text.
  if (description.isEmpty()) description = Text(kTextUserInitiatedBackup);
  if (RunBackup(window, farm, description, farmFile) != 1) return 0;
  LogText(kTextBackupComplete);
  return 1;
}

// ---- The restore list ----

int BackupListInitFilter(QComboBox* combo, const QString& openFarm) {
  if (!combo) return 0;
  combo->clear();
  QStringList files;
  QString why;
  if (!ListBackupFileNames(&files, &why)) ShowError(combo->window(), why);
  for (const QString& file : files) {
    // Only the farm's name is wanted from the file name, so the date and time pointers are null.
    // Files that do not parse as backups are passed over.
    char16_t farm[kFarmNameMaxLength + 1] = {};
    if (!ParseBackupFileName(file.toStdU16String().c_str(), farm, kFarmNameMaxLength + 1, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr))
      continue;
    const QString name = QString::fromUtf16(farm);
    // MatchFixedString ignores case, so backups named Hill and HILL share one entry, in the
    // spelling met first.
    if (combo->findText(name, Qt::MatchFixedString) < 0) combo->addItem(name);
  }
  const int open = openFarm.isEmpty() ? -1 : combo->findText(openFarm, Qt::MatchFixedString);
  // The open farm is preselected if it has backups, else the first farm; -1 leaves an empty combo
  // box without a choice.
  combo->setCurrentIndex(open >= 0 ? open : (combo->count() > 0 ? 0 : -1));
  return 1;
}

// Reloads the list with the backups of the farm chosen in the combo box. Without a chosen farm the
// list ends up empty and the answer is 1; 0 means no list or a job that failed with an error text.
int BackupListFill(QDialog* dialog, RecordListView* list,
                   const std::function<int(const void*, const void*, QDialog*)>& compare, int slot) {
  DialogLayout* layout = DialogLayout::Of(dialog);
  const auto* manager = qobject_cast<ListManagerDlg*>(dialog);
  QComboBox* combo = manager ? manager->filter() : nullptr;
  if (!list) return 0;
  // Several backups may be deleted at once.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Painting is held back while rows are replaced. Each path from here on reaches the matching
  // call at the end, so no return may be added in between.
  list->setUpdatesEnabled(false);
  list->records()->clear();
  int result = 1;
  if (combo && combo->currentIndex() >= 0) {
    ZipJobParams job;
    job.kind = kZipListBackups;
    job.farmName = LeftWhole(combo->currentText(), kFarmNameMaxLength);
    job.worker = ListBackupsThread;
    // The worker reads the archives; the rows go into the list here, on this thread.
    const int ended = RunZipJob(dialog, job);
    for (const BackupListRow& row : job.rows) InsertListItem(list, list->records()->count(), row);
    QStringList unread;
    for (const UnreadBackup& backup : job.unreadBackups)
      unread << FillPlaceholders(Text(kTextBackupCannotBeReadNotListed), {backup.fileName, backup.why});
    if (!unread.isEmpty()) MessageBox(dialog, unread.join(u'\n'), ProductTitle(), MB_OK | MB_ICONWARNING);
    // A cancel without an error text is no failure: it goes to the other branch, and the rows read
    // so far are sorted and shown.
    if (ended != 1 && !job.errorText.isEmpty()) {
      ShowError(dialog, job.errorText);
      result = 0;
    } else {
      // Comes before sortRows, because BackupListCompare takes the column and direction from the
      // dialog's layout.
      SetListSortFirstColumn(layout, slot);
      if (list->records()->count() > 0) {
        list->records()->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
        list->setEnabled(true);
      }
    }
  }
  list->setUpdatesEnabled(true);
  return result;
}

int BackupListGetText(const BackupListRow& row, int column, char16_t* buffer, int capacity) {
  if (column == 0) return CopyToBuffer(TimeText(row.time), buffer, capacity);
  if (column == 1 && row.otherOwner.isEmpty()) return CopyText(row.description, buffer, capacity, 0);
  // Whoever may write the backups folder can put an archive there under any farm's name.
  if (column == 1) {
    const QString description = QString::fromUtf16(row.description);
    return CopyToBuffer(FillPlaceholders(Text(kTextBackupOfAnotherUser), {row.otherOwner, description}).trimmed(),
                        buffer, capacity);
  }
  return CopyText(u"", buffer, capacity, 0);
}

int BackupListCompare(const BackupListRow* first, const BackupListRow* second, QDialog* dialog) {
  if (!first || !second) return 0;
  const DialogLayout* layout = DialogLayout::Of(dialog);
  const int column = layout ? layout->sort.column : 0;
  // A direction of 0 counts as ascending. With -1 the older of two backups, which compares as -1,
  // becomes 1 and moves below the newer.
  const int direction = layout && layout->sort.direction != 0 ? layout->sort.direction : 1;
  int result = 0;
  if (column <= 0) {
    const QDateTime a = DateTimeOf(first->time);
    const QDateTime b = DateTimeOf(second->time);
    result = a < b ? -1 : (b < a ? 1 : 0);
  } else {
    char16_t a[256], b[256];
    // Comparing the cell texts sorts rows as the user sees them, with the other owner's name
    // included.
    BackupListGetText(*first, column, a, 256);
    BackupListGetText(*second, column, b, 256);
    result = Sign(CompareListTexts(QString::fromUtf16(a), QString::fromUtf16(b)));
  }
  return result * direction;
}

// Answers 0 only when nothing is selected. Declining the question and failed removals both give 1;
// the failures are shown together at the end.
int BackupListDelete(QDialog* dialog, RecordListView* list) {
  const std::vector<int> rows = SelectedRowsFromLast(list);
  if (rows.empty()) {
    ShowError(dialog, Text(kTextPleaseSelectOneOrMoreItems));
    return 0;
  }
  const QString question = rows.size() == 1 ? Text(kTextAreYouSureYouWantToDeleteThis)
                                            : Text(kTextAreYouSureYouWantToDeleteThese);
  if (MessageBox(dialog, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return 1;
  QStringList failures;
  // Going from the last row up keeps the remaining numbers valid: with 4, 2 and 1 selected,
  // removing 4 moves neither 2 nor 1.
  for (int row : rows) {
    const auto* record = list->records()->recordAt<BackupListRow>(row);
    if (!record) continue;
    QString why;
    // A row leaves the list only after its backup was removed, so a failed one stays visible.
    if (RemoveBackup(record->fileName, &why)) list->records()->removeRecordAt(row);
    else if (!failures.contains(why)) failures << why;  // a refused folder is said once
  }
  if (!failures.isEmpty()) ShowError(dialog, failures.join(u'\n'));
  return 1;
}

// The dialog's select callback writes to chosen, so it must outlive the dialog; openFarm is copied
// into its own callback.
void SetupRestoreList(ListDialogParams& params, const QString& openFarm, BackupListRow* chosen) {
  params.titleId = 11510;
  CopyToField(params.title, u"Restore Acrefield from Backup");
  params.columnListId = 1170;
  params.columnSubId = 0;
  params.sortSlot = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  CopyToField(params.helpTopic, u"::/html/AFRestoreAcrefield.htm");
  params.filterFill = [openFarm](QDialog*, QComboBox* filter, ListDialogParams*) {
    return BackupListInitFilter(filter, openFarm);
  };
  // BackupListFill reads the farm from the dialog's own combo box, so the database and the other
  // filter arguments are dropped.
  params.fill = [](QDialog* dialog, int32_t, RecordListView* list, int, const ListCompare& compare, int slot, int32_t,
                   int32_t, int32_t, uint16_t, int32_t, int32_t) { return BackupListFill(dialog, list, compare, slot); };
  // BackupListRefill: the filter changed.
  params.filterChanged = [](QDialog* dialog, RecordListView* list, QComboBox*, ListDialogParams* block) {
    if (!block->fill || !block->compare) return 0;
    return block->fill(dialog, block->db, list, 0, block->compare, block->sortSlot, 0, 0, 0, 0, 0,
                       0);
  };
  params.cellText = [](QDialog*, const void* record, int column, char16_t* buffer, int capacity) {
    return record ? BackupListGetText(*static_cast<const BackupListRow*>(record), column, buffer, capacity) : 0;
  };
  params.compare = [](const void* first, const void* second, QDialog* dialog) {
    return BackupListCompare(static_cast<const BackupListRow*>(first), static_cast<const BackupListRow*>(second),
                             dialog);
  };
  params.allowedOps = [](QDialog*, QComboBox*) { return int(kListOpDelete); };
  params.onDelete = [](QDialog* dialog, int32_t, RecordListView* list, int32_t, uint16_t, int) {
    return BackupListDelete(dialog, list);
  };
  params.select1 = [chosen](QDialog* dialog, RecordListView* list) {
    const std::vector<int> rows = SelectedRowsFromLast(list);
    // The list allows several selected rows for Delete, so a restore has to check for exactly one.
    // Otherwise chosen is left as it was.
    if (rows.size() != 1) {
      ShowError(dialog, rows.empty() ? Text(kTextPleaseSelectAnItemFromThe)
                                     : Text(kTextPleaseSelectOneItemOnlyFrom));
      list->setFocus();
      return 0;
    }
    *chosen = *list->records()->recordAt<BackupListRow>(rows.front());
    return 1;
  };
}

// Answers the name of the restored farm, or an empty string when nothing was chosen, the question
// was declined or the restore failed.
QString RunRestoreCommand(QWidget* window, const QString& openFarm, const std::function<void()>& closeFarms) {
  ListDialogParams params;
  BackupListRow chosen;
  SetupRestoreList(params, openFarm, &chosen);
  RunListDialog(window, params);
  const QString& file = chosen.fileName;
  // The dialog's own answer is not needed: only the select callback fills chosen, so an empty file
  // name means no backup was picked.
  if (file.isEmpty()) return {};
  char16_t farm[kFarmNameMaxLength + 1] = {};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ParseBackupFileName(file.toStdU16String().c_str(), farm, kFarmNameMaxLength + 1, &year, &month, &day, &hour,
                           &minute, &second))
    return {};
  const QString name = QString::fromUtf16(farm);
  // A translated text keeps its "%s" places in order: the farm, the date, the time.
  QString text = Text(kTextRestoreThenOpenAcrefieldWithBackup);
  const QString parts[] = {name, QString::asprintf("%02d/%02d/%04d", month, day, year),
                           QString::asprintf("%02d:%02d:%02d", hour, minute, second)};
  for (const QString& part : parts) {
    // Each round fills the first place still open, so the parts go in by order; in the second,
    // month 3 and day 7 print as 03/07 before the year. A text with fewer places ends the loop
    // early.
    const int at = text.indexOf(QStringLiteral("%s"));
    if (at < 0) break;
    text.replace(at, 2, part);
  }
  unsigned flags = MB_YESNO | MB_ICONQUESTION;
  if (!chosen.otherOwner.isEmpty()) {
    text += QStringLiteral("\n\n") + FillPlaceholders(Text(kTextRestoreBackupOfAnotherUser), {chosen.otherOwner});
    // MB_DEFBUTTON2 puts the default on No, so pressing Enter does not restore another user's
    // backup.
    flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
  }
  if (MessageBox(window, text, ProductTitle(), flags) != IDYES) return {};
  // Runs only after Yes, and before the worker replaces files. If the restore then fails, this
  // call has already been made.
  if (closeFarms) closeFarms();

  ZipJobParams job;
  job.kind = kZipRestore;
  job.farmName = name;
  job.archivePath = BackupsFolder() + file;
  job.archiveOwner = chosen.owner;
  job.worker = RestoreThread;
  // A Cancel that came after the files were replaced cannot undo the restore.
  if (RunZipJob(window, job) != 1 && !job.replaced) {
    ShowError(window, job.errorText);
    return {};
  }
  LogText(kTextRestoreComplete);
  const QString existing = ExistingFarmName(name);
  return existing.isEmpty() ? name : existing;
}
