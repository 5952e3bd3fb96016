// The block that describes one of the shared prompts: an information prompt with OK,
// a Yes/No question (both with "Don't show this prompt again"), or a choice among up to
// three buttons with a note beside each.
#pragma once

#include <cstdint>
#include <string>

struct PromptText {
  int32_t number;            // text number, 0: the default as it stands
  std::u16string defaultText;  // whole, however long (a file's path, say)
};

struct PromptButton {
  int32_t number;            // 0 hides the second and third buttons
  char16_t defaultText[256];
  int32_t noteNumber;        // 0 hides the note
  char16_t noteDefault[256];
};

// Cleared to zero by the caller ({}), then filled.
struct PromptParams {
  int32_t okOnly;         // the OK form
  int32_t yesNo;          // the Yes/No form; neither: the three-button choice
  int32_t hideDontShow;   // 1 hides "Don't show this prompt again"
  int32_t dontShowAgain;  // in: the box's first state; out: 1 when the user left it ticked
  char16_t helpTopic[256];  // empty hides the Help button
  PromptText parts[4];      // the message, up to four paragraphs
  PromptButton buttons[3];  // the choice's buttons and notes
};

// Button ids, also the prompt's result: OK / Yes / first, No / second, third.
enum PromptButtonId : int { kPromptFirst = 1251, kPromptSecond = 1253, kPromptThird = 1255 };
// Dialog ids of the three forms.
enum PromptDialogId : int { kPromptOkDialog = 1336, kPromptYesNoDialog = 1346, kPromptChoiceDialog = 148 };

// The longest translation of a part's text number that is taken.
constexpr int kPromptMessageCapacity = 2048;

// The message of the prompt: every part that has a number or a default text, each
// after the first preceded by CR LF CR LF. A part's default text is taken whole.
std::u16string ComposePromptMessage(const PromptParams& params);
