// The ready-made prompts with "Don't show this prompt again", answered from the prompt
// settings when the user chose so.
#pragma once

class QWidget;

// Questions: 1 for Yes, 0 for No.
int AskSaveColumnLayout(QWidget* parent);
int AskBackupAtOpen(QWidget* parent);
// The answer AskBackupAtOpen gives without asking: 1 or 0, or -1 when it asks.
int StandingBackupAtOpenAnswer();
int AskSaveEventTypeLocation(QWidget* parent);
// Notices: always 1.
int ShowEditMediaNotice(QWidget* parent);
int ShowDuplicateMediaNotice(QWidget* parent);
