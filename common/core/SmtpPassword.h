// The SMTP password lives in the desktop keyring (the Secret Service), never in the
// settings file and never under a key built into the program. Each call waits for the
// keyring's answer; it may be made from any thread that can run an event loop.
#pragma once

#include <QString>

enum class SecretResult {
  Ok,
  NotFound,   // the keyring holds no password for us
  NoKeyring,  // no keyring answers: the caller offers the user another place
  Failed,     // the keyring answered with an error (locked, refused ...)
};

// Stores the password (an empty password removes it). `error` gets the keyring's
// reason on failure; the password itself is in no error text.
[[nodiscard]] SecretResult WriteSmtpPassword(const QString& password, QString* error = nullptr);
// Reads the password; empty with NotFound when none is stored.
[[nodiscard]] SecretResult ReadSmtpPassword(QString* password, QString* error = nullptr);
// Removes the password; removing one that is not there is no failure.
[[nodiscard]] SecretResult DeleteSmtpPassword(QString* error = nullptr);
