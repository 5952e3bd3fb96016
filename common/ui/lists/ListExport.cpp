/*
 * Turns a shown list into a table, writes the table to a file, then offers to open that file or
 * mails it. ExportList drives the user's path: it settles on a name and type, has the list
 * streamed into the file and branches on `email` at the end. For mail, writing also yields a
 * proof, which MailFileAndRemove hands to the composer and needs again to delete the file. The
 * composer is shared state and must be installed before ExportList will mail anything.
 */
#include "ui/lists/ListExport.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FolderEntries.h"
#include "core/files/WholeFile.h"
#include "core/files/FileNames.h"

#include "core/dates/Clock.h"
#include "core/reports/ReportMarkup.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/FileChooser.h"
#include "ui/lists/RecordListModel.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/desktop/ShellOpen.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

#include "TWACMisc.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kFilterNameCapacity = 261;
constexpr int kNameChars = 259;
constexpr int kSignatureCapacity = 766;
constexpr int kEmailBodyChars = 255;

// Empty, and so false when tested, until SetEmailComposer assigns through the reference returned
// here. Being created on first use, it does not depend on the order in which statics are
// initialised.
EmailComposer& Composer() {
  static EmailComposer composer;
  return composer;
}

QString ReadSetting(const char16_t* valueName, const char16_t* subKey, int capacity) {
  std::u16string buffer(static_cast<size_t>(capacity), u'\0');
  ReadRegistryString(0, ProductKeyPath, valueName, subKey, buffer.data(), capacity);
  return QString::fromUtf16(buffer.c_str());
}

// The folder exports go to: the Exports setting, else "Exports" in the application folder.
QString ExportsFolder() {
  QString folder = LocationSetting(u"Exports");
  if (folder.isEmpty())
    folder = ApplicationFolderPath() + QStringLiteral("Exports");
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

ExportCreationTexts CreationTexts() { return TranslatedCreationTexts(); }

// The button order decides what follows: the second opens the file, the third its folder, and any
// other answer does nothing more. The folder is the path up to and including its last slash, so
// "/out/Items.html" opens "/out/".
void OfferToOpen(QWidget* owner, const QString& path) {
  PromptParams prompt{};
  prompt.hideDontShow = 1;
  prompt.parts[0].number = 10578;
  prompt.parts[0].defaultText = u"Creation of export file was successful.";
  prompt.parts[1].defaultText = u"...";
  prompt.parts[2].defaultText = path.toStdU16String();
  const struct {
    TextId text;
    TextId note;
  } buttons[3] = {{kTextOK, {0, u""}},
                  {kTextView, kTextViewTheOutput},
                  {kTextOpenFolder, kTextOpenTheFolderWhereTheFile}};
  for (int i = 0; i < 3; ++i) {
    prompt.buttons[i].number = buttons[i].text.number;
    CopyToField(prompt.buttons[i].defaultText, buttons[i].text.text);
    prompt.buttons[i].noteNumber = buttons[i].note.number;
    CopyToField(prompt.buttons[i].noteDefault, buttons[i].note.text);
  }
  switch (RunPrompt(owner, prompt)) {
    case kPromptSecond:
      OpenWithShell(Utf16Chars(path));
      break;
    case kPromptThird:
      OpenWithShell(Utf16Chars(path.left(path.lastIndexOf(QLatin1Char('/')) + 1)));
      break;
    default:
      break;
  }
}

}  // namespace

