// The e-mail manager: the queue files by state (Sent, Outgoing, Error) in the generic
// list dialog, with their recipients, subject, date, body and sender read when a row is
// first shown; search, delete, and sending a sent or failed message again as a new one.
#pragma once

#include "core/dates/SystemTime.h"

#include "TWACODBC.h"

#include <QString>

class QWidget;
struct ListDialogParams;

// One listed queue file. The texts are read when first needed.
struct EmailListEntry {
  QString path;
  bool loaded = false;
  QString to;  // recipients joined by "; "
  QString from;
  QString subject;
  QString body;  // the start of the body
  SystemTime date;
};

// Reads the message's texts into the entry once; a file that does not load leaves them empty.
void LoadEmailListEntry(EmailListEntry& entry);
// Text of a column: 0 To, 1 Subject, 2 Created ("YYYY-MM-DD hh:mm"), 3 Message, 4 From.
QString EmailListCellText(EmailListEntry& entry, int column);
// Created compares the dates to the second; other columns compare their texts as the
// lists do, without regard to case. Multiplied by `direction`.
int CompareEmailListEntries(EmailListEntry& first, EmailListEntry& second, int column, int direction);
// The find text inside To, Subject, Body or From of an entry already read, without
// regard to case.
bool EmailListEntryMatches(const QString& text, const EmailListEntry& entry);

// The list dialog's block for the manager over the queue folder.
void SetUpEmailManager(ListDialogParams& params, DbHandle database);
// Runs the manager; 1 after a deletion, else 0.
int ShowEmailManager(QWidget* owner, DbHandle database);
