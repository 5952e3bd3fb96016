/*
 * Fills in the texts and numbers of a choice prompt and hands it to RunPrompt, whose answer is
 * returned unchanged.
 */
#include "ui/prompts/FarmInUsePrompt.h"

#include "core/prompts/PromptParams.h"
#include "core/texts/TextBuffer.h"
#include "ui/prompts/Prompt.h"

int RunFarmInUsePrompt(QWidget* window, const QString& message, bool offerSwitch) {
  PromptParams params{};
  params.hideDontShow = 1;
  params.parts[0].defaultText = message.toStdU16String();
  // The prompt looks each text up by number, with the default beside it; only its choice form,
  // with okOnly and yesNo unset, reads these buttons.
  params.buttons[0].number = 10100;
  CopyToField(params.buttons[0].defaultText, u"OK");
  params.buttons[1].number = 10132;
  CopyToField(params.buttons[1].defaultText, u"Retry");
  // A button without a number is not shown.
  if (offerSwitch) {
    params.buttons[2].number = 10133;
    CopyToField(params.buttons[2].defaultText, u"Switch To");
    params.buttons[2].noteNumber = 10637;
    CopyToField(params.buttons[2].noteDefault, u"Switch to the program that is the cause of the issue");
  }
  return RunPrompt(window, params);
}
