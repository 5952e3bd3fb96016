#include "ui/ReferenceEditing.h"

#include "core/ReferenceNames.h"
#include "core/Texts.h"
#include "ui/MessageBox.h"

#include <QString>

int AcceptReferenceName(QWidget* dialog, const char16_t* name) {
  if (!name || name[0] == 0) {
    ShowErrorBox(dialog, Text(10594, u"Please enter a value"));
    return 0;
  }
  if (const char16_t bad = FirstForbiddenNameCharacter(name)) {
    ShowErrorBox(dialog, Text(10597, u"You cannot have a '%c' in the value").replace(QStringLiteral("%c"), QChar(bad)));
    return 0;
  }
  return 1;
}

void ShowLastDbError(QWidget* window, DbHandle database) {
  char16_t message[256] = {};
  fnODBCGetLastError(database, message, 256, nullptr);
  ShowErrorBox(window, QString::fromUtf16(message));
}

void ShowNameTaken(QWidget* dialog) { ShowErrorBox(dialog, Text(10595, u"This value already exists in the database")); }

void ShowSelectItem(QWidget* window) { ShowErrorBox(window, Text(10596, u"Please select an item from the list")); }
