// "Options - Email" (dialog 1401): the sender, the login and the connection of outgoing
// mail. OK checks the entries, questions an unusual port, offers the test send when the
// settings must be proved again, and stores the settings with the password in the
// desktop keyring (or, where none answers, where the user chooses).
#pragma once

#include "core/mail/EmailSettings.h"

#include <QDialog>

class DialogLayout;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class EmailOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1401;
  enum ControlId : int {
    kGroup = 1758,
    kUserHeading = 1770,
    kNameLabel = 1766,
    kName = kEmailNameEdit,
    kAddressLabel = 1768,
    kAddress = kEmailAddressEdit,
    kSignatureLabel = 1779,
    kSignature = 1772,
    kLoginHeading = 1771,
    kUserLabel = 1762,
    kUser = 1763,
    kPasswordLabel = 1764,
    kPassword = 1765,
    kConnectionHeading = 1773,
    kServerLabel = 1759,
    kServer = 1757,
    kPortLabel = 1760,
    kPort = 1761,
    kEncryptionLabel = 1776,
    kEncryption = 1778,
    kTimeoutLabel = 1774,
    kTimeout = kEmailTimeoutEdit,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  explicit EmailOptionsDlg(QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  // Certificates the test send trusts for the server in place of the system's (a
  // server with a certificate of its own making, as in the tests).
  void setTrustedCertificates(const QString& caFile) { caFile_ = caFile; }

  void accept() override;  // checks, tests when needed and writes; stays open otherwise
  void reject() override;

 private:
  void bindControls();
  EmailSettings entered() const;
  bool storePassword(const QString& password);

  DialogLayout* layout_;
  QString caFile_;
  // The fields read on OK, fetched once from the layout.
  QLineEdit* name_ = nullptr;
  QLineEdit* address_ = nullptr;
  QPlainTextEdit* signature_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* server_ = nullptr;
  QLineEdit* port_ = nullptr;
  QLineEdit* timeout_ = nullptr;
  QComboBox* encryption_ = nullptr;
};

// Runs the dialog over `parent`; 1 when the settings were written, else 2.
int RunEmailOptions(QWidget* parent);
