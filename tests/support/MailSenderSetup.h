// A mail sender set up for the local SMTP test server: STARTTLS with the server's
// certificate trusted, the test login, settings that passed their test, and every
// status text it shows kept in order.
#pragma once

#include "support/SmtpTestServer.h"

#include "core/mail/MailSending.h"

#include <QStringList>

#include <memory>

inline EmailSettings TestServerSettings(const SmtpTestServer& server) {
  EmailSettings settings;
  settings.name = QStringLiteral("Hilltop Farm");
  settings.address = QStringLiteral("farm@example.org");
  settings.server = QStringLiteral(" 127.0.0.1 ");
  settings.user = QString::fromLatin1(SmtpTestServer::kUser);
  settings.port = uint32_t(server.StartTlsPort());
  settings.timeout = 30;
  settings.encryption = kEncryptionStartTls;
  settings.status = kEmailValidated;
  return settings;
}

struct TestMailSender {
  MailSenderSetup setup;
  EmailSettings settings;
  std::atomic<int> exiting{0};
  std::atomic<bool> abort{false};
  QStringList statuses;

  TestMailSender(const SmtpTestServer& server, const QString& folder) : settings(TestServerSettings(server)) {
    setup.folder = folder;
    setup.readSettings = [this] { return settings; };
    setup.readPassword = [] { return QString::fromLatin1(SmtpTestServer::kPassword); };
    setup.caFile = server.CaFile();
    setup.exiting = &exiting;
    setup.abort = &abort;
    setup.status = [this](const QString& text) { statuses << text; };
  }
};
