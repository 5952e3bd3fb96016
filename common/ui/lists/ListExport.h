// Exporting a list to a file the user chooses (XML spreadsheet, tab- or comma-separated
// text, HTML page), then offering to view the file or open its folder; or writing an
// HTML copy for e-mail and handing it to the e-mail editor.
#pragma once

#include "core/files/WholeFile.h"
#include "core/files/WrittenFile.h"
#include "core/reports/ListExportWriter.h"

#include <QString>

#include <functional>

class QTreeView;
class QWidget;

// What a list shows: every column in column-index order with its width (0 when hidden),
// title, alignment and whether it holds amounts (a record list's amount columns), and
// every row's texts in the list's current order: gathered, or
// streamed (asked of the list row by row as they are written, none kept; the list must
// stay as it is until the table is written).
enum class ExportRows { Gathered, Streamed };
ExportTable ExportTableFromList(const QTreeView& list, ExportRows rows = ExportRows::Gathered);

// Writes the export file whole or not at all; false when it could not be written, with
// what went wrong, naming the file and the system's reason, in `failure` (when given)
// and in the log. Below the application folder the file is written into its folder as
// reached without following a link (FolderEntries.h), made where it is missing; a
// folder refused there gets nothing. With `proof`, the file written is proven
// (WrittenFile.h) for what later reads or removes it by its name.
bool WriteExportFile(const QString& path, ExportFileType type, const ExportTable& table, const QString& title,
                     FileAccess access, QString* failure = nullptr, WrittenFileProof* proof = nullptr);

// The export of `list` named by the title (text `titleId`, else `defaultTitle`) and, when
// not empty, the filter text. Does nothing for an empty list. A file that could not be
// written is named in an error box with the system's reason, and nothing of it is left.
void ExportList(QWidget* owner, const QTreeView* list, int titleId, const QString& defaultTitle,
                const QString& filterText, bool email);

// The file name an export proposes: the title and, with a filter text, " (<filter>)";
// a '/' would lead into another folder and is written as '_'.
QString ExportFileName(const QString& title, const QString& filterText);

// The e-mail editor that queues a message with an attachment (To, subject, body,
// attachment path, and what proves it is the file the program wrote); answers 1 when the
// message was queued, a negative number when the attachment was refused before the
// editor opened (too large to mail, or not the file it was), else 0. The e-mail
// subsystem installs it; until then lists offer no Email button.
using EmailComposer = std::function<int(QWidget* owner, const QString& to, const QString& subject, const QString& body,
                                        const QString& attachmentPath, const WrittenFileProof& attachmentProof)>;
void SetEmailComposer(EmailComposer composer);
// Hands the file the program wrote (`proof`) to the e-mail editor as the attachment of a
// message with an empty To, the subject, and "See Attachment" with the user's signature
// as its body; then deletes the file, queued or not (a queued message holds its own
// copy), unless the editor refused it before it opened: a report too large to mail is
// kept for the user. Only the very file written is deleted: another file put under its
// name meanwhile is left as it is, and said in an error box.
void MailFileAndRemove(QWidget* owner, const QString& path, const WrittenFileProof& proof, const QString& subject);
bool EmailComposerAvailable();
