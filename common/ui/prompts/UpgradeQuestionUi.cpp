#include "ui/UpgradeQuestionUi.h"

#include "db/SchemaUpgrade.h"
#include "ui/MessageBox.h"

UpgradeQuestion UpgradeQuestionBox(QWidget* window) {
  return [window](const QString& text) {
    return MessageBox(window, text, ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
}
