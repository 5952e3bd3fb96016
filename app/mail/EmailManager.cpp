/*
 * Shows the mail files of the queue in the generic list dialog, one kind at a time, and lets the
 * user find, sort, delete and resend them. SetUpEmailManager fills the parameter block with
 * callbacks, and the dialog drives the rest through them. A row starts as a bare path;
 * LoadEmailListEntry reads its file when a cell text, a comparison or a resend first needs it. The
 * kind chosen in the filter decides which files are listed and which operations are offered.
 */
#include "mail/EmailManager.h"

#include "mail/EditEmailDlg.h"

#include "core/files/ApplicationFolder.h"
#include "core/texts/CaseFold.h"
#include "core/mail/EmailMessage.h"
#include "core/mail/MailQueue.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"

#include <QComboBox>
#include <QDialog>

#include <memory>
#include <vector>

namespace {

// Limits of the texts a row keeps for display. They are separate from the editor's capacities,
// which is why SendEmailAgain takes the body from the file and not from the row.
constexpr int kToChars = 512;
constexpr int kFromChars = 255;
constexpr int kSubjectChars = 255;
constexpr int kBodyChars = 1023;
constexpr int kSearchChars = 511;

enum EmailColumn : int { kColumnTo = 0, kColumnSubject = 1, kColumnCreated = 2, kColumnBody = 3, kColumnFrom = 4 };

// Messages that went out whole but whose answer never came: the user decides whether
// they go again.
constexpr TextId kTextUnconfirmed{0, u"Not confirmed"};
constexpr TextId kTextQueuedDeleteUnconfirmed{
    0, u"Email has been queued to be sent.  Delete the 'Not confirmed' Email?"};

// The filter entries in their order.
constexpr struct {
  TextId text;
  int kind;
} kFilters[] = {{kTextSent, kMailSent},
                {kTextOutgoing, kMailWaiting},
                {kTextError, kMailFailed},
                {kTextUnconfirmed, kMailUnconfirmed}};

// The list hands out rows as const pointers, but showing a cell may have to load the file into the
// entry. Casting const away is valid because FillEmailList creates the entries as non-const
// objects.
EmailListEntry* Entry(const void* row) { return static_cast<EmailListEntry*>(const_cast<void*>(row)); }

QString Utf8(const std::string& text, int chars) { return LeftWhole(QString::fromStdString(text), chars); }

QComboBox* FilterCombo(QWidget* dialog) {
  const auto* manager = qobject_cast<ListManagerDlg*>(dialog);
  return manager ? manager->filter() : nullptr;
}

// Falls back to Sent when there is no combo box or nothing is chosen in it, so callers get a
// usable kind in either case.
int ChosenKind(const QComboBox* combo) {
  return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : int(kMailSent);
}

int FillEmailFilter(QComboBox* combo, int initialKind) {
  if (!combo) return 0;
  combo->clear();
  // The kind travels as item data, so the order of the entries is free to differ from the numeric
  // values of the kinds.
  for (const auto& filter : kFilters) combo->addItem(Text(filter.text), filter.kind);
  // findData answers -1 for a kind the filter does not offer; the maximum with 0 then selects the
  // first entry, Sent.
  combo->setCurrentIndex(std::max(0, combo->findData(initialKind)));
  return 1;
}

// Replaces the rows with one entry per file of `kind`. Just the paths are stored here; no mail
// file is opened, so filling stays cheap even for a large queue. Returns 0 when there is no list,
// else 1, also when no files were found.
int FillEmailList(QWidget* dialog, RecordListView* list, int kind, const ListCompare& compare, int sortSlot) {
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  list->records()->clear();
  list->records()->setTextFunction(
      [](const void* row, int column) { return EmailListCellText(*Entry(row), column); });
  list->records()->setTextsOnDemand(true);
  std::vector<std::unique_ptr<EmailListEntry>> rows;
  for (const QString& path : ListMailFiles(kind)) {
    auto entry = std::make_unique<EmailListEntry>();
    entry->path = path;
    rows.push_back(std::move(entry));
  }
  list->records()->appendRecords(std::move(rows));
  // The files stay in the order they were created until the user sorts a column.
  ResetListSort(DialogLayout::Of(dialog), sortSlot);
  SetListSortArrow(list, -1, 1);
  if (compare) {
    auto* owner = qobject_cast<QDialog*>(dialog);
    // `compare` is copied into the lambda, because the reference parameter is gone by the time the
    // user sorts a column.
    list->setSorting(sortSlot, [compare, owner](const void* a, const void* b) { return compare(a, b, owner); });
  }
  list->setEnabled(list->records()->count() > 0);
  list->setUpdatesEnabled(true);
  return 1;
}

// Returns 1 once the row has been removed, and 0 when nothing was selected or the user declined.
int DeleteEmail(QWidget* dialog, RecordListView* list) {
  const int index = list ? GetSelectedListItem(list) : -1;
  const EmailListEntry* entry = index < 0 ? nullptr : list->records()->recordAt<EmailListEntry>(index);
  if (!entry) {
    ShowSelectItem(dialog);
    return 0;
  }
  if (MessageBox(dialog, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  MarkDialogChanged(dialog);
  // `entry` belongs to the list's records, so its path has to be used before removeRecordAt below.
  // A failed deletion is reported and the row leaves the list all the same.
  if (!DeleteMailFile(entry->path))
    MessageBox(dialog, Text(kTextChangesHaveBeenDetectedItIs),
               ProductTitle(), MB_OK | MB_ICONWARNING);
  list->records()->removeRecordAt(index);
  return 1;
}

// Opens the selected message in the editor as a new one and returns 1 if that was queued. The old
// file is not altered by this; at most it is deleted afterwards, with the user's consent.
int SendEmailAgain(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int index = list ? GetSelectedListItem(list) : -1;
  const EmailListEntry* selected = index < 0 ? nullptr : list->records()->recordAt<EmailListEntry>(index);
  if (!selected) {
    ShowSelectItem(dialog);
    return 0;
  }
  EmailListEntry& entry = *Entry(selected);
  // The selected row may not have had its texts read yet, and the fields copied below would then
  // be empty.
  LoadEmailListEntry(entry);
  EmailMessage message;
  // The file is read again although the entry is loaded, because the entry keeps a shortened body
  // and nothing of the attachment.
  if (!message.LoadEml(entry.path.toStdString())) return 0;
  EmailCompose record;
  record.to = LeftWhole(entry.to, EmailCompose::kToCapacity - 1);
  // The sender stays the one in the old message; ComposeEmail, by contrast, takes it from the
  // current settings.
  record.from = entry.from;
  record.subject = entry.subject;
  record.message = LeftWhole(QString::fromStdString(message.get_Body()), EmailCompose::kMessageCapacity - 1);
  // The attachment goes out again with the bytes it was sent with, from a fresh file
  // whose name is the attachment's bare name.
  QString restoreError;
  record.attachment = RestoreAttachment(message, ApplicationFolderPath() + QStringLiteral("Temp"), &restoreError);
  if (!restoreError.isEmpty()) {
    MessageBox(dialog,
               FillNumbered(Text(0, u"The attachment %1 cannot be written: %2"),
                            {QString::fromStdString(message.GetAttachmentFilename(0)), restoreError}),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  const int kind = ChosenKind(FilterCombo(dialog));
  const int queued = EditAndQueueEmail(dialog, record, database);
  // The restored file is removed whether or not the message was queued: the queue file holds the
  // attachment's content by then, and after a cancel nobody needs it.
  RemoveRestoredAttachment(record.attachment);
  if (queued != 1) return 0;
  // A failed or unconfirmed message is replaced by the new one, so its deletion is offered. For
  // other kinds the old message is kept and the user is just told that the new one is queued.
  if (kind == kMailFailed || kind == kMailUnconfirmed) {
    const TextId question = kind == kMailFailed ? kTextEmailHasBeenQueuedToBeSentDelete : kTextQueuedDeleteUnconfirmed;
    if (MessageBox(dialog, Text(question), ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
      MarkDialogChanged(dialog);
      DeleteMailFile(entry.path);
      list->records()->removeRecordAt(index);
    }
  } else {
    MessageBox(dialog, Text(kTextEmailHasBeenQueuedToBeSent), ProductTitle(), MB_OK);
  }
  return 1;
}

}  // namespace

void LoadEmailListEntry(EmailListEntry& entry) {
  if (entry.loaded) return;
  // Set before the file is read, so a file that does not load is tried once and not again for each
  // cell drawn.
  entry.loaded = true;
  EmailMessage message;
  if (!message.LoadEml(entry.path.toStdString())) return;
  QStringList recipients;
  // The number of recipients is not asked for; the first empty address ends the list.
  for (int i = 0;; ++i) {
    const std::string address = message.GetToAddress(i);
    if (address.empty()) break;
    recipients << QString::fromStdString(address);
  }
  entry.to = LeftWhole(recipients.join(QStringLiteral("; ")), kToChars);
  entry.from = Utf8(message.get_From(), kFromChars);
  entry.subject = Utf8(message.get_Subject(), kSubjectChars);
  entry.body = Utf8(message.get_Body(), kBodyChars);
  entry.date = message.get_LocalDate();
}

QString EmailListCellText(EmailListEntry& entry, int column) {
  LoadEmailListEntry(entry);
  switch (column) {
    case kColumnTo: return entry.to;
    case kColumnSubject: return entry.subject;
    case kColumnCreated:
      // Year 0 is taken as no date and leaves the cell blank.
      if (entry.date.year == 0) return {};
      return QString::asprintf("%04d-%02d-%02d %02d:%02d", entry.date.year, entry.date.month, entry.date.day,
                               entry.date.hour, entry.date.minute);
    case kColumnBody: return entry.body;
    case kColumnFrom: return entry.from;
    default: return {};
  }
}

int CompareEmailListEntries(EmailListEntry& first, EmailListEntry& second, int column, int direction) {
  int result = 0;
  if (column == kColumnCreated) {
    LoadEmailListEntry(first);
    LoadEmailListEntry(second);
    const QDateTime a = DateTimeOf(first.date);
    const QDateTime b = DateTimeOf(second.date);
    result = a == b ? 0 : a < b ? -1 : 1;
  } else {
    const QString a = EmailListCellText(first, column).toUpper();
    const QString b = EmailListCellText(second, column).toUpper();
    result = a == b ? 0 : CompareListTexts(a, b) < 0 ? -1 : 1;
  }
  // Just the sign of `direction` counts: a result of 1 becomes -1 for any negative direction, and
  // 0 sorts ascending like 1.
  return result * (direction < 0 ? -1 : 1);
}

bool EmailListEntryMatches(const QString& text, const EmailListEntry& entry) {
  if (!entry.loaded || text.isEmpty()) return false;
  // Both sides go through the same folding, without which a plain find would be case-sensitive.
  // Each field is searched in its first 511 characters, although a row's body may hold 1023.
  const std::u16string wanted = FoldCaseForFind(text.toStdU16String());
  for (const QString* field : {&entry.to, &entry.subject, &entry.body, &entry.from})
    if (FoldCaseForFind(field->left(kSearchChars).toStdU16String()).find(wanted) != std::u16string::npos) return true;
  return false;
}

void SetUpEmailManager(ListDialogParams& params, DbHandle database) {
  params.db = database;
  params.titleId = kTextEmailSentFromAcrefieldManager.number;
  CopyToField(params.title, kTextEmailSentFromAcrefieldManager.text);
  params.kind = kMailSent;
  params.columnListId = 1330;
  // The fill callback receives this slot and uses it both to reset the sort and to install the
  // comparison, so the two refer to the same one.
  params.sortSlot = 1;
  params.showRefresh = 1;
  params.hideExport = 1;
  params.hideEmail = 1;
  params.filterFill = [](QDialog*, QComboBox* filter, ListDialogParams* p) { return FillEmailFilter(filter, p->kind); };
  params.filterChanged = [](QDialog* dialog, RecordListView* list, QComboBox* filter, ListDialogParams* p) {
    const int kind = ChosenKind(filter);
    // Refills through the callback in the block, with the block's own settings and the new kind;
    // the kind is returned in any case, even without a list to fill.
    if (p->fill && list)
      p->fill(dialog, p->db, list, 0, p->compare, p->sortSlot, p->context1, p->context2,
              p->context3, static_cast<uint16_t>(kind), p->presetId, p->checkBoxes);
    return kind;
  };
  params.fill = [](QDialog* dialog, int32_t, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t,
                   int32_t, int32_t, uint16_t kind, int32_t, int32_t) {
    return FillEmailList(dialog, list, kind, compare, sortSlot);
  };
  params.cellText = [](QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
    if (!row || !buffer || capacity <= 0) return 0;
    CopyToBuffer(EmailListCellText(*Entry(row), column), buffer, capacity);
    return 1;
  };
  // The sort column and direction are not passed in but read from the dialog's layout; without a
  // layout the rows compare by To, ascending.
  params.compare = [](const void* first, const void* second, QDialog* dialog) {
    if (!first || !second) return 0;
    const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
    return CompareEmailListEntries(*Entry(first), *Entry(second), layout ? layout->sort.column : 0,
                                   layout ? layout->sort.direction : 1);
  };
  // A waiting message can just be deleted. The other kinds can also be edited, which here means
  // sent again through SendEmailAgain.
  params.allowedOps = [](QDialog*, QComboBox* filter) {
    return ChosenKind(filter) == kMailWaiting ? int(kListOpDelete) : int(kListOpEdit | kListOpDelete);
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return SendEmailAgain(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t, RecordListView* list, int32_t, uint16_t, int) {
    return DeleteEmail(dialog, list);
  };
  params.findMatch = [](const char16_t* text, const void* row) {
    // && binds tighter than the conditional, so a null row gives 0 without being dereferenced.
    return row && EmailListEntryMatches(QString::fromUtf16(text), *Entry(row)) ? 1 : 0;
  };
  CopyToField(params.helpTopic, u"::/html/AFEmail.htm#Manager");
}

int ShowEmailManager(QWidget* owner, DbHandle database) {
  ListDialogParams params;
  SetUpEmailManager(params, database);
  return RunListDialog(owner, params);
}
