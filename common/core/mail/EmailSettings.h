// The user's outgoing-mail settings under Options\Defaults, and the decisions the
// "Options - Email" dialog takes on OK: what changed, whether the settings must be
// proved by a test message, which field is wrong and which port deserves a question.
// The password is not among the stored values here: it lives in the desktop keyring.
#pragma once

#include "core/texts/TextTable.h"

#include <QString>

#include <cstdint>
#include <optional>

enum : uint32_t { kEmailNotConfigured = 0, kEmailNotValidated = 1, kEmailValidated = 2 };
enum : uint32_t { kEncryptionNone = 0, kEncryptionStartTls = 1, kEncryptionSsl = 2 };

inline constexpr uint32_t kMinSmtpTimeout = 30;
inline constexpr uint32_t kMaxSmtpTimeout = 600;

struct EmailSettings {
  QString name;
  QString address;
  QString signature;
  QString user;
  QString password;
  QString server;
  uint32_t port = 25;
  uint32_t timeout = 30;
  uint32_t encryption = kEncryptionNone;
  uint32_t status = kEmailNotConfigured;
};

// The stored values (a missing value reads as its default; an unknown encryption as
// none). The password is left empty.
EmailSettings ReadEmailSettings();
// Writes every stored value but the password. False when a value could not be written.
[[nodiscard]] bool WriteEmailSettings(const EmailSettings& settings);
// 1 when the stored status is validated, else 0.
int IsEmailConfigured();

struct EmailSettingsChange {
  bool changed = false;
  bool needsValidation = false;
};
// Compares the stored settings with the entered ones (texts exactly). Any change of the
// sender, the server, the login or the connection needs a new test, whatever else
// changed with it; a changed signature alone does not; nothing changed needs a test
// while the stored settings were never validated.
EmailSettingsChange CompareEmailSettings(const EmailSettings& stored, const EmailSettings& entered);

// A refused field: the control to focus and the title and message of the box.
struct EmailFieldError {
  int control = 0;
  TextId title{0, u""};
  TextId text{0, u""};
};
// Control ids of dialog 1401 that a check can point at.
enum : int { kEmailNameEdit = 1767, kEmailAddressEdit = 1769, kEmailTimeoutEdit = 1775 };
// The first entered value that cannot be saved: no name, no address, a time-out out of range.
std::optional<EmailFieldError> CheckEmailSettings(const EmailSettings& entered);

// The question about an unusual port for the encryption, or none.
struct EmailPortAdvice {
  TextId text{0, u""};
};
std::optional<EmailPortAdvice> PortAdvice(uint32_t encryption, uint32_t port);

// Whether OK asks "Validate SMTP connectivity?": a test is needed and there is
// something to test with (a server, a user or a password).
bool ShouldAskValidation(const EmailSettingsChange& change, const EmailSettings& entered);

// The main window's e-mail state: "Not Configured", "Not Validated", or for validated
// settings the number of messages waiting, else of those that failed, else nothing.
QString EmailStatusText(uint32_t status, int waiting, int failed);
