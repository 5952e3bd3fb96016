/*
 * Checks the mail account settings from storing to judging them: what reads back, which edits call
 * for a new test of the login, which values are refused, and which ports are questioned. Except
 * for the storage test, which begins with nothing stored, the work is done on plain values. Those
 * tests edit a copy of one complete set of settings or pass values directly, then compare the
 * verdict with a table.
 */
#include "core/mail/EmailSettings.h"

#include <gtest/gtest.h>

namespace {

// The base of the cases: every field is filled and acceptable, so a verdict comes from the edit
// alone. The timeout of 30 is the lowest one accepted.
EmailSettings Stored() {
  EmailSettings s;
  s.name = "Hilltop Farm";
  s.address = "farm@example.org";
  s.signature = "Hilltop Farm, Dale Road";
  s.user = "farmer";
  s.password = "Hay-Bale-7319";
  s.server = "smtp.example.org";
  s.port = 587;
  s.timeout = 30;
  s.encryption = kEncryptionStartTls;
  s.status = kEmailValidated;
  return s;
}

}  // namespace

TEST(EmailSettings, StoredValuesReadBackAndUnknownEncryptionReadsAsNone) {
  // Has to run before anything is written, since it expects the defaults of an empty store.
  const EmailSettings fresh = ReadEmailSettings();
  EXPECT_EQ(fresh.port, 25u);
  EXPECT_EQ(fresh.timeout, 30u);
  EXPECT_EQ(fresh.status, kEmailNotConfigured);
  EXPECT_EQ(IsEmailConfigured(), 0);

  EmailSettings s = Stored();
  // 700 characters outside ASCII show that a long signature is neither cut short nor garbled.
  s.signature = QString(700, QChar(u'ü'));
  ASSERT_TRUE(WriteEmailSettings(s));
  const EmailSettings back = ReadEmailSettings();
  EXPECT_EQ(back.name, s.name);
  EXPECT_EQ(back.address, s.address);
  EXPECT_EQ(back.signature, s.signature);
  EXPECT_EQ(back.user, s.user);
  EXPECT_EQ(back.server, s.server);
  EXPECT_EQ(back.password, "") << "the password is never among the stored values";
  EXPECT_EQ(back.port, 587u);
  EXPECT_EQ(back.encryption, kEncryptionStartTls);
  EXPECT_EQ(IsEmailConfigured(), 1);

  // Writing an unknown value succeeds; it is the reading that turns it into no encryption.
  s.encryption = 7;
  ASSERT_TRUE(WriteEmailSettings(s));
  EXPECT_EQ(ReadEmailSettings().encryption, kEncryptionNone);
}

TEST(EmailSettings, WhatChangedDecidesWhetherATestIsNeeded) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(EmailSettings&);
    uint32_t storedStatus;
    bool changed;
    bool needsValidation;
    bool asks;
  };
  // An edit of the signature alone needs no test, even while the login is not validated. With
  // server, user and password cleared, validation is still needed but the user is not asked, as
  // there is no login to try.
  const Case cases[] = {
      {"nothing, validated", [](EmailSettings&) {}, kEmailValidated, false, false, false},
      {"nothing, not validated", [](EmailSettings&) {}, kEmailNotValidated, false, true, true},
      {"signature only", [](EmailSettings& s) { s.signature = "New"; }, kEmailValidated, true, false, false},
      {"signature only, not validated", [](EmailSettings& s) { s.signature = "New"; }, kEmailNotValidated, true,
       false, false},
      // The login changed too: it must be proved, whatever else changed with it.
      {"signature and server", [](EmailSettings& s) { s.signature = "New"; s.server = "mail.example.org"; },
       kEmailValidated, true, true, true},
      {"name", [](EmailSettings& s) { s.name = "Hill Top"; }, kEmailValidated, true, true, true},
      {"password", [](EmailSettings& s) { s.password = "other"; }, kEmailValidated, true, true, true},
      {"port", [](EmailSettings& s) { s.port = 25; }, kEmailValidated, true, true, true},
      {"encryption", [](EmailSettings& s) { s.encryption = kEncryptionSsl; }, kEmailValidated, true, true, true},
      {"server, user and password cleared",
       [](EmailSettings& s) { s.server.clear(); s.user.clear(); s.password.clear(); }, kEmailValidated, true, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmailSettings stored = Stored();
    stored.status = c.storedStatus;
    // Copied after the status is set, so the two sides differ only by the case's edit.
    EmailSettings entered = stored;
    c.edit(entered);
    const EmailSettingsChange change = CompareEmailSettings(stored, entered);
    EXPECT_EQ(change.changed, c.changed);
    EXPECT_EQ(change.needsValidation, c.needsValidation);
    EXPECT_EQ(ShouldAskValidation(change, entered), c.asks);
  }
}

TEST(EmailSettings, MissingFieldsAndTimeoutsOutOfRangeAreRefusedOnTheirField) {
  struct Case {
    void (*edit)(EmailSettings&);
    int control;  // 0: accepted
    int textNumber;
  };
  // The first case breaks two fields, and the name is reported rather than the timeout, so only
  // one error comes back. The limits are inclusive: 30 and 600 pass, 29 and 601 do not.
  const Case cases[] = {
      {[](EmailSettings& s) { s.name.clear(); s.timeout = 5; }, kEmailNameEdit, 10534},
      {[](EmailSettings& s) { s.address.clear(); }, kEmailAddressEdit, 10534},
      {[](EmailSettings& s) { s.timeout = 29; }, kEmailTimeoutEdit, 11988},
      {[](EmailSettings& s) { s.timeout = 601; }, kEmailTimeoutEdit, 11988},
      {[](EmailSettings& s) { s.timeout = 30; }, 0, 0},
      {[](EmailSettings& s) { s.timeout = 600; }, 0, 0},
  };
  for (const Case& c : cases) {
    EmailSettings entered = Stored();
    c.edit(entered);
    const auto error = CheckEmailSettings(entered);
    // No error reads as 0, which lets accepted and refused cases share one comparison.
    EXPECT_EQ(error ? error->control : 0, c.control);
    EXPECT_EQ(error ? error->text.number : 0, c.textNumber);
  }
}

TEST(EmailSettings, UnusualPortsForTheEncryptionAreQuestioned) {
  struct Case {
    uint32_t encryption;
    uint32_t port;
    int textNumber;  // 0: no question
  };
  // Each encryption has its usual port, and the advice depends on the pair: 465 is fine with SSL
  // but questioned with the other two, while SSL on 587 or 25 gets a text of its own.
  const Case cases[] = {
      {kEncryptionNone, 25, 0},      {kEncryptionStartTls, 587, 0}, {kEncryptionSsl, 465, 0},
      {kEncryptionNone, 465, 11978}, {kEncryptionStartTls, 465, 11978}, {kEncryptionNone, 2525, 11977},
      {kEncryptionSsl, 587, 11979},  {kEncryptionSsl, 25, 11979},
  };
  for (const Case& c : cases) {
    const auto advice = PortAdvice(c.encryption, c.port);
    EXPECT_EQ(advice ? advice->text.number : 0, c.textNumber) << c.encryption << " " << c.port;
  }
}
