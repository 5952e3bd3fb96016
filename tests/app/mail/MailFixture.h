// A farm with a contact, an application folder in the test home and stored e-mail
// settings that passed their test: what the editor and the manager need around them.
#pragma once

#include "app/reference/ContactFixture.h"

#include "core/files/ApplicationFolder.h"
#include "core/mail/EmailSettings.h"
#include "core/mail/MailQueue.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>

class MailTest : public ContactTest {
 protected:
  void SetUp() override {
    ContactTest::SetUp();
    const QString folder = TestHome() + QStringLiteral("/Acrefield/");
    for (const char* sub : {"Email", "Temp", "Exports"}) QDir().mkpath(folder + QString::fromLatin1(sub));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                        reinterpret_cast<const char16_t*>(folder.utf16()));
    EmailSettings settings;
    settings.name = QStringLiteral("  Hilltop Farm ");
    settings.address = QStringLiteral(" farm@example.org  ");
    settings.server = QStringLiteral("127.0.0.1");
    settings.status = kEmailValidated;
    ASSERT_TRUE(WriteEmailSettings(settings));
  }

  static QString QueueFolder() { return MailQueueFolder(); }
  static QStringList QueueFiles() { return QDir(QueueFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  static void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A report as the report writer leaves it: HTML in UTF-16LE with a byte order mark.
  static QByteArray Utf16Report(const QString& html) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    return bytes;
  }
};
