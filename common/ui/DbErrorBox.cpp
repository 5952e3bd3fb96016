#include "ui/DbErrorBox.h"

#include "db/DbError.h"
#include "ui/MessageBox.h"

namespace {

// MessageBox hands the box to the user-interface thread itself when a worker reports.
void ShowDbErrorBox(QWidget* owner, const char16_t* text) {
  MessageBox(owner, QString::fromUtf16(text), ProductTitle(), MB_OK | MB_ICONERROR);
}

}  // namespace

void InstallDbErrorBox() { SetDbErrorBoxHook(&ShowDbErrorBox); }
