/*
 * Gives the schema upgrade a message-box callback that returns true for Yes alone.
 */
#include "ui/UpgradeQuestionUi.h"

#include "db/SchemaUpgrade.h"
#include "ui/MessageBox.h"

void InstallUpgradeQuestion() {
  SetUpgradeQuestion([](QWidget* window, const QString& text) {
    return MessageBox(window, text, ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  });
}
