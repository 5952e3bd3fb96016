/*
 * Joins the parts of a prompt into one message, looking up numbered parts as translated texts and
 * taking the others as they stand.
 */
#include "core/prompts/PromptParams.h"

#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"

std::u16string ComposePromptMessage(const PromptParams& params) {
  std::u16string message;
  for (int i = 0; i < 4; ++i) {
    const PromptText& part = params.parts[i];
    // A part with neither number nor text adds no separator either.
    if (part.number == 0 && part.defaultText.empty()) continue;
    if (i > 0) message += u"\r\n\r\n";
    if (part.number != 0) {
      char16_t text[kPromptMessageCapacity];
      GetText(0, ProductKeyPath, part.number, part.defaultText.c_str(), text, kPromptMessageCapacity);
      message += text;
    } else {
      message += part.defaultText;
    }
  }
  return message;
}
