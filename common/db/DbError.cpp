/*
 * Turns the last error on a database handle into a DbResult, logs it, and builds the text of the
 * error box. DbLastFailure reads the error and chooses between two forms, the library's message
 * with its statement or a sentence made for the user. DbFailure starts from that result and logs
 * it by its form. DbErrorText follows the same flag, so a sentence is never wrapped in the general
 * database error text.
 */
#include "db/DbError.h"

#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmAccess.h"
#include "db/farm/FarmLock.h"

#include "TWACMisc.h"
#include "TWACODBCReadOnly.h"

DbResult DbLastFailure(DbHandle database) {
  char16_t message[kDbMessageCapacity] = {};
  const char16_t* libraryStatement = nullptr;
  const int code = fnODBCGetLastError(database, message, kDbMessageCapacity, &libraryStatement);
  DbResult failure;
  failure.failed = true;
  failure.message = message;
  if (code == kDbErrReadOnly || code == kDbErrJournalLeft) {
    QString farm;
    const FarmAccess access = AccessOfRefusal(database, &farm);
    const QString said = code == kDbErrReadOnly ? ViewOnlyRefusal(farm, access) : JournalLeftRefusal(farm, access);
    failure.message = said.toStdU16String();
    // Returning here leaves `statement` empty, so a refusal carries no SQL for the log.
    failure.sentence = true;
    return failure;
  }
  // Another program's lock that the change waited for until the wait ran out: who keeps
  // it back where the kernel shows it, never the engine's words.
  if (char16_t busy[kDbMessageCapacity] = {};
      code == kDbErrBusy && fnODBCGetBusyDatabase(database, busy, kDbMessageCapacity) == 1) {
    // Reached only when the library can name the busy database. Otherwise a kDbErrBusy failure
    // falls through and keeps the library's message and statement.
    failure.message = ChangeBusyText(QString::fromUtf16(busy)).toStdU16String();
    failure.sentence = true;
    return failure;
  }
  // The library's statement text lives only until the next statement on the handle.
  failure.statement = libraryStatement ? libraryStatement : u"";
  return failure;
}

DbResult DbFailure(DbHandle database, const char16_t* sourceModule, int line) {
  DbResult failure = DbLastFailure(database);
  // The sentence already explains itself, so it is logged without the numbered text around it.
  if (failure.sentence) {
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", failure.message.c_str());
    return failure;
  }
  fnLogMsg(0, ProductKeyPath, kLogNotice, kTextDatabaseErrorSeeLog.number, kTextDatabaseErrorSeeLog.text, failure.message.c_str());
  if (!failure.statement.empty())
    fnLogMsg(0, ProductKeyPath, kLogDetail, kTextSQLCommandFileLine.number, kTextSQLCommandFileLine.text,
             sourceModule ? sourceModule : u"", line, failure.statement.c_str());
  return failure;
}

std::u16string DbErrorText(const DbResult& failure) {
  if (failure.sentence) return failure.message;
  char16_t format[kDbMessageCapacity];
  GetText(0, ProductKeyPath, kTextDatabaseErrorSeeLogForMore.number, kTextDatabaseErrorSeeLogForMore.text, format, kDbMessageCapacity);
  return FillPlaceholders(QString::fromUtf16(format), {QString::fromStdU16String(failure.message)}).toStdU16String();
}