// `message` doubles as the state: each failing step fills it, and an empty one at the end means
// success. Failures therefore leave through the same log line and the same copy into `failure`.
bool WriteExportFile(const QString& path, ExportFileType type, const ExportTable& table, const QString& title,
                     FileAccess access, QString* failure, WrittenFileProof* proof) {
  QString reason;
  QString message;
  const ReachedEntry place = ReachEntryAnywhere(path, true);
  if (!place.valid()) {
    reason = place.refusal.isEmpty() ? SystemErrorText(place.error) : place.refusal;
    message = FillNumbered(QStringLiteral("The export file %1 could not be created: %2"), {path, reason});
  } else {
    // What an export killed before its end left in the folder goes first.
    RemoveAbandonedScratchFilesAt(place.folder.get(), IsWholeFileScratchName);
    WholeFile file(path, access);
    if (!file.InFolder(place.folder.get()) || !file.Open(&reason)) {
      // An empty reason means the failed step gave no text of its own, as when InFolder fails and
      // Open is never called. errno then supplies it, so nothing that could change errno may come
      // in between.
      if (reason.isEmpty()) reason = SystemErrorText(errno);
      message = FillNumbered(QStringLiteral("The export file %1 could not be created: %2"), {path, reason});
    } else {
      std::optional<DigestingDevice> digesting;
      // With a proof wanted, the output passes through a digesting device, so the digest is taken
      // over the bytes as they are written.
      if (proof) digesting.emplace(file.device());
      WriteListExport(digesting ? *digesting : file.device(), type, table, title,
                      FormatExportCreationLine(ClockNow(), CreationTexts()));
      if (!file.Commit(&reason)) {  // answers a failed write too
        message = FillNumbered(QStringLiteral("The export could not be written to %1: %2"), {path, reason});
      } else if (proof) {
        *proof = ProveWrittenFile(path, digesting->digest(), &reason);
        if (!proof->known())
          message = FillNumbered(QStringLiteral("The export written to %1 cannot be used: %2"), {path, reason});
      }
    }
  }
  if (message.isEmpty()) return true;
  // The message goes in as an argument, not as the format, so a percent sign in a file name is
  // printed as it is.
  fnLogMsg(0, nullptr, kLogNotice, 0, u"%s", Utf16Chars(message));
  if (failure) *failure = message;
  return false;
}

