/*
 * Fills fixed-size text fields and joins a prompt's parts, looked up by number or taken from their
 * default text, into one message.
 */
#include "core/PromptParams.h"

#include "core/SettingsStore.h"
#include "core/Texts.h"

void SetPromptText(char16_t* field, int capacity, const char16_t* text) {
  if (!field || capacity < 1) return;
  int i = 0;
  // Stops one short of the capacity to leave room for the terminator; null text gives an empty
  // field.
  for (; text && text[i] && i < capacity - 1; ++i) field[i] = text[i];
  field[i] = 0;
}

std::u16string ComposePromptMessage(const PromptParams& params) {
  std::u16string message;
  for (int i = 0; i < 4; ++i) {
    const PromptText& part = params.parts[i];
    if (part.number == 0 && part.defaultText[0] == 0) continue;
    if (i > 0) message += u"\r\n\r\n";
    if (part.number != 0) {
      char16_t text[kPromptMessageCapacity];
      GetText(0, ProductKeyPath, part.number, part.defaultText, text, kPromptMessageCapacity);
      message += text;
    } else {
      message += part.defaultText;
    }
  }
  if (message.size() > kPromptMessageCapacity - 1) message.resize(kPromptMessageCapacity - 1);
  return message;
}
