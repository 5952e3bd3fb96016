/*
 * Reads and writes the outgoing-mail settings as named values under one registry-style key, and
 * decides what the settings dialog does with them. Stored and entered settings are compared first;
 * the result then tells ShouldAskValidation whether a test is worth offering. The decision
 * functions work on their arguments alone and store nothing.
 */
#include "core/mail/EmailSettings.h"

#include "core/mail/MailSending.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"

namespace {

constexpr char16_t kDefaults[] = u"Options\\Defaults";
// The longest texts the dialog stores, terminator included.
constexpr int kTextCapacity = 256;
constexpr int kSignatureCapacity = 766;

// The buffer starts filled with zeros and the text ends at its first zero, so an empty value gives
// an empty string.
QString ReadText(const char16_t* valueName, int capacity) {
  std::u16string buffer(size_t(capacity), u'\0');
  ReadRegistryString(0, ProductKeyPath, valueName, kDefaults, buffer.data(), capacity);
  return QString::fromUtf16(buffer.c_str());
}

bool WriteText(const char16_t* valueName, const QString& text) {
  return WriteRegistryString(0, ProductKeyPath, valueName, kDefaults,
                             reinterpret_cast<const char16_t*>(text.utf16())) == 0;
}

// The fallback is put in place before the read, which is how a missing value comes back as its
// default.
uint32_t ReadNumber(const char16_t* valueName, uint32_t fallback) {
  uint32_t number = fallback;
  ReadRegistryDword(0, ProductKeyPath, &number, kDefaults, valueName);
  return number;
}

bool WriteNumber(const char16_t* valueName, uint32_t number) {
  return WriteRegistryDword(0, ProductKeyPath, &number, kDefaults, valueName) == 0;
}

}  // namespace

EmailSettings ReadEmailSettings() {
  EmailSettings s;
  s.name = ReadText(u"SMTPName", kTextCapacity);
  s.address = ReadText(u"SMTPEmail", kTextCapacity);
  s.signature = ReadText(u"SMTPSignature", kSignatureCapacity);
  s.user = ReadText(u"SMTPUserID", kTextCapacity);
  s.server = ReadText(u"SMTPServer", kTextCapacity);
  s.port = ReadNumber(u"SMTPPort", 25);
  s.timeout = ReadNumber(u"SMTPTimeout", 30);
  s.encryption = ReadNumber(u"SMTPEncryption", kEncryptionNone);
  // A stored 3, for example, is read as 0, so callers can rely on one of the three known
  // encryptions.
  if (s.encryption > kEncryptionSsl) s.encryption = kEncryptionNone;
  s.status = ReadNumber(u"SMTPStatus", kEmailNotConfigured);
  return s;
}

bool WriteEmailSettings(const EmailSettings& s) {
  bool ok = WriteNumber(u"SMTPStatus", s.status);
  // The write stands to the left of "&& ok" so that it runs even after an earlier failure; the
  // other way round, the first failure would skip the remaining values.
  ok = WriteText(u"SMTPName", s.name) && ok;
  ok = WriteText(u"SMTPEmail", s.address) && ok;
  ok = WriteText(u"SMTPSignature", s.signature) && ok;
  ok = WriteText(u"SMTPUserID", s.user) && ok;
  ok = WriteText(u"SMTPServer", s.server) && ok;
  ok = WriteNumber(u"SMTPPort", s.port) && ok;
  ok = WriteNumber(u"SMTPTimeout", s.timeout) && ok;
  ok = WriteNumber(u"SMTPEncryption", s.encryption) && ok;
  return ok;
}

int IsEmailConfigured() { return ReadNumber(u"SMTPStatus", kEmailNotConfigured) == kEmailValidated ? 1 : 0; }

EmailSettingsChange CompareEmailSettings(const EmailSettings& stored, const EmailSettings& entered) {
  const bool sender = stored.name != entered.name || stored.address != entered.address;
  const bool signature = stored.signature != entered.signature;
  // ReadEmailSettings leaves the password empty, so the caller has to fill in the stored one
  // first, or an unchanged password counts as a change.
  const bool login = stored.server != entered.server || stored.user != entered.user ||
                     stored.password != entered.password;
  const bool connection = stored.port != entered.port || stored.timeout != entered.timeout ||
                          stored.encryption != entered.encryption;
  EmailSettingsChange change;
  change.changed = sender || signature || login || connection;
  // The status matters only when nothing changed. A new signature alone therefore asks for no
  // test, even if the stored settings were never validated.
  change.needsValidation = sender || login || connection || (!change.changed && stored.status != kEmailValidated);
  return change;
}

// The checks run in order and the first failure is returned, so an empty name hides a bad
// time-out. Both limits are allowed: 30 and 600 pass, 29 and 601 do not.
std::optional<EmailFieldError> CheckEmailSettings(const EmailSettings& entered) {
  if (entered.name.isEmpty()) return EmailFieldError{kEmailNameEdit, kTextName, kTextErrorMissingInformation};
  if (entered.address.isEmpty())
    return EmailFieldError{kEmailAddressEdit, kTextEmailAddress, kTextErrorMissingInformation};
  if (entered.timeout < kMinSmtpTimeout || entered.timeout > kMaxSmtpTimeout)
    return EmailFieldError{kEmailTimeoutEdit, kTextTimeout, kTextErrorTimeoutMustBeBetween30};
  return std::nullopt;
}

// Port 465 without SSL is tested before the general rule, which would also match it and give the
// less specific text. STARTTLS with 465 gets the first text, no encryption with 2525 the second,
// and SSL with 587 the third.
std::optional<EmailPortAdvice> PortAdvice(uint32_t encryption, uint32_t port) {
  if (encryption != kEncryptionSsl && port == 465)
    return EmailPortAdvice{kTextPort465IsUsuallyUsedWith};
  if (encryption != kEncryptionSsl && port != 25 && port != 587)
    return EmailPortAdvice{kTextForNonSSLEncryptionThePort};
  if (encryption == kEncryptionSsl && port != 465)
    return EmailPortAdvice{kTextYouHaveSelectedSSLEncryptionBut};
  return std::nullopt;
}

// Port, time-out and encryption do not count as something to test with: a new port with server,
// user and password all empty raises no question.
bool ShouldAskValidation(const EmailSettingsChange& change, const EmailSettings& entered) {
  return change.needsValidation && (!entered.server.isEmpty() || !entered.user.isEmpty() || !entered.password.isEmpty());
}

// Waiting messages take precedence: with 2 waiting and 3 failed, only the 2 are reported. Both
// counts are ignored until the settings are validated.
QString EmailStatusText(uint32_t status, int waiting, int failed) {
  if (status != kEmailValidated) return MailSettingsStateText(status);
  if (waiting > 0) return OutgoingMailText(waiting);
  if (failed > 0) return FailedMailText(failed);
  return {};
}
