// The SMTP password lives in the desktop keyring (the Secret Service), never in the
// settings file and never under a key built into the program. Where no keyring answers,
// the user may keep it for this run of the program only, or in a file that only the
// user can read: the file is plain text, so it is written only after the user chose it.
// Each keyring call waits for the keyring's answer; it may be made from any thread that
// can run an event loop.
#pragma once

#include <QString>

enum class SecretResult {
  Ok,
  NotFound,   // the keyring holds no password for us
  NoKeyring,  // no keyring answers: the caller offers the user another place
  Failed,     // the keyring answered with an error (locked, refused ...)
};

// Stores the password in the keyring (an empty password removes it). On success any copy
// kept for this run or in the user's file is dropped. `error` gets the keyring's reason
// on failure; the password itself is in no error text.
[[nodiscard]] SecretResult WriteSmtpPassword(const QString& password, QString* error = nullptr);
// Reads the password: from the keyring, else the copy kept for this run, else the user's
// file. Empty, with the keyring's answer, when none of them holds one.
[[nodiscard]] SecretResult ReadSmtpPassword(QString* password, QString* error = nullptr);
// Removes the password from the keyring, this run and the user's file; removing one that
// is not there is no failure.
[[nodiscard]] SecretResult DeleteSmtpPassword(QString* error = nullptr);

// Keeps the password in this process until it ends (and removes the user's file, so an
// older password cannot come back at the next start).
void KeepSmtpPasswordForThisRun(const QString& password);
// Writes the password in the clear to a file only the user may read or write (0600).
// False, with the reason, when it could not be written.
[[nodiscard]] bool WriteSmtpPasswordFile(const QString& password, QString* error = nullptr);
// Where that file is.
QString SmtpPasswordFilePath();
