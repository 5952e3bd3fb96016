/*
 * Checks the text of a name and shows the refusals as error boxes; AcceptReferenceName stops at
 * the first failure, so one call shows at most one box.
 */
#include "ui/ReferenceEditing.h"

#include "core/ReferenceNames.h"
#include "core/Texts.h"
#include "ui/MessageBox.h"

#include <QString>

int AcceptReferenceName(QWidget* dialog, const char16_t* name) {
  // Null counts as empty and is caught before the name is searched.
  if (!name || name[0] == 0) {
    ShowErrorBox(dialog, Text(kTextPleaseEnterAValue));
    return 0;
  }
  if (const char16_t bad = FirstForbiddenNameCharacter(name)) {
    ShowErrorBox(dialog, Text(kTextYouCannotHaveAInThe).replace(QStringLiteral("%c"), QChar(bad)));
    return 0;
  }
  return 1;
}

void ShowNameTaken(QWidget* dialog) { ShowErrorBox(dialog, Text(kTextThisValueAlreadyExistsInTheDatabase)); }

void ShowSelectItem(QWidget* window) { ShowErrorBox(window, Text(kTextPleaseSelectAnItemFromThe)); }