ExportTable ExportTableFromList(const QTreeView& list, ExportRows gather) {
  ExportTable table;
  const QAbstractItemModel* model = list.model();
  if (!model) return table;
  // Null for a model of another kind; its cells are then read through the general model interface
  // and no column counts as amounts.
  const auto* records = qobject_cast<const RecordListModel*>(model);
  const int columns = model->columnCount();
  for (int column = 0; column < columns; ++column) {
    ExportColumn exported;
    exported.title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    exported.width = list.header()->isSectionHidden(column) ? 0 : list.header()->sectionSize(column);
    const auto alignment = Qt::Alignment(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    // The role can also carry vertical flags, so single bits are tested instead of the whole
    // value: AlignRight with AlignVCenter is 0x82, which misses the centre bit 0x4 and hits the
    // right bit 0x2. No alignment at all gives 0 and so Left.
    exported.align = alignment & Qt::AlignHCenter ? ExportAlign::Center
                     : alignment & Qt::AlignRight ? ExportAlign::Right
                                                  : ExportAlign::Left;
    exported.amounts = records && records->amountColumn(column);
    table.columns.push_back(exported);
  }
  // A record list's texts as its cells show them, without keeping those of rows never shown.
  const auto rowAt = [model, records, columns](size_t row) {
    QStringList cells;
    cells.reserve(columns);
    for (int column = 0; column < columns; ++column)
      cells << (records ? records->shownText(static_cast<int>(row), column)
                        : model->index(static_cast<int>(row), column).data().toString());
    return cells;
  };
  const auto rows = static_cast<size_t>(model->rowCount());
  if (gather == ExportRows::Streamed) {
    // The function outlives this call, so it holds copies of the model pointers and the column
    // count; the model must stay alive and unchanged until the last row has been asked for.
    table.rowAt = rowAt;
    table.streamedRows = rows;
    return table;
  }
  table.rows.reserve(rows);
  for (size_t row = 0; row < rows; ++row) table.rows.push_back(rowAt(row));
  return table;
}

QString ExportFileName(const QString& title, const QString& filterText) {
  QString name = LeftWhole(title, kNameChars);
  if (!filterText.isEmpty()) name += QStringLiteral(" (") + filterText + QLatin1Char(')');
  // The slash is replaced after the filter text is appended, so one in either part is caught:
  // title "In/Out" with filter "A/B" becomes "In_Out (A_B)".
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return name;
}

void ExportList(QWidget* owner, const QTreeView* list, int titleId, const QString& defaultTitle,
                const QString& filterText, bool email) {
  if (!list || !list->model() || list->model()->rowCount() == 0) return;
  if (email && !Composer()) return;
  const QString folder = ExportsFolder();
  const QString title = LeftWhole(Text(titleId, Utf16Chars(defaultTitle)), kNameChars);
  const QString name = ExportFileName(title, filterText);

  QString path;
  ExportFileType type = ExportFileType::Html;
  if (email) {
    path = folder + name + QStringLiteral("_Email.html");
  } else {
    const QString last =
        TrimmedText(u'B', ReadSetting(u"LastExportListFilter", u"Options\\Defaults", kFilterNameCapacity));
    QStringList displays;
    QStringList filters;
    // Both lists are built in the order of ExportFileTypes(), so one index serves for display
    // name, filter and type. A type shown as "Page" with the pattern "*.html" gives the filter
    // "Page (*.html)".
    for (const ExportFileTypeInfo& info : ExportFileTypes()) {
      displays << Text(info.display);
      filters << displays.back() + QStringLiteral(" (") + QString::fromUtf16(info.pattern) + QLatin1Char(')');
    }
    const qsizetype preselected = displays.indexOf(last);
    QString chosenFilter = filters[preselected < 0 ? 0 : preselected];
    path = ChooseSaveFile(owner, Text(kTextCreateExportFile), folder + name, filters.join(QStringLiteral(";;")),
                          &chosenFilter);
    if (path.isEmpty()) return;
    // The dialog may hand back a filter that is not in the list; -1 is raised to 0, which keeps
    // the index valid for both lookups below.
    const qsizetype chosen = std::max<qsizetype>(filters.indexOf(chosenFilter), 0);
    const ExportFileTypeInfo& info = ExportFileTypes()[static_cast<size_t>(chosen)];
    type = info.type;
    WriteRegistryString(0, ProductKeyPath, u"LastExportListFilter", u"Options\\Defaults", Utf16Chars(displays[chosen]));
    // The dialog adds the type's extension to a name typed without one; a dialog of the
    // desktop's own that gave none back gets it here.
    if (QFileInfo(path).suffix().isEmpty()) path += QString::fromUtf16(info.pattern).mid(1);
  }

  // The copy for e-mail becomes an attachment: the user's alone, as the message is.
  const FileAccess access = email ? FileAccess::Private : FileAccess::Ordinary;
  // A list of a million rows takes half a minute to write, all on the window's thread.
  std::optional<BusyCursorScope> busy(std::in_place, owner);
  QString failure;
  WrittenFileProof proof;
  // The streamed table reads the list while the file is being written and is used up within this
  // call, before a box or the e-mail editor opens.
  const bool written = WriteExportFile(path, type, ExportTableFromList(*list, ExportRows::Streamed), title, access,
                                       &failure, email ? &proof : nullptr);
  busy.reset();
  if (!written) {
    ShowErrorBox(owner, failure);
    return;
  }
  if (email)
    MailFileAndRemove(owner, path, proof, title);
  else
    OfferToOpen(owner, path);
}

void MailFileAndRemove(QWidget* owner, const QString& path, const WrittenFileProof& proof, const QString& subject) {
  int answer = 0;
  if (Composer()) {
    QString body = Text(kTextSeeAttachment);
    const QString signature =
        TrimmedText(u'B', ReadSetting(u"SMTPSignature", u"Options\\Defaults", kSignatureCapacity));
    if (!signature.isEmpty()) body += QStringLiteral("\r\n\r\n") + signature;
    // The limit covers text and signature together: "See Attachment" and the line breaks take 18
    // characters, which leaves 237 of the 255 for the signature.
    answer = Composer()(owner, QString(), LeftWhole(subject, kEmailBodyChars), LeftWhole(body, kEmailBodyChars), path,
                        proof);
  }
  // A refused file is kept: a report may have taken long to make, and the user can still
  // open it from its folder (the refusal named it).
  if (answer < 0) return;
  // A queued message holds its own copy. A name that stands for another file by now
  // (another user may write the folder) is not ours to delete.
  QString why;
  if (!RemoveWrittenFile(path, proof, &why)) {
    fnLogMsg(0, nullptr, kLogNotice, 0, u"%s", Utf16Chars(why));
    ShowErrorBox(owner, why);
  }
}

void SetEmailComposer(EmailComposer composer) { Composer() = std::move(composer); }
bool EmailComposerAvailable() { return bool(Composer()); }
