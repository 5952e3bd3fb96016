// The licence agreement: the English text, and beside it the chosen language's when
// there is one. Next reads Accept.
#pragma once

#include "install/WizardPage.h"

#include <optional>

class QPlainTextEdit;

class AgreementPage : public WizardPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageAgreement;

  AgreementPage(WizardContext& context, QWidget* parent);

  void initPage() override;
  bool mayGoBack() override { return true; }
  bool mayGoOn() override { return true; }
  bool mayClose() override { return true; }

 private:
  QPlainTextEdit* single_;
  QPlainTextEdit* english_;
  QPlainTextEdit* translated_;
};

// The licence file of a language: "AF_License.<code>" in the wizard's folder.
QString LicenseFilePath(const WizardContext& context, const QString& code);
bool LicenseFileExists(const WizardContext& context, const QString& code);
// The text of a licence file (its first 8,192 bytes): UTF-16LE with or without the
// byte-order mark FF FE, or UTF-8 when it starts with the UTF-8 mark; nothing when the
// file does not open.
std::optional<QString> LoadLicenseText(const WizardContext& context, const QString& code);
