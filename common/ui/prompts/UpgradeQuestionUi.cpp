/*
 * Builds a callable that keeps only the pointer, so `window` must outlive it.
 */
#include "ui/prompts/UpgradeQuestionUi.h"

#include "db/farm/SchemaUpgrade.h"
#include "ui/prompts/MessageBox.h"

UpgradeQuestion UpgradeQuestionBox(QWidget* window) {
  return [window](const QString& text) {
    return MessageBox(window, text, ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
}
