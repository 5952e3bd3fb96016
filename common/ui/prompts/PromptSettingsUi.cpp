/*
 * Asks questions and shows notices that a prompt setting can answer in the user's place. The
 * public functions supply the setting, message and help topic. AskQuestion and ShowNotice check
 * the setting first, run the prompt if that does not settle it, and save the choice when the user
 * asks not to be prompted again.
 */
#include "core/texts/TextTable.h"
#include "ui/prompts/PromptSettingsUi.h"

#include "core/prompts/PromptSettings.h"
#include "core/texts/TextUtil.h"
#include "ui/prompts/Prompt.h"

namespace {

// 1 or 0 when the user chose not to be asked again, else -1.
int StandingAnswer(int row) {
  const int setting = GetPromptSetting(row);
  return setting == kPromptYes ? 1 : setting == kPromptNo ? 0 : -1;
}

int AskQuestion(QWidget* parent, int row, TextId message, const char16_t* helpTopic) {
  // A standing No is 0, so the test is for 0 or more rather than for nonzero.
  if (const int standing = StandingAnswer(row); standing >= 0) return standing;
  PromptParams params{};
  params.yesNo = 1;
  params.parts[0].number = message.number;
  params.parts[0].defaultText = message.text;
  CopyToField(params.helpTopic, helpTopic);
  // Closing the prompt without a button gives 0 and counts as No, but dontShowAgain then stays 0,
  // so that No is not saved.
  const bool yes = RunPrompt(parent, params) == kPromptFirst;
  if (params.dontShowAgain) SetPromptSetting(row, yes ? kPromptYes : kPromptNo, 1);
  return yes ? 1 : 0;
}

int ShowNotice(QWidget* parent, int row, TextId message, const char16_t* helpTopic) {
  // Only No silences a notice; with Yes or Prompt it is still shown.
  if (GetPromptSetting(row) == kPromptNo) return 1;
  PromptParams params{};
  params.okOnly = 1;
  params.parts[0].number = message.number;
  params.parts[0].defaultText = message.text;
  CopyToField(params.helpTopic, helpTopic);
  RunPrompt(parent, params);
  if (params.dontShowAgain) SetPromptSetting(row, kPromptNo, 1);
  return 1;
}

}  // namespace

int AskSaveColumnLayout(QWidget* parent) {
  return AskQuestion(parent, kPromptSaveColumnLayout, kTextSaveColumnSizeOrPositionFor, u"");
}

int AskBackupAtOpen(QWidget* parent) {
  return AskQuestion(parent, kPromptBackupAtOpen, kTextAutomaticallyMakeABackupOfThe,
                     u"::/html/AFBackupAcrefield.htm#AutoPrompt");
}

int StandingBackupAtOpenAnswer() { return StandingAnswer(kPromptBackupAtOpen); }

int AskSaveEventTypeLocation(QWidget* parent) {
  return AskQuestion(parent, kPromptEventTypeLocation, kTextSetThisLocationAsTheDefault, u"");
}

int ShowEditMediaNotice(QWidget* parent) {
  return ShowNotice(parent, kPromptEditMedia, kTextThisWillLaunchTheDefaultProgram,
                    u"::/html/AFImage.htm#Edit");
}

int ShowDuplicateMediaNotice(QWidget* parent) {
  return ShowNotice(parent, kPromptDuplicateMedia, kTextNoticeAllMultimediaFilesAreDuplicated,
                    u"::/html/AFImage.htm#Duplication");
}
