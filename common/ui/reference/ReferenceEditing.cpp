#include "ui/ReferenceEditing.h"

#include "core/Texts.h"
#include "db/NameRules.h"
#include "ui/DbErrorBox.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"

#include <QString>
#include <QWidget>

int AcceptReferenceName(QWidget* dialog, const char16_t* name) {
  if (const FieldCheck refused = CheckReferenceName(0, name)) {
    ShowErrorBox(dialog, refused->message);
    return 0;
  }
  return 1;
}

bool AcceptNameCheck(QWidget* dialog, QWidget* field, const NameCheck& check) {
  if (check) return true;
  if (check.refused) {
    ShowFieldError(dialog, field, kFieldPlain, check.refused->title, check.refused->message);
  } else {
    ShowDbError(dialog, check.result);
    if (field) field->setFocus(Qt::OtherFocusReason);
  }
  return false;
}

void ShowNameTaken(QWidget* dialog) { ShowErrorBox(dialog, Text(kTextThisValueAlreadyExistsInTheDatabase)); }

void ShowSelectItem(QWidget* window) { ShowErrorBox(window, Text(kTextPleaseSelectAnItemFromThe)); }
