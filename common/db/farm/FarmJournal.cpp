#include "db/farm/FarmJournal.h"

#include "core/texts/Texts.h"

#include <QFile>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString UserNameOf(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(uid);
}

}  // namespace

QString JournalOnlyItsOwnerCanEnd(const QString& databasePath) {
  const QByteArray journal = QFile::encodeName(databasePath + QStringLiteral("-journal"));
  struct stat info {};
  if (::lstat(journal.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  if (::faccessat(AT_FDCWD, journal.constData(), W_OK, AT_EACCESS) == 0) return {};
  const QString owner = UserNameOf(info.st_uid);
  return FillPlaceholders(Text(kTextFarmJournalOnlyItsOwnerCanEnd), {owner, owner});
}
