/*
 * Asks yes/no questions and shows notices that the user can switch off, keeping the choice in the
 * prompt setting of the given row. The stored setting is read first, and a settled one answers
 * without a window; otherwise RunPrompt shows the text, and a wish not to see it again is saved
 * for the next call. The Ask and Show functions supply the row, message number, text and help
 * topic.
 */
#include "ui/PromptSettingsUi.h"

#include "core/PromptSettings.h"
#include "ui/Prompt.h"

namespace {

// 1 or 0 when the user chose not to be asked again, else -1.
int StandingAnswer(int row) {
  const int setting = GetPromptSetting(row);
  return setting == kPromptYes ? 1 : setting == kPromptNo ? 0 : -1;
}

int AskQuestion(QWidget* parent, int row, int messageNumber, const char16_t* message, const char16_t* helpTopic) {
  // Only 0 and 1 are standing answers; -1 falls through to the prompt.
  if (const int standing = StandingAnswer(row); standing >= 0) return standing;
  PromptParams params{};
  params.yesNo = 1;
  params.parts[0].number = messageNumber;
  SetPromptText(params.parts[0].defaultText, message);
  SetPromptText(params.helpTopic, helpTopic);
  // Any result but kPromptFirst counts as No, and with dontShowAgain set that No is what gets
  // stored.
  const bool yes = RunPrompt(parent, params) == kPromptFirst;
  if (params.dontShowAgain) SetPromptSetting(row, yes ? kPromptYes : kPromptNo, 1);
  return yes ? 1 : 0;
}

int ShowNotice(QWidget* parent, int row, int messageNumber, const char16_t* message, const char16_t* helpTopic) {
  // kPromptNo means the notice is switched off; kPromptYes still shows it, unlike in AskQuestion.
  // The result is 1 either way.
  if (GetPromptSetting(row) == kPromptNo) return 1;
  PromptParams params{};
  params.okOnly = 1;
  params.parts[0].number = messageNumber;
  SetPromptText(params.parts[0].defaultText, message);
  SetPromptText(params.helpTopic, helpTopic);
  RunPrompt(parent, params);
  if (params.dontShowAgain) SetPromptSetting(row, kPromptNo, 1);
  return 1;
}

}  // namespace

int AskSaveColumnLayout(QWidget* parent) {
  return AskQuestion(parent, kPromptSaveColumnLayout, 10589,
                     u"Save column size or position for the next time you run Acrefield Manager?", u"");
}

int AskBackupAtOpen(QWidget* parent) {
  return AskQuestion(parent, kPromptBackupAtOpen, 10507,
                     u"Automatically make a backup of the Acrefield when the Acrefield is opened?",
                     u"::/html/AFBackupAcrefield.htm#AutoPrompt");
}

// Reads the same row as AskBackupAtOpen but never prompts; -1 means the user would still have to
// be asked.
int StandingBackupAtOpenAnswer() { return StandingAnswer(kPromptBackupAtOpen); }

int AskSaveEventTypeLocation(QWidget* parent) {
  return AskQuestion(parent, kPromptEventTypeLocation, 10519,
                     u"Set this location as the default for this Event Type?", u"");
}

int ShowEditMediaNotice(QWidget* parent) {
  return ShowNotice(parent, kPromptEditMedia, 11941,
                    u"This will launch the default program for the selected file which may allow you to edit.  "
                    u"Do not change the name or location of the file as unexpected results will occur in "
                    u"Acrefield Manager.",
                    u"::/html/AFImage.htm#Edit");
}

int ShowDuplicateMediaNotice(QWidget* parent) {
  return ShowNotice(parent, kPromptDuplicateMedia, 11943,
                    u"Notice: All multimedia files are duplicated and kept in a Acrefield manager folder separate "
                    u"from the Original file.",
                    u"::/html/AFImage.htm#Duplication");
}
