/*
 * Signals due reminders through whichever ReminderAttention it is given, so the choice of signals
 * stays apart from how the desktop carries them out. The desktop form tries the session bus first
 * and falls back to a tray icon it keeps for later messages.
 */
#include "reminders/ReminderAttention.h"

#include "core/texts/Texts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <QWidget>

namespace {

constexpr int kNotificationTimeoutMs = -1;  // the notification server's own choice

}  // namespace

DesktopAttention::DesktopAttention() = default;
// Defined here, where QSystemTrayIcon is complete, as the unique_ptr needs to delete it.
DesktopAttention::~DesktopAttention() = default;

void DesktopAttention::askAttention(QWidget* window) {
  if (window) QApplication::alert(window, 0);
}

void DesktopAttention::notify(const QString& title, const QString& text) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The arguments must keep the order and types of Notify: 0u, unsigned, replaces no earlier
    // notification.
    call << QStringLiteral("AFReminders") << 0u << QStringLiteral("afreminders") << title << text << QStringList()
         << QVariantMap() << kNotificationTimeoutMs;
    // Nobody waits for the answer: without a notification server the call just fails.
    if (bus.send(call)) return;
  }
  // Reached only when the bus is not connected or send refuses the message.
  if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
    if (!tray_) {
      tray_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
      tray_->show();
    }
    tray_->showMessage(title, text);
  }
}

void DesktopAttention::playSound() { QApplication::beep(); }

void SignalDueReminders(ReminderAttention& attention, QWidget* window, int dueCount, bool withSound) {
  attention.askAttention(window);
  // A null window counts as unseen, so the notification still goes out.
  if (!window || window->isHidden() || window->isMinimized())
    attention.notify(Text(kTextAcrefieldManagerReminders),
                     Text(kTextRemindersAreDue).replace(QStringLiteral("%d"), QString::number(dueCount)));
  if (withSound) attention.playSound();
}
