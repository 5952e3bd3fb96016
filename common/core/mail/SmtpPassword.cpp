/*
 * Files one password in the desktop keyring, with a copy in memory and a plain file as the two
 * places to fall back on. Each keyring operation builds a job and passes it through Run, which
 * waits for the answer and turns it into a SecretResult. Reading tries keyring, memory and file in
 * that order, so writers clear the places a newer password makes stale.
 */
#include "core/mail/SmtpPassword.h"

#include "core/files/WholeFile.h"

#include <qt6keychain/keychain.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>

namespace {

// The service and key the password is filed under in the keyring.
constexpr char kService[] = "Acrefield Manager";
constexpr char kKey[] = "SMTPPassword";
// A password file larger than this is not ours.
constexpr qint64 kMaxFileBytes = 4096;

// The copy kept for this run only; the mail sender reads it from its own thread.
struct RunCopy {
  std::mutex mutex;
  std::optional<QString> password;
};

RunCopy& ThisRun() {
  static RunCopy copy;
  return copy;
}

void SetRunCopy(std::optional<QString> password) {
  std::lock_guard lock(ThisRun().mutex);
  ThisRun().password = std::move(password);
}

// Returns a copy made under the lock, so the caller holds nothing that another thread could
// change.
std::optional<QString> RunCopyPassword() {
  std::lock_guard lock(ThisRun().mutex);
  return ThisRun().password;
}

void RemovePasswordFile() { QFile::remove(SmtpPasswordFilePath()); }

// The file's password, when there is a file that is a plain file of a sensible size.
std::optional<QString> ReadPasswordFile() {
  // O_NOFOLLOW makes a symbolic link at this path fail to open, which counts as having no file.
  const int fd = ::open(QFile::encodeName(SmtpPasswordFilePath()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<QString> password;
  // The check is on the opened descriptor, so it describes the very file that is read. Sizes from
  // 1 to 4096 bytes pass; an empty file holds no password.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= kMaxFileBytes) {
    QByteArray bytes(qsizetype(info.st_size), '\0');
    if (::read(fd, bytes.data(), size_t(bytes.size())) == info.st_size) password = QString::fromUtf8(bytes);
  }
  ::close(fd);
  return password;
}

// Turns the asynchronous job into a blocking call: a local event loop runs until the job's
// finished signal ends it.
SecretResult Run(QKeychain::Job& job, QString* error) {
  // The callers keep the job on their stack and read its result after it finishes, so it must not
  // delete itself.
  job.setAutoDelete(false);
  // Never the library's fallback to a plain settings file.
  job.setInsecureFallback(false);
  job.setKey(QString::fromLatin1(kKey));
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  if (error) *error = job.error() == QKeychain::NoError ? QString() : job.errorString();
  switch (job.error()) {
    case QKeychain::NoError: return SecretResult::Ok;
    case QKeychain::EntryNotFound: return SecretResult::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecretResult::NoKeyring;
    default: return SecretResult::Failed;
  }
}

}  // namespace

QString SmtpPasswordFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/TWK/smtp-password");
}

SecretResult WriteSmtpPassword(const QString& password, QString* error) {
  if (password.isEmpty()) return DeleteSmtpPassword(error);
  QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
  job.setTextData(password);
  const SecretResult result = Run(job, error);
  if (result == SecretResult::Ok) {
    SetRunCopy(std::nullopt);
    RemovePasswordFile();
  }
  return result;
}

SecretResult ReadSmtpPassword(QString* password, QString* error) {
  QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
  const SecretResult result = Run(job, error);
  *password = result == SecretResult::Ok ? job.textData() : QString();
  if (result == SecretResult::Ok) return result;
  // Reached for every keyring answer but Ok, a missing entry as much as an error.
  std::optional<QString> fallback = RunCopyPassword();
  if (!fallback) fallback = ReadPasswordFile();
  if (!fallback) return result;
  *password = *fallback;
  // The keyring's reason no longer matters once a fallback supplied the password.
  if (error) error->clear();
  return SecretResult::Ok;
}

SecretResult DeleteSmtpPassword(QString* error) {
  // The local copies go first, so they are dropped even when the keyring then fails.
  SetRunCopy(std::nullopt);
  RemovePasswordFile();
  QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
  const SecretResult result = Run(job, error);
  return result == SecretResult::NotFound ? SecretResult::Ok : result;
}

void KeepSmtpPasswordForThisRun(const QString& password) {
  RemovePasswordFile();
  SetRunCopy(password);
}

bool WriteSmtpPasswordFile(const QString& password, QString* error) {
  const QString path = SmtpPasswordFilePath();
  QDir().mkpath(QFileInfo(path).path());
  // Never seen half written, and the user's alone whatever the umask.
  WholeFile file(path, FileAccess::Private);
  if (file.Open(error)) file.device().write(password.toUtf8());
  if (!file.IsOpen() || !file.Commit(error)) return false;
  // Cleared only after the commit: a failed write keeps the run copy, and one left behind would
  // hide the new file from ReadSmtpPassword.
  SetRunCopy(std::nullopt);
  return true;
}
