#include "db/DbError.h"

#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"

#include "TWACMisc.h"

DbResult DbLastFailure(DbHandle database) {
  char16_t message[kDbMessageCapacity] = {};
  const char16_t* libraryStatement = nullptr;
  fnODBCGetLastError(database, message, kDbMessageCapacity, &libraryStatement);
  DbResult failure;
  failure.failed = true;
  failure.message = message;
  // The library's statement text lives only until the next statement on the handle.
  failure.statement = libraryStatement ? libraryStatement : u"";
  return failure;
}

DbResult DbFailure(DbHandle database, const char16_t* sourceModule, int line) {
  DbResult failure = DbLastFailure(database);
  fnLogMsg(0, ProductKeyPath, kLogNotice, kTextDatabaseErrorSeeLog.number, kTextDatabaseErrorSeeLog.text, failure.message.c_str());
  if (!failure.statement.empty())
    fnLogMsg(0, ProductKeyPath, kLogDetail, kTextSQLCommandFileLine.number, kTextSQLCommandFileLine.text,
             sourceModule ? sourceModule : u"", line, failure.statement.c_str());
  return failure;
}

std::u16string DbErrorText(const DbResult& failure) {
  char16_t format[kDbMessageCapacity];
  GetText(0, ProductKeyPath, kTextDatabaseErrorSeeLogForMore.number, kTextDatabaseErrorSeeLogForMore.text, format, kDbMessageCapacity);
  return FillPlaceholders(QString::fromUtf16(format), {QString::fromStdU16String(failure.message)}).toStdU16String();
}
