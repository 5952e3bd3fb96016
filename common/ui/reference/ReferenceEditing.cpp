/*
 * Turns a refused name or a failed look-up into an error box, and gives the caller a result it can
 * return on at once.
 */
#include "ui/reference/ReferenceEditing.h"

#include "core/texts/Texts.h"
#include "db/reference/NameRules.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"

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
  // A failed check that carries no refusal means the look-up itself failed, and its result code
  // goes to the database error box.
  if (check.refused) {
    ShowFieldError(dialog, field, kFieldPlain, check.refused->title, check.refused->message);
  } else {
    ShowDbError(dialog, check.result);
    // ShowDbError is not given the field, so the focus is set here; field may be null.
    if (field) field->setFocus(Qt::OtherFocusReason);
  }
  return false;
}

void ShowNameTaken(QWidget* dialog) { ShowErrorBox(dialog, Text(kTextThisValueAlreadyExistsInTheDatabase)); }

void ShowSelectItem(QWidget* window) { ShowErrorBox(window, Text(kTextPleaseSelectAnItemFromThe)); }
