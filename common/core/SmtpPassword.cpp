/*
 * Stores, reads and deletes one password through QtKeychain. Each function builds its job on the
 * stack and passes it to Run, which turns the asynchronous job into a blocking call and maps the
 * library's error codes to SecretResult.
 */
#include "core/SmtpPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace {

// The service and key the password is filed under in the keyring.
constexpr char kService[] = "Acrefield Manager";
// Write, read and delete must share this service and key; after a change to either, passwords
// stored earlier are no longer found.
constexpr char kKey[] = "SMTPPassword";

SecretResult Run(QKeychain::Job& job, QString* error) {
  // The job belongs to the caller's stack and is still read after it finishes, so it must not
  // delete itself.
  job.setAutoDelete(false);
  // Never the library's fallback to a plain settings file.
  job.setInsecureFallback(false);
  job.setKey(QString::fromLatin1(kKey));
  QEventLoop loop;
  // Connected before the start, so that the finish cannot be missed and leave the loop waiting.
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

SecretResult WriteSmtpPassword(const QString& password, QString* error) {
  if (password.isEmpty()) return DeleteSmtpPassword(error);
  QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
  job.setTextData(password);
  return Run(job, error);
}

SecretResult ReadSmtpPassword(QString* password, QString* error) {
  QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
  const SecretResult result = Run(job, error);
  *password = result == SecretResult::Ok ? job.textData() : QString();
  return result;
}

SecretResult DeleteSmtpPassword(QString* error) {
  QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
  const SecretResult result = Run(job, error);
  return result == SecretResult::NotFound ? SecretResult::Ok : result;
}
