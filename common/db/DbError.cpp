#include "db/DbError.h"

#include "core/SettingsStore.h"
#include "core/Texts.h"

#include "TWACMisc.h"

#include <atomic>
#include <string>

namespace {

std::atomic<DbErrorBoxHook> g_boxHook{nullptr};

// The box text: the format with its %s replaced by the message.
std::u16string BoxText(const char16_t* format, const char16_t* message) {
  std::u16string text(format);
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, message);
  return text;
}

}  // namespace

void SetDbErrorBoxHook(DbErrorBoxHook hook) { g_boxHook = hook; }

void ReportDbError(QWidget* window, DbHandle database, const char16_t* sourceModule, int line) {
  char16_t message[kDbMessageCapacity] = {};
  const char16_t* libraryStatement = nullptr;
  fnODBCGetLastError(database, message, kDbMessageCapacity, &libraryStatement);
  // The library's statement text lives only until the next statement on the handle,
  // and the box below lets other work run meanwhile.
  const std::u16string statement = libraryStatement ? libraryStatement : u"";

  fnLogMsg(0, ProductKeyPath, kLogNotice, kTextDatabaseErrorSeeLogForMore10598.number, kTextDatabaseErrorSeeLogForMore10598.text, message);
  if (window) {
    if (DbErrorBoxHook hook = g_boxHook.load()) {
      char16_t format[kDbMessageCapacity];
      GetText(0, ProductKeyPath, kTextDatabaseErrorSeeLogForMore.number, kTextDatabaseErrorSeeLogForMore.text, format, kDbMessageCapacity);
      hook(window, BoxText(format, message).c_str());
    }
  }
  if (!statement.empty())
    fnLogMsg(0, ProductKeyPath, kLogDetail, kTextSQLCommandFileLine.number, kTextSQLCommandFileLine.text,
             sourceModule ? sourceModule : u"", line, statement.c_str());
}
